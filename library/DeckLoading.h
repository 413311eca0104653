#pragma once
// The deck loader's entry as the play list calls it. The loader itself lives in the engine
// (it declares the same function); this header names only what the play list needs.

// Loads path onto Deck A (0) or Deck B (1): puts the monitor on that deck, applies
// autoCrossOnLoad, and loads, or queues the path when the deck is still loading.
void loadOntoDeck(int deckIndex, const char* path);
