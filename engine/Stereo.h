#pragma once
// Stereo: the left and right values of one frame held as a pair that the processor works
// on in one instruction. Every lane gets exactly the arithmetic of the scalar expression
// written the same way, so a stereo step gives, bit for bit, the two results the left and
// the right scalar steps would give.
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

using Stereo = double __attribute__((vector_size(16)));

constexpr Stereo both(double v) { return Stereo{v, v}; }

// x > 32766 ? 32766 : (x < -32766 ? -32766 : x) in each lane.
inline Stereo clampSample(Stereo x)
{
#if defined(__SSE2__)
    // minpd (a, b) is a < b ? a : b and maxpd (a, b) is a > b ? a : b: the same choices,
    // a NaN included, as the comparisons above.
    return _mm_max_pd(both(-32766.0), _mm_min_pd(both(32766.0), x));
#else
    x = x > both(32766.0) ? both(32766.0) : x;
    return x < both(-32766.0) ? both(-32766.0) : x;
#endif
}

// The block peak raised to x in each lane: only positive excursions count.
inline Stereo raisePeak(Stereo peak, Stereo x) { return x > peak ? x : peak; }
