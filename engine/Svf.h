#pragma once
// The state-variable filter: one channel, one sample at a time, at 44100 Hz. The deck
// filter, the master EQ and the loader's analysis are built from it.
#include "engine/Stereo.h"

#include <numbers>

struct SvfState {
    double band = 0.0;
    double low = 0.0;
    double feedback = 0.0;
};

struct SvfOutput {
    double low;
    double band;
    double high;
};

// The filter coefficient for a cut-off fc in Hz: 2 pi fc / 44100, computed as
// 1 / ((1 / (fc * 2 pi)) * 44100). Above about 7019 Hz it exceeds 1.
constexpr double svfCoefficient(double fc)
{
    return 1.0 / ((1.0 / (fc * (2.0 * std::numbers::pi))) * 44100.0);
}

// One step with a precomputed coefficient f and damping (1 - q).
inline SvfOutput svfStepWith(double x, double f, double damping, SvfState& s)
{
    const double band = (x - s.feedback) * f + s.band;
    const double low = band * f + s.low;
    s.band = band;
    s.low = low;
    s.feedback = band * damping + low;
    return {low, band, x - low};
}

// svfStep(x, fc, q, state): low-, band- and high-pass outputs of one sample; the state
// carries over to the next sample. q is 0 in the master EQ and 0.25 in the deck filter.
inline SvfOutput svfStep(double x, double fc, double q, SvfState& s)
{
    return svfStepWith(x, svfCoefficient(fc), 1.0 - q, s);
}

// A stereo filter: one state per channel.
struct StereoSvf {
    SvfState left;
    SvfState right;
};

// A stereo filter state with one lane per channel, the form the render works on during a
// block: one step filters both channels.
struct SvfLanes {
    Stereo band;
    Stereo low;
    Stereo feedback;
};

inline SvfLanes lanesOf(const StereoSvf& s)
{
    return {Stereo{s.left.band, s.right.band}, Stereo{s.left.low, s.right.low},
            Stereo{s.left.feedback, s.right.feedback}};
}

inline void storeLanes(StereoSvf& s, const SvfLanes& l)
{
    s.left = {l.band[0], l.low[0], l.feedback[0]};
    s.right = {l.band[1], l.low[1], l.feedback[1]};
}

struct StereoSvfOutput {
    Stereo low;
    Stereo band;
    Stereo high;
};

// svfStepWith on both channels at once, with f and damping in both lanes.
inline StereoSvfOutput svfStepStereo(Stereo x, Stereo f, Stereo damping, SvfLanes& s)
{
    const Stereo band = (x - s.feedback) * f + s.band;
    const Stereo low = band * f + s.low;
    s.band = band;
    s.low = low;
    s.feedback = band * damping + low;
    return {low, band, x - low};
}
