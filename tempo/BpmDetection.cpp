/*
 * Feeds each frame to six onset lists and, about twice a second, derives a tempo and beat phase
 * from their agreement. frameStep runs detection, then the vote, then the envelope and comb
 * overrides, and last the beat clock, which so ticks by the newest tempo. Confidence is the shared
 * gate: votes and both overrides replace the tempo only while it is low enough. Times are
 * milliseconds and must keep rising, or the state is cleared.
 */
#include "tempo/BpmDetection.h"

#include <cmath>

namespace tempoprobe {

void bpm_detection::frameStep(const float* bins, const float* bands, double t)
{
    // Time running backwards (the sample clock wrapped) starts the analysis afresh.
    if (t <= lastFrameTime)
        reset();
    lastFrameTime = t;

    for (int i = 0; i < kBins; ++i)
        onsetLists[i].detect(bins[i], t, peakValue[i], peakTime[i]);

    if (t - lastDecisionTime > 500.0) {
        decide(t);
        lastDecisionTime = t;
        if (envelopesOn)
            applyEnvelopeOverride();
        // Tested after the envelopes, so the comb can replace their 12 at once. Its own 16 also
        // passes, letting it refresh its result.
        if (combOn && confidence <= 16.0f)
            applyCombOverride();
    }

    beatClock(t);

    if (envelopesOn && confidence < 20.0f)
        for (int b = 0; b < kFedEnvelopes; ++b)
            envelopes[b].feed(t, bands[b]);
}

void bpm_detection::decide(double t)
{
    float selPeak = static_cast<float>(onsetLists[0].averagePeak * 0.5);
    int selVotes = 0;
    int selBin = 0;
    int bestVotes = 0;
    int bestBin = 0;
    // Bins with a lower power carry less weight as the phase source.
    static constexpr double kPhaseWeight[kBins] = {0.6, 0.8, 1.5, 1.0, 1.0, 1.0};

    for (int i = 0; i < kBins; ++i) {
        bpm_beatlist& list = onsetLists[i];
        // Bins after i still carry the results of their previous walk while i is judged.
        list.walk();
        votes[i] = 0;
        weightedTempo[i] = 0.0f;
        if (list.minTempo < list.tempo && list.tempo < list.maxTempo) {
            double weighted = 0.0;
            int sum = 0;
            for (int j = 0; j < kBins; ++j) {
                const bpm_beatlist& other = onsetLists[j];
                if (!(std::fabs(list.tempo - other.tempo) < 0.2))  // a float difference
                    continue;
                bool counted;
                // A bin counts its full run plus half of each agreeing run: 30 with another of 21
                // gives 40 votes. That 21 stays out of the averaged tempo, being neither above 25
                // nor longer than 30.
                if (j == i) {
                    votes[i] += list.runLength;
                    counted = true;
                } else {
                    votes[i] += other.runLength / 2;
                    counted = other.runLength > 25 || other.runLength > list.runLength;
                }
                if (counted) {
                    sum += other.runLength;
                    weighted += static_cast<double>(other.runLength) * other.tempo;
                }
            }
            // A list emptied by silence keeps its tempo with no run behind it; without
            // support from another bin it has no votes and no weighted tempo.
            if (sum > 0)
                weightedTempo[i] = static_cast<float>(weighted / sum);
            if (votes[i] > bestVotes) {
                bestVotes = votes[i];
                bestBin = i;
            }
            const double u = list.averagePeak * kPhaseWeight[i];
            // Below 25 votes the bin with more votes supplies the phase; from there on, a bin
            // needs 25 votes and a weighted peak above the chosen bin's unweighted one.
            if ((selVotes < 25 && votes[i] > selVotes) || (votes[i] >= 25 && u > selPeak)) {
                selBin = i;
                selVotes = votes[i];
                selPeak = list.averagePeak;
            }
        }
        const double newest = list.onsetTimes[bpm_beatlist::kOnsets - 1];
        if (newest > 0.0 && t - newest > 30000.0)
            list.forgetOnsets();
    }

    if (confidence > 100.0f)
        confidence = static_cast<float>(confidence - 0.45);
    else if (confidence > 35.0f)
        confidence = static_cast<float>(confidence - 0.32);
    else if (confidence > 0.12)
        confidence = static_cast<float>(confidence - 0.12);

    const bpm_beatlist& phase = onsetLists[selBin];
    // The decay lets a steady result renew itself: 40 fades to 39.68, so another 40 votes win
    // again. With no votes this fails, as confidence never drops below zero, and the tempo stands.
    if (confidence < bestVotes) {
        tempo = weightedTempo[bestBin];
        beatReference = phase.lastBeat;
        confidence = static_cast<float>(bestVotes);
    } else if (phase.lastBeat - beatReference > 4000.0 && phase.runLength > 15) {
        beatReference = phase.lastBeat;
    }
    if (confidence > 199.0f)
        confidence = 199.0f;
}

void bpm_detection::beatClock(double t)
{
    if (!(tempo > 0.0f && t > nextBeat))
        return;
    const double period = 60000.0 / tempo;
    const double k = std::trunc((t - beatReference) / period);
    // Ticks lead the beat grid by 160 ms and land at least half a period after t, so a moved phase
    // cannot cause two in quick succession. At 120 BPM, reference 10000 and t 10230, 9840 steps
    // through 10340 to 10840.
    nextBeat = beatReference + k * period - 160.0;
    while (nextBeat < t + period / 2.0)
        nextBeat += period;
    if (++beatCounter == 5)
        beatCounter = 1;
    beatTickTime = t;
}

void bpm_detection::applyEnvelopeOverride()
{
    int chosen = -1;
    for (int b = 0; b < kEnvelopes; ++b)
        if (envelopes[b].score > 0 && (chosen < 0 || envelopes[b].score < envelopes[chosen].score))
            chosen = b;
    if (chosen >= 0 && confidence <= 12.0f && envelopes[chosen].tempo > 0.0f) {
        tempo = envelopes[chosen].tempo;
        confidence = 12.0f;
    }
}

void bpm_detection::applyCombOverride()
{
    // The score grows with stream length, so 2.7 takes a search confidence of 0.27 before 32 s,
    // 0.0675 before 120 s and 0.027 later.
    if (comb.score() < 2.7)
        return;
    // The comb counts in samples of its own rate; scale it to the detection's rate.
    tempo = static_cast<float>(comb.search() * (comb.sampleRate / sampleRate));
    confidence = 16.0f;
}

void bpm_detection::setMinTempo(float bpm)
{
    for (bpm_beatlist& list : onsetLists)
        list.minTempo = bpm;
}

void bpm_detection::setMaxTempo(float bpm)
{
    for (bpm_beatlist& list : onsetLists)
        list.maxTempo = bpm;
}

void bpm_detection::reset()
{
    for (bpm_beatlist& list : onsetLists)
        list.reset();
    for (int i = 0; i < kBins; ++i) {
        peakValue[i] = 0.0f;
        peakTime[i] = 0.0;
    }
    beatReference = 0.0;
    nextBeat = 0.0;
    beatCounter = 0;
    beatTickTime = 0.0;
    lastFrameTime = 0.0;
    // From zero, the first frame later than 500 ms already triggers a decision.
    lastDecisionTime = 0.0;
    tempo = 0.0f;
    confidence = 0.0f;
    comb.reset();
    for (bpm_wavelist& envelope : envelopes)
        envelope.reset();
}

} // namespace tempoprobe
