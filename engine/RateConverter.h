#pragma once
// RateConverter: interleaved 16-bit stereo from one rate to another (libswresample), for a
// device that cannot run at the engine's 44100 Hz. Everything it needs is allocated when
// it opens, so that the audio thread converts without allocating.
#include <cstdint>

struct SwrContext;

class RateConverter {
public:
    RateConverter() = default;
    ~RateConverter();
    RateConverter(const RateConverter&) = delete;
    RateConverter& operator=(const RateConverter&) = delete;

    // Prepares conversion from `from` Hz to `to` Hz in pieces of at most maxInFrames
    // frames. False when libswresample refuses.
    bool open(uint32_t from, uint32_t to, uint32_t maxInFrames);

    // Converts frames frames of in into out, which holds maxOutFrames() frames; returns the
    // frames written. The filter's delay means the first calls give a little less.
    uint32_t convert(const int16_t* in, uint32_t frames, int16_t* out);

    uint32_t maxOutFrames() const { return maxOut_; }
    bool active() const { return context_ != nullptr; }

private:
    SwrContext* context_ = nullptr;
    uint32_t maxIn_ = 0;
    uint32_t maxOut_ = 0;
};
