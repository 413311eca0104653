// The recorder: whole blocks behind a 44-byte header, sizes right after the stop, a stop
// racing the tap, a stalled disk, the disk guard, and a recording that survives a killed
// program.
#include "engine/AudioDevices.h"
#include "engine/EngineFlags.h"
#include "engine/MixerState.h"
#include "engine/Recorder.h"
#include "engine/Render.h"
#include "engine/VirtualAudio.h"
#include "engine/WavFile.h"
#include "tests/support/test_home.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <thread>
#include <vector>

#include <sys/wait.h>
#include <unistd.h>

namespace {

constexpr size_t Block = 8192;  // the default block size

std::vector<uint8_t> readAll(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

uint32_t le32(const std::vector<uint8_t>& b, size_t at)
{
    uint32_t v;
    std::memcpy(&v, &b[at], 4);
    return v;
}

std::vector<uint8_t> blockOf(uint32_t n)
{
    std::vector<uint8_t> b(Block);
    for (size_t i = 0; i < Block; ++i)
        b[i] = uint8_t(n * 31 + i);
    return b;
}

TEST(Recorder, TenSecondsGiveAHeaderAndWholeBlocks)
{
    const std::string path = testsupport::homePath("ten.wav").string();
    startRecording(path.c_str());
    ASSERT_TRUE(Recorder.recording.load());
    // Ten seconds of 8192-byte blocks at 176400 bytes per second.
    const uint32_t blocks = uint32_t(10 * 176400 / Block) + 1;
    for (uint32_t n = 0; n < blocks; ++n)
        recordBlock(blockOf(n).data(), Block);
    EXPECT_EQ(Recorder.recordedBytes.load(), uint64_t(blocks) * Block);

    patchRecordingSizes();
    std::vector<uint8_t> mid = readAll(path);
    EXPECT_EQ(le32(mid, 40), blocks * Block);

    stopRecording();
    EXPECT_FALSE(Recorder.recording.load());
    recordBlock(blockOf(999).data(), Block);  // after the stop nothing more is written

    const std::vector<uint8_t> file = readAll(path);
    ASSERT_EQ(file.size(), 44 + size_t(blocks) * Block);
    EXPECT_GE(file.size(), 44u + 1764000u);
    EXPECT_EQ(std::memcmp(file.data(), "RIFF", 4), 0);
    EXPECT_EQ(le32(file, 4), file.size() - 8);
    EXPECT_EQ(le32(file, 40), blocks * Block);
    for (uint32_t n = 0; n < blocks; ++n)
        ASSERT_EQ(std::memcmp(&file[44 + n * Block], blockOf(n).data(), Block), 0) << "block " << n;

    WavReaderPtr wav = openWav(path.c_str());
    ASSERT_TRUE(wav);
    EXPECT_EQ(wav->format.samplesPerSec, 44100u);
    EXPECT_EQ(wav->format.channels, 2);
    EXPECT_EQ(wav->format.bitsPerSample, 16);
    EXPECT_EQ(wav->dataBytes, blocks * Block);
}

TEST(Recorder, TenSecondsFromTheMasterDeviceAreWholeBlocks)
{
    resetEngineToDefaults();
    AudioRestartRequested = 0;
    AudioClosedAck = 0;
    ExitRequested = 0;
    setVirtualAudioManual(true);
    AudioOutput* master = openAudio(44100, Block, 4, 2, &renderBlock);
    ASSERT_TRUE(master);
    const std::string path = testsupport::homePath("live.wav").string();
    startRecording(path.c_str());
    const uint32_t blocks = uint32_t(10 * 176400 / Block) + 1;  // ten seconds of callbacks
    advanceVirtualAudio(blocks);
    stopRecording();
    advanceVirtualAudio(3);  // blocks after the stop are not recorded

    // closeAudio plays out the queue: this thread plays it while another one closes.
    std::atomic<bool> done{false};
    std::thread closer([&] {
        closeAudio(master);
        done = true;
    });
    for (int n = 0; !done && n < 200; ++n) {
        advanceVirtualAudio(1);
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    closer.join();
    setVirtualAudioManual(false);
    MasterBlockTap = nullptr;

    const std::vector<uint8_t> file = readAll(path);
    ASSERT_EQ(file.size(), 44 + size_t(blocks) * Block);
    EXPECT_EQ(le32(file, 4), file.size() - 8);
    EXPECT_EQ(le32(file, 40), blocks * Block);
}

TEST(Recorder, AStopRacingTheTapLeavesOnlyWholeBlocks)
{
    const std::string path = testsupport::homePath("race.wav").string();
    for (int round = 0; round < 20; ++round) {
        startRecording(path.c_str());
        std::atomic<bool> go{true};
        std::thread tap([&] {
            const std::vector<uint8_t> b = blockOf(uint32_t(round));
            while (go.load())
                recordBlock(b.data(), Block);
        });
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
        stopRecording();
        go = false;
        tap.join();
        const std::vector<uint8_t> file = readAll(path);
        ASSERT_GE(file.size(), 44u);
        ASSERT_EQ((file.size() - 44) % Block, 0u) << "round " << round;
        ASSERT_EQ(le32(file, 40), file.size() - 44);
    }
}

// The disk stalls (the file write blocks) while the tap goes on: what the ring holds comes
// through whole; blocks past it become silence of the same length, counted as one stall;
// the recording goes on after the stall.
TEST(Recorder, AStalledDiskLosesNothingTheRingHolds)
{
    static std::atomic<bool> stalled;
    RecorderFileWrite = [](int fd, const void* data, size_t bytes) -> ssize_t {
        while (stalled.load())
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        return ::write(fd, data, bytes);
    };
    constexpr uint32_t ringBlocks = kRecordRingBytes / Block;
    constexpr uint32_t after = 10;  // blocks once the disk is back
    for (const uint32_t during : {ringBlocks, ringBlocks + 44}) {
        const uint32_t lost = during - std::min(during, ringBlocks);
        stalled = true;
        const std::string path = testsupport::homePath("stalled.wav").string();
        startRecording(path.c_str());
        std::atomic<bool> writing{true};
        std::thread writer([&] {
            while (writing.load())
                recorderHousekeeping();
        });
        for (uint32_t n = 0; n < during; ++n)
            recordBlock(blockOf(n).data(), Block);
        stalled = false;
        for (int wait = 0; wait < 10000 && Recorder.writtenBytes.load() < uint64_t(during - lost) * Block; ++wait)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        for (uint32_t n = during; n < during + after; ++n)
            recordBlock(blockOf(n).data(), Block);
        writing = false;
        writer.join();
        stopRecording();

        EXPECT_EQ(Recorder.lostBytes.load(), uint64_t(lost) * Block) << during;
        EXPECT_EQ(Recorder.stalls.load(), lost ? 1u : 0u) << during;
        const std::vector<uint8_t> file = readAll(path);
        ASSERT_EQ(file.size(), 44 + size_t(during + after) * Block) << "the timeline is kept";
        EXPECT_EQ(le32(file, 40), (during + after) * Block);
        const std::vector<uint8_t> silence(Block, 0);
        for (uint32_t n = 0; n < during + after; ++n) {
            const bool silenced = n >= during - lost && n < during;
            ASSERT_EQ(std::memcmp(&file[44 + size_t(n) * Block], silenced ? silence.data() : blockOf(n).data(), Block),
                      0)
                << "block " << n << " of " << during;
        }
    }
    RecorderFileWrite = nullptr;
}

TEST(Recorder, AFileThatCannotBeMadeRecordsNothing)
{
    const std::string path = testsupport::homePath("no/such/folder/x.wav").string();
    startRecording(path.c_str());
    EXPECT_TRUE(Recorder.recording.load());
    recordBlock(blockOf(0).data(), Block);
    EXPECT_EQ(Recorder.recordedBytes.load(), 0u);
    stopRecording();
    EXPECT_FALSE(std::filesystem::exists(path));
}

TEST(Recorder, TheDiskGuardStopsOnceBelow100MiB)
{
    Recorder.recordStopSent = false;
    Recorder.recordStopAuto = false;
    EXPECT_FALSE(recorderDiskGuard(50));  // not recording
    startRecording(testsupport::homePath("guard.wav").c_str());
    EXPECT_FALSE(recorderDiskGuard(100));
    EXPECT_TRUE(recorderDiskGuard(99));
    EXPECT_TRUE(Recorder.recordStopSent.load());
    EXPECT_TRUE(Recorder.recordStopAuto.load());
    EXPECT_FALSE(recorderDiskGuard(10));  // the stop is already on its way
    stopRecording();
    Recorder.recordStopSent = false;
    Recorder.recordStopAuto = false;
    EXPECT_GT(freeDataMiB(), 0u);
}

TEST(Recorder, ExitFinishesARunningRecording)
{
    const std::string path = testsupport::homePath("exit.wav").string();
    startRecording(path.c_str());
    for (uint32_t n = 0; n < 3; ++n)
        recordBlock(blockOf(n).data(), Block);
    stopRecordingAtExit();
    EXPECT_FALSE(Recorder.recording.load());
    const std::vector<uint8_t> file = readAll(path);
    ASSERT_EQ(file.size(), 44 + 3 * Block);
    EXPECT_EQ(le32(file, 40), 3 * Block);
}

// Run as a child process by the next test: records the master output until killed.
TEST(RecorderChild, RecordsUntilKilled)
{
    const char* path = std::getenv("MIXORA_RECORDER_CHILD");
    if (!path)
        GTEST_SKIP() << "runs only as the child of KilledProgramLeavesAPlayableWav";
    // The virtual master device plays in real time and its callback thread feeds the tap.
    resetEngineToDefaults();
    setVirtualAudioManual(false);
    ASSERT_TRUE(openAudio(44100, Block, 4, 2, &renderBlock));
    startRecording(path);
    for (;;) {
        recorderHousekeeping();
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

TEST(Recorder, KilledProgramLeavesAPlayableWavOfAllButTheLastSecond)
{
    const std::string path = testsupport::homePath("killed.wav").string();
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        setenv("MIXORA_RECORDER_CHILD", path.c_str(), 1);
        execl("/proc/self/exe", "recorder-child", "--gtest_filter=RecorderChild.RecordsUntilKilled", nullptr);
        _exit(127);
    }
    // Let it record about three and a half seconds, then kill it without warning.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (std::chrono::steady_clock::now() < deadline) {
        std::error_code ec;
        const auto size = std::filesystem::file_size(path, ec);
        if (!ec && size >= 44 + 3.5 * 176400)
            break;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    kill(child, SIGKILL);
    int status = 0;
    waitpid(child, &status, 0);
    ASSERT_TRUE(WIFSIGNALED(status));

    const std::vector<uint8_t> file = readAll(path);
    ASSERT_GE(file.size(), 44 + 3 * 176400u);
    const uint32_t claimed = le32(file, 40);
    const size_t held = file.size() - 44;
    EXPECT_EQ(le32(file, 4), claimed + 36);
    EXPECT_EQ(claimed % Block, 0u);
    EXPECT_LE(claimed, held);
    // Patched about once a second: at most a second (and the block in flight) is missing.
    EXPECT_GE(claimed + 176400 + Block, held);
    WavReaderPtr wav = openWav(path.c_str());
    ASSERT_TRUE(wav);
    EXPECT_EQ(wav->dataBytes, claimed);
}

}  // namespace
