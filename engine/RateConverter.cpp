#include "engine/RateConverter.h"

extern "C" {
#include <libavutil/channel_layout.h>
#include <libavutil/opt.h>
#include <libswresample/swresample.h>
}

#include <vector>

RateConverter::~RateConverter() { swr_free(&context_); }

bool RateConverter::open(uint32_t from, uint32_t to, uint32_t maxInFrames)
{
    swr_free(&context_);
    AVChannelLayout stereo = AV_CHANNEL_LAYOUT_STEREO;
    if (swr_alloc_set_opts2(&context_, &stereo, AV_SAMPLE_FMT_S16, int(to), &stereo, AV_SAMPLE_FMT_S16, int(from), 0,
                            nullptr) < 0 ||
        swr_init(context_) < 0) {
        swr_free(&context_);
        return false;
    }
    maxIn_ = maxInFrames;
    // Room for every frame a piece can give, the filter's delay included, so that nothing
    // stays behind in the converter's own buffer.
    maxOut_ = uint32_t(uint64_t(maxInFrames) * to / from) + 256;
    // One piece of silence sizes the converter's inner buffers now rather than on the
    // audio thread; its output is the filter's start-up and is dropped.
    std::vector<int16_t> silence(std::size_t(maxInFrames) * 2, 0);
    std::vector<int16_t> out(std::size_t(maxOut_) * 2);
    convert(silence.data(), maxInFrames, out.data());
    return true;
}

uint32_t RateConverter::convert(const int16_t* in, uint32_t frames, int16_t* out)
{
    if (!context_)
        return 0;
    const auto* source = reinterpret_cast<const uint8_t*>(in);
    auto* target = reinterpret_cast<uint8_t*>(out);
    const int n = swr_convert(context_, &target, int(maxOut_), &source, int(frames < maxIn_ ? frames : maxIn_));
    return n > 0 ? uint32_t(n) : 0;
}
