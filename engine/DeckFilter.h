#pragma once
// The per-deck filter: a stereo state-variable filter (q = 0.25) whose working cut-off
// slews 1 Hz per frame toward the deck's filterCutoff.
#include "engine/Svf.h"

#include <cstdint>

struct DeckFilterState {
    double cutoffSmooth = 0.0;  // Hz; the render sets it to filterCutoff on its first call
    StereoSvf svf;
    // The coefficient of the last cut-off: it changes only while the cut-off slews.
    double coefficientFor = -1.0;
    double coefficient = 0.0;
};

// deckFilter: moves cutoffSmooth by 1 Hz toward targetCutoff (unless equal), then filters
// left and right in place by mode (0 low-pass, 1 high-pass, 2 band-pass). Any other mode
// leaves the samples and the filter state alone. The render calls it only while the
// deck's filter-amount control value is below 1.0.
void deckFilter(DeckFilterState& state, double targetCutoff, uint32_t mode, double& left,
                double& right);
