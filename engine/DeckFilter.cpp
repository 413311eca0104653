#include "engine/DeckFilter.h"

void deckFilter(DeckFilterState& state, double targetCutoff, uint32_t mode, double& left,
                double& right)
{
    if (state.cutoffSmooth < targetCutoff)
        state.cutoffSmooth += 1.0;
    else if (state.cutoffSmooth > targetCutoff)
        state.cutoffSmooth -= 1.0;
    if (mode > 2)
        return;
    constexpr double damping = 1.0 - 0.25;
    if (state.coefficientFor != state.cutoffSmooth) {
        state.coefficientFor = state.cutoffSmooth;
        state.coefficient = svfCoefficient(state.cutoffSmooth);
    }
    const double f = state.coefficient;
    const SvfOutput l = svfStepWith(left, f, damping, state.svf.left);
    const SvfOutput r = svfStepWith(right, f, damping, state.svf.right);
    switch (mode) {
    case 0: left = l.low; right = r.low; break;
    case 1: left = l.high; right = r.high; break;
    default: left = l.band; right = r.band; break;
    }
}
