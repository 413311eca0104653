// Synthetic drum tracks at known tempos, and the feeding path the program uses for tempo
// analysis (mono, slowed to 0.8 by linear interpolation, the answer scaled by 1.25).
// Shared by the tempo tests and bench/tempo.cpp.
#pragma once

#include "tempo/TempoProbe.h"

#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

namespace drumsynth {

constexpr int kRate = 44100;
constexpr double kSlowRatio = 0.8;   // input rate / output rate of the analysis stretch
constexpr double kStretch = 1.25;    // the answer's scale factor

enum class Style { FourOnTheFloor, Breakbeat, HalfTime, Swing, BeatlessIntro };

inline const char* styleName(Style style)
{
    switch (style) {
    case Style::FourOnTheFloor: return "four-on-the-floor";
    case Style::Breakbeat: return "breakbeat";
    case Style::HalfTime: return "half-time";
    case Style::Swing: return "swing";
    case Style::BeatlessIntro: return "beatless intro";
    }
    return "?";
}

struct TrackSpec {
    double bpm;
    Style style;
    double seconds;
    unsigned seed = 1;
};

namespace detail {

constexpr double kPi = 3.14159265358979323846;

inline void addKick(std::vector<double>& out, double at, double gain)
{
    const int start = static_cast<int>(at * kRate);
    double phase = 0.0;
    for (int n = 0; n < kRate / 3 && start + n < static_cast<int>(out.size()); ++n) {
        const double t = static_cast<double>(n) / kRate;
        const double freq = 48.0 + 110.0 * std::exp(-t / 0.025);
        phase += 2.0 * kPi * freq / kRate;
        out[start + n] += gain * std::sin(phase) * std::exp(-t / 0.11);
    }
}

inline void addSnare(std::vector<double>& out, double at, double gain, std::mt19937& rng)
{
    std::uniform_real_distribution<double> noise(-1.0, 1.0);
    const int start = static_cast<int>(at * kRate);
    double last = 0.0;
    for (int n = 0; n < kRate / 4 && start + n < static_cast<int>(out.size()); ++n) {
        const double t = static_cast<double>(n) / kRate;
        const double white = noise(rng);
        const double bright = white - last;  // a first difference tilts the noise upward
        last = white;
        out[start + n] += gain * (0.45 * bright * std::exp(-t / 0.07)
                                  + 0.35 * std::sin(2.0 * kPi * 185.0 * t) * std::exp(-t / 0.04));
    }
}

inline void addHat(std::vector<double>& out, double at, double gain, double decay, std::mt19937& rng)
{
    std::uniform_real_distribution<double> noise(-1.0, 1.0);
    const int start = static_cast<int>(at * kRate);
    double last = 0.0;
    for (int n = 0; n < kRate / 8 && start + n < static_cast<int>(out.size()); ++n) {
        const double t = static_cast<double>(n) / kRate;
        const double white = noise(rng);
        out[start + n] += gain * (white - last) * 0.5 * std::exp(-t / decay);
        last = white;
    }
}

// A soft pad chord: sustained, slowly swelling, with no attack to find a beat in.
inline void addPad(std::vector<double>& out, double from, double to)
{
    const double freqs[] = {220.0, 277.18, 329.63, 440.0};
    const int a = static_cast<int>(from * kRate);
    const int b = static_cast<int>(to * kRate);
    for (int n = a; n < b && n < static_cast<int>(out.size()); ++n) {
        const double t = static_cast<double>(n) / kRate;
        double v = 0.0;
        for (double f : freqs)
            v += std::sin(2.0 * kPi * f * t);
        out[n] += 0.06 * v * (0.7 + 0.3 * std::sin(2.0 * kPi * 0.13 * t));
    }
}

} // namespace detail

// Renders a mono 16-bit track at 44100 Hz, peak-normalised to about -2 dBFS.
inline std::vector<int16_t> makeTrack(const TrackSpec& track)
{
    std::mt19937 rng(track.seed);
    std::vector<double> mix(static_cast<size_t>(track.seconds * kRate), 0.0);
    const double beat = 60.0 / track.bpm;
    const double sixteenth = beat / 4.0;
    const double introEnd = track.style == Style::BeatlessIntro ? 8.0 : 0.0;
    if (introEnd > 0.0)
        detail::addPad(mix, 0.0, track.seconds);

    for (int step = 0;; ++step) {
        const double at = introEnd + step * sixteenth;
        if (at >= track.seconds)
            break;
        const int s = step % 16;  // position in the bar of four beats
        const double swingAt = (track.style == Style::Swing && s % 4 == 2) ? at + sixteenth / 3.0 : at;
        switch (track.style) {
        case Style::FourOnTheFloor:
        case Style::BeatlessIntro:
            if (s % 4 == 0)
                detail::addKick(mix, at, 0.9);
            if (s == 4 || s == 12)
                detail::addSnare(mix, at, 0.6, rng);
            if (s % 2 == 0)
                detail::addHat(mix, at, s % 4 == 2 ? 0.35 : 0.2, s % 4 == 2 ? 0.06 : 0.02, rng);
            break;
        case Style::Breakbeat:
            if (s == 0 || s == 6 || s == 10)
                detail::addKick(mix, at, 0.9);
            if (s == 4 || s == 12)
                detail::addSnare(mix, at, 0.65, rng);
            if (s == 9 || s == 15)
                detail::addSnare(mix, at, 0.25, rng);
            if (s % 2 == 0)
                detail::addHat(mix, at, 0.2, 0.02, rng);
            break;
        case Style::HalfTime:
            if (s == 0 || s == 11)
                detail::addKick(mix, at, 0.9);
            if (s == 8)
                detail::addSnare(mix, at, 0.7, rng);
            if (s % 2 == 0)
                detail::addHat(mix, at, 0.2, 0.02, rng);
            break;
        case Style::Swing:
            if (s == 0 || s == 8)
                detail::addKick(mix, at, 0.9);
            if (s == 4 || s == 12)
                detail::addSnare(mix, at, 0.55, rng);
            if (s % 2 == 0)
                detail::addHat(mix, swingAt, 0.22, 0.05, rng);
            break;
        }
    }

    double peak = 1e-9;
    for (double v : mix)
        peak = std::max(peak, std::fabs(v));
    std::vector<int16_t> pcm(mix.size());
    for (size_t n = 0; n < mix.size(); ++n)
        pcm[n] = static_cast<int16_t>(mix[n] / peak * 26000.0);
    return pcm;
}

// The program's analysis stretch: linear interpolation with ratio 0.8 (each input frame
// lasts 1.25 output frames), the interpolated value truncated to 16 bits, one output
// sample per BPM_AddSample.
class SlowedFeed {
public:
    explicit SlowedFeed(void* handle) : handle_(handle) {}

    void push(int16_t sample)
    {
        currentTime_ += 1.0 / kSlowRatio;
        while (clock_ < currentTime_) {
            const double f = (clock_ - previousTime_) / (currentTime_ - previousTime_);
            const int16_t y = static_cast<int16_t>(previous_ + (sample - previous_) * f);
            BPM_AddSample(handle_, static_cast<float>(y));
            clock_ += 1.0;
        }
        previousTime_ = currentTime_;
        previous_ = sample;
    }

private:
    void* handle_;
    double previousTime_ = 0.0;
    double currentTime_ = 0.0;
    double clock_ = 0.0;
    double previous_ = 0.0;
};

// Runs a fresh instance over the track the way the program does and returns its tempo.
inline double measureTempo(const std::vector<int16_t>& track)
{
    void* handle = BPM_Create();
    BPM_setFFTParameter(handle, 1, 16.0);
    SlowedFeed feed(handle);
    for (int16_t sample : track)
        feed.push(sample);
    const double bpm = BPM_getParameter(handle, 0) * kStretch;
    BPM_Destroy(handle);
    return bpm;
}

} // namespace drumsynth
