#pragma once
// The whole-buffer steps that shape a slot's sound: normalising an import, and the
// amplitude and filter stages of the sample editor's processing chain. Buffers are
// interleaved 16-bit signed stereo; lengths are in bytes and only whole frames count.
#include <cstddef>
#include <cstdint>

// Scales the sound so that its loudest frame, measured as |left| + |right|, reaches
// 65535; every sample is clamped to -32767 .. 32766 and truncated toward zero. A silent
// sound is left as it is.
void normaliseSound(std::int16_t* samples, std::size_t bytes);

// Pan and volume: left x min(1, (1 - pan) x 2) x volume, right x min(1, pan x 2) x volume,
// each clamped to -32767 .. 32766 and truncated toward zero.
void applyAmplitude(std::int16_t* samples, std::size_t bytes, double pan, double volume);

// The filter modes of a slot (`filterType`).
enum SampleFilterType : std::uint32_t {
    SampleFilterOff = 0,
    SampleFilterLowpass = 1,
    SampleFilterHighpass = 2,
    SampleFilterBandpass = 3,
    SampleFilterNotch = 4,
};

// True when the filter stage changes the sound: off does nothing, and a low-pass above
// a cut-off setting of 6900 is skipped as inaudible.
bool filterIsActive(std::uint32_t filterType, double cutoff);

// Two identical state-variable stages in series per channel, both starting from rest, at
// fadeCurve(cutoff, 7000, 1) Hz with resonance q. Each stage outputs low (1), x - low
// (2), band (3) or x - band (4); the second stage's output, clamped to -32767 .. 32766
// and truncated toward zero, replaces the sample. Does nothing unless filterIsActive.
void applyFilter(std::int16_t* samples, std::size_t bytes, std::uint32_t filterType, double cutoff,
                 double resonance);
