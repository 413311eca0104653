#pragma once
// A controller's jog wheels on the platters: touching the wheel grabs the platter as a
// mouse press on it does, turning it scratches through the same platter path as the mouse
// drag, and letting go gives the platter back to the motor. Main thread; the refresh
// thread reads JogWheelHeld so that its mouse poll does not let go of a touched platter.
#include "engine/Deck.h"
#include "engine/Shared.h"

#include <cstdint>

// Bit 1 Deck A's wheel is touched, bit 2 Deck B's.
inline Shared<uint32_t> JogWheelHeld{0};

void touchJogWheel(DeckId id, bool down);
// Turns the wheel by the angle (clockwise positive); only a touched wheel scratches.
void turnJogWheel(DeckId id, double degrees);
