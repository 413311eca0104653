// The main loop's pieces on their own: the quit message, the hand-shakes without a
// device, the Auto DJ reactions and the automatic end of a recording.
#include "app/AutoDj.h"
#include "app/MainLoop.h"
#include "app/SkinControl.h"
#include "engine/Deck.h"
#include "engine/DeckEffects.h"
#include "engine/DeckLoader.h"
#include "engine/EngineFlags.h"
#include "engine/Recorder.h"
#include "library/Playlist.h"
#include "ui/Settings.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QMetaObject>

#include <cstring>

namespace {

class MainLoopSteps : public ::testing::Test {
protected:
    void SetUp() override
    {
        resetMainLoop();
        resetAutoDj();
        ThePlaylist = Playlist{};
        resetDeck(decks[0], DeckA);
        resetDeck(decks[1], DeckB);
        pendingLoads[0] = PendingLoad{};
        pendingLoads[1] = PendingLoad{};
        autoCross = 0;
        Settings = SettingsRecord{};
        setDefaultSettings(Settings);
        Settings.masterDevice = 0;
    }
    void TearDown() override
    {
        resetDeck(decks[0], DeckA);
        resetDeck(decks[1], DeckB);
        Recorder.recording = false;
        Recorder.recordStopSent = false;
        Recorder.recordStopAuto = false;
        resetMainLoop();
        resetAutoDj();
    }

    static void entries(int n)
    {
        ThePlaylist.count = uint32_t(n);
        for (int i = 0; i < n; ++i) {
            ThePlaylist.entries[i].present = 1;
            std::snprintf(ThePlaylist.entries[i].path, sizeof ThePlaylist.entries[i].path, "/music/track%d.wav", i);
        }
    }
};

}  // namespace

TEST_F(MainLoopSteps, QuitArrivesAfterWhatWasPostedBeforeIt)
{
    bool earlier = false;
    QMetaObject::invokeMethod(qApp, [&] { earlier = true; }, Qt::QueuedConnection);
    postQuitMessage();
    int passes = 0;
    while (!pumpAndIdle() && ++passes < 100) {
    }
    EXPECT_LT(passes, 100);
    EXPECT_TRUE(earlier);
    resetMainLoop();
    EXPECT_EQ(pumpAndIdle(), 0);
}

TEST_F(MainLoopSteps, ExitAndRestartCompleteWithNoDeviceOpen)
{
    AudioRestartRequested = 1;
    Settings.pendingBlockBytes = 2048;
    housekeepingTick();
    EXPECT_EQ(AudioRestartRequested.load(), 0u);  // reopened (to no device) at once
    EXPECT_EQ(Settings.blockBytes, 2048u);

    ExitRequested = 1;
    housekeepingTick();
    EXPECT_EQ(Handshake.quitPosted.load(), 1u);
    int passes = 0;
    while (!pumpAndIdle() && ++passes < 100) {
    }
    EXPECT_LT(passes, 100);
    // Only one quit: later ticks post nothing more.
    housekeepingTick();
    resetMainLoop();
    EXPECT_EQ(pumpAndIdle(), 0);
}

TEST_F(MainLoopSteps, NearEndMarkIsTwentySecondsBeforeTheEnd)
{
    AutoDjState.enabled = 1;
    decks[0].hasAudio = 1;
    decks[0].endPos = 10000000.0;
    decks[0].playPos = 10000000.0 - 3528000.0;
    autoDjRefreshStep();
    EXPECT_EQ(AutoDjState.deckAEnding.load(), 0u);
    decks[0].playPos = 10000000.0 - 3528000.0 + 4;
    autoDjRefreshStep();
    EXPECT_EQ(AutoDjState.deckAEnding.load(), 1u);
    EXPECT_EQ(AutoDjState.deckBEnding.load(), 0u);  // Deck B has no audio
    // Nothing is watched while Auto DJ is off.
    AutoDjState.enabled = 0;
    decks[1].hasAudio = 1;
    decks[1].endPos = 100.0;
    decks[1].playPos = 99.0;
    autoDjRefreshStep();
    EXPECT_EQ(AutoDjState.deckBEnding.load(), 0u);
}

TEST_F(MainLoopSteps, EndingDeckSendsTheNextEntryToTheOtherDeck)
{
    struct Case {
        const char* name;
        int count;
        uint32_t current;
        bool deckAEnds;      // else Deck B
        uint32_t cueRegion1;
        const char* parkedPath;  // nullptr: nothing parked
        uint32_t cross;
        bool finished;
    };
    const Case cases[] = {
        {"A ends, entry 2 to B", 2, 0, true, 0, "/music/track1.wav", 1, false},
        {"B ends, entry 3 to A", 3, 1, false, 0, "/music/track2.wav", 2, false},
        {"cue region 1 waits with the fade", 2, 0, true, 1, "/music/track1.wav", 0, false},
        {"empty list", 0, 0, true, 0, nullptr, 0, true},
        {"last entry reached", 2, 1, false, 0, nullptr, 0, true},
    };
    for (const Case& c : cases) {
        SetUp();
        entries(c.count);
        Settings.cueRegion1OnLoad = c.cueRegion1;
        AutoDjState.enabled = 1;
        AutoDjState.currentIndex = c.current;
        (c.deckAEnds ? AutoDjState.deckAEnding : AutoDjState.deckBEnding) = 1;
        (c.deckAEnds ? AutoDjState.deckBEnding : AutoDjState.deckAEnding) = 1;  // cleared by the step
        (c.deckAEnds ? AutoDjState.deckBHandled : AutoDjState.deckAHandled) = 1;
        const int next = c.deckAEnds ? 1 : 0;
        autoDjIdleStep();
        SCOPED_TRACE(c.name);
        EXPECT_EQ((c.deckAEnds ? AutoDjState.deckAHandled : AutoDjState.deckBHandled).load(), 1u);
        // At the end of the list the other deck keeps its mark: cleared, its track (still past
        // the mark) would be seen ending again and would end the last track.
        EXPECT_EQ((c.deckAEnds ? AutoDjState.deckBEnding : AutoDjState.deckAEnding).load(), c.finished ? 1u : 0u);
        EXPECT_EQ(AutoDjState.listFinished.load(), c.finished ? 1u : 0u);
        EXPECT_EQ(decks[next].ended.load(), c.finished ? 1u : 0u);
        EXPECT_EQ(autoCross.load(), c.cross);
        if (c.parkedPath) {
            EXPECT_STREQ(pendingLoads[next].path, c.parkedPath);
            EXPECT_EQ(AutoDjState.currentIndex.load(), c.current + 1);
            for (int i = 0; i < c.count; ++i)
                EXPECT_EQ(ThePlaylist.entries[i].selected, uint32_t(i) == c.current + 1 ? 1u : 0u);
            EXPECT_EQ(decks[next].fromPlaylist.load(), 1u);
            EXPECT_EQ(decks[next].playlistIndex.load(), c.current + 1);
        } else {
            EXPECT_EQ(pendingLoads[next].path[0], '\0');
            EXPECT_EQ(AutoDjState.currentIndex.load(), c.current);
        }
        // A second pass does nothing more.
        autoCross = 0;
        autoDjIdleStep();
        EXPECT_EQ(autoCross.load(), 0u);
    }
}

TEST_F(MainLoopSteps, RecordingEndsByItselfOnlyWhenTheRunIsOver)
{
    for (int n : {60, 61}) {
        SkinControls[n].firstImage = 39;
        SkinControls[n].currentImage = 39;
    }
    struct Case {
        const char* name;
        bool recording, autoDj, finished, playingA, armOut, sent;
        bool stops;
    };
    const Case cases[] = {
        {"all conditions", true, true, true, false, false, false, true},
        {"not recording", false, true, true, false, false, false, false},
        {"Auto DJ off", true, false, true, false, false, false, false},
        {"list not finished", true, true, false, false, false, false, false},
        {"a deck plays", true, true, true, true, false, false, false},
        {"an arm is out", true, true, true, false, true, false, false},
        {"already sent", true, true, true, false, false, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Recorder.recording = c.recording;
        Recorder.recordStopSent = c.sent;
        Recorder.recordStopAuto = false;
        AutoDjState.enabled = c.autoDj;
        AutoDjState.listFinished = c.finished;
        decks[0].playing = c.playingA;
        SkinControls[61].currentImage = c.armOut ? 39 + 10 : 39 + 9;
        idleWork();
        EXPECT_EQ(Recorder.recordStopAuto.load(), c.stops);
        EXPECT_EQ(Recorder.recordStopSent.load(), c.stops || c.sent);
    }
}

TEST_F(MainLoopSteps, ToggleAutoDjSetsAutoStartAndClearsTheLamp)
{
    autoStartOnLoad = 0;
    AutoDjState.lampPhase = 1;
    toggleAutoDj();
    EXPECT_EQ(AutoDjState.enabled.load(), 1u);
    EXPECT_EQ(AutoDjState.lampPhase.load(), 0u);
    EXPECT_EQ(autoStartOnLoad.load(), 1u);
    toggleAutoDj();
    EXPECT_EQ(AutoDjState.enabled.load(), 0u);
}
