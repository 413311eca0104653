#pragma once
// The per-deck three-band isolator EQ: low, mid and high with a kill per band.
//
// The bands are split by two Linkwitz-Riley crossovers of the 8th order (48 dB per
// octave) at 300 Hz and 4000 Hz, the second on what the first passes above it, so that a band at zero is gone from its own range (a
// kill takes a tone in the middle of its band down by far more than 60 dB), and their sum
// at unity is flat in level. Each band's gain comes from its knob: 0 at the bottom,
// unity at the centre, +6 dB at the top; a kill holds it at 0 whatever the knob says.
//
// The knobs and kills are written by the main thread through the verbs below; the render
// alone moves the working gains and the filter state (DeckEqState, in its own per-deck
// state). The gains move linearly toward their targets, a full kill in 10 ms, so neither
// a kill nor a fast knob clicks. While every band of a deck is at unity and nothing
// moves, the render skips the EQ entirely: its output is then the dry signal bit for bit.
// Leaving and re-entering that rest is cross-faded against the dry signal.
#include "engine/Deck.h"
#include "engine/Shared.h"
#include "engine/Stereo.h"

#include <cstdint>

enum class EqBand : uint32_t { Low = 0, Mid = 1, High = 2 };
inline constexpr uint32_t kEqBands = 3;
inline constexpr double kEqUnity = 0.5;       // the knob value at the centre
inline constexpr double kEqLowCrossover = 300.0;   // Hz
inline constexpr double kEqHighCrossover = 4000.0; // Hz

// One deck's knobs and kills (one writer: the main thread, through the verbs).
struct DeckEqControls {
    Shared<double> value[kEqBands];       // knob 0 .. 1, kEqUnity at the centre
    Shared<uint32_t> kill[kEqBands];      // the band's kill is on
    Shared<double> gainTarget[kEqBands];  // 0 when killed, else deckEqGain(value)
    Shared<uint32_t> atUnity{1};          // every gainTarget is exactly 1
    DeckEqControls()
    {
        for (uint32_t b = 0; b < kEqBands; ++b) {
            value[b] = kEqUnity;
            gainTarget[b] = 1.0;
        }
    }
};

inline DeckEqControls deckEqControls[2];

// The band gain of knob value v: (2 v)^3 below the centre (0 at the bottom, -18 dB at a
// quarter), +6 dB * (2 v - 1) in decibels above it; exactly 1 at the centre.
double deckEqGain(double v);

// The main thread's verbs. A value outside 0 .. 1 is clamped; NaN counts as the centre.
void setDeckEq(DeckId id, EqBand band, double v);
void setDeckEqKill(DeckId id, EqBand band, bool on);
// Every band of both decks back to the centre with its kill off.
void resetDeckEq();

// One biquad section per lane (transposed direct form II).
struct BiquadLanes {
    Stereo s1{0.0, 0.0};
    Stereo s2{0.0, 0.0};
};

inline constexpr uint32_t kEqSections = 4;  // an 8th-order Linkwitz-Riley filter
inline constexpr uint32_t kEqAllPassSections = 2;  // the 4th-order all-pass of its sum

// The render's state for one deck's EQ.
struct DeckEqState {
    // Each crossover's high-pass output is its all-pass output less its low-pass output
    // (the two halves of a Linkwitz-Riley pair sum to an all-pass).
    BiquadLanes lowPass[kEqSections];         // at the low crossover: the low band
    BiquadLanes lowAllPass[kEqAllPassSections];
    BiquadLanes midPass[kEqSections];         // at the high crossover, on mid and high
    BiquadLanes highAllPass[kEqAllPassSections];
    double gain[kEqBands] = {1.0, 1.0, 1.0};
    double wet = 0.0;  // 0: the dry signal alone, 1: the EQ alone
};

// True while the render may skip the deck's EQ: all at unity and at rest.
inline bool deckEqResting(const DeckEqState& s, const DeckEqControls& c)
{
    return s.wet == 0.0 && c.atUnity.load() != 0;
}

// One frame of the EQ on x: the gains and the cross-fade take one step, then the bands
// are split and summed with their gains. Entering from rest starts the filters afresh.
Stereo deckEqStep(DeckEqState& s, const DeckEqControls& c, Stereo x);
