#include "engine/PcmConvert.h"

#include <algorithm>
#include <cstring>

namespace {

bool supported(int bits, int channels) { return (bits == 8 || bits == 16) && (channels == 1 || channels == 2); }

std::int16_t sampleAt(const std::uint8_t* p, int bits)
{
    if (bits == 8)
        return static_cast<std::int16_t>((int(p[0]) - 128) * 256);
    std::int16_t s;
    std::memcpy(&s, p, 2);
    return s;
}

void putSample(std::uint8_t* p, int bits, std::int16_t s)
{
    if (bits == 8)
        p[0] = static_cast<std::uint8_t>((static_cast<std::uint16_t>(s) >> 8) + 128);
    else
        std::memcpy(p, &s, 2);
}

// The smallest ratio the resampler accepts (and what a NaN becomes).
double limitRatio(double r) { return r >= 0.01127 ? r : 0.01127; }

}  // namespace

PcmBytes convertPcm(std::span<const std::uint8_t> in, int inBits, int outBits, int inChannels, int outChannels)
{
    if (!supported(inBits, inChannels) || !supported(outBits, outChannels))
        return {};
    const std::size_t inFrame = std::size_t(inBits / 8) * inChannels;
    const std::size_t outFrame = std::size_t(outBits / 8) * outChannels;
    const std::size_t frames = in.size() / inFrame;
    PcmBytes out(frames * outFrame);
    const int inStep = inBits / 8;
    const int outStep = outBits / 8;
    for (std::size_t i = 0; i < frames; ++i) {
        const std::uint8_t* p = in.data() + i * inFrame;
        int left = sampleAt(p, inBits);
        int right = inChannels == 2 ? sampleAt(p + inStep, inBits) : left;
        if (outChannels < inChannels)
            left = (left + right) / 2;
        std::uint8_t* q = out.data() + i * outFrame;
        putSample(q, outBits, static_cast<std::int16_t>(left));
        if (outChannels == 2)
            putSample(q + outStep, outBits, static_cast<std::int16_t>(right));
    }
    return out;
}

PcmBytes resample(std::span<const std::uint8_t> in, double ratioStart, double ratioEnd, ResamplerState& state)
{
    const double rs = limitRatio(ratioStart);
    const double re = limitRatio(ratioEnd);
    const std::size_t frames = in.size() / 4;
    // A copy leaves its last frame one output frame behind the clock, already played out:
    // a later block at another ratio interpolates on from it.
    const bool nothingPending = !state.started || state.currentTime == -1.0;
    if (rs == 1.0 && re == 1.0 && nothingPending) {
        if (frames == 0)
            return {};
        PcmBytes out(in.begin(), in.begin() + std::ptrdiff_t(frames * 4));
        std::int16_t lr[2];
        std::memcpy(lr, out.data() + out.size() - 4, 4);
        state = {-1.0, -1.0, double(lr[0]), double(lr[1]), true};
        return out;
    }
    if (frames < 2)
        return {};
    state.started = true;
    std::size_t capacity = (static_cast<std::size_t>(double(in.size()) / std::min(rs, re)) & ~std::size_t(3)) + 4;
    capacity = std::max<std::size_t>(capacity, 1024);
    PcmBytes out(capacity);
    const std::size_t maxFrames = capacity / 4;

    double step = 1.0 / rs;
    const double stepChange = (1.0 / rs - 1.0 / re) / double(frames);
    double clock = 0.0;
    std::size_t emitted = 0;
    for (std::size_t f = 0; f < frames; ++f) {
        std::int16_t lr[2];
        std::memcpy(lr, in.data() + f * 4, 4);
        const double left = lr[0], right = lr[1];
        state.currentTime += step;
        const double span = state.currentTime - state.previousTime;
        while (clock < state.currentTime && emitted < maxFrames) {
            const double t = (clock - state.previousTime) / span;
            const std::int16_t o[2] = {
                static_cast<std::int16_t>(state.previousLeft + (left - state.previousLeft) * t),
                static_cast<std::int16_t>(state.previousRight + (right - state.previousRight) * t)};
            std::memcpy(out.data() + emitted * 4, o, 4);
            ++emitted;
            clock += 1.0;
        }
        state.previousTime = state.currentTime;
        state.previousLeft = left;
        state.previousRight = right;
        step -= stepChange;
    }
    state.previousTime -= double(emitted);
    state.currentTime -= double(emitted);
    out.resize(emitted * 4);
    return out;
}

PcmBytes convertAudio(std::span<const std::uint8_t> in, const WavFormat& inFormat, const WavFormat& outFormat,
                      double speedStart, double speedEnd, ResamplerState& state)
{
    if (outFormat.samplesPerSec == 0)
        return {};
    const double rate = double(inFormat.samplesPerSec) / double(outFormat.samplesPerSec);
    PcmBytes stereo = convertPcm(in, inFormat.bitsPerSample, 16, inFormat.channels, 2);
    PcmBytes moved = resample(stereo, speedStart * rate, speedEnd * rate, state);
    return convertPcm(moved, 16, outFormat.bitsPerSample, 2, outFormat.channels);
}
