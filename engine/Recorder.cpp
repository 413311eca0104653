// The recorder writes with plain descriptor writes: nothing waits in a user-space buffer,
// so whatever the writer drained is in the file even if the program is killed, and the
// size patches (positioned writes into the header) never disturb the appending.
#include "engine/Recorder.h"

#include "engine/AudioDevices.h"
#include "engine/ByteRing.h"
#include "engine/ProgramFolder.h"
#include "engine/RealTime.h"
#include "engine/ShellServices.h"
#include "engine/WavFile.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <thread>

#include <fcntl.h>
#include <unistd.h>

namespace {

constexpr uint32_t HeaderBytes = 44;

ByteRing<kRecordRingBytes> ring;

// Tap side.
std::atomic<bool> taking{false};     // the writer lets the tap in
std::atomic<uint32_t> tapsInside{0}; // a tap between its look at `taking` and its last store
uint64_t silenceOwed = 0;            // bytes lost that the ring still owes as silence

// Writer side.
int recordFd = -1;  // the open recording, -1 when none
std::chrono::steady_clock::time_point lastPatch;

ssize_t fileWrite(int fd, const void* data, size_t bytes)
{
    guardNotRealTime(RealTimeOffence::FileAccess);
    return RecorderFileWrite ? RecorderFileWrite(fd, data, bytes) : ::write(fd, data, bytes);
}

void writeSizes(int fd, uint64_t dataBytes)
{
    guardNotRealTime(RealTimeOffence::FileAccess);
    const uint32_t data = uint32_t(std::min<uint64_t>(dataBytes, 0xFFFFFFFFull - 36));
    const uint32_t riff = data + 36;
    // A failed patch leaves the previous sizes; finishWav writes the final ones anyway.
    (void)!pwrite(fd, &riff, 4, 4);
    (void)!pwrite(fd, &data, 4, 40);
}

// Moves what the ring holds into the file. A failing write (a full disk, the disk guard's
// business) drops the rest of what it was given, so the tap is never held up by it.
void drainRing()
{
    static uint8_t chunk[65536];  // writer side only
    for (;;) {
        const uint32_t n = ring.peek(chunk, sizeof chunk);
        if (n == 0)
            return;
        uint32_t done = 0;
        while (recordFd >= 0 && done < n) {
            const ssize_t w = fileWrite(recordFd, chunk + done, n - done);
            if (w <= 0)
                break;
            done += uint32_t(w);
        }
        ring.consume(n);
        Recorder.writtenBytes = Recorder.writtenBytes.load() + done;
    }
}

// Shuts the tap out and waits until no tap is inside: afterwards the ring is the writer's
// alone until the next start.
void shutTap()
{
    taking.store(false, std::memory_order_seq_cst);
    while (tapsInside.load(std::memory_order_seq_cst) != 0)
        std::this_thread::yield();
}

// Stores what the tap owes the ring as long as it fits; what does not stays owed.
bool payOwedSilence()
{
    static const uint8_t zeros[16384] = {};
    while (silenceOwed > 0) {
        const uint32_t n = uint32_t(std::min<uint64_t>(silenceOwed, sizeof zeros));
        if (!ring.write(zeros, n))
            return false;
        silenceOwed -= n;
    }
    return true;
}

void closeRecording()
{
    shutTap();
    drainRing();
    if (recordFd >= 0)
        ::close(recordFd);
    recordFd = -1;
}

}  // namespace

int startRecording(const char* path)
{
    closeRecording();
    std::memset(Recorder.recordPath, 0, sizeof Recorder.recordPath);
    std::strncpy(Recorder.recordPath, path, sizeof Recorder.recordPath - 1);
    errno = 0;
    if (createWav(Recorder.recordPath, 44100, 16, 2)) {
        recordFd = ::open(Recorder.recordPath, O_WRONLY | O_CLOEXEC);
        if (recordFd >= 0 && ::lseek(recordFd, 0, SEEK_END) != off_t(HeaderBytes)) {
            ::close(recordFd);
            recordFd = -1;
        }
    }
    const int error = recordFd >= 0 ? 0 : errno ? errno : EIO;
    ring.clear();
    silenceOwed = 0;
    Recorder.recordedBytes = 0;
    Recorder.writtenBytes = 0;
    Recorder.lostBytes = 0;
    Recorder.stalls = 0;
    lastPatch = std::chrono::steady_clock::now();
    MasterBlockTap.store(&recordBlock, std::memory_order_release);
    Recorder.recording = true;
    taking.store(recordFd >= 0, std::memory_order_seq_cst);
    if (shellServices.showRecordingDisplay)
        shellServices.showRecordingDisplay();
    return error;
}

void stopRecording()
{
    Recorder.recording = false;
    closeRecording();
    finishWav(Recorder.recordPath);
    if (shellServices.showRecordingDisplay)
        shellServices.showRecordingDisplay();
}

void recordBlock(const void* block, std::size_t bytes)
{
    tapsInside.fetch_add(1, std::memory_order_seq_cst);
    if (taking.load(std::memory_order_seq_cst)) {
        const auto n = uint32_t(bytes);
        if (!payOwedSilence() || !ring.write(block, n)) {
            if (silenceOwed == 0)
                Recorder.stalls = Recorder.stalls.load() + 1;
            silenceOwed += n;
            Recorder.lostBytes = Recorder.lostBytes.load() + n;
        }
        Recorder.recordedBytes = Recorder.recordedBytes.load() + n;
    }
    tapsInside.fetch_sub(1, std::memory_order_seq_cst);
}

void patchRecordingSizes()
{
    drainRing();
    if (recordFd >= 0)
        writeSizes(recordFd, Recorder.writtenBytes);
    lastPatch = std::chrono::steady_clock::now();
}

void recorderHousekeeping()
{
    if (!Recorder.recording)
        return;
    drainRing();
    if (std::chrono::steady_clock::now() - lastPatch >= std::chrono::seconds(1))
        patchRecordingSizes();
}

uint64_t freeDataMiB()
{
    std::error_code error;
    const std::filesystem::space_info space = std::filesystem::space(programFolder(), error);
    if (error)
        return UINT64_MAX;  // unknown: never stop a set for a failed query
    return space.available / (1024 * 1024);
}

bool recorderDiskGuard(uint64_t freeMiB)
{
    if (!Recorder.recording || freeMiB >= 100 || Recorder.recordStopSent)
        return false;
    noteAutomaticStop();
    return true;
}

void stopRecordingAtExit()
{
    Recorder.recording = false;
    const bool wasOpen = recordFd >= 0;
    closeRecording();
    if (wasOpen)
        finishWav(Recorder.recordPath);
}

void noteAutomaticStop()
{
    Recorder.recordStopSent = true;
    Recorder.recordStopAuto = true;
}

void clearAutomaticStop()
{
    Recorder.recordStopSent = false;
    Recorder.recordStopAuto = false;
}
