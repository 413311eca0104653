#include "tempo/BpmComb.h"

#include <cmath>
#include <cstdlib>

namespace tempoprobe {

bpm_comb::bpm_comb()
{
    for (int i = 0; i < kCandidates; ++i) {
        const double beatSeconds = 60.0 / (lowestTempo + i * step);
        longBack[i] = kRingLength - static_cast<int>(kLongLagBeats * beatSeconds * kBinsPerSecond);
        shortBack[i] = kRingLength - static_cast<int>(kLongLagBeats / 2 * beatSeconds * kBinsPerSecond);
    }
}

void bpm_comb::finishBin()
{
    const double current = ring[position];
    ring[position + kRingLength] = current;
    if (filled) {
        // ring[position + back] is the bin a lag earlier, wrapped around the ring.
        const double* earlier = ring + position;
        for (int i = 0; i < kCandidates; ++i)
            scores[i] = scores[i] * 0.999984 + std::fabs(current - earlier[longBack[i]])
                        + std::fabs(current - earlier[shortBack[i]]);
    }
    ++position;
    binFill = 0;
    if (position == kRingLength) {
        position = 0;
        filled = true;
    }
    ring[position] = 0.0;
}

double bpm_comb::search()
{
    int best = 0;
    for (int i = 1; i < kCandidates; ++i)
        if (scores[i] < scores[best])
            best = i;
    const double min = scores[best];

    // Tempos in tenths of a BPM keep the "more than 0.4 BPM away" tests exact. The second
    // best must not be the best's neighbour, half or double.
    const int bestTenths = 800 + best;
    int second = -1;
    for (int i = 0; i < kCandidates; ++i) {
        const int tenths = 800 + i;
        if (std::abs(tenths - bestTenths) > 4 && std::abs(tenths - 2 * bestTenths) > 8
            && std::abs(2 * tenths - bestTenths) > 4
            && (second < 0 || scores[i] < scores[second]))
            second = i;
    }
    if (min > 0.0 && second >= 0)
        confidence = 1.0 - min / scores[second];
    return lowestTempo + best * step;
}

double bpm_comb::score()
{
    if (!filled)
        return 0.0;
    search();
    if (totalSamples < 32 * 44100)
        return confidence * 10.0;
    if (totalSamples < 120 * 44100)
        return confidence * 40.0;
    return confidence * 100.0;
}

void bpm_comb::reset()
{
    for (double& s : scores)
        s = 0.0;
    position = 0;
    binFill = 0;
    totalSamples = 0;
    filled = false;
}

} // namespace tempoprobe
