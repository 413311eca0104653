#include "engine/TempoBinding.h"

#include <dlfcn.h>

namespace {
template <typename F>
bool lookUp(void* library, const char* name, F& slot)
{
    slot = reinterpret_cast<F>(dlsym(library, name));
    return slot != nullptr;
}
}  // namespace

bool bindTempoLibrary(const char* path)
{
    TempoLibrary = TempoLibraryCalls{};
    void* library = dlopen(path, RTLD_NOW | RTLD_LOCAL);
    if (!library)
        return false;
    TempoLibraryCalls calls;
    const bool all = lookUp(library, "BPM_Create", calls.BPM_Create) &&
                     lookUp(library, "BPM_Destroy", calls.BPM_Destroy) &&
                     lookUp(library, "BPM_AddSample", calls.BPM_AddSample) &&
                     lookUp(library, "BPM_getParameter", calls.BPM_getParameter) &&
                     lookUp(library, "BPM_setParameter", calls.BPM_setParameter) &&
                     lookUp(library, "BPM_setFFTParameter", calls.BPM_setFFTParameter);
    if (!all) {
        dlclose(library);
        return false;
    }
    calls.bound = true;
    TempoLibrary = calls;
    return true;
}
