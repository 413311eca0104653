#pragma once
// How the play list reaches the deck loader. The loader lives in the engine
// (loadOntoDeck(deckIndex, path): puts the monitor on that deck, applies autoCrossOnLoad
// and loads, or queues the path while the deck is still loading); the shell lends it, so
// the play list links without it and its tests can watch the calls.
#include "engine/ShellServices.h"

inline void requestDeckLoad(int deckIndex, const char* path)
{
    if (shellServices.loadOntoDeck)
        shellServices.loadOntoDeck(deckIndex, path);
}
