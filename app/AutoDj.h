#pragma once
// Auto DJ: plays the play list from entry to entry on alternating decks. The refresh
// thread notices a deck coming within 20 seconds of its end (autoDjRefreshStep); the idle
// work then loads the next entry onto the other deck and starts the automatic cross-fade
// toward it (autoDjIdleStep). The lamp at (689, 0) blinks while it is on.
//
// The flags are single words with one writer at a time: the refresh thread sets the
// ending flags, the main thread clears them.
#include "engine/Shared.h"

#include <cstdint>

struct AutoDjStateRecord {
    Shared<uint32_t> enabled;
    Shared<uint32_t> lampPhase;
    Shared<uint32_t> currentIndex;  // the entry last sent to a deck (or clicked)
    Shared<uint32_t> deckAEnding;   // Deck A came within 20 seconds of its end
    Shared<uint32_t> deckAHandled;  // the idle work has reacted to deckAEnding
    Shared<uint32_t> deckBEnding;
    Shared<uint32_t> deckBHandled;
    Shared<uint32_t> listFinished;  // the last entry has been reached
};

inline AutoDjStateRecord AutoDjState;

// Bytes of 16-bit stereo PCM at 44100 Hz in 20 seconds: the near-end mark.
inline constexpr double AutoDjEndingBytes = 3528000.0;

// The lamp's place on the skin.
inline constexpr int AutoDjLampX = 689, AutoDjLampY = 0, AutoDjLampWidth = 70, AutoDjLampHeight = 28;

// Menu "Auto DJ" and key A.
void toggleAutoDj();

// Idle work, main thread: reacts to a deck's near-end mark by loading the next entry onto
// the other deck (the parked-load command).
void autoDjIdleStep();

// Refresh thread, every 100 ticks: the near-end detection.
void autoDjRefreshStep();

// Refresh thread, every 400 ticks: the lamp blinks while Auto DJ is on.
void autoDjLampStep();

// Launching the play list starts the run again from its first entry.
void clearAutoDjRun();

// Start of a run of the program: everything off.
void resetAutoDj();
