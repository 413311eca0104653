#pragma once
// The per-deck filter: a stereo state-variable filter (q = 0.25) whose working cut-off
// slews 1 Hz per frame toward the deck's filterCutoff.
#include "engine/Stereo.h"
#include "engine/Svf.h"

#include <cstdint>

struct DeckFilterState {
    double cutoffSmooth = 0.0;  // Hz; the render sets it to filterCutoff on its first call
    StereoSvf svf;
    // The coefficient of the last cut-off: it changes only while the cut-off slews.
    double coefficientFor = -1.0;
    double coefficient = 0.0;
};

// The same state with the channels in lanes, as the render keeps it during a block.
struct DeckFilterLanes {
    double cutoffSmooth;
    SvfLanes svf;
    double coefficientFor;
    Stereo coefficient;  // in both lanes
};

inline DeckFilterLanes lanesOf(const DeckFilterState& s)
{
    return {s.cutoffSmooth, lanesOf(s.svf), s.coefficientFor, both(s.coefficient)};
}

inline void storeLanes(DeckFilterState& s, const DeckFilterLanes& l)
{
    s.cutoffSmooth = l.cutoffSmooth;
    storeLanes(s.svf, l.svf);
    s.coefficientFor = l.coefficientFor;
    s.coefficient = l.coefficient[0];
}

// deckFilterStep: moves cutoffSmooth by 1 Hz toward targetCutoff (unless equal), then
// returns x filtered by mode (0 low-pass, 1 high-pass, 2 band-pass). Any other mode
// returns x and leaves the filter state alone. The render calls it only while the deck's
// filter-amount control value is below 1.0.
inline Stereo deckFilterStep(DeckFilterLanes& s, double targetCutoff, uint32_t mode, Stereo x)
{
    if (s.cutoffSmooth < targetCutoff)
        s.cutoffSmooth += 1.0;
    else if (s.cutoffSmooth > targetCutoff)
        s.cutoffSmooth -= 1.0;
    if (mode > 2)
        return x;
    constexpr Stereo damping = both(1.0 - 0.25);
    if (s.coefficientFor != s.cutoffSmooth) {
        s.coefficientFor = s.cutoffSmooth;
        s.coefficient = both(svfCoefficient(s.cutoffSmooth));
    }
    const StereoSvfOutput o = svfStepStereo(x, s.coefficient, damping, s.svf);
    switch (mode) {
    case 0: return o.low;
    case 1: return o.high;
    default: return o.band;
    }
}

// deckFilterStep for one frame on the stored state: left and right are filtered in place.
void deckFilter(DeckFilterState& state, double targetCutoff, uint32_t mode, double& left,
                double& right);
