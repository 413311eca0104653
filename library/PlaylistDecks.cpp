#include "library/PlaylistDecks.h"

#include "engine/Deck.h"
#include "engine/DeckLoader.h"
#include "engine/MixerState.h"
#include "engine/ShellServices.h"
#include "engine/Transport.h"
#include "library/DeckLoading.h"
#include "library/Import.h"
#include "library/Playlist.h"
#include "library/PlaylistCommands.h"
#include "ui/FileLists.h"
#include "ui/Settings.h"
#include "ui/UserDialogs.h"

void sendSelectedToDeck(int deckIndex)
{
    const int at = singleSelectedEntry();
    if (at < 0 || deckIndex < 0 || deckIndex > 1)
        return;
    setDeckFromPlaylist(DeckId(deckIndex), uint32_t(at));
    requestDeckLoad(deckIndex, ThePlaylist.entries[at].path);
}

bool launchPlaylist(QWidget* owner)
{
    if (decks[DeckA].loading || decks[DeckB].loading) {
        showMessage(owner, "Decks are busy loading, please wait until they are not busy and try again.",
                    " Launch Playlist");
        return false;
    }
    Settings.autoCrossOnLoad = 1;
    if (shellServices.clearAutoDjRun)
        shellServices.clearAutoDjRun();
    setDeckEnded(DeckB, true);
    // The monitor goes to Deck A and its fader gets back a value the last run silenced.
    setMonitorDeck(DeckA);
    for (DeckId id : {DeckA, DeckB}) {
        setFilterAmount(id, 1.0);
        setPhaserRate(id, 0.0);
    }
    selectNoEntries();
    ThePlaylist.entries[0].selected = 1;
    redrawPlaylist();
    setCrossFader(0.0);
    if (shellServices.showDeckControls)
        shellServices.showDeckControls();
    setDeckFromPlaylist(DeckA, 0);
    // The launch's load counts as the run's first: the cross-fader rule then brings Deck A
    // in, where every later load would throw the fader over to Deck B and start the set
    // unheard.
    loadHappened = 0;
    requestDeckLoad(DeckA, ThePlaylist.entries[0].path);
    return true;
}

void addDeckTrackToPlaylist(int deckIndex)
{
    if (deckIndex < 0 || deckIndex > 1)
        return;
    const Deck& deck = decks[deckIndex];
    if (!deck.loadComplete)
        return;
    char path[kDeckPathBytes];
    readDeckPath(deck, path);
    if (importFile(path, 0) != ImportAdded)
        return;
    const uint32_t at = ThePlaylist.count - 1;
    PlaylistEntry& e = ThePlaylist.entries[at];
    for (int r = 0; r < 5; ++r) {
        e.regions[r][0] = uint64_t(deck.regions[r].start.load());
        e.regions[r][1] = uint64_t(deck.regions[r].end.load());
    }
    e.bpm = deck.bpm;
    setDeckFromPlaylist(DeckId(deckIndex), at);
}

void launchSavedPlaylist(QWidget* owner)
{
    if (selectedFileListCount(SavedPlaylistList) != 1)
        return;
    if (loadPlaylistCommand(owner) && ThePlaylist.count > 0)
        launchPlaylist(owner);
}
