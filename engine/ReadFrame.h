#pragma once
// readFrame: the interpolated read of a deck's PCM at a fractional byte position.
#include "engine/Deck.h"

#include <cmath>
#include <cstdint>

struct StereoFrame {
    double left;
    double right;
};

// Reads the frame at position p of an interleaved 16-bit stereo buffer of pcmBytes bytes:
// k = p truncated toward zero with its two low bits cleared; the frames at k and k + 4
// are mixed by frac = (p modulo 4) / 4. Frames outside the buffer read as silence, so a
// read at the very end (or before the start, or with no buffer) stays inside it.
inline StereoFrame readFrame(const int16_t* pcm, uint32_t pcmBytes, double p)
{
    if (!pcm || !(p > -4.0 && p < 4294967296.0))
        return {0.0, 0.0};
    const int64_t k = static_cast<int64_t>(p) & ~int64_t(3);
    const double frac = (p >= 0.0 ? p - static_cast<double>(k) : std::fmod(p, 4.0)) * 0.25;
    if (k >= 0 && k + 8 <= pcmBytes) {
        // Both frames inside the buffer: the usual case.
        const int16_t* f = pcm + k / 2;
        return {f[0] + (f[2] - f[0]) * frac, f[1] + (f[3] - f[1]) * frac};
    }
    double l0 = 0.0, r0 = 0.0, l1 = 0.0, r1 = 0.0;
    if (k >= 0 && k + 4 <= pcmBytes) {
        l0 = pcm[k / 2];
        r0 = pcm[k / 2 + 1];
    }
    if (k + 8 <= pcmBytes) {
        l1 = pcm[k / 2 + 2];
        r1 = pcm[k / 2 + 3];
    }
    return {l0 + (l1 - l0) * frac, r0 + (r1 - r0) * frac};
}

inline StereoFrame readFrame(const Deck& deck, double p)
{
    return readFrame(deck.pcm.load(), deck.pcmBytes.load(), p);
}
