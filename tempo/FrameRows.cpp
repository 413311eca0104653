#include "tempo/FrameRows.h"

#include <cstring>

namespace tempoprobe {
namespace {

// Widths in power bins of the sixteen bands, from bin 0 upward (bins 0 to 309).
constexpr int kBandWidths[kBandCount] = {2, 2, 3, 4, 5, 7, 9, 11, 14, 17, 21, 30, 35, 40, 50, 60};

// Each loop is built twice: for any x86-64 processor and for processors with AVX2. Neither
// build is allowed FMA, so no multiply is fused into an add and both give the same bits.
typedef double Vec __attribute__((vector_size(32)));
constexpr int kLanes = 4;

// Vectors never cross a function boundary (the helpers are macros), so no vector calling
// convention is involved.
#define TEMPO_LOAD(p) ({ Vec v_; std::memcpy(&v_, (p), sizeof v_); v_; })
// Spelled lane by lane, this widening becomes one conversion from memory.
#define TEMPO_LOAD_WIDENED(p) ({ const float* f_ = (p); Vec{f_[0], f_[1], f_[2], f_[3]}; })
#define TEMPO_STORE(p, v) do { const Vec s_ = (v); std::memcpy((p), &s_, sizeof s_); } while (0)

__attribute__((always_inline)) inline void windowRunBody(double* to, const float* samples, const double* window,
                                                         int count)
{
    int i = 0;
    for (; i + kLanes <= count; i += kLanes)
        TEMPO_STORE(to + i, TEMPO_LOAD_WIDENED(samples + i) * TEMPO_LOAD(window + i));
    for (; i < count; ++i)
        to[i] = static_cast<double>(samples[i]) * window[i];
}

// One band, with its place and width known to the compiler so that every loop unrolls.
template <int Bin, int Width>
__attribute__((always_inline)) inline double bandSum(const float* power)
{
    // Four running sums keep the additions of a wide band from waiting on each other.
    Vec part = {};
    int k = 0;
    for (; k + kLanes <= Width; k += kLanes)
        part += TEMPO_LOAD_WIDENED(power + Bin + k);
    double first = part[0];
    for (; k < Width; ++k)
        first += power[Bin + k];
    return (first + part[1]) + (part[2] + part[3]);
}

template <int Band, int Bin>
__attribute__((always_inline)) inline void bandSumsFrom(const float* power, double* sums)
{
    if constexpr (Band < kBandCount) {
        sums[Band] = bandSum<Bin, kBandWidths[Band]>(power);
        bandSumsFrom<Band + 1, Bin + kBandWidths[Band]>(power, sums);
    }
}

__attribute__((always_inline)) inline void bandSumsBody(const float* power, double* sums)
{
    bandSumsFrom<0, 0>(power, sums);
}

void windowRunPlain(double* to, const float* samples, const double* window, int count)
{
    windowRunBody(to, samples, window, count);
}

void bandSumsPlain(const float* power, double* sums)
{
    bandSumsBody(power, sums);
}

#if defined(__x86_64__)
__attribute__((target("avx2"))) void windowRunWide(double* to, const float* samples, const double* window, int count)
{
    windowRunBody(to, samples, window, count);
}

__attribute__((target("avx2"))) void bandSumsWide(const float* power, double* sums)
{
    bandSumsBody(power, sums);
}
#endif

// The builds for this processor, chosen once.
struct Rows {
    void (*windowRun)(double*, const float*, const double*, int) = windowRunPlain;
    void (*bandSums)(const float*, double*) = bandSumsPlain;

    Rows()
    {
#if defined(__x86_64__)
        __builtin_cpu_init();  // this runs among the constructors, maybe before libgcc's own
        if (__builtin_cpu_supports("avx2")) {
            windowRun = windowRunWide;
            bandSums = bandSumsWide;
        }
#endif
    }
};

const Rows rows;

} // namespace

void windowRun(double* to, const float* samples, const double* window, int count)
{
    rows.windowRun(to, samples, window, count);
}

void bandSums(const float* power, double* sums)
{
    rows.bandSums(power, sums);
}

} // namespace tempoprobe
