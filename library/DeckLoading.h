#pragma once
// How the play list reaches the deck loader. The loader lives in the engine
// (loadOntoDeck(deckIndex, path): puts the monitor on that deck, applies autoCrossOnLoad
// and loads, or queues the path while the deck is still loading); start-up installs it
// here, so the play list links without it and its tests can watch the calls.
inline void (*LoadOntoDeck)(int deckIndex, const char* path) = nullptr;

inline void requestDeckLoad(int deckIndex, const char* path)
{
    if (LoadOntoDeck)
        LoadOntoDeck(deckIndex, path);
}
