#pragma once
// The master three-band EQ: parallel low-pass 150 Hz, band-pass 750 Hz and high-pass
// 6000 Hz (q = 0) added to the dry signal.
#include "engine/Svf.h"

struct MasterEqState {
    StereoSvf low;
    StereoSvf mid;
    StereoSvf high;
};

// masterEq: output = x + 2 bass low + 3 mid band + 5 treble high for each channel, then
// clamped to -32766 .. 32766. bass, mid and treble are the EQ knob values (0 .. 1); at 0
// a band adds nothing. The filters run (and keep their state) whatever the knobs say.
void masterEq(MasterEqState& state, double bass, double mid, double treble, double& left,
              double& right);
