#pragma once
// Small WAV fixtures for the sampler tests, written with the program's own WAV writer.
#include "engine/WavFile.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

namespace samplerfixtures {

// A 16-bit WAV of `frames` frames; sampleAt(frame, channel) gives each sample.
inline bool writeWav(const std::string& path, std::uint32_t rate, std::uint16_t channels, std::uint32_t frames,
                     const std::function<std::int16_t(std::uint32_t, int)>& sampleAt)
{
    if (!createWav(path.c_str(), rate, 16, channels))
        return false;
    std::vector<std::int16_t> samples(std::size_t(frames) * channels);
    for (std::uint32_t f = 0; f < frames; ++f)
        for (int c = 0; c < channels; ++c)
            samples[std::size_t(f) * channels + c] = sampleAt(f, c);
    std::FILE* file = std::fopen(path.c_str(), "ab");
    if (!file)
        return false;
    bool ok = std::fwrite(samples.data(), 2, samples.size(), file) == samples.size();
    ok = std::fclose(file) == 0 && ok;
    return ok && finishWav(path.c_str());
}

// A sine of `frames` frames at `hz` and the given peak on every channel.
inline bool writeSine(const std::string& path, std::uint32_t rate, std::uint16_t channels, std::uint32_t frames,
                      double hz = 440.0, double peak = 12000.0)
{
    return writeWav(path, rate, channels, frames, [&](std::uint32_t f, int) {
        return std::int16_t(peak * std::sin(2.0 * M_PI * hz * f / rate));
    });
}

}  // namespace samplerfixtures
