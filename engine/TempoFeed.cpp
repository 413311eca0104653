#include "engine/TempoFeed.h"

#include "engine/TempoBinding.h"

#include <cstring>

namespace {

constexpr size_t kMaxQueuedBytes = 4u << 20;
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
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [&] { return queuedBytes_ < kMaxQueuedBytes; });
    queue_.emplace_back(chunk.begin(), chunk.end());
    queuedBytes_ += chunk.size();
    changed_.notify_all();
}

void TempoFeed::run()
{
    const auto addSample = TempoLibrary.BPM_AddSample;
    const auto answer = TempoLibrary.BPM_getParameter;
    for (;;) {
        std::vector<uint8_t> chunk;
        {
            std::unique_lock lock(mutex_);
            changed_.wait(lock, [&] { return closing_ || !queue_.empty(); });
            if (queue_.empty())
                return;
            chunk = std::move(queue_.front());
            queue_.pop_front();
            queuedBytes_ -= chunk.size();
            changed_.notify_all();
        }
        const PcmBytes slowed = slowed_ ? resample(chunk, 0.8, 0.8, slowState_) : PcmBytes{};
        const std::span<const uint8_t> pcm = slowed_ ? std::span<const uint8_t>(slowed) : chunk;
        const size_t frames = pcm.size() / 4;
        for (size_t i = 0; i < frames; ++i) {
            int16_t s[2];
            std::memcpy(s, pcm.data() + 4 * i, 4);
            addSample(handle_, float((double(s[0]) + double(s[1])) * 0.5));
        }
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
            queuedBytes_ = 0;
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
