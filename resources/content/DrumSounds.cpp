#include "resources/content/DrumSounds.h"

#include "resources/content/SynthVoices.h"

#include <algorithm>
#include <cmath>

namespace {

MonoSound silence(double seconds)
{
    return MonoSound(static_cast<size_t>(seconds * ContentRate), 0.0);
}

// A pitched body whose frequency falls from `high` to `low`: the kick and the thud.
MonoSound sweptBody(double seconds, double high, double low, double sweepTau, double ampTau, double clickGain)
{
    MonoSound out = silence(seconds);
    NoiseSource noise;
    Biquad clickFilter;
    clickFilter.set(Biquad::Kind::LowPass, 4000.0, 0.7);
    double phase = 0.0;
    for (size_t n = 0; n < out.size(); ++n) {
        const double t = n / ContentRate;
        const double f = low + (high - low) * decay(t, sweepTau);
        phase += 2.0 * std::numbers::pi * f / ContentRate;
        const double body = std::sin(phase) * decay(t, ampTau) * rise(t, 0.001);
        const double click = clickFilter.process(noise.next()) * decay(t, 0.003) * clickGain;
        out[n] = std::tanh(1.6 * (body + click));
    }
    // The tail ends in silence, so a sampler slot stops without a click.
    const size_t fade = static_cast<size_t>(0.02 * ContentRate);
    for (size_t i = 0; i < fade; ++i)
        out[out.size() - 1 - i] *= static_cast<double>(i) / fade;
    return out;
}

// The six square partials of an analogue cymbal, plus noise, high-passed.
MonoSound metallic(double seconds, double ampTau, double highPass, double noiseMix, std::uint32_t seed)
{
    static constexpr double ratios[] = {2.0, 3.0, 4.16, 5.43, 6.79, 8.21};
    MonoSound out = silence(seconds);
    SquareOscillator partials[6];
    NoiseSource noise{seed};
    Biquad band, high;
    band.set(Biquad::Kind::BandPass, 9000.0, 0.8);
    high.set(Biquad::Kind::HighPass, highPass, 0.7);
    for (size_t n = 0; n < out.size(); ++n) {
        const double t = n / ContentRate;
        double metal = 0.0;
        for (int k = 0; k < 6; ++k)
            metal += partials[k].next(40.0 * ratios[k] * 1.7);
        const double x = (1.0 - noiseMix) * metal / 6.0 + noiseMix * noise.next();
        out[n] = high.process(band.process(x) * 2.0 + 0.3 * x) * decay(t, ampTau) * rise(t, 0.0005);
    }
    return out;
}

}  // namespace

void normalizeSound(MonoSound& sound, double peak)
{
    double largest = 0.0;
    for (double v : sound)
        largest = std::max(largest, std::fabs(v));
    if (largest > 0.0)
        for (double& v : sound)
            v *= peak / largest;
}

MonoSound bassDrumSound()
{
    MonoSound s = sweptBody(0.45, 160.0, 48.0, 0.03, 0.16, 0.35);
    normalizeSound(s, 1.0);
    return s;
}

MonoSound thudSound()
{
    MonoSound s = sweptBody(0.5, 110.0, 62.0, 0.06, 0.11, 0.8);
    Biquad dull;
    dull.set(Biquad::Kind::LowPass, 900.0, 0.6);
    for (double& v : s)
        v = dull.process(v);
    normalizeSound(s, 1.0);
    return s;
}

MonoSound clapSound()
{
    // Three quick hand claps and the room after them: noise bursts through a band-pass.
    MonoSound out = silence(0.35);
    NoiseSource noise{0xC1A9u};
    Biquad band;
    band.set(Biquad::Kind::BandPass, 1300.0, 1.2);
    Biquad high;
    high.set(Biquad::Kind::HighPass, 500.0, 0.7);
    for (size_t n = 0; n < out.size(); ++n) {
        const double t = n / ContentRate;
        double env = 0.0;
        for (double start : {0.0, 0.011, 0.022})
            if (t >= start)
                env = std::max(env, decay(t - start, 0.004));
        if (t >= 0.031)
            env = std::max(env, 0.8 * decay(t - 0.031, 0.075));
        out[n] = high.process(band.process(noise.next())) * env * rise(t, 0.0005);
    }
    normalizeSound(out, 1.0);
    return out;
}

MonoSound closedHatSound()
{
    MonoSound s = metallic(0.09, 0.014, 7000.0, 0.45, 0x4A7u);
    normalizeSound(s, 1.0);
    return s;
}

MonoSound openHatSound()
{
    MonoSound s = metallic(0.6, 0.2, 6500.0, 0.45, 0x09E4u);
    normalizeSound(s, 1.0);
    return s;
}

MonoSound crashSound()
{
    MonoSound s = metallic(2.5, 0.65, 4000.0, 0.7, 0xC4A5u);
    // A slower swell of noise under the strike gives the crash its wash.
    NoiseSource wash{0x77u};
    Biquad high;
    high.set(Biquad::Kind::HighPass, 3000.0, 0.7);
    for (size_t n = 0; n < s.size(); ++n) {
        const double t = n / ContentRate;
        s[n] += 0.5 * high.process(wash.next()) * decay(t, 0.9) * rise(t, 0.01);
    }
    const size_t fade = static_cast<size_t>(0.3 * ContentRate);
    for (size_t i = 0; i < fade; ++i)
        s[s.size() - 1 - i] *= static_cast<double>(i) / fade;
    normalizeSound(s, 1.0);
    return s;
}
