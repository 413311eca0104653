#pragma once
// The tempo library's entry points as the program binds them: start-up loads
// libtempoprobe.so (beside the executable, or from ../lib/mixora/ of an installed copy)
// and looks up these six functions by name.
// While TempoLibrary.bound is false the program measures no tempo at all.
struct TempoLibraryCalls {
    bool bound = false;
    void* (*BPM_Create)() = nullptr;
    void (*BPM_Destroy)(void* handle) = nullptr;
    void (*BPM_AddSample)(void* handle, float sample) = nullptr;
    double (*BPM_getParameter)(void* handle, int id) = nullptr;
    int (*BPM_setParameter)(void* handle, int id, double value) = nullptr;
    int (*BPM_setFFTParameter)(void* handle, int id, double value) = nullptr;
};

inline TempoLibraryCalls TempoLibrary;

// Loads the library at an absolute path and fills TempoLibrary; on any failure the calls
// stay unbound and false is returned. The library stays loaded for the rest of the run.
bool bindTempoLibrary(const char* path);
