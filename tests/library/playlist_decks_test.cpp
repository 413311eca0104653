// The play list and the decks: send to deck, launch and "Add To Playlist". The deck loader
// is the engine's; here the load requests are caught, so the test sees exactly which path
// went to which deck.
#include "engine/Deck.h"
#include "engine/DeckEffects.h"
#include "engine/MixerState.h"
#include "engine/ShellServices.h"
#include "library/DeckLoading.h"
#include "library/Import.h"
#include "library/Playlist.h"
#include "library/PlaylistDecks.h"
#include "tests/support/test_home.h"
#include "tests/support/wav_header.h"
#include "ui/Settings.h"
#include "ui/UserDialogs.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <string>
#include <vector>

namespace {

std::vector<std::pair<int, std::string>> loads;
void catchLoad(int deckIndex, const char* path) { loads.emplace_back(deckIndex, path); }

void fillList(int count)
{
    std::memset(&ThePlaylist, 0, sizeof ThePlaylist);
    for (int i = 0; i < count; ++i) {
        PlaylistEntry& e = ThePlaylist.entries[i];
        e.present = 1;
        copyTextField(e.path, sizeof e.path, ("/music/" + std::to_string(i) + ".mp3").c_str());
    }
    ThePlaylist.count = count;
}

class PlaylistDecks : public ::testing::Test {
protected:
    void SetUp() override
    {
        loads.clear();
        shellServices.loadOntoDeck = &catchLoad;
        resetEngineToDefaults();
    }
    void TearDown() override { shellServices.loadOntoDeck = nullptr; }
};

TEST_F(PlaylistDecks, SendToDeckNeedsExactlyOneSelectedEntry)
{
    fillList(4);
    sendSelectedToDeck(1);
    EXPECT_TRUE(loads.empty());
    ThePlaylist.entries[1].selected = 1;
    ThePlaylist.entries[2].selected = 1;
    sendSelectedToDeck(1);
    EXPECT_TRUE(loads.empty());
    ThePlaylist.entries[1].selected = 0;
    sendSelectedToDeck(1);
    ASSERT_EQ(loads.size(), 1u);
    EXPECT_EQ(loads[0], (std::pair<int, std::string>{1, "/music/2.mp3"}));
    EXPECT_EQ(decks[DeckB].fromPlaylist.load(), 1u);
    EXPECT_EQ(decks[DeckB].playlistIndex.load(), 2u);
}

TEST_F(PlaylistDecks, LaunchStartsTheFirstEntryOnDeckAWithTheMixerReset)
{
    fillList(3);
    ThePlaylist.entries[2].selected = 1;
    setCrossFader(1.0);
    setFilterAmount(DeckA, 0.2);
    setPhaserRate(DeckB, 0.7);
    decks[DeckB].onMonitor = 1;
    decks[DeckA].onMonitor = 0;
    Settings.autoCrossOnLoad = 0;

    decks[DeckB].loading = 1;
    std::vector<UserDialogRequest> asked;
    {
        ScopedUserDialogResponder seam([&](const UserDialogRequest& r) {
            asked.push_back(r);
            return UserDialogReply{};
        });
        EXPECT_FALSE(launchPlaylist(nullptr));
    }
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].title, " Launch Playlist");
    EXPECT_EQ(asked[0].text, "Decks are busy loading, please wait until they are not busy and try again.");
    EXPECT_TRUE(loads.empty());

    decks[DeckB].loading = 0;
    static int hooksRun;
    hooksRun = 0;
    const ShellServices unbound = shellServices;
    shellServices.clearAutoDjRun = [] { ++hooksRun; };
    shellServices.showDeckControls = [] { ++hooksRun; };
    // A monitor fader the last run silenced comes back with the launch.
    monitorSilence.active = 1;
    monitorSilence.remembered = 0.3;
    setMonitorFader(1.0);
    EXPECT_TRUE(launchPlaylist(nullptr));
    shellServices = unbound;
    EXPECT_EQ(hooksRun, 2);
    EXPECT_EQ(monitorSilence.active.load(), 0u);
    EXPECT_EQ(mixer.monitorFader.load(), 0.3);
    ASSERT_EQ(loads.size(), 1u);
    EXPECT_EQ(loads[0], (std::pair<int, std::string>{0, "/music/0.mp3"}));
    EXPECT_EQ(Settings.autoCrossOnLoad, 1u);
    EXPECT_EQ(mixer.crossFader.load(), 0.0);
    EXPECT_DOUBLE_EQ(mixer.crossGainA.load(), 1.0);
    EXPECT_EQ(mixer.filterAmount[DeckA].load(), 1.0);
    EXPECT_EQ(decks[DeckA].filterCutoff.load(), deckFilterCutoff(1.0));
    EXPECT_EQ(mixer.phaserRate[DeckB].load(), 0.0);
    EXPECT_EQ(decks[DeckB].phaserOn.load(), 0u);
    EXPECT_EQ(decks[DeckA].onMonitor.load(), 1u);
    EXPECT_EQ(decks[DeckB].onMonitor.load(), 0u);
    EXPECT_EQ(decks[DeckB].ended.load(), 1u);
    EXPECT_EQ(decks[DeckA].fromPlaylist.load(), 1u);
    EXPECT_EQ(decks[DeckA].playlistIndex.load(), 0u);
    EXPECT_EQ(ThePlaylist.entries[0].selected, 1u);
    EXPECT_EQ(ThePlaylist.entries[2].selected, 0u);
}

TEST_F(PlaylistDecks, AddingTheDecksTrackTakesItsRegionsAndTempo)
{
    std::memset(&ThePlaylist, 0, sizeof ThePlaylist);
    const std::string path = testsupport::homePath("deck.wav").string();
    wavfixture::writeSilence(path, 8192);
    Deck& deck = decks[DeckB];
    setDeckPath(deck, path.c_str());
    for (int r = 0; r < 5; ++r) {
        deck.regions[r].start = 100 * r;
        deck.regions[r].end = 100 * r + 50;
    }
    deck.bpm = 133.3;
    deck.loadComplete = 0;
    addDeckTrackToPlaylist(DeckB);  // still loading: nothing
    EXPECT_EQ(ThePlaylist.count, 0u);

    deck.loadComplete = 1;
    addDeckTrackToPlaylist(DeckB);
    ASSERT_EQ(ThePlaylist.count, 1u);
    const PlaylistEntry& e = ThePlaylist.entries[0];
    EXPECT_EQ(e.bpm, 133.3);
    EXPECT_EQ(e.regions[3][0], 300u);
    EXPECT_EQ(e.regions[3][1], 350u);
    EXPECT_EQ(deck.fromPlaylist.load(), 1u);
    EXPECT_EQ(deck.playlistIndex.load(), 0u);

    addDeckTrackToPlaylist(DeckB);  // already listed: the deck keeps its entry
    EXPECT_EQ(ThePlaylist.count, 1u);
}

}  // namespace
