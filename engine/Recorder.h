#pragma once
// The performance recorder: every block the master render produces is appended, unchanged,
// to a 16-bit stereo 44100 Hz WAV file.
//
// Two sides and no lock between them. The block tap (recordBlock) runs on the master
// device's callback thread and only copies the block into a lock-free ring of several
// seconds. The writer side (recorderHousekeeping, called by the program's housekeeping
// timer about every millisecond) drains the ring into the file and patches the header
// sizes once a second; start and stop run on the same thread as the writer. The audio
// thread never waits for the disk: a disk that stalls for less than the ring holds loses
// nothing, and a longer stall turns the blocks that found the ring full into silence of
// the same length (the recording keeps its timeline), counted in lostBytes and stalls,
// which the display refresh shows beside the free disk space.
//
// The questions around starting and stopping (name, overwrite, confirmations) belong to the
// "Record" command (library/RecordingCommand.h); this file only does the recording.
#include "engine/Shared.h"

#include <cstddef>
#include <cstdint>
#include <sys/types.h>

// What the ring between the tap and the file holds: about 11.9 s of the master output.
inline constexpr uint32_t kRecordRingBytes = 2u << 20;

struct RecorderState {
    Shared<bool> recording;          // writer side
    Shared<uint64_t> recordedBytes;  // tap: bytes of the recording's timeline so far
    Shared<uint64_t> writtenBytes;   // writer: bytes in the file behind the header
    Shared<uint64_t> lostBytes;      // tap: bytes that found the ring full (silence instead)
    Shared<uint32_t> stalls;         // tap: times the ring ran full
    // Set together when the program itself stops the recording (disk nearly full, the end
    // of an Auto DJ run): the stop then asks nothing.
    Shared<bool> recordStopSent;
    Shared<bool> recordStopAuto;
    char recordPath[1024];           // writer side
};

inline RecorderState Recorder{};

// The writer's file write: ::write, or a test's slow disk.
inline ssize_t (*RecorderFileWrite)(int fd, const void* data, size_t bytes) = nullptr;

// Creates path as an empty WAV (44-byte header), opens it for appending and starts taking
// blocks. When the file cannot be made the recorder still counts as recording but takes
// nothing; the result is then the errno value of the failure (0 when the file is open), so
// the caller can tell the user and stop. Writer side.
int startRecording(const char* path);

// Stops taking blocks, waits for a block being taken, writes what the ring holds, closes
// the file and writes the final RIFF and data sizes. Writer side.
void stopRecording();

// The block tap: copies one rendered block into the ring while recording. Master callback
// thread; never waits, locks, allocates or touches the file.
void recordBlock(const void* block, std::size_t bytes);

// Writes what the ring holds, then the RIFF and data sizes of the file so far, so a program
// that dies mid-recording leaves a playable WAV. Writer side.
void patchRecordingSizes();

// Drains the ring into the file and patches the sizes when a second
// has passed since the last patch. The housekeeping timer calls it. Writer side.
void recorderHousekeeping();

// Free space on the data folder's drive, in MiB.
uint64_t freeDataMiB();

// The disk guard, called by the display refresh once a second while recording: below
// 100 MiB free, marks the stop as the program's own and returns true once; the caller then
// sends the "Record" command.
bool recorderDiskGuard(uint64_t freeMiB);

// Shutdown, once the audio is closed: finishes a running recording's file.
void stopRecordingAtExit();

// The program itself stops the recording (a nearly full disk, the end of an Auto DJ run):
// the stop it sends asks nothing. clearAutomaticStop forgets that once it was handled.
void noteAutomaticStop();
void clearAutomaticStop();
