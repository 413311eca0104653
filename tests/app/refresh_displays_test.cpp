// The display refresh: the schedule of the tick, the meters and their decay, the tempo
// readouts, the beat display, the turntable animation, the press-and-repeat of a scroll
// arrow, the pointer leaving the window, the disk guard of a recording and its losses, and
// the thread.
#include "tests/app/skin_fixture.h"

#include "app/MainWindow.h"
#include "app/RefreshDisplays.h"
#include "app/RefreshMouse.h"
#include "app/RefreshTick.h"
#include "engine/EngineFlags.h"
#include "engine/LevelMeters.h"
#include "engine/MixerState.h"
#include "engine/Recorder.h"
#include "engine/Transport.h"
#include "library/Playlist.h"
#include "tests/support/test_home.h"
#include "ui/UserDialogs.h"

#include <QThread>

#include <vector>

namespace {

class RefreshTest : public SkinTest {
protected:
    void SetUp() override
    {
        SkinTest::SetUp();
        resetRefreshState();
        forgetDrawnDisplays();
        displayPeaks = DisplayPeaks{};
        resetDeck(decks[0], DeckA);
        resetDeck(decks[1], DeckB);
        mixer.platterHeld = 0;
        ThePlaylist = Playlist{};
        ExitRequested = 0;
        AudioRestartRequested = 0;
    }
    void TearDown() override
    {
        resetDeck(decks[0], DeckA);
        resetDeck(decks[1], DeckB);
        resetRefreshState();
        SkinTest::TearDown();
    }

    static void ticks(int n)
    {
        for (int i = 0; i < n; ++i)
            refreshTick();
    }

    static QRgb pixel(int x, int y) { return BackBuffer.pixel(x, y) | 0xff000000u; }
    static QRgb picturePixel(int id, int x, int y) { return skinPicture(id).pixel(x, y) | 0xff000000u; }
};

}  // namespace

TEST_F(RefreshTest, MeterHeldAtFullScaleFallsToZeroInOneSecond)
{
    displayPeaks.deckA.left = 1.0;
    displayPeaks.master.right = 1.0;
    ticks(500);
    EXPECT_NEAR(displayPeaks.deckA.left.load(), 0.5, 0.011);
    EXPECT_NEAR(displayPeaks.master.right.load(), 0.5, 0.011);
    ticks(500);
    EXPECT_LT(displayPeaks.deckA.left.load(), 1e-9);
    ticks(10);
    EXPECT_EQ(displayPeaks.deckA.left.load(), 0.0);
    EXPECT_EQ(displayPeaks.master.right.load(), 0.0);
}

TEST_F(RefreshTest, HalfScaleLightsTheBottomFortyOneRowsOfItsBar)
{
    displayPeaks.monitor.right = 0.5;  // pair 1, right bar: x = 356 + 45 + 31
    drawLevelMeters();
    const int x = 356 + 45 + 31 + 3;
    for (int y = 225; y < 225 + 81; ++y) {
        const QRgb expected = y >= 225 + 40 ? picturePixel(1171, 3, y - 225) : picturePixel(1000, x, y);
        ASSERT_EQ(pixel(x, y), expected) << "row " << y;
    }
    EXPECT_NEAR(displayPeaks.monitor.right.load(), 0.49, 1e-12);
}

TEST_F(RefreshTest, DisabledVuDisplaysNeitherDrawNorDecay)
{
    Settings.vuDisplayOff = 1;
    displayPeaks.deckB.left = 0.8;
    const QImage before = BackBuffer.copy();
    ticks(200);
    EXPECT_EQ(displayPeaks.deckB.left.load(), 0.8);
    EXPECT_EQ(BackBuffer.copy(QRect(356, 225, 220, 81)), before.copy(QRect(356, 225, 220, 81)));
}

TEST_F(RefreshTest, TempoReadoutShowsTheTempoPlaying)
{
    struct Case {
        double bpm, speed;
        const char* text;
    };
    for (const Case& c : {Case{128.0, 1.05, "134.40"}, Case{128.0, 0.0, "0.00"}, Case{140.0, 1.0, "140.00"},
                          Case{0.0, 1.0, "0.00"}}) {
        decks[1].bpm = c.bpm;
        decks[1].speed = c.speed;
        EXPECT_EQ(tempoReadoutText(DeckB), c.text);
    }
    decks[0].bpm = 128.0;
    decks[0].speed = 1.05;
    drawTempoReadout(DeckA);
    int red = 0;
    for (int y = 355; y < 367; ++y)
        for (int x = 26; x < 75; ++x) {
            const QRgb p = BackBuffer.pixel(x, y);
            red += qRed(p) > 200 && qGreen(p) < 80 && qBlue(p) < 80;
        }
    EXPECT_GT(red, 20);
}

TEST_F(RefreshTest, BeatDisplayShowsOneSecondAroundThePlayPosition)
{
    std::vector<uint8_t> overview(1000, 10);
    decks[0].overview = overview.data();
    decks[0].overviewBytes = 1000;
    decks[0].startPos = 0.0;
    decks[0].endPos = 1000.0;
    decks[0].playPos = 500.0;
    decks[0].hasAudio = 1;
    drawBeatDisplay();
    EXPECT_EQ(pixel(400, 28), qRgb(255, 160, 160));
    EXPECT_EQ(pixel(400, 37), qRgb(255, 160, 160));  // ten rows from the top edge
    EXPECT_EQ(pixel(400, 38), qRgb(0, 0, 0));
    EXPECT_EQ(pixel(400, 78), qRgb(0, 0, 0));        // Deck B has no audio
    EXPECT_EQ(pixel(349 + 116, 60), qRgb(255, 255, 255));

    // Near the start only the columns from the start on are drawn.
    decks[0].playPos = 0.0;
    drawBeatDisplay();
    EXPECT_EQ(pixel(349 + 115, 30), qRgb(0, 0, 0));
    EXPECT_EQ(pixel(349 + 117, 30), qRgb(255, 160, 160));

    // Once the last deck lost its audio the display is cleared once and then left alone.
    decks[0].hasAudio = 0;
    drawBeatDisplay();
    EXPECT_EQ(pixel(400, 30), qRgb(0, 0, 0));
    BackBuffer.setPixel(400, 30, qRgb(1, 2, 3));
    drawBeatDisplay();
    EXPECT_EQ(pixel(400, 30), qRgb(1, 2, 3));
    decks[0].overview = nullptr;
}

TEST_F(RefreshTest, PlattersTurnAtNineTenthsOfARevolutionPerSecond)
{
    decks[0].platterSpin = 45.0;   // speed 1.0
    decks[1].platterSpin = -45.0;  // backwards
    int redraws = 0;
    for (int i = 1; i <= 1000; ++i) {
        tick = uint32_t(i);
        const int before = RefreshState.platterFrame[0];
        animateTurntables();
        redraws += RefreshState.platterFrame[0] != before;
    }
    EXPECT_NEAR(RefreshState.platterTurn[0], 0.9, 1e-9);
    EXPECT_NEAR(RefreshState.platterTurn[1], 0.1, 1e-6);
    // The picture follows within one screen frame: round(0.9 x 360 / 5) = 65, and it was
    // redrawn about 30 times a second, not at every change of frame.
    EXPECT_NEAR(RefreshState.platterFrame[0], 65, 3);
    EXPECT_NEAR(SkinControls[62].value.load(), RefreshState.platterTurn[0], 15.0 / 360.0);
    EXPECT_GE(redraws, 25);
    EXPECT_LE(redraws, 32);
}

TEST_F(RefreshTest, HeldScrollArrowStepsAtOnceThenRepeatsAndStopsAtTheEnd)
{
    ThePlaylist.count = 20;
    for (int i = 0; i < 20; ++i)
        ThePlaylist.entries[i].present = 1;
    PolledMouse.originX = 0;
    PolledMouse.originY = 0;
    PolledMouse.x = 686;  // the play list's scroll-down arrow (29)
    PolledMouse.y = 555;
    PolledMouse.left = 1;
    ticks(1);
    EXPECT_EQ(RefreshMouse.pressedControl.load(), 29);
    EXPECT_EQ(ThePlaylist.topRow, 1u);
    ticks(450);
    EXPECT_EQ(ThePlaylist.topRow, 1u);  // half a second before the repeat
    ticks(2000);
    EXPECT_EQ(ThePlaylist.topRow, 11u);
    PolledMouse.left = 0;
    ticks(1);
    EXPECT_EQ(RefreshMouse.holdTicks, 0u);
}

TEST_F(RefreshTest, LeavingTheWindowWithTheButtonUpReleasesAHeldTurntable)
{
    PolledMouse.originX = 100;
    PolledMouse.originY = 100;
    PolledMouse.x = 250;
    PolledMouse.y = 320;
    ticks(1);
    mixer.platterHeld = 1;
    SkinPointer.turntableHeld = 1;
    HoveredControl = 17;
    PolledMouse.x = -1;
    PolledMouse.y = -1;
    ticks(100);
    EXPECT_EQ(mixer.platterHeld.load(), 0u);
    EXPECT_EQ(SkinPointer.turntableHeld.load(), 0u);
    EXPECT_EQ(RefreshMouse.outsideWindow.load(), 1u);
    EXPECT_EQ(HoveredControl.load(), NoControl);
}

TEST_F(RefreshTest, LowDiskStopsARecordingOnceWithoutAQuestion)
{
    std::vector<UserDialogRequest> asked;
    ScopedUserDialogResponder answer([&](const UserDialogRequest& r) {
        asked.push_back(r);
        return UserDialogReply{1, std::nullopt};
    });
    MainWindow window;
    const std::string path = testsupport::homePath("take.wav").string();
    startRecording(path.c_str());
    ASSERT_TRUE(Recorder.recording);
    RefreshState.diskFreeMb = 50;
    drawRecordingIndicator();
    EXPECT_FALSE(Recorder.recording);
    ASSERT_EQ(asked.size(), 1u);  // no question, only the note that it stopped
    EXPECT_EQ(asked[0].kind, UserDialogKind::Message);
    EXPECT_EQ(asked[0].text, "RECORDING HAS STOPPED");
    drawRecordingIndicator();
    EXPECT_EQ(asked.size(), 1u);
}

// A disk too slow for the recording (nothing drains the ring here) shows in the disk field
// how much of the recording it cost.
TEST_F(RefreshTest, ARecordingThatLosesBlocksSaysSoInTheDiskField)
{
    MainWindow window;
    startRecording(testsupport::homePath("slow.wav").c_str());
    showDiskAndMemoryStatus();
    EXPECT_TRUE(window.statusText(4).startsWith("Disk (")) << window.statusText(4).toStdString();
    const std::vector<uint8_t> block(8192, 3);
    for (uint32_t n = 0; n < kRecordRingBytes / 8192 + 54; ++n)
        recordBlock(block.data(), block.size());
    showDiskAndMemoryStatus();
    EXPECT_EQ(window.statusText(4).toStdString(), "Disk slow: 2.5 s lost");  // 54 blocks
    stopRecording();
}

TEST_F(RefreshTest, NothingMovesWhileTheAudioIsClosing)
{
    displayPeaks.deckA.left = 1.0;
    ExitRequested = 1;
    ticks(100);
    EXPECT_EQ(tick.load(), 0u);
    EXPECT_TRUE(RefreshGate.isSet());
    EXPECT_EQ(displayPeaks.deckA.left.load(), 1.0);
    ExitRequested = 0;
    AudioRestartRequested = 1;
    ticks(100);
    EXPECT_EQ(tick.load(), 0u);
    AudioRestartRequested = 0;
    ticks(100);
    EXPECT_EQ(tick.load(), 100u);
}

TEST_F(RefreshTest, RefreshThreadTicksAboutOncePerMillisecond)
{
    startRefresh();
    QThread::msleep(500);
    stopRefresh();
    const uint32_t n = tick;
    EXPECT_GT(n, 250u);
    EXPECT_LT(n, 700u);
    EXPECT_FALSE(refreshRunning());
    EXPECT_TRUE(RefreshGate.isSet());
}
