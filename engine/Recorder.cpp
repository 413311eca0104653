// The recorder writes with plain descriptor writes: nothing waits in a user-space buffer,
// so whatever the tap appended is in the file even if the program is killed, and the size
// patches (positioned writes into the header) never disturb the appending.
#include "engine/Recorder.h"

#include "engine/AudioDevices.h"
#include "engine/ProgramFolder.h"
#include "engine/ShellServices.h"
#include "engine/WavFile.h"

#include <chrono>
#include <cstring>
#include <filesystem>
#include <mutex>

#include <fcntl.h>
#include <unistd.h>

namespace {

std::mutex recordLock;  // the append, the patch and the close
int recordFd = -1;      // the open recording, -1 when none
std::chrono::steady_clock::time_point lastPatch;

constexpr uint32_t HeaderBytes = 44;

void writeSizes(int fd, uint64_t dataBytes)
{
    const uint32_t data = uint32_t(std::min<uint64_t>(dataBytes, 0xFFFFFFFFull - 36));
    const uint32_t riff = data + 36;
    // A failed patch leaves the previous sizes; finishWav writes the final ones anyway.
    (void)!pwrite(fd, &riff, 4, 4);
    (void)!pwrite(fd, &data, 4, 40);
}

}  // namespace

void startRecording(const char* path)
{
    std::lock_guard lock(recordLock);
    std::memset(Recorder.recordPath, 0, sizeof Recorder.recordPath);
    std::strncpy(Recorder.recordPath, path, sizeof Recorder.recordPath - 1);
    if (recordFd >= 0)
        ::close(recordFd);
    recordFd = -1;
    if (createWav(Recorder.recordPath, 44100, 16, 2)) {
        recordFd = ::open(Recorder.recordPath, O_WRONLY | O_CLOEXEC);
        if (recordFd >= 0 && ::lseek(recordFd, 0, SEEK_END) != off_t(HeaderBytes)) {
            ::close(recordFd);
            recordFd = -1;
        }
    }
    Recorder.recordedBytes = 0;
    lastPatch = std::chrono::steady_clock::now();
    MasterBlockTap = &recordBlock;
    Recorder.recording = true;
    if (shellServices.showRecordingDisplay)
        shellServices.showRecordingDisplay();
}

void stopRecording()
{
    Recorder.recording = false;
    {
        std::lock_guard lock(recordLock);
        if (recordFd >= 0)
            ::close(recordFd);
        recordFd = -1;
    }
    finishWav(Recorder.recordPath);
    if (shellServices.showRecordingDisplay)
        shellServices.showRecordingDisplay();
}

void recordBlock(const void* block, std::size_t bytes)
{
    if (!Recorder.recording)
        return;
    std::lock_guard lock(recordLock);
    if (!Recorder.recording || recordFd < 0)
        return;
    const auto* p = static_cast<const uint8_t*>(block);
    std::size_t left = bytes;
    while (left > 0) {
        const ssize_t n = ::write(recordFd, p, left);
        if (n <= 0)
            break;  // a full disk is the disk guard's business
        p += n;
        left -= std::size_t(n);
    }
    Recorder.recordedBytes += bytes - left;
}

void patchRecordingSizes()
{
    std::lock_guard lock(recordLock);
    if (recordFd >= 0)
        writeSizes(recordFd, Recorder.recordedBytes);
    lastPatch = std::chrono::steady_clock::now();
}

void recorderHousekeeping()
{
    if (!Recorder.recording)
        return;
    if (std::chrono::steady_clock::now() - lastPatch >= std::chrono::seconds(1))
        patchRecordingSizes();
}

uint64_t freeDataMiB()
{
    std::error_code error;
    const std::filesystem::space_info space = std::filesystem::space(ProgramFolder(), error);
    if (error)
        return UINT64_MAX;  // unknown: never stop a set for a failed query
    return space.available / (1024 * 1024);
}

bool recorderDiskGuard(uint64_t freeMiB)
{
    if (!Recorder.recording || freeMiB >= 100 || Recorder.recordStopSent)
        return false;
    Recorder.recordStopSent = true;
    Recorder.recordStopAuto = true;
    return true;
}

void stopRecordingAtExit()
{
    Recorder.recording = false;
    bool wasOpen = false;
    {
        std::lock_guard lock(recordLock);
        wasOpen = recordFd >= 0;
        if (wasOpen)
            ::close(recordFd);
        recordFd = -1;
    }
    if (wasOpen)
        finishWav(Recorder.recordPath);
}
