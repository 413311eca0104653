#pragma once
// fadeCurve: the level law of every fader, the cross-fader and the filter knobs.
#include <cmath>
#include <cstdint>
#include <numbers>

// fadeCurve(x, m, flags) turns a control value x (0 .. m) into a gain or frequency:
// t = x / m, mirrored to 1 - t when flags has bit 2; c = cos(90 t + 180 degrees); the
// result is (c + 1) * m with bit 1, |c| * m without it. With m = 1: flags 1 gives
// 1 - cos(90 x), flags 2 gives sin(90 x), flags 0 gives cos(90 x).
inline double fadeCurve(double x, double m, uint32_t flags)
{
    double t = x / m;
    if (flags & 2)
        t = 1.0 - t;
    const double c = std::cos((90.0 * t + 180.0) * (std::numbers::pi / 180.0));
    return (flags & 1) ? (c + 1.0) * m : std::fabs(c) * m;
}
