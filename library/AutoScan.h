#pragma once
// BPM AutoScan: walks the play list on the main thread's fast timer and measures, a slice
// of audio at a time, the tempo of every entry whose tempo is not known yet. One step reads
// at most `autoScanSpeed` slices (16384 bytes of a WAV file, or one decoder sample each), so
// it stays short enough for a timer of the user interface.
#include "engine/Shared.h"

#include <cstdint>

// Raised to make the next step drop the file being scanned; the scan timer runs one more
// step after every request.
inline Shared<bool> AutoScanStopRequest;

// The entry the scan works on next.
inline uint32_t AutoScanPosition = 0;

// Bytes of a WAV slice.
inline constexpr uint32_t AutoScanSliceBytes = 16384;

// The order of the list changed: drop the current file and walk again from entry 0.
void restartAutoScanWalk();

// One step of the scan (scanTick runs it while autoScanEnabled is set, and once more after
// every stop request).
void autoScanStep();

// The menu's BPM AutoScan choices. Fast and Slow start scanning the current entry
// (currentEntry, -1 for none) when its tempo is not known.
void autoScanFast(int currentEntry);
void autoScanSlow(int currentEntry);
void autoScanOff();

// The running file, for the displays and the tests.
struct AutoScanProgress {
    bool scanning;        // a detector and a reader are open
    uint32_t bytesRead;   // WAV bytes fed so far
    uint32_t slices;      // slices fed so far
    double lastTempo;     // the tempo last read from the detector
};
AutoScanProgress autoScanProgress();
