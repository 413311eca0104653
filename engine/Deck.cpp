#include "engine/Deck.h"

#include "engine/DeckRequests.h"

void resetDeck(Deck& deck, DeckId id)
{
    deck = Deck{};
    deck.deckId = id;
    deck.onMonitor = id == DeckA ? 1u : 0u;
    deck.loadComplete = 1;
    deck.pitch = 1.0;
    deck.stretchSegment = 18000.0;
    deck.stretchFadeStep = 0.01;
    deck.phaserMax = 500.0;
    deck.phaserOffset = 10.0;
}

Deck& monitorDeck()
{
    return decks[DeckB].onMonitor.load() && !decks[DeckA].onMonitor.load() ? decks[DeckB]
                                                                           : decks[DeckA];
}

void syncMonitorCopyFrom(const Deck& deck)
{
    static_cast<DeckState&>(monitorCopy) = deck;
    requestMonitorSeek(deck.playPos.load());
}

void syncMonitorCopy()
{
    syncMonitorCopyFrom(monitorDeck());
}

void setDeckPath(Deck& deck, const char* text)
{
    uint32_t i = 0;
    for (; text && text[i] && i < kDeckPathBytes - 1; ++i)
        deck.path[i] = text[i];
    for (; i < kDeckPathBytes; ++i)
        deck.path[i] = '\0';
}

void readDeckPath(const Deck& deck, char* out)
{
    for (uint32_t i = 0; i < kDeckPathBytes; ++i)
        out[i] = deck.path[i];
    out[kDeckPathBytes - 1] = '\0';
}

void setDeckFromPlaylist(DeckId id, uint32_t entry)
{
    decks[id].playlistIndex = entry;
    decks[id].fromPlaylist = 1;
}

void setDeckNotFromPlaylist(DeckId id) { decks[id].fromPlaylist = 0; }

void setDecksAutoStart(bool on)
{
    for (Deck& deck : decks)
        deck.autoStart = on ? 1 : 0;
}

void storeDeckRegion(DeckId id, int k, int64_t start, int64_t end)
{
    decks[id].regions[k].start = start;
    decks[id].regions[k].end = end;
}
