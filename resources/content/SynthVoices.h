#pragma once
// The building blocks of the synthesised first-run sounds: a band-limited saw, a seeded
// noise source, a biquad filter and a few envelope shapes. All at 44100 Hz, in double.
#include <cmath>
#include <cstdint>
#include <numbers>

inline constexpr double ContentRate = 44100.0;

inline double noteFrequency(double midiNote)
{
    return 440.0 * std::pow(2.0, (midiNote - 69.0) / 12.0);
}

// A saw wave with its discontinuity smoothed (polyBLEP), so high notes do not alias.
struct SawOscillator {
    double phase = 0.0;

    double next(double frequency)
    {
        const double dt = frequency / ContentRate;
        double v = 2.0 * phase - 1.0 - blep(phase, dt);
        phase += dt;
        if (phase >= 1.0)
            phase -= 1.0;
        return v;
    }

    static double blep(double t, double dt)
    {
        if (t < dt) {
            t /= dt;
            return t + t - t * t - 1.0;
        }
        if (t > 1.0 - dt) {
            t = (t - 1.0) / dt;
            return t * t + t + t + 1.0;
        }
        return 0.0;
    }
};

// A square wave built from two saws half a period apart.
struct SquareOscillator {
    SawOscillator a;
    SawOscillator b{0.5};

    double next(double frequency) { return 0.5 * (a.next(frequency) - b.next(frequency)); }
};

// White noise from a fixed seed: the same sounds come out of every build.
struct NoiseSource {
    std::uint32_t state = 0x1234567u;

    double next()
    {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        return static_cast<double>(state) / 2147483648.0 - 1.0;
    }
};

// A second-order filter (the audio cookbook's low-, high- and band-pass).
struct Biquad {
    double b0 = 1.0, b1 = 0.0, b2 = 0.0, a1 = 0.0, a2 = 0.0;
    double z1 = 0.0, z2 = 0.0;

    enum class Kind { LowPass, HighPass, BandPass };

    void set(Kind kind, double frequency, double q)
    {
        const double w = 2.0 * std::numbers::pi * std::fmin(frequency, 0.45 * ContentRate) / ContentRate;
        const double alpha = std::sin(w) / (2.0 * q);
        const double c = std::cos(w);
        const double a0 = 1.0 + alpha;
        switch (kind) {
        case Kind::LowPass:
            b0 = (1.0 - c) / 2.0; b1 = 1.0 - c; b2 = b0;
            break;
        case Kind::HighPass:
            b0 = (1.0 + c) / 2.0; b1 = -(1.0 + c); b2 = b0;
            break;
        case Kind::BandPass:
            b0 = alpha; b1 = 0.0; b2 = -alpha;
            break;
        }
        b0 /= a0; b1 /= a0; b2 /= a0;
        a1 = -2.0 * c / a0;
        a2 = (1.0 - alpha) / a0;
    }

    double process(double x)
    {
        const double y = b0 * x + z1;
        z1 = b1 * x - a1 * y + z2;
        z2 = b2 * x - a2 * y;
        return y;
    }
};

// exp(-t / tau), the decay of every struck sound here.
inline double decay(double t, double tau) { return std::exp(-t / tau); }

// A linear rise over `attack` seconds, so no sound starts with a click it did not ask for.
inline double rise(double t, double attack) { return t >= attack ? 1.0 : t / attack; }
