#include "tempo/BpmComb.h"

#include <climits>
#include <cmath>
#include <cstdlib>

namespace tempoprobe {

bpm_comb::bpm_comb()
{
    for (int i = 0; i < kCandidates; ++i) {
        const double beatSeconds = 60.0 / (lowestTempo + i * step);
        longLag[i] = static_cast<int>(kLongLagBeats * beatSeconds * kBinsPerSecond);
        shortLag[i] = static_cast<int>(kLongLagBeats / 2 * beatSeconds * kBinsPerSecond);
    }
}

void bpm_comb::addSample(float sample)
{
    ring[position] += std::fabs(static_cast<double>(sample));
    ++binFill;
    // Only the 32 s and 120 s marks are ever compared against, so stopping the count
    // well past them keeps a stream of many hours from overflowing it.
    if (totalSamples < INT_MAX)
        ++totalSamples;
    if (binFill < kSamplesPerBin)
        return;

    if (filled) {
        const double current = ring[position];
        for (int i = 0; i < kCandidates; ++i) {
            int longIndex = position - longLag[i];
            if (longIndex < 0)
                longIndex += kRingLength;
            int shortIndex = position - shortLag[i];
            if (shortIndex < 0)
                shortIndex += kRingLength;
            scores[i] = scores[i] * 0.999984 + std::fabs(current - ring[longIndex])
                        + std::fabs(current - ring[shortIndex]);
        }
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
