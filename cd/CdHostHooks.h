#pragma once
// What the program's shell lends the CD dialogs, which sit below it: the idle work that
// follows each pass of the message pump, and the lock around the skin's back buffer
// (BlitLock). The shell installs both at start-up; without them (tests) the pump only
// handles messages and the space figures are written without the lock.
#include <mutex>

inline void (*CdIdleWork)() = nullptr;
inline std::recursive_mutex* CdBlitLock = nullptr;

// One pass of the message pump (with deferred deletes), then the shell's idle work.
void CdPumpAndIdle();
