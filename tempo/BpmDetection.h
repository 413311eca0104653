// The onset analysis and the tempo decision of one instance: six onset lists on the lowest
// FFT bins, a vote every 500 ms, the beat clock, and the comb and envelope analysers that
// may replace a weak result.
#pragma once

#include "tempo/BpmBeatlist.h"
#include "tempo/BpmComb.h"
#include "tempo/BpmWavelist.h"

namespace tempoprobe {

struct bpm_detection {
    static constexpr int kBins = 6;
    static constexpr int kEnvelopes = 16;
    static constexpr int kFedEnvelopes = 15;

    bpm_beatlist onsetLists[kBins];
    float peakValue[kBins] = {};   // largest value of the current excursion, 0 when none
    double peakTime[kBins] = {};
    int votes[kBins] = {};
    float weightedTempo[kBins] = {};
    float tempo = 0.0f;
    float confidence = 0.0f;       // 0 to 199
    double beatReference = 0.0;    // a beat on which the beat clock is phased
    double nextBeat = 0.0;
    int beatCounter = 0;           // 0, then 1 to 4 cyclically
    double beatTickTime = 0.0;
    double lastFrameTime = 0.0;
    double lastDecisionTime = 0.0;
    double sampleRate = 44100.0;
    bool combOn = true;
    bool envelopesOn = false;
    bpm_comb comb;
    bpm_wavelist envelopes[kEnvelopes];

    // One analysed frame: the six lowest power bins, the sixteen band values, its time.
    void frameStep(const float* bins, const float* bands, double t);

    // Every 500 ms: walk the onset lists, let them vote on one tempo and a beat phase.
    void decide(double t);

    // Sets the next tick of the beat clock once t has passed it.
    void beatClock(double t);

    void applyEnvelopeOverride();
    void applyCombOverride();

    void setMinTempo(float bpm);
    void setMaxTempo(float bpm);

    // Clears the analysis state; the switches and the tempo limits stay.
    void reset();
};

} // namespace tempoprobe
