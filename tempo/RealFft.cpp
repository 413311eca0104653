#include "tempo/RealFft.h"

#include <cmath>
#include <cstring>

namespace tempoprobe {
namespace {

constexpr int kHalf = kFftLength / 2;  // the real transform runs as one 512-point complex one

// Four doubles processed together: one AVX register where the processor has it, two SSE2
// registers otherwise. Vectors never cross a function boundary (the helpers are macros),
// so no vector calling convention is involved.
typedef double Vec __attribute__((vector_size(32)));
typedef long long VecIndex __attribute__((vector_size(32)));
constexpr int kLanes = 4;
// Eight doubles, for the later passes on processors with AVX-512.
typedef double Vec8 __attribute__((vector_size(64)));
typedef long long VecIndex8 __attribute__((vector_size(64)));

#if defined(__clang__)
// Clang has the vector types but neither GCC's shuffle nor its association barrier; the
// lanes are picked one by one, and the build's -ffp-contract=off keeps a square apart
// from the sum it feeds.
template <typename V, typename I>
__attribute__((always_inline)) inline V tempoShuffle(const V& v, const I& lanes)
{
    V picked;
    for (unsigned l = 0; l < sizeof(V) / sizeof(double); ++l)
        picked[l] = v[lanes[l]];
    return picked;
}
template <typename V, typename I>
__attribute__((always_inline)) inline V tempoShuffle(const V& u, const V& v, const I& lanes)
{
    constexpr unsigned n = sizeof(V) / sizeof(double);
    V picked;
    for (unsigned l = 0; l < n; ++l)
        picked[l] = unsigned(lanes[l]) < n ? u[lanes[l]] : v[lanes[l] - n];
    return picked;
}
#define TEMPO_SHUFFLE tempoShuffle
#define TEMPO_UNFUSED(x) (x)
#else
#define TEMPO_SHUFFLE __builtin_shuffle
#define TEMPO_UNFUSED(x) __builtin_assoc_barrier(x)
#endif

#define TEMPO_LOAD_AS(V, p) ({ V v_; std::memcpy(&v_, (p), sizeof v_); v_; })
#define TEMPO_LOAD(p) TEMPO_LOAD_AS(Vec, p)
#define TEMPO_STORE(p, v) do { const auto s_ = (v); std::memcpy((p), &s_, sizeof s_); } while (0)
#define TEMPO_REVERSED(v) TEMPO_SHUFFLE((v), VecIndex{3, 2, 1, 0})
// A square that is never fused into the sum it feeds.
#define TEMPO_SQUARE(v) ({ const auto q_ = (v); TEMPO_UNFUSED(q_ * q_); })
// Stores the lanes of v as floats.
#define TEMPO_STORE_NARROWED(p, v) do { \
        const auto n_ = (v); \
        float f_[sizeof n_ / sizeof(double)]; \
        for (unsigned l_ = 0; l_ < sizeof n_ / sizeof(double); ++l_) \
            f_[l_] = static_cast<float>(n_[l_]); \
        std::memcpy((p), f_, sizeof f_); \
    } while (0)

// Reverses the lanes of v in place (by reference: no vector crosses a call by value).
template <typename V>
__attribute__((always_inline)) inline void reverseLanes(V& v)
{
    if constexpr (sizeof(V) == sizeof(Vec8))
        v = TEMPO_SHUFFLE(v, VecIndex8{7, 6, 5, 4, 3, 2, 1, 0});
    else
        v = TEMPO_REVERSED(v);
}
// Lanes 0 and 2 of u, 0 and 2 of v as (u0, v0, u2, v2); the odd lanes likewise.
#define TEMPO_EVEN(u, v) TEMPO_SHUFFLE((u), (v), VecIndex{0, 4, 2, 6})
#define TEMPO_ODD(u, v) TEMPO_SHUFFLE((u), (v), VecIndex{1, 5, 3, 7})
// Stores lane l of the four vectors p, q, r, s as the four values at to + 128 * l.
#define TEMPO_STORE_GROUPS(to, p, q, r, s) do { \
        const Vec p_ = (p), q_ = (q), r_ = (r), s_ = (s); \
        const Vec e0_ = TEMPO_EVEN(p_, q_), o0_ = TEMPO_ODD(p_, q_); \
        const Vec e1_ = TEMPO_EVEN(r_, s_), o1_ = TEMPO_ODD(r_, s_); \
        TEMPO_STORE((to), TEMPO_SHUFFLE(e0_, e1_, VecIndex{0, 1, 4, 5})); \
        TEMPO_STORE((to) + 128, TEMPO_SHUFFLE(o0_, o1_, VecIndex{0, 1, 4, 5})); \
        TEMPO_STORE((to) + 256, TEMPO_SHUFFLE(e0_, e1_, VecIndex{2, 3, 6, 7})); \
        TEMPO_STORE((to) + 384, TEMPO_SHUFFLE(o0_, o1_, VecIndex{2, 3, 6, 7})); \
    } while (0)

struct Coefficients;
void transformPlain(double* x, float* power, const Coefficients& c);
#if defined(__x86_64__)
void transformWide(double* x, float* power, const Coefficients& c);
void transformWidest(double* x, float* power, const Coefficients& c);
#endif

// The coefficients are the same for every instance, so one table serves the process.
struct Coefficients {
    // Twiddles of each pass, contiguous: the pass joining blocks of h gets
    // e^(-2*pi*i*k/(2h)) for k < h at offset h.
    double passRe[kHalf];
    double passIm[kHalf];
    // e^(-2*pi*i*k/1024) for the split of the complex result into real bins, k = 0..259.
    double splitRe[kHalf / 2 + kLanes];
    double splitIm[kHalf / 2 + kLanes];
    short bitReverse[kHalf];
    void (*transform)(double* x, float* power, const Coefficients& c);  // the build for this processor

    Coefficients()
    {
        const double pi = std::acos(-1.0);
        passRe[0] = passIm[0] = 0.0;
        for (int h = 1; h < kHalf; h *= 2)
            for (int k = 0; k < h; ++k) {
                passRe[h + k] = std::cos(pi * k / h);
                passIm[h + k] = -std::sin(pi * k / h);
            }
        for (int k = 0; k < kHalf / 2 + kLanes; ++k) {
            splitRe[k] = std::cos(2.0 * pi * k / kFftLength);
            splitIm[k] = -std::sin(2.0 * pi * k / kFftLength);
        }
        int bits = 0;
        while ((1 << bits) < kHalf)
            ++bits;
        for (int n = 0; n < kHalf; ++n) {
            int r = 0;
            for (int b = 0; b < bits; ++b)
                r |= ((n >> b) & 1) << (bits - 1 - b);
            bitReverse[n] = static_cast<short>(r);
        }
        transform = transformPlain;
#if defined(__x86_64__)
        if (__builtin_cpu_supports("avx2") && __builtin_cpu_supports("fma"))
            transform = transformWide;
        if (__builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512vl")
            && __builtin_cpu_supports("avx512dq") && __builtin_cpu_supports("avx512bw"))
            transform = transformWidest;
#endif
    }
};

const Coefficients& coefficients()
{
    static const Coefficients table;
    return table;
}

// Two passes at a time (blocks of h joined into 2h, then into 4h), which halves the loads
// and stores. The block size is a constant of each build, so the loops unroll; V holds
// the lanes of one step.
template <typename V, int h>
__attribute__((always_inline)) inline void twoPasses(double* re, double* im, const Coefficients& c)
{
    constexpr int lanes = sizeof(V) / sizeof(double);
    for (int start = 0; start < kHalf; start += 4 * h) {
        for (int k = 0; k < h; k += lanes) {
            double* p0r = re + start + k;
            double* p0i = im + start + k;
            const V w1r = TEMPO_LOAD_AS(V, c.passRe + h + k), w1i = TEMPO_LOAD_AS(V, c.passIm + h + k);
            const V w2r = TEMPO_LOAD_AS(V, c.passRe + 2 * h + k), w2i = TEMPO_LOAD_AS(V, c.passIm + 2 * h + k);
            const V w3r = TEMPO_LOAD_AS(V, c.passRe + 3 * h + k), w3i = TEMPO_LOAD_AS(V, c.passIm + 3 * h + k);
            const V x0r = TEMPO_LOAD_AS(V, p0r), x0i = TEMPO_LOAD_AS(V, p0i);
            const V x1r = TEMPO_LOAD_AS(V, p0r + h), x1i = TEMPO_LOAD_AS(V, p0i + h);
            const V x2r = TEMPO_LOAD_AS(V, p0r + 2 * h), x2i = TEMPO_LOAD_AS(V, p0i + 2 * h);
            const V x3r = TEMPO_LOAD_AS(V, p0r + 3 * h), x3i = TEMPO_LOAD_AS(V, p0i + 3 * h);
            // pass h: (0, 1) and (2, 3) with the same twiddle
            const V t1r = x1r * w1r - x1i * w1i, t1i = x1r * w1i + x1i * w1r;
            const V t3r = x3r * w1r - x3i * w1i, t3i = x3r * w1i + x3i * w1r;
            const V ar = x0r + t1r, ai = x0i + t1i;
            const V br = x0r - t1r, bi = x0i - t1i;
            const V cr = x2r + t3r, ci = x2i + t3i;
            const V dr = x2r - t3r, di = x2i - t3i;
            // pass 2h: (0, 2) with twiddle k, (1, 3) with twiddle k + h
            const V ur = cr * w2r - ci * w2i, ui = cr * w2i + ci * w2r;
            const V vr = dr * w3r - di * w3i, vi = dr * w3i + di * w3r;
            TEMPO_STORE(p0r, ar + ur);
            TEMPO_STORE(p0i, ai + ui);
            TEMPO_STORE(p0r + 2 * h, ar - ur);
            TEMPO_STORE(p0i + 2 * h, ai - ui);
            TEMPO_STORE(p0r + h, br + vr);
            TEMPO_STORE(p0i + h, bi + vi);
            TEMPO_STORE(p0r + 3 * h, br - vr);
            TEMPO_STORE(p0i + 3 * h, bi - vi);
        }
    }
}

// One pass, joining blocks of h into 2h.
template <typename V, int h>
__attribute__((always_inline)) inline void onePass(double* re, double* im, const Coefficients& c)
{
    constexpr int lanes = sizeof(V) / sizeof(double);
    for (int start = 0; start < kHalf; start += 2 * h) {
        for (int k = 0; k < h; k += lanes) {
            double* ar = re + start + k;
            double* ai = im + start + k;
            const V wr = TEMPO_LOAD_AS(V, c.passRe + h + k), wi = TEMPO_LOAD_AS(V, c.passIm + h + k);
            const V xr = TEMPO_LOAD_AS(V, ar), xi = TEMPO_LOAD_AS(V, ai);
            const V yr = TEMPO_LOAD_AS(V, ar + h), yi = TEMPO_LOAD_AS(V, ai + h);
            const V tr = yr * wr - yi * wi, ti = yr * wi + yi * wr;
            TEMPO_STORE(ar, xr + tr);
            TEMPO_STORE(ai, xi + ti);
            TEMPO_STORE(ar + h, xr - tr);
            TEMPO_STORE(ai + h, xi - ti);
        }
    }
}

// The first two passes, from the frame x into the separate real and imaginary arrays.
__attribute__((always_inline)) inline void firstPasses(const double* x, double* re, double* im, const Coefficients& c)
{
    // The first two passes need no multiplications (twiddles 1 and -i); they read their
    // four inputs straight from the bit-reversed places, so no separate reordering pass.
    // Output n..n+3 takes inputs rev(n) + 0, 256, 128, 384. Four neighbouring inputs
    // m..m+3 feed the outputs at rev(m) + 0, 256, 128, 384, so each vector lane carries one
    // output group and a transpose puts the groups in place.
    for (int m = 0; m < kHalf / 4; m += kLanes) {
        const double* a = x + 2 * m;
        // Lanes hold inputs m, m + 2, m + 1, m + 3: the groups rev(m) + 0, 128, 256, 384.
        const Vec a0 = TEMPO_LOAD(a), a1 = TEMPO_LOAD(a + 4);
        const Vec b0 = TEMPO_LOAD(a + 512), b1 = TEMPO_LOAD(a + 516);
        const Vec c0 = TEMPO_LOAD(a + 256), c1 = TEMPO_LOAD(a + 260);
        const Vec d0 = TEMPO_LOAD(a + 768), d1 = TEMPO_LOAD(a + 772);
        const Vec ar = TEMPO_EVEN(a0, a1), ai = TEMPO_ODD(a0, a1);
        const Vec br = TEMPO_EVEN(b0, b1), bi = TEMPO_ODD(b0, b1);
        const Vec cr = TEMPO_EVEN(c0, c1), ci = TEMPO_ODD(c0, c1);
        const Vec dr = TEMPO_EVEN(d0, d1), di = TEMPO_ODD(d0, d1);
        const Vec r0 = ar + br, i0 = ai + bi;
        const Vec r1 = ar - br, i1 = ai - bi;
        const Vec r2 = cr + dr, i2 = ci + di;
        const Vec r3 = cr - dr, i3 = ci - di;
        // (r3 + i*i3) * -i = i3 - i*r3
        const int n = c.bitReverse[m];
        TEMPO_STORE_GROUPS(re + n, r0 + r2, r1 + i3, r0 - r2, r1 - i3);
        TEMPO_STORE_GROUPS(im + n, i0 + i2, i1 - r3, i0 - i2, i1 + r3);
    }
}

// The radix-2 passes over the 512 complex values z_n = x_2n + i*x_2n+1, held as separate
// real and imaginary arrays so that every pass after the first two runs on whole vectors;
// the passes on blocks of 16 and more take Wide vectors.
template <typename Wide>
__attribute__((always_inline)) inline void complexPasses(const double* x, double* re, double* im,
                                                         const Coefficients& c)
{
    firstPasses(x, re, im, c);
    // Then two passes at a time; the last pass (h = 256) runs alone.
    twoPasses<Vec, 4>(re, im, c);
    twoPasses<Wide, 16>(re, im, c);
    twoPasses<Wide, 64>(re, im, c);
    onePass<Wide, 256>(re, im, c);
}

// With power, also writes the power row of the result (see realFft1024WithPower).
template <typename Wide>
__attribute__((always_inline)) inline void transform(double* x, float* power, const Coefficients& c)
{
    // Even samples as real parts, odd samples as imaginary parts. The extra lanes let the
    // split below read a whole vector at index 512.
    double re[kHalf + kLanes];
    double im[kHalf + kLanes];
    complexPasses<Wide>(x, re, im, c);

    const double z0r = re[0], z0i = im[0];

    // Z_k and Z_(512-k) together give X_k and X_(512-k):
    // E = (Z_k + conj Z_(512-k)) / 2, O = (Z_k - conj Z_(512-k)) / 2i,
    // X_k = E + W^k O and X_(512-k) = conj(E - W^k O), with W = e^(-2*pi*i/1024).
    // At k = 256 both formulas give the same bin, so the last group may write it twice.
    double* outRe = x;
    double* outIm = x + kHalf;
    constexpr int lanes = sizeof(Wide) / sizeof(double);
    for (int k = 1; k <= kHalf / 2; k += lanes) {
        const int m = kHalf - k - (lanes - 1);  // lanes m.. pair with ..k, in reverse
#define TEMPO_BACKWARD(v) ({ Wide r_ = (v); reverseLanes(r_); r_; })
        const Wide ar = TEMPO_LOAD_AS(Wide, re + k), ai = TEMPO_LOAD_AS(Wide, im + k);
        const Wide br = TEMPO_BACKWARD(TEMPO_LOAD_AS(Wide, re + m)), bi = -TEMPO_BACKWARD(TEMPO_LOAD_AS(Wide, im + m));
        const Wide er = 0.5 * (ar + br), ei = 0.5 * (ai + bi);
        const Wide odr = 0.5 * (ai - bi), odi = -0.5 * (ar - br);
        const Wide wr = TEMPO_LOAD_AS(Wide, c.splitRe + k), wi = TEMPO_LOAD_AS(Wide, c.splitIm + k);
        const Wide pr = wr * odr - wi * odi;
        const Wide pi = wr * odi + wi * odr;
        const Wide backRe = er - pr, backIm = pi - ei;
        const Wide re = er + pr, im = ei + pi;
        TEMPO_STORE(outRe + m, TEMPO_BACKWARD(backRe));
        TEMPO_STORE(outIm + m, TEMPO_BACKWARD(backIm));
        TEMPO_STORE(outRe + k, re);
        TEMPO_STORE(outIm + k, im);
        if (power) {
            // The squares are rounded before they are added, as the power row is defined.
            TEMPO_STORE_NARROWED(power + m, TEMPO_BACKWARD(TEMPO_SQUARE(backRe) + TEMPO_SQUARE(backIm)));
            TEMPO_STORE_NARROWED(power + k, TEMPO_SQUARE(re) + TEMPO_SQUARE(im));
        }
#undef TEMPO_BACKWARD
    }
    outRe[0] = z0r + z0i;  // X_0
    outIm[0] = z0r - z0i;  // X_512, in the slot of Im X_0
    if (power)
        power[0] = static_cast<float>(TEMPO_SQUARE(outRe[0]) + TEMPO_SQUARE(outIm[0]));
}

void transformPlain(double* x, float* power, const Coefficients& c)
{
    transform<Vec>(x, power, c);
}

#if defined(__x86_64__)
// The same transform compiled for processors with AVX2 and FMA (about twice as fast), and
// for processors with AVX-512, whose later passes take eight lanes at a time.
__attribute__((target("arch=x86-64-v3"))) void transformWide(double* x, float* power, const Coefficients& c)
{
    transform<Vec>(x, power, c);
}

__attribute__((target("arch=x86-64-v4"))) void transformWidest(double* x, float* power, const Coefficients& c)
{
    transform<Vec8>(x, power, c);
}
#endif

} // namespace

void prepareRealFft()
{
    coefficients();
}

void realFft1024(double* x)
{
    const Coefficients& c = coefficients();
    c.transform(x, nullptr, c);
}

void realFft1024WithPower(double* x, float* power)
{
    const Coefficients& c = coefficients();
    c.transform(x, power, c);
}

void realFft1024Portable(double* x)
{
    transformPlain(x, nullptr, coefficients());
}

} // namespace tempoprobe
