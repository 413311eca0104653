#pragma once
// The time-stretch splicer: two read heads at the same applied speed; every segment the
// output cross-fades from one to the other and the silent head moves back, so the
// material advances more slowly than the speed plays it while the pitch stays.
#include "engine/Deck.h"
#include "engine/ReadFrame.h"

#include <cstdint>

// Kept by the render per deck, never reset while the program runs.
struct SpliceState {
    double spliceCounter = 0.0;  // bytes of output since the last splice
    bool splicing = false;
    uint32_t splicePhase = 0;    // 0 fading to the main head, 1 fading to the second head
    double spliceMix = 0.0;      // weight of the main head
};

// stretchSplice: advances stretchHead by rateSmooth * 4 (after clamping it to the
// buffer), runs the splice schedule and returns spliceMix * main + (1 - spliceMix) *
// second head. May move stretchHead and playPos; a move of playPos re-aligns the monitor
// copy (syncMonitorCopy).
StereoFrame stretchSplice(Deck& deck, SpliceState& state, double rateSmooth, double mainLeft,
                          double mainRight);
