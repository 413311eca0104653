#include "engine/TempoFeed.h"

#include "engine/TempoBinding.h"

#include <cstring>

namespace {

constexpr size_t kMaxQueuedSamples = 1u << 20;  // about 24 s of audio
constexpr double kTempoCeiling = 200.0;  // while the analysis still runs

}  // namespace

void TempoFeed::start(void* handle, bool slowed, double bpm)
{
    cancel();
    handle_ = handle;
    slowed_ = slowed;
    slowState_ = ResamplerState{};
    bpm_ = bpm;
    closing_ = false;
    worker_ = std::thread([this] { run(); });
}

void TempoFeed::add(std::span<const uint8_t> chunk)
{
    if (!running() || chunk.empty())
        return;
    // The slowing and the mono mix are done here, on the loader's thread, which has time to
    // spare; the worker is left the tempo library alone.
    const PcmBytes slowed = slowed_ ? resample(chunk, 0.8, 0.8, slowState_) : PcmBytes{};
    const std::span<const uint8_t> pcm = slowed_ ? std::span<const uint8_t>(slowed) : chunk;
    std::vector<float> samples(pcm.size() / 4);
    for (size_t i = 0; i < samples.size(); ++i) {
        int16_t s[2];
        std::memcpy(s, pcm.data() + 4 * i, 4);
        samples[i] = float((double(s[0]) + double(s[1])) * 0.5);
    }
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [&] { return queuedSamples_ < kMaxQueuedSamples; });
    queuedSamples_ += samples.size();
    queue_.push_back(std::move(samples));
    changed_.notify_all();
}

void TempoFeed::run()
{
    const auto addSample = TempoLibrary.BPM_AddSample;
    const auto answer = TempoLibrary.BPM_getParameter;
    for (;;) {
        std::vector<float> samples;
        {
            std::unique_lock lock(mutex_);
            changed_.wait(lock, [&] { return closing_ || !queue_.empty(); });
            if (queue_.empty())
                return;
            samples = std::move(queue_.front());
            queue_.pop_front();
            queuedSamples_ -= samples.size();
            changed_.notify_all();
        }
        for (const float x : samples)
            addSample(handle_, x);
        const double bpm = answer(handle_, 0) * (slowed_ ? 1.25 : 1.0);
        bpm_ = bpm > kTempoCeiling ? kTempoCeiling : bpm;
    }
}

void TempoFeed::stop(bool drop)
{
    if (!running())
        return;
    {
        std::lock_guard lock(mutex_);
        if (drop) {
            queue_.clear();
            queuedSamples_ = 0;
        }
        closing_ = true;
        changed_.notify_all();
    }
    worker_.join();
}

double TempoFeed::finish()
{
    stop(false);
    return bpm();
}

void TempoFeed::cancel() { stop(true); }
