// loadOntoDeck stands alone in its file: programs that link the engine without the loader
// (the play-list tests) may give their own.
#include "engine/DeckEffects.h"
#include "engine/DeckLoader.h"
#include "engine/EngineOptions.h"
#include "engine/MixerState.h"
#include "engine/ShellServices.h"
#include "engine/Transport.h"

#include <cstdio>

void loadOntoDeck(int deckIndex, const char* path)
{
    if (deckIndex < 0 || deckIndex > 1 || !path)
        return;
    const DeckId id = static_cast<DeckId>(deckIndex);
    const DeckId other = id == DeckA ? DeckB : DeckA;
    Deck& deck = decks[id];
    disarmEffectRepeat(id);
    if (deck.loading.load()) {
        deck.cancelLoad = 1;
        PendingLoad& p = pendingLoads[id];
        std::snprintf(p.path, sizeof p.path, "%s", path);
        p.pending = 1;
        return;
    }
    deck.onMonitor = 1;
    decks[other].onMonitor = 0;
    if (shellServices.lampChanged) {
        shellServices.lampChanged(45 + id, true);
        shellServices.lampChanged(45 + other, false);
    }
    if (engineOptions.autoCrossOnLoad.load()) {
        // The first load of the run brings its own deck in; every later one moves the
        // cross-fader over to the deck that is playing, ready for the cross-fade.
        const bool first = !loadHappened.load();
        const double v = first ? (id == DeckA ? 0.0 : 1.0) : (id == DeckA ? 1.0 : 0.0);
        setCrossFader(v);
        if (shellServices.controlChanged)
            shellServices.controlChanged(36, v);
        if (first)
            setMonitorDeck(other);
        restoreMonitorFader();
    }
    loadHappened = 1;
    loadDeck(deck, path, deckIndex);
}
