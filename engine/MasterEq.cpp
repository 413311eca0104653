#include "engine/MasterEq.h"

namespace {

double clampSample(double x)
{
    return x > 32766.0 ? 32766.0 : (x < -32766.0 ? -32766.0 : x);
}

double equalise(double x, double bass, double mid, double treble, SvfState& low, SvfState& band,
                SvfState& high)
{
    // The three cut-offs never change, so their coefficients are computed once.
    constexpr double fLow = svfCoefficient(150.0);
    constexpr double fMid = svfCoefficient(750.0);
    constexpr double fHigh = svfCoefficient(6000.0);
    const double lowOut = svfStepWith(x, fLow, 1.0, low).low;
    const double bandOut = svfStepWith(x, fMid, 1.0, band).band;
    const double highOut = svfStepWith(x, fHigh, 1.0, high).high;
    return clampSample(x + 2.0 * bass * lowOut + 3.0 * mid * bandOut + 5.0 * treble * highOut);
}

}  // namespace

void masterEq(MasterEqState& s, double bass, double mid, double treble, double& left,
              double& right)
{
    left = equalise(left, bass, mid, treble, s.low.left, s.mid.left, s.high.left);
    right = equalise(right, bass, mid, treble, s.low.right, s.mid.right, s.high.right);
}
