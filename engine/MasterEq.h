#pragma once
// The master three-band EQ: parallel low-pass 150 Hz, band-pass 750 Hz and high-pass
// 6000 Hz (q = 0) added to the dry signal.
#include "engine/Stereo.h"
#include "engine/Svf.h"

struct MasterEqState {
    StereoSvf low;
    StereoSvf mid;
    StereoSvf high;
};

// The same state with the channels in lanes, as the render keeps it during a block.
struct MasterEqLanes {
    SvfLanes low;
    SvfLanes mid;
    SvfLanes high;
};

inline MasterEqLanes lanesOf(const MasterEqState& s)
{
    return {lanesOf(s.low), lanesOf(s.mid), lanesOf(s.high)};
}

inline void storeLanes(MasterEqState& s, const MasterEqLanes& l)
{
    storeLanes(s.low, l.low);
    storeLanes(s.mid, l.mid);
    storeLanes(s.high, l.high);
}

// masterEqStep: output = x + 2 bass low + 3 mid band + 5 treble high for each channel,
// then clamped to -32766 .. 32766. bass, mid and treble are the EQ knob values (0 .. 1);
// at 0 a band adds nothing. The filters run (and keep their state) whatever the knobs say.
inline Stereo masterEqStep(MasterEqLanes& s, double bass, double mid, double treble, Stereo x)
{
    // The three cut-offs never change, so their coefficients are computed once.
    constexpr Stereo fLow = both(svfCoefficient(150.0));
    constexpr Stereo fMid = both(svfCoefficient(750.0));
    constexpr Stereo fHigh = both(svfCoefficient(6000.0));
    constexpr Stereo damping = both(1.0);
    const Stereo lowOut = svfStepStereo(x, fLow, damping, s.low).low;
    const Stereo bandOut = svfStepStereo(x, fMid, damping, s.mid).band;
    const Stereo highOut = svfStepStereo(x, fHigh, damping, s.high).high;
    return clampSample(x + 2.0 * bass * lowOut + 3.0 * mid * bandOut + 5.0 * treble * highOut);
}

// masterEqStep for one frame on the stored state: left and right are changed in place.
void masterEq(MasterEqState& state, double bass, double mid, double treble, double& left,
              double& right);
