#include "engine/DeckEq.h"

#include <cmath>
#include <numbers>

namespace {

constexpr double kGainStep = 1.0 / 441.0;  // a kill from unity takes 10 ms
constexpr double kWetStep = 1.0 / 512.0;   // into and out of rest in 11.6 ms

// A low-pass or high-pass section: b0 (1 + sign 2 z^-1 + z^-2) / (1 + a1 z^-1 + a2 z^-2),
// with sign +1 for the low-pass and -1 for the high-pass, so that b0 is applied once.
struct Biquad {
    Stereo b0, a1, a2;
};

// An all-pass section: (a2 + a1 z^-1 + z^-2) / (1 + a1 z^-1 + a2 z^-2).
struct AllPass {
    Stereo a1, a2;
};

struct Crossover {
    Biquad lowPass[kEqSections];
    AllPass allPass[kEqAllPassSections];
};

// Butterworth sections of the 4th order, twice over: the low-pass of an 8th-order
// Linkwitz-Riley pair, and the all-pass that the pair sums to: the 4th-order Butterworth
// denominator's mirror over itself (bilinear transform with the cut-off prewarped).
Crossover crossoverAt(double hz)
{
    const double w = 2.0 * std::numbers::pi * hz / 44100.0;
    const double cosw = std::cos(w);
    const double q[2] = {1.0 / (2.0 * std::cos(std::numbers::pi / 8.0)),
                         1.0 / (2.0 * std::cos(3.0 * std::numbers::pi / 8.0))};
    Crossover c;
    for (uint32_t k = 0; k < kEqSections; ++k) {
        const double alpha = std::sin(w) / (2.0 * q[k % 2]);
        const double a0 = 1.0 + alpha;
        const Stereo a1 = both(-2.0 * cosw / a0);
        const Stereo a2 = both((1.0 - alpha) / a0);
        c.lowPass[k] = {both((1.0 - cosw) / 2.0 / a0), a1, a2};
        if (k < kEqAllPassSections)
            c.allPass[k] = {a1, a2};
    }
    return c;
}

const Crossover lowCrossover = crossoverAt(kEqLowCrossover);
const Crossover highCrossover = crossoverAt(kEqHighCrossover);

// The low-pass sections in a row (transposed direct form II).
inline Stereo lowPass(const Biquad (&f)[kEqSections], BiquadLanes (&s)[kEqSections], Stereo x)
{
    for (uint32_t k = 0; k < kEqSections; ++k) {
        const Stereo t = f[k].b0 * x;
        const Stereo y = t + s[k].s1;
        s[k].s1 = (t + t) - f[k].a1 * y + s[k].s2;
        s[k].s2 = t - f[k].a2 * y;
        x = y;
    }
    return x;
}

inline Stereo allPass(const AllPass (&f)[kEqAllPassSections], BiquadLanes (&s)[kEqAllPassSections], Stereo x)
{
    for (uint32_t k = 0; k < kEqAllPassSections; ++k) {
        const Stereo y = f[k].a2 * x + s[k].s1;
        s[k].s1 = f[k].a1 * (x - y) + s[k].s2;
        s[k].s2 = x - f[k].a2 * y;
        x = y;
    }
    return x;
}

double slew(double value, double target, double step)
{
    if (value < target)
        return value + step < target ? value + step : target;
    if (value > target)
        return value - step > target ? value - step : target;
    return value;
}

void storeTarget(DeckEqControls& c, uint32_t b)
{
    c.gainTarget[b] = c.kill[b].load() ? 0.0 : deckEqGain(c.value[b].load());
    bool unity = true;
    for (uint32_t k = 0; k < kEqBands; ++k)
        unity = unity && c.gainTarget[k].load() == 1.0;
    c.atUnity = unity ? 1u : 0u;
}

}  // namespace

double deckEqGain(double v)
{
    if (!(v == v))
        v = kEqUnity;
    v = v < 0.0 ? 0.0 : (v > 1.0 ? 1.0 : v);
    if (v == kEqUnity)
        return 1.0;
    if (v < kEqUnity) {
        const double t = 2.0 * v;
        return t * t * t;
    }
    return std::pow(10.0, 6.0 * (2.0 * v - 1.0) / 20.0);
}

void setDeckEq(DeckId id, EqBand band, double v)
{
    DeckEqControls& c = deckEqControls[id];
    const auto b = static_cast<uint32_t>(band);
    c.value[b] = !(v == v) ? kEqUnity : (v < 0.0 ? 0.0 : (v > 1.0 ? 1.0 : v));
    storeTarget(c, b);
}

void setDeckEqKill(DeckId id, EqBand band, bool on)
{
    DeckEqControls& c = deckEqControls[id];
    const auto b = static_cast<uint32_t>(band);
    c.kill[b] = on ? 1u : 0u;
    storeTarget(c, b);
}

void resetDeckEq()
{
    for (uint32_t id = 0; id < 2; ++id)
        for (uint32_t b = 0; b < kEqBands; ++b) {
            setDeckEqKill(DeckId(id), EqBand(b), false);
            setDeckEq(DeckId(id), EqBand(b), kEqUnity);
        }
}

Stereo deckEqStep(DeckEqState& s, const DeckEqControls& c, Stereo x)
{
    if (s.wet == 0.0) {
        // Out of rest: the filters start from silence, not from where they stopped.
        const double gain[kEqBands] = {s.gain[0], s.gain[1], s.gain[2]};
        s = DeckEqState{};
        for (uint32_t b = 0; b < kEqBands; ++b)
            s.gain[b] = gain[b];
    }
    bool atRest = true;
    for (uint32_t b = 0; b < kEqBands; ++b) {
        s.gain[b] = slew(s.gain[b], c.gainTarget[b].load(), kGainStep);
        atRest = atRest && s.gain[b] == 1.0;
    }
    s.wet = slew(s.wet, atRest && c.atUnity.load() ? 0.0 : 1.0, kWetStep);

    const Stereo low = lowPass(lowCrossover.lowPass, s.lowPass, x);
    const Stereo rest = allPass(lowCrossover.allPass, s.lowAllPass, x) - low;
    const Stereo mid = lowPass(highCrossover.lowPass, s.midPass, rest);
    const Stereo high = allPass(highCrossover.allPass, s.highAllPass, rest) - mid;
    const Stereo eq = low * s.gain[0] + mid * s.gain[1] + high * s.gain[2];
    return s.wet == 1.0 ? eq : x + (eq - x) * s.wet;
}
