#include "engine/DeckFilter.h"

void deckFilter(DeckFilterState& state, double targetCutoff, uint32_t mode, double& left,
                double& right)
{
    DeckFilterLanes lanes = lanesOf(state);
    const Stereo y = deckFilterStep(lanes, targetCutoff, mode, Stereo{left, right});
    storeLanes(state, lanes);
    left = y[0];
    right = y[1];
}
