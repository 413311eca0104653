// The main loop in a whole run: the exit hand-shake while audio plays, the audio restart,
// and an Auto DJ run over a two-entry play list on the virtual sound device.
#include "tests/app/shell_fixture.h"

#include "app/AutoDj.h"
#include "app/MainCommands.h"
#include "engine/AudioDevices.h"
#include "engine/DeckEffects.h"
#include "engine/DeckLoader.h"
#include "engine/EngineFlags.h"
#include "engine/MixerState.h"
#include "engine/Recorder.h"
#include "engine/Transport.h"
#include "engine/VirtualAudio.h"
#include "library/DeckLoading.h"
#include "library/Playlist.h"

#include <cstring>
#include <fstream>

#include <QTimer>

using shelltest::pumpUntil;
using shelltest::ShellRun;

namespace {

uint32_t wavDataSize(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    in.seekg(40);
    uint32_t size = 0;
    in.read(reinterpret_cast<char*>(&size), 4);
    return size;
}

}  // namespace

TEST_F(ShellRun, ClosingWhileAudioPlaysEndsOnlyAfterTheDevicesAreClosed)
{
    startRun();
    ASSERT_TRUE(audioIsOpen());
    const uint64_t played = audioCounters.masterBlocksPlayed;
    ASSERT_TRUE(pumpUntil([&] { return audioCounters.masterBlocksPlayed > played + 3; }, 3000));
    const std::string recording = testsupport::homePath("RECORDINGS/take.wav").string();
    startRecording(recording.c_str());
    ASSERT_TRUE(pumpUntil([] { return Recorder.recordedBytes > 0; }, 3000));

    TheMainWindow->close();
    EXPECT_EQ(ExitRequested.load(), 1u);
    EXPECT_TRUE(audioIsOpen());  // the housekeeping tick closes the devices, not the close
    bool quit = false;
    bool ackBeforeQuit = false, closedBeforeQuit = false;
    pumpUntil([&] {
        ackBeforeQuit = AudioClosedAck != 0;
        closedBeforeQuit = !audioIsOpen();
        return false;
    }, 3000, &quit);
    ASSERT_TRUE(quit);
    EXPECT_TRUE(ackBeforeQuit);
    EXPECT_TRUE(closedBeforeQuit);
    stopApplication();
    // The recording was finished on the way out: its sizes match the file.
    EXPECT_FALSE(Recorder.recording);
    const auto size = std::filesystem::file_size(recording);
    EXPECT_GT(size, 44u);
    EXPECT_EQ(wavDataSize(recording), size - 44);
}

TEST_F(ShellRun, RestartAudioReopensWithThePendingBufferSize)
{
    startRun();
    ASSERT_TRUE(audioIsOpen());
    Settings.pendingBlockBytes = 4096;
    AudioRestartRequested = 1;
    ASSERT_TRUE(pumpUntil([] { return !AudioRestartRequested && audioIsOpen(); }, 2000));
    EXPECT_EQ(Settings.blockBytes, 4096u);
    const uint64_t played = audioCounters.masterBlocksPlayed;
    EXPECT_TRUE(pumpUntil([&] { return audioCounters.masterBlocksPlayed > played + 3; }, 3000));
    ASSERT_TRUE(exitRun());
}

// A device that vanishes while playing: the status line names it, the window still closes
// at once, and Restart Audio brings the sound back once the device is there again.
TEST_F(ShellRun, LostDeviceIsNamedAndRestartAudioBringsItBack)
{
    startRun();
    ASSERT_TRUE(audioIsOpen());
    setVirtualDevicesGone(true);
    ASSERT_TRUE(pumpUntil([] { return !audioIsOpen(); }, 3000)) << "the housekeeping does not see the loss";
    ASSERT_TRUE(pumpUntil([] { return TheMainWindow->statusText(4).contains("Master Out Device lost"); }, 3000))
        << TheMainWindow->statusText(4).toStdString();

    setVirtualDevicesGone(false);
    runMainCommand(Command::RestartAudio);
    ASSERT_TRUE(pumpUntil([] { return audioIsOpen(); }, 3000));
    const uint64_t played = audioCounters.masterBlocksPlayed;
    EXPECT_TRUE(pumpUntil([&] { return audioCounters.masterBlocksPlayed > played + 3; }, 3000));
    EXPECT_TRUE(pumpUntil([] { return TheMainWindow->statusText(4).startsWith("Disk"); }, 3000));

    // Gone again, and the window is closed: the exit does not wait for the lost device.
    setVirtualDevicesGone(true);
    ASSERT_TRUE(pumpUntil([] { return !audioIsOpen(); }, 3000));
    ASSERT_TRUE(exitRun());
    setVirtualDevicesGone(false);
}

TEST_F(ShellRun, AutoDjLoadsTheNextEntryAtTheTwentySecondMarkAndCrossFades)
{
    startRun();
    // Two generated tracks of 22 seconds: Deck A reaches its mark 2 seconds in.
    Playlist& list = ThePlaylist;
    list = Playlist{};
    list.count = 2;
    const std::string paths[2] = {shelltest::writeToneWav("one.wav", 22.0), shelltest::writeToneWav("two.wav", 22.0)};
    for (int i = 0; i < 2; ++i) {
        list.entries[i].present = 1;
        copyTextField(list.entries[i].path, sizeof list.entries[i].path, paths[i].c_str());
    }
    Settings.autoCrossSpeed = 5.0;
    Settings.cueRegion1OnLoad = 0;
    copySettingsToEngine(Settings);  // as the settings panel's OK does
    setCrossFader(0.0);
    // The first track is on Deck A and playing when Auto DJ is switched on.
    decks[0].fromPlaylist = 1;
    decks[0].playlistIndex = 0;
    autoStartOnLoad = 0;  // Deck A starts when the test says so, however long the load takes
    decks[0].autoStart = 0;
    loadOntoDeck(0, paths[0].c_str());
    ASSERT_TRUE(pumpUntil([] { return decks[0].loadComplete != 0; }, 5000));
    armToStart(DeckA);  // the arm onto the record, then start
    toggleStartStop(DeckA);
    clearAutoDjRun();
    toggleAutoDj();
    ASSERT_EQ(AutoDjState.enabled.load(), 1u);

    // Watched every millisecond, also inside the nested pumps of the load.
    double markSeenAt = -1.0, loadSeenAt = -1.0;
    bool bLoadedBeforeMark = false;
    QElapsedTimer crossing;
    QTimer watch;
    watch.setInterval(1);
    QObject::connect(&watch, &QTimer::timeout, [&] {
        if (markSeenAt < 0 && AutoDjState.deckAEnding) {
            markSeenAt = decks[0].playPos;
            crossing.start();
        }
        if (loadSeenAt < 0 && (decks[1].loading || decks[1].hasAudio)) {
            loadSeenAt = decks[0].playPos;
            bLoadedBeforeMark = markSeenAt < 0;
        }
    });
    watch.start();
    ASSERT_TRUE(pumpUntil([] { return decks[1].hasAudio != 0; }, 8000));
    const double mark = decks[0].endPos - AutoDjEndingBytes;
    EXPECT_FALSE(bLoadedBeforeMark);
    EXPECT_GT(markSeenAt, mark);
    EXPECT_LT(markSeenAt, mark + 0.15 * 176400);  // noticed within the 100 ms step
    EXPECT_GE(loadSeenAt, markSeenAt);
    EXPECT_LT(loadSeenAt, markSeenAt + 0.05 * 176400);  // and loaded by the next idle pass
    char loaded[kDeckPathBytes];
    readDeckPath(decks[1], loaded);
    EXPECT_EQ(std::string(loaded), paths[1]);
    EXPECT_EQ(AutoDjState.currentIndex.load(), 1u);
    EXPECT_EQ(list.entries[1].selected, 1u);
    EXPECT_EQ(list.entries[0].selected, 0u);
    EXPECT_EQ(decks[1].fromPlaylist.load(), 1u);
    EXPECT_EQ(decks[1].playlistIndex.load(), 1u);

    ASSERT_TRUE(pumpUntil([] { return mixer.crossFader >= 1.0; }, 8000));
    const double seconds = crossing.elapsed() / 1000.0;
    EXPECT_NEAR(seconds, 5.0, 0.6);
    EXPECT_EQ(autoCross.load(), 0u);
    ASSERT_TRUE(exitRun());
}
