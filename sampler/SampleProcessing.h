#pragma once
// The processing chain that turns a slot's unprocessed sound into the sound that plays:
// a pitch glide, pan and volume, and the two-stage filter.
#include <cstdint>

// Rebuilds the processed sound from the unprocessed one and the slot's parameters, and
// sets the slot to play it from the start. Does nothing when the slot has no processed
// sound. The caller stops the slot first. Shows progress in the open editor and lets
// other events run between the stages.
void applyParameters(uint32_t slot);

// Replaces the processed sound by a copy of the unprocessed one (when the slot has a
// processed sound). The indexes are left for the caller to set.
void restoreProcessed(uint32_t slot);

