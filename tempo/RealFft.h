// The 1024-point forward real FFT of the frame analysis.
#pragma once

namespace tempoprobe {

constexpr int kFftLength = 1024;

// Transforms x[0..1023] in place, unnormalised: X_k = sum_j x_j * e^(-2*pi*i*j*k/1024).
// Output is packed in two halves: x[k] = Re X_k for k = 0..511, x[512] = X_512 (real, in
// the slot of the always-zero Im X_0), and x[512 + k] = Im X_k for k = 1..511.
void realFft1024(double* x);

// The same transform, also writing power[k] = Re(X_k)^2 + Im(X_k)^2 for k = 1..511 and
// power[0] = X_0^2 + X_512^2, each square rounded to a double before the sum is rounded to
// a float.
void realFft1024WithPower(double* x, float* power);

// The same transform, always the build for processors without AVX2 (realFft1024 picks the
// faster build where the processor allows); the tests check both.
void realFft1024Portable(double* x);

// Builds the process-wide coefficient table; BPM_Create calls it so that no frame ever
// pays for it. Safe to call again.
void prepareRealFft();

} // namespace tempoprobe
