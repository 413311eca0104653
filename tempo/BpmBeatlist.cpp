/*
 * Finds a tempo from a stream of levels with times in milliseconds. detect follows the level with
 * an adaptive threshold and hands the peak of each crossing to appendOnset, which keeps the latest
 * kOnsets times, oldest first, and marks the result stale. walk then searches those times for the
 * longest run of evenly spaced beats and sets tempo, runLength and lastBeat; without a new onset
 * it returns at once.
 */
#include "tempo/BpmBeatlist.h"

#include <cmath>

namespace tempoprobe {

void bpm_beatlist::detect(float x, double t, float& peakValue, double& peakTime)
{
    slowAverage = static_cast<float>(slowAverage * 0.996 + x * 0.004);
    if (x > peakEnvelope) {
        // A jump to more than twice the envelope restores the envelope's full weight.
        if (x > 2.0 * peakEnvelope && mix < 0.6f)
            mix = 0.6f;
        peakEnvelope = static_cast<float>(peakEnvelope * 0.9 + x * 0.1);
    }
    peakEnvelope = static_cast<float>(peakEnvelope * 0.999);

    if (t - lastUpdate > 100.0) {
        lastUpdate = t;
        // mix weighs the peak envelope against the slow average: with mix 0.6, envelope 1.0 and
        // average 0.2 the threshold is 0.68.
        threshold = static_cast<float>(static_cast<double>(peakEnvelope) * mix
                                       + (1.0 - mix) * slowAverage);
        // The threshold sinks toward the average while nothing crosses it and rises while
        // crossings come too often.
        const double d = t - lastOnset;
        if (d > 1000.0)
            mix = static_cast<float>(mix * 0.95);
        else if (d >= 100.0)
            mix = static_cast<float>(mix * 1.0006);
        else
            mix = static_cast<float>(mix * 1.002);
    }

    if (x > threshold) {
        lastOnset = t;
        // The caller keeps peakValue and peakTime between calls. They follow the highest level of
        // the crossing, and the onset is stored once the level has dropped back, dated at that
        // peak.
        if (x >= peakValue) {
            peakValue = x;
            peakTime = t;
        }
    } else if (peakValue > threshold) {
        appendOnset(peakTime, peakValue);
        peakValue = 0.0f;
    }
}

void bpm_beatlist::appendOnset(double time, float height)
{
    averagePeak = averagePeak == 0.0f ? height
                                     : static_cast<float>(averagePeak * 0.9 + height * 0.1);
    for (int i = 0; i + 1 < kOnsets; ++i)
        onsetTimes[i] = onsetTimes[i + 1];
    onsetTimes[kOnsets - 1] = time;
    stale = true;
}

void bpm_beatlist::walk()
{
    if (!stale)
        return;
    const double* q = onsetTimes;
    constexpr int L = kOnsets;
    const double minI = 60000.0 / maxTempo;
    const double maxI = 60000.0 / minTempo;
    int best = 0;
    float result = 0.0f;

    for (int i = 0; i < L - 5; ++i) {
        double h = q[i + 1] - q[i];
        int adj = 0;
        // An interval too long for the slowest tempo is tried as two beats with a missed onset
        // between. adj counts onsets that are not beats, so -1 adds the missed one.
        if (h > maxI) {
            h /= 2.0;
            adj = -1;
        }
        if (!(minI < h && h < maxI))
            continue;

        // Follow the run of intervals that match h, merging extra onsets inside a beat
        // and counting a doubled interval as two beats.
        int a = i + 1;
        while (a < L - 1) {
            double o = q[a + 1] - q[a];
            int half = 0;
            if (o > maxI) {
                o /= 2.0;
                half = -1;
            }
            double r = o - h;
            if (r > 19.0)
                break;
            // The onset came too early to be the next beat, so later ones are tried until the span
            // from q[a] fits. With h = 500 and onsets at 0, 250 and 500, j becomes 1 and the two
            // intervals count as one beat.
            if (r < -19.0) {
                int j = 0;
                bool halved = false;
                bool stop = false;
                for (int k = a + 2; k < L - 1; ++k) {
                    o = q[k] - q[a];
                    if (halved)
                        o /= 2.0;
                    if (o > maxI) {
                        if (halved) {
                            stop = true;
                            break;
                        }
                        o /= 2.0;
                        halved = true;
                    }
                    const double r2 = o - h;
                    if (r2 > 10.0) {
                        stop = true;
                        break;
                    }
                    ++j;
                    if (r2 >= -19.0)
                        break;
                }
                if (stop)
                    break;
                r = o - h;
                if (r < -19.0)
                    break;
                adj += j - (halved ? 1 : 0);
                a += j;
                // The merged span replaces the interval halved above and carries its own
                // halving; counting that one as well would add a beat that is not there.
                half = 0;
            }
            // A match slightly early may be followed by another onset still short of the expected
            // beat. With h = 500 and onsets at 485 and 495, the run moves on to 495 and counts the
            // first as extra.
            if (r < 0.0) {
                int s = 0;
                for (int u = a + 2; u < L - 1 && q[u] - q[a] - h < 0.0; ++u)
                    ++s;
                a += s;
                adj += s;
            }
            adj += half;
            a += 1;
        }

        // Intervals covered, less the extra onsets, give the beats: one interval of 1000 ms taken
        // as two beats has adj -1, so m is 2 and the tempo 120.
        const int m = a - adj - i;
        const double span = q[a] - q[i];
        if (m > best && m > 0 && span > 0.0) {
            const double runTempo = 60.0 / (span / 1000.0) * m;
            if (minTempo <= runTempo && runTempo <= maxTempo
                && std::fabs(60000.0 / h - runTempo) < 10.0) {
                best = m;
                result = static_cast<float>(runTempo);
                lastBeat = q[a];
            }
        }
    }

    // When no run qualifies the tempo becomes 0, while lastBeat keeps its earlier value.
    tempo = result;
    runLength = best;
    stale = false;
}

void bpm_beatlist::forgetOnsets()
{
    // Only the onset history and run length go; tempo, threshold and level tracking carry on,
    // unlike in reset.
    for (double& time : onsetTimes)
        time = 0.0;
    runLength = 0;
}

void bpm_beatlist::reset()
{
    for (double& time : onsetTimes)
        time = 0.0;
    tempo = 0.0f;
    runLength = 0;
    lastBeat = 0.0;
    lastUpdate = 0.0;
    lastOnset = 0.0;
    // Zero makes the next onset's height seed the average directly.
    averagePeak = 0.0f;
    slowAverage = 0.0f;
    peakEnvelope = 0.0f;
    mix = 0.6f;
}

} // namespace tempoprobe
