#pragma once
// CdWavOutput: a ripped track as a WAV file in the export settings' rate, bits and
// channels, converted block by block with one resampler state for the whole track.
#include <cstdio>

#include "cd/CdTrackOutput.h"
#include "engine/WavWriter.h"
#include "engine/PcmConvert.h"
#include "engine/WavFormat.h"

class CdWavOutput : public CdTrackOutput {
public:
    CdWavOutput(uint32_t rate, uint16_t bits, uint16_t channels);
    ~CdWavOutput() override;

    bool prepare(const std::string& path) override;
    bool write(const uint8_t* pcm, uint32_t sectors) override;
    WriteError finish() override;

private:
    WavFormat format_;
    ResamplerState state_;
    WavWriter wav_;
};
