// The aux-in WAV file (MIXORA_AUX_IN) of arbitrary bytes: whatever the header claims, the
// source comes out as whole stereo frames.
#include "engine/VirtualAudio.h"
#include "fuzz/FuzzFile.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::vector<std::int16_t> samples = loadAuxSource(writeFuzzFile(data, size, ".wav"));
    if (samples.size() % 2 != 0)
        std::abort();
    return 0;
}
