#pragma once
// EffectRepeat: the state of "The 'Matrix' Effect" of one deck. The deck effects ask for
// it (requestEffectRepeat, DeckRequests.h); the render alone writes it while it owns the
// decks: it arms it when it takes the request, carries it out frame by frame and disarms
// it at the end.
#include "engine/Shared.h"

#include <cstdint>

struct EffectRepeat {
    Shared<uint32_t> armed;
    Shared<double> repeatScale;      // X: 1, 1/2, 1/4 ... then the slide from 0.25
    Shared<double> repeatBase;       // position the piece starts at
    Shared<double> repeatLength;     // L: four beats in bytes
    Shared<uint32_t> repeatCount;    // repeats at the current size
    Shared<uint32_t> repeatPhase;    // 0 halving, 1 sliding
    Shared<double> repeatShrink;     // 5e-07 per frame in the slide
    Shared<uint32_t> repeatsPerSize; // 2
};

// One per deck, indexed by DeckId. Arming writes every field and stores armed = 1 last.
inline EffectRepeat effectRepeat[2];
