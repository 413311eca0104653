#pragma once
// The performance recorder: every block the master render produces is appended, unchanged,
// to a 16-bit stereo 44100 Hz WAV file. The block tap runs on the master device's callback
// thread; start, stop and the size patches run on the main thread. One lock covers the
// append, the patch and the close, so a block in flight is written whole or not at all and
// the file is never closed under the tap.
//
// The questions around starting and stopping (name, overwrite, confirmations) belong to the
// "Record" command (library/RecordingCommand.h); this file only does the recording.
#include "engine/Shared.h"

#include <cstddef>
#include <cstdint>

struct RecorderState {
    Shared<bool> recording;
    Shared<uint64_t> recordedBytes;  // bytes appended since the start
    // Set together when the program itself stops the recording (disk nearly full, the end
    // of an Auto DJ run): the stop then asks nothing.
    Shared<bool> recordStopSent;
    Shared<bool> recordStopAuto;
    char recordPath[1024];
};

inline RecorderState Recorder{};

// Creates path as an empty WAV (44-byte header), opens it for appending and starts taking
// blocks. When the file cannot be made the recorder still counts as recording but writes
// nothing. Main thread.
void startRecording(const char* path);

// Stops taking blocks, closes the file after any block in flight and writes the final RIFF
// and data sizes. Main thread.
void stopRecording();

// The block tap: appends one rendered block while recording. Master callback thread.
void recordBlock(const void* block, std::size_t bytes);

// Writes the RIFF and data sizes of what has been appended so far into the open file, so a
// program that dies mid-recording leaves a playable WAV. Main thread.
void patchRecordingSizes();

// Patches the sizes when a second has passed since the last patch; the housekeeping timer
// calls this. Main thread.
void recorderHousekeeping();

// Free space on the data folder's drive, in MiB.
uint64_t freeDataMiB();

// The disk guard, called by the display refresh once a second while recording: below
// 100 MiB free, marks the stop as the program's own and returns true once; the caller then
// sends the "Record" command.
bool recorderDiskGuard(uint64_t freeMiB);

// Shutdown, once the audio is closed: finishes a running recording's file.
void stopRecordingAtExit();
