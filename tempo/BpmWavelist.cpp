/*
 * Samples a band envelope onto a 12 ms grid and, when a cycle of 2501 values is full, takes the
 * lag at which it differs least from itself as four beats. A late frame fills every slot it
 * skipped with its own value.
 */
#include "tempo/BpmWavelist.h"

#include <cstdlib>

namespace tempoprobe {

void bpm_wavelist::feed(double t, float v)
{
    if (position < 0) {
        startTime = t;
        for (int& sum : lagSums)
            sum = 0;
        minimum = -1;
        cycleMean = 0.0;
    }
    double target = (t - startTime) / kStepMs;
    if (target > kLastValue)
        target = kLastValue;
    const int last = static_cast<int>(target);
    if (!(position < last))
        return;

    const int qv = static_cast<int>(v * 256.0);
    while (position < last) {
        ++position;
        values[position] = static_cast<int16_t>(qv);
        cycleMean += qv / static_cast<double>(kLastValue);
        // Starting at 223 gives every lag the same number of terms, so the sums compare fairly.
        // Lag 125 is 1500 ms, or 160 BPM.
        if (position > kHighestLag) {
            for (int lag = kLowestLag; lag <= kHighestLag; ++lag) {
                int& sum = lagSums[lag - kLowestLag];
                sum += std::abs(values[position] - values[position - lag]);
                if (position == kLastValue && (minimum < 0 || sum < minimum)) {
                    minimum = sum;
                    // The lag spans four beats of 12 ms values.
                    cycleTempo = 60000.0 / (kStepMs * lag * 0.25);
                }
            }
        }
    }
    if (position == kLastValue) {
        position = -1;
        tempo = static_cast<float>(cycleTempo);
        mean = cycleMean;
        // A silent band scores 0, which the override's test for a positive score excludes.
        score = static_cast<int>(cycleMean / 256.0 * minimum);
    }
}

void bpm_wavelist::reset()
{
    for (int16_t& value : values)
        value = 0;
    mean = 0.0;
    tempo = 0.0f;
}

} // namespace tempoprobe
