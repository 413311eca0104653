// One FFT bin's onset history: the adaptive-threshold onset detector that fills it and the
// run walk that turns it into a tempo.
#pragma once

namespace tempoprobe {

struct bpm_beatlist {
    static constexpr int kOnsets = 106;

    double onsetTimes[kOnsets] = {};  // oldest first; the newest is the last entry
    float maxTempo = 190.0f;
    float minTempo = 80.0f;
    float threshold = 0.9f;
    float mix = 0.6f;           // weight of the peak envelope in the threshold
    float slowAverage = 0.0f;
    float peakEnvelope = 0.0f;
    double lastUpdate = 0.0;    // time of the last 100 ms threshold update
    double lastOnset = 0.0;     // time the value last exceeded the threshold
    float averagePeak = 0.0f;   // smoothed height of appended onsets
    float tempo = 0.0f;
    int runLength = 0;
    double lastBeat = 0.0;      // onset that ends the best run
    bool stale = true;          // new onsets arrived since the last walk

    // One frame of the onset detector with bin value x at time t. peakValue and peakTime
    // belong to the detection and track the current excursion above the threshold.
    void detect(float x, double t, float& peakValue, double& peakTime);

    // Shifts every onset one place toward the front and puts (time, height) last.
    void appendOnset(double time, float height);

    // Redoes the run walk when new onsets arrived; otherwise the cached result stands.
    void walk();

    // Silence: forgets every onset time and the run length (the tempo stays until the
    // next walk).
    void forgetOnsets();

    // The analysis reset: everything but the threshold and the tempo limits.
    void reset();
};

} // namespace tempoprobe
