#pragma once
// readFrame: the interpolated read of a deck's PCM at a fractional byte position.
#include "engine/Deck.h"
#include "engine/Stereo.h"

#include <cmath>
#include <cstdint>
#include <cstring>

struct StereoFrame {
    double left;
    double right;
};

// Reads the frame at position p of an interleaved 16-bit stereo buffer of pcmBytes bytes:
// k = p truncated toward zero with its two low bits cleared; the frames at k and k + 4
// are mixed by frac = (p modulo 4) / 4. Frames outside the buffer read as silence, so a
// read at the very end (or before the start, or with no buffer) stays inside it.
// The two 16-bit samples of the frame at f as doubles.
[[gnu::always_inline]] inline Stereo widenFrame(const int16_t* f)
{
#if defined(__SSE2__)
    int32_t pair;
    std::memcpy(&pair, f, sizeof pair);
    const __m128i raw = _mm_cvtsi32_si128(pair);
    return _mm_cvtepi32_pd(_mm_srai_epi32(_mm_unpacklo_epi16(raw, raw), 16));
#else
    return Stereo{double(f[0]), double(f[1])};
#endif
}

// The interpolation of the two frames at f: first + (second - first) * frac. The
// differences of two 16-bit samples are exact in an int, as they would be in doubles.
[[gnu::always_inline]] inline Stereo interpolate(const int16_t* f, double frac)
{
#if defined(__SSE2__)
    // The four samples widened to ints in one register: L0 R0 L1 R1.
    const __m128i raw = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(f));
    const __m128i first = _mm_srai_epi32(_mm_unpacklo_epi16(raw, raw), 16);
    const __m128i step = _mm_sub_epi32(_mm_shuffle_epi32(first, 0x0E), first);
    return _mm_cvtepi32_pd(first) + _mm_cvtepi32_pd(step) * frac;
#else
    return Stereo{double(f[0]), double(f[1])} +
           Stereo{double(f[2] - f[0]), double(f[3] - f[1])} * frac;
#endif
}

// readStereo at any position, including those near or past the ends of the buffer (kept
// out of line: the render reaches it only at the ends).
[[gnu::noinline]] inline Stereo readStereoAnywhere(const int16_t* pcm, uint32_t pcmBytes, double p)
{
    if (!pcm || !(p > -4.0 && p < 4294967296.0))
        return Stereo{0.0, 0.0};
    const int64_t k = static_cast<int64_t>(p) & ~int64_t(3);
    const double frac = (p >= 0.0 ? p - static_cast<double>(k) : std::fmod(p, 4.0)) * 0.25;
    if (k >= 0 && k + 8 <= pcmBytes)
        return interpolate(pcm + k / 2, frac);
    double l0 = 0.0, r0 = 0.0, l1 = 0.0, r1 = 0.0;
    if (k >= 0 && k + 4 <= pcmBytes) {
        l0 = pcm[k / 2];
        r0 = pcm[k / 2 + 1];
    }
    if (k + 8 <= pcmBytes) {
        l1 = pcm[k / 2 + 2];
        r1 = pcm[k / 2 + 3];
    }
    return Stereo{l0, r0} + Stereo{l1 - l0, r1 - r0} * frac;
}

// The bound on k below which both frames of a read lie inside the buffer (k + 8 <=
// pcmBytes, as an unsigned k < bound); 0 when there is no buffer.
inline uint64_t readBoundOf(const int16_t* pcm, uint32_t pcmBytes)
{
    return pcm && pcmBytes >= 8 ? pcmBytes - 7u : 0u;
}

// readStereo with the usual case (both frames inside the buffer) tested on k itself: a
// NaN, negative or huge position truncates to a k that the unsigned comparison refuses,
// except -1 < p < 0, where k is 0 and the two paths give the same frame.
[[gnu::always_inline]] inline Stereo readStereo(const int16_t* pcm, uint32_t pcmBytes,
                                                uint64_t readBound, double p)
{
#if defined(__SSE2__)
    // The processor's truncation gives INT64_MIN for a NaN or a position out of range.
    const int64_t k = _mm_cvttsd_si64(_mm_set_sd(p)) & ~int64_t(3);
#else
    const int64_t k = p > -1.0 && p < 4294967296.0 ? static_cast<int64_t>(p) & ~int64_t(3) : -4;
#endif
    if (static_cast<uint64_t>(k) < readBound) [[likely]]
        return interpolate(pcm + k / 2, (p - static_cast<double>(k)) * 0.25);
    return readStereoAnywhere(pcm, pcmBytes, p);
}

inline Stereo readStereo(const int16_t* pcm, uint32_t pcmBytes, double p)
{
    return readStereo(pcm, pcmBytes, readBoundOf(pcm, pcmBytes), p);
}

// The part of a deck record that the reads of one frame use, loaded once per frame.
struct DeckSpan {
    const int16_t* pcm;
    uint32_t pcmBytes;
    uint64_t readBound;  // readBoundOf(pcm, pcmBytes)
    double startPos;
    double endPos;
};

// While the loader still writes into the buffer only what it has published is read; the
// rest plays as silence, as the zero pages of a fresh buffer would.
inline DeckSpan spanOf(const Deck& deck)
{
    const int16_t* pcm = deck.pcm;
    uint32_t pcmBytes = deck.pcmBytes;
    if (deck.pcmFilling.acquire()) [[unlikely]] {
        const uint32_t filled = deck.pcmFilled.acquire();
        pcmBytes = filled < pcmBytes ? filled : pcmBytes;
    }
    return {pcm, pcmBytes, readBoundOf(pcm, pcmBytes), deck.startPos.load(), deck.endPos.load()};
}

[[gnu::always_inline]] inline Stereo readStereo(const DeckSpan& span, double p)
{
    return readStereo(span.pcm, span.pcmBytes, span.readBound, p);
}

inline Stereo readStereo(const Deck& deck, double p)
{
    return readStereo(spanOf(deck), p);
}

inline StereoFrame readFrame(const int16_t* pcm, uint32_t pcmBytes, double p)
{
    const Stereo s = readStereo(pcm, pcmBytes, p);
    return {s[0], s[1]};
}

inline StereoFrame readFrame(const Deck& deck, double p)
{
    const Stereo s = readStereo(deck, p);
    return {s[0], s[1]};
}
