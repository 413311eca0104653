#pragma once
// Starting and stopping the slots: the keys F1 to F8 and Esc of the main window, and the
// trigger buttons of the sampler panel.
#include <cstdint>

// F1 to F8: when slot k holds a sound it plays from its start (again, if it sounds).
void triggerSlot(uint32_t slot);

// A trigger button: a sounding slot stops (back to its start); an idle one plays from
// its start. Empty slots do nothing.
void toggleSlot(uint32_t slot);

// Stops slot k and returns its play position to its start.
void stopSlot(uint32_t slot);

// Esc: all eight slots stop.
void stopAllSlots();
