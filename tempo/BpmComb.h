// The comb analyser: a 12-second loudness envelope of the raw samples, scored for 800
// candidate tempos by how much it differs from itself 8 and 16 beats earlier.
#pragma once

#include <cmath>

namespace tempoprobe {

struct bpm_comb {
    static constexpr int kCandidates = 800;   // 80.0 to 159.9 BPM in steps of 0.1
    static constexpr int kBinsPerSecond = 150;
    static constexpr int kSamplesPerBin = 294;  // 44100 / 150
    static constexpr int kLongLagBeats = 16;
    static constexpr int kRingLength = 1801;  // 16 beats at the lowest tempo, plus one

    double lowestTempo = 80.0;
    double step = 0.1;
    double sampleRate = 44100.0;
    double scores[kCandidates] = {};  // decaying difference sums; lower is better
    // Sum of absolute sample values per finished bin; every bin is also kept at index +
    // kRingLength, so that a lag taken back from the position never wraps.
    double ring[2 * kRingLength] = {};
    double binSum = 0.0;              // the bin being filled, ring[position] once finished
    int position = 0;
    int binFill = 0;
    bool filled = false;              // the ring has wrapped at least once
    int totalSamples = 0;             // samples of the bins finished since creation or reset
    double confidence = 0.0;          // 1 - best / second best, from the last search
    int longBack[kCandidates] = {};   // kRingLength less 16 beats of each candidate, in bins
    int shortBack[kCandidates] = {};  // the same for 8 beats

    bpm_comb();

    void addSample(float sample)
    {
        if (addToBin(sample))
            finishBin();
    }

    // The first half of addSample: true when the bin is full and finishBin must follow.
    bool addToBin(float sample)
    {
        binSum += std::fabs(static_cast<double>(sample));
        return ++binFill == kSamplesPerBin;
    }

    // Scores the finished bin against 8 and 16 beats earlier and starts the next one.
    void finishBin();

    // Best candidate's tempo; updates the confidence from the best and second-best scores.
    double search();

    // 0 until the ring has filled, then the search's confidence weighted by the length of
    // the stream so far.
    double score();

    void reset();
};

} // namespace tempoprobe
