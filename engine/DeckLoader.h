#pragma once
// The deck loader: puts one audio file (any type of AudioFileTypes.h) onto a deck. It
// reads the file's description, takes the tempo from the media pool or measures it with the
// tempo library, decodes the whole file into the deck's 16-bit stereo 44100 Hz buffer while building the
// waveform overview, the live waveform and the beat markers, and records a file new to the
// pool. The deck can play as soon as its buffer exists; the loader keeps filling it and
// pumps the window messages at the rate of the "Load Commit" mode. Main thread.
#include "engine/Deck.h"
#include "engine/Shared.h"

#include <cstdint>

// A load asked for while the deck is still loading: the path waits here until the running
// load has honoured its cancel; the main loop's idle work then sends the parked-load command
// of the deck, which calls loadPendingPath.
struct PendingLoad {
    Shared<uint32_t> pending;
    char path[kDeckPathBytes] = {};
};
inline PendingLoad pendingLoads[2];

// Run-time copy of "Enable Deck AutoStart" (start-up copies the setting; switching Auto DJ
// on sets it for the rest of the run): a deck starts by itself once autoStartPercent of
// its track is decoded.
inline Shared<uint32_t> autoStartOnLoad{1};

// The loads of each deck that ended in " Track Not Loaded": Auto DJ passes over an entry
// whose load failed. Main thread.
inline Shared<uint32_t> loadsFailed[2];

// Set by the first loadOntoDeck of the run (the autoCrossOnLoad rule tells the first load
// from later ones).
inline Shared<uint32_t> loadHappened;

// Loads path onto deck (deckIndex 0 Deck A, 1 Deck B). No result: a file that cannot be
// read is reported with " Track Not Loaded" and leaves the deck unchanged. Before the old
// buffer is freed hasAudio is cleared and the render's current block is waited for. On
// return the deck is either loaded (loadComplete 1), or cancelled / closed by the exit
// (hasAudio 0, loading 0, cancelLoad 0). Commands pumped from inside run nested.
void loadDeck(Deck& deck, const char* path, int deckIndex);

// The entry of the commands, the play list and drag-and-drop: disarms the deck's effect
// repeat; while the deck is loading, cancels that load and parks path in pendingLoads;
// otherwise puts the monitor on this deck, applies autoCrossOnLoad, and loads. The caller
// sets fromPlaylist / playlistIndex beforehand.
void loadOntoDeck(int deckIndex, const char* path);

// The idle work's test: true (and the pending flag cleared) when a parked load may run now
// because the deck's cancelLoad is clear again.
bool takePendingLoad(int deckIndex);

// The parked-load commands: loadOntoDeck with the parked path.
void loadPendingPath(int deckIndex);

// Frees the deck's PCM buffer, overview and marker table (shutdown, or before a reload):
// clears hasAudio first and waits for the render's block.
void freeDeckBuffers(Deck& deck);
