#pragma once
// The PCM converters that bring any decoded audio to the engine's 16-bit stereo 44100 Hz
// (and back to an export's format): sample size and channel count, sample rate, and both.
#include "engine/WavFormat.h"

#include <cstdint>
#include <span>
#include <vector>

using PcmBytes = std::vector<std::uint8_t>;

// What resample carries from one block of a stream to the next; all zero at the start.
struct ResamplerState {
    double previousTime = 0.0;  // output-clock time of the previous input frame
    double currentTime = 0.0;   // output-clock time of the current input frame
    double previousLeft = 0.0;
    double previousRight = 0.0;
    bool started = false;       // a block of the stream has been through
};

// Converts frame by frame between 8-bit unsigned and 16-bit signed samples and between
// mono and stereo. Only whole input frames are converted; unsupported sizes give nothing.
PcmBytes convertPcm(std::span<const std::uint8_t> in, int inBits, int outBits, int inChannels, int outChannels);

// Linear-interpolation resampling of 16-bit stereo; ratio = input rate / output rate,
// gliding linearly from ratioStart to ratioEnd over the block. The state joins the blocks
// of one stream seamlessly. At ratio 1.0 a stream that starts there is copied frame for
// frame (interpolating from the silent start would delay it by one frame and lose its
// last).
PcmBytes resample(std::span<const std::uint8_t> in, double ratioStart, double ratioEnd, ResamplerState& state);

// convertPcm to 16-bit stereo, resample by speed x (input rate / output rate), convertPcm
// to the output's bits and channels.
PcmBytes convertAudio(std::span<const std::uint8_t> in, const WavFormat& inFormat, const WavFormat& outFormat,
                      double speedStart, double speedEnd, ResamplerState& state);
