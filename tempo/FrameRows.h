// The loops that run over a whole frame: windowing the samples into it and the sums of the
// sixteen bands of its power row.
#pragma once

namespace tempoprobe {

constexpr int kPowerBins = 512;
constexpr int kBandCount = 16;

// to[i] = samples[i] * window[i] for i < count.
void windowRun(double* to, const float* samples, const double* window, int count);

// The energy of each of the sixteen bands (2, 2, 3, 4, 5, 7, 9, 11, 14, 17, 21, 30, 35, 40,
// 50 and 60 power bins from bin 0 up), always summed in the same order.
void bandSums(const float* power, double* sums);

} // namespace tempoprobe
