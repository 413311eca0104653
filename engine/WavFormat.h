#pragma once
// WavFormat: the 18-byte PCM description of a WAV "fmt " chunk (the published
// WAVEFORMATEX layout), also used for the PCM that the media runtime decodes to.
#include <cstddef>
#include <cstdint>

#pragma pack(push, 1)
struct WavFormat {
    std::uint16_t formatTag = 0;       // 1 = PCM
    std::uint16_t channels = 0;
    std::uint32_t samplesPerSec = 0;
    std::uint32_t avgBytesPerSec = 0;
    std::uint16_t blockAlign = 0;
    std::uint16_t bitsPerSample = 0;
    std::uint16_t extraSize = 0;
};
#pragma pack(pop)

static_assert(sizeof(WavFormat) == 18);
static_assert(offsetof(WavFormat, samplesPerSec) == 4);
static_assert(offsetof(WavFormat, blockAlign) == 12);
static_assert(offsetof(WavFormat, bitsPerSample) == 14);

inline constexpr std::uint16_t WavFormatPcm = 1;

// The engine's own format: 16-bit signed stereo at 44100 Hz.
inline constexpr WavFormat EngineFormat{WavFormatPcm, 2, 44100, 176400, 4, 16, 0};
