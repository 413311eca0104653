/*
 * Changes sounds in place, computing in double and returning to 16 bits through one shared clamp.
 * Normalising and amplitude treat each frame independently, while the filter carries state from
 * sample to sample and so must run from the start of the buffer in order.
 */
#include "sampler/SoundShaping.h"

#include "engine/FadeCurve.h"
#include "engine/Svf.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace {

std::int16_t clampSample(double value)
{
    return static_cast<std::int16_t>(std::clamp(value, -32767.0, 32766.0));
}

}  // namespace

void normaliseSound(std::int16_t* samples, std::size_t bytes)
{
    const std::size_t frames = bytes / 4;
    int peak = 0;
    for (std::size_t i = 0; i < frames; ++i)
        peak = std::max(peak, std::abs(int(samples[2 * i])) + std::abs(int(samples[2 * i + 1])));
    if (peak == 0)
        return;
    // A frame of (10000, 10000) gives peak 20000 and scale 3.27675, so both sides land on the
    // upper clamp. A lopsided peak frame of (15000, 5000) has the same scale: its left side is cut
    // to 32766 and its right becomes 16383.
    const double scale = 65535.0 / peak;
    for (std::size_t i = 0; i < frames * 2; ++i)
        samples[i] = clampSample(samples[i] * scale);
}

void applyAmplitude(std::int16_t* samples, std::size_t bytes, double pan, double volume)
{
    // The centre, pan 0.5, leaves both sides at full gain, and moving away lowers just the
    // opposite side: pan 0.75 gives left 0.5 and right 1.
    const double gainLeft = std::min(1.0, (1.0 - pan) * 2.0);
    const double gainRight = std::min(1.0, pan * 2.0);
    const std::size_t frames = bytes / 4;
    for (std::size_t i = 0; i < frames; ++i) {
        samples[2 * i] = clampSample(samples[2 * i] * gainLeft * volume);
        samples[2 * i + 1] = clampSample(samples[2 * i + 1] * gainRight * volume);
    }
}

bool filterIsActive(std::uint32_t filterType, double cutoff)
{
    if (filterType == SampleFilterOff || filterType > SampleFilterNotch)
        return false;
    return !(filterType == SampleFilterLowpass && cutoff > 6900.0);
}

namespace {

double stageOutput(std::uint32_t filterType, double x, const SvfOutput& out)
{
    switch (filterType) {
    case SampleFilterLowpass: return out.low;
    case SampleFilterHighpass: return x - out.low;
    case SampleFilterBandpass: return out.band;
    default: return x - out.band;  // notch
    }
}

}  // namespace

void applyFilter(std::int16_t* samples, std::size_t bytes, std::uint32_t filterType, double cutoff,
                 double resonance)
{
    if (!filterIsActive(filterType, cutoff))
        return;
    const double f = svfCoefficient(fadeCurve(cutoff, 7000.0, 1));
    // More resonance means less damping; a resonance of 1 leaves none.
    const double damping = 1.0 - resonance;
    SvfState first[2], second[2];
    const std::size_t frames = bytes / 4;
    for (std::size_t i = 0; i < frames * 2; ++i) {
        const int channel = int(i & 1);
        const double x = samples[i];
        const double once = stageOutput(filterType, x, svfStepWith(x, f, damping, first[channel]));
        // The second stage takes the first one's unrounded, unclamped result, so precision is lost
        // once per sample, at the final store.
        const double twice = stageOutput(filterType, once, svfStepWith(once, f, damping, second[channel]));
        samples[i] = clampSample(twice);
    }
}
