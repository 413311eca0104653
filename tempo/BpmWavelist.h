// A band-envelope analyser: 30 seconds of one band's envelope, searched for the four-beat
// lag with the smallest mean difference.
#pragma once

#include <cstdint>

namespace tempoprobe {

struct bpm_wavelist {
    static constexpr int kLastValue = 2500;  // 30 s at one value per 12 ms
    static constexpr int kStepMs = 12;
    static constexpr int kLowestLag = 105;   // 1260 ms
    static constexpr int kHighestLag = 222;  // 2664 ms
    static constexpr int kLags = kHighestLag - kLowestLag + 1;

    int16_t values[kLastValue + 1] = {};
    double startTime = 0.0;   // time of value 0 of the current cycle
    int position = -1;        // newest value; -1 starts a new cycle
    int lagSums[kLags] = {};
    int minimum = -1;         // smallest lag sum at the end of a cycle; -1 none
    double cycleTempo = 0.0;
    double cycleMean = 0.0;
    int score = -1;           // result quality, lower is better; -1 none
    double mean = 0.0;
    float tempo = 0.0f;

    // One frame with band value v (0 to 1) at time t.
    void feed(double t, float v);

    // The analysis reset: values, mean and tempo (the cycle bookkeeping stays).
    void reset();
};

} // namespace tempoprobe
