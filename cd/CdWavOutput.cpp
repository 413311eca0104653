#include "cd/CdWavOutput.h"

#include <span>

#include "cd/CdDrive.h"
#include "engine/WavFile.h"

CdWavOutput::CdWavOutput(uint32_t rate, uint16_t bits, uint16_t channels)
{
    const uint16_t align = uint16_t(channels * bits / 8);
    format_ = WavFormat{WavFormatPcm, channels, rate, rate * align, align, bits, 0};
}

CdWavOutput::~CdWavOutput()
{
    if (file_)
        std::fclose(file_);
}

bool CdWavOutput::prepare(const std::string& path)
{
    path_ = path;
    state_ = ResamplerState{};
    if (!createWav(path.c_str(), format_.samplesPerSec, format_.bitsPerSample, format_.channels))
        return false;
    file_ = std::fopen(path.c_str(), "ab");
    return file_ != nullptr;
}

void CdWavOutput::write(const uint8_t* pcm, uint32_t sectors)
{
    if (!file_ || sectors == 0)
        return;
    const PcmBytes converted =
        convertAudio(std::span<const uint8_t>(pcm, size_t(sectors) * CdSectorBytes), EngineFormat,
                     format_, 1.0, 1.0, state_);
    std::fwrite(converted.data(), 1, converted.size(), file_);
}

void CdWavOutput::finish()
{
    if (!file_)
        return;
    std::fclose(file_);
    file_ = nullptr;
    finishWav(path_.c_str());
}
