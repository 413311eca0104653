#pragma once
// BPM AutoScan: walks the play list on the main thread's fast timer and measures, a slice
// of audio at a time, the tempo of every entry whose tempo is not known yet.
#include "engine/Shared.h"

#include <cstdint>

// Raised to make the next step drop the file being scanned; the scan timer runs one more
// step after every request.
inline Shared<bool> AutoScanStopRequest;

// The entry the scan works on next.
inline uint32_t AutoScanPosition = 0;

// The order of the list changed: drop the current file and walk again from entry 0.
void restartAutoScanWalk();
