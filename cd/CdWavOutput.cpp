/*
 * Converts each block of CD audio to the chosen WAV format and appends it. The resampler state
 * carries over from block to block, so blocks must arrive in order.
 */
#include "cd/CdWavOutput.h"

#include <span>

#include "cd/CdDrive.h"

CdWavOutput::CdWavOutput(uint32_t rate, uint16_t bits, uint16_t channels)
{
    const uint16_t align = uint16_t(channels * bits / 8);
    format_ = WavFormat{WavFormatPcm, channels, rate, rate * align, align, bits, 0};
}

CdWavOutput::~CdWavOutput() = default;

bool CdWavOutput::prepare(const std::string& path)
{
    // A new track must not start with the previous one's resampler state.
    state_ = ResamplerState{};
    return wav_.open(path, format_.samplesPerSec, format_.bitsPerSample, format_.channels) == 0;
}

bool CdWavOutput::write(const uint8_t* pcm, uint32_t sectors)
{
    // An empty block still reports an earlier write failure.
    if (!wav_.isOpen() || sectors == 0)
        return wav_.error() == 0;
    const PcmBytes converted =
        convertAudio(std::span<const uint8_t>(pcm, size_t(sectors) * CdSectorBytes), EngineFormat,
                     format_, 1.0, 1.0, state_);
    return wav_.append(converted.data(), converted.size());
}

WriteError CdWavOutput::finish() { return wav_.finish(); }
