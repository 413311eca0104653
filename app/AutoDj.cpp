#include "app/AutoDj.h"

#include "app/BackBuffer.h"
#include "app/MainWindow.h"
#include "engine/Deck.h"
#include "engine/DeckEffects.h"
#include "engine/DeckLoader.h"
#include "engine/Recorder.h"
#include "engine/Transport.h"
#include "library/Playlist.h"
#include "ui/Settings.h"

namespace {

void restoreLampArea()
{
    drawPicturePart(BackBuffer, 1000, AutoDjLampX, AutoDjLampY, AutoDjLampHeight, AutoDjLampWidth, AutoDjLampX,
                    AutoDjLampY);
    markForScreen(AutoDjLampX, AutoDjLampY, AutoDjLampX + AutoDjLampWidth, AutoDjLampY + AutoDjLampHeight);
}

// One deck reached its mark: the next entry goes onto the other deck. An entry that cannot
// be loaded is passed over, and the one after it goes onto that deck instead, so that a
// missing file never ends the set in silence.
void advanceTo(DeckId next, Shared<uint32_t>& otherEnding, Shared<uint32_t>& otherHandled)
{
    for (;;) {
        const uint32_t index = AutoDjState.currentIndex + 1;
        if (index >= ThePlaylist.count || index >= uint32_t(PlaylistSlots)) {
            // The other deck's marks stay as they are: cleared, its track (still past its
            // mark) would be seen ending again and would end the last track of the list.
            setDeckEnded(next, true);
            AutoDjState.listFinished = 1;
            return;
        }
        otherEnding = 0;
        otherHandled = 0;
        AutoDjState.currentIndex = index;
        PendingLoad& parked = pendingLoads[next];
        copyTextField(parked.path, sizeof parked.path, ThePlaylist.entries[index].path);
        for (PlaylistEntry& entry : ThePlaylist.entries)
            entry.selected = 0;
        ThePlaylist.entries[index].selected = 1;
        redrawPlaylist();
        if (!Settings.cueRegion1OnLoad)
            autoCross = next == DeckB ? 1 : 2;
        setDeckFromPlaylist(next, index);
        const uint32_t failedBefore = loadsFailed[next].load();
        sendCommand(loadParkedCommand(next));
        // The load ran inside the command; only one that failed sends the next entry.
        if (loadsFailed[next].load() == failedBefore)
            return;
    }
}

}  // namespace

void toggleAutoDj()
{
    AutoDjState.enabled = AutoDjState.enabled ? 0 : 1;
    if (AutoDjState.enabled) {
        AutoDjState.lampPhase = 0;
        autoStartOnLoad = 1;
    } else {
        restoreLampArea();
    }
}

void autoDjIdleStep()
{
    if (!AutoDjState.enabled)
        return;
    if (AutoDjState.deckAEnding && !AutoDjState.deckAHandled) {
        AutoDjState.deckAHandled = 1;
        advanceTo(DeckB, AutoDjState.deckBEnding, AutoDjState.deckBHandled);
    }
    if (AutoDjState.deckBEnding && !AutoDjState.deckBHandled) {
        AutoDjState.deckBHandled = 1;
        advanceTo(DeckA, AutoDjState.deckAEnding, AutoDjState.deckAHandled);
    }
}

void autoDjRefreshStep()
{
    if (!AutoDjState.enabled)
        return;
    Shared<uint32_t>* ending[2] = {&AutoDjState.deckAEnding, &AutoDjState.deckBEnding};
    for (int d = 0; d < 2; ++d) {
        const Deck& deck = decks[d];
        if (!*ending[d] && deck.hasAudio && deck.endPos - AutoDjEndingBytes < deck.playPos)
            *ending[d] = 1;
    }
}

void autoDjLampStep()
{
    if (!AutoDjState.enabled)
        return;
    AutoDjState.lampPhase = AutoDjState.lampPhase ? 0 : 1;
    if (AutoDjState.lampPhase) {
        drawPicture(BackBuffer, 1176, AutoDjLampX, AutoDjLampY);
        markForScreen(AutoDjLampX, AutoDjLampY, AutoDjLampX + AutoDjLampWidth, AutoDjLampY + AutoDjLampHeight);
    } else {
        restoreLampArea();
    }
}

void clearAutoDjRun()
{
    AutoDjState.currentIndex = 0;
    AutoDjState.deckAEnding = 0;
    AutoDjState.deckAHandled = 0;
    AutoDjState.deckBEnding = 0;
    AutoDjState.deckBHandled = 0;
    AutoDjState.listFinished = 0;
    clearAutomaticStop();
}

void resetAutoDj() { AutoDjState = AutoDjStateRecord{}; }
