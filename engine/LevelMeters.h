#pragma once
// The level meters: block peaks measured by the render (0 .. 1 of full scale) and the
// display values the render only raises and the display refresh lowers.
#include "engine/Shared.h"

struct StereoLevel {
    Shared<double> left;
    Shared<double> right;
};

// Written by the render after each master block.
struct LevelMeters {
    StereoLevel master;
    StereoLevel deckA;    // Deck A level x Deck A raw peaks
    StereoLevel deckB;
    StereoLevel monitor;  // monitorGain x raw peaks of the deck on the monitor
    StereoLevel auxIn;
};

// Raised by the render to the new meter value when that is larger; lowered by the
// display's decay. The five vertical pairs in skin order, then the horizontal master pair.
struct DisplayPeaks {
    StereoLevel deckA;      // raised only while Deck A is playing
    StereoLevel monitor;
    StereoLevel auxIn;
    StereoLevel masterBar;  // the master copy shown in the vertical meters
    StereoLevel deckB;      // raised only while Deck B is playing
    StereoLevel master;     // the horizontal master meter
};

inline LevelMeters levelMeters;
inline DisplayPeaks displayPeaks;
