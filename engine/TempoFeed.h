#pragma once
// The tempo measurement of a load, run on a thread of its own beside the decoder. The
// loader hands over each converted 16-bit stereo chunk, in order; the feed slows it to 0.8
// of its speed (when slowed) and mixes it to mono on the loader's thread, and the worker
// gives it to the tempo library, keeping the latest answer (times 1.25 when slowed),
// lowered to 200 when above. The tempo-library instance is the feed's from start() to
// finish() or cancel(); the loader creates and destroys it.
#include "engine/PcmConvert.h"
#include "engine/Shared.h"

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <span>
#include <thread>
#include <vector>

class TempoFeed {
public:
    TempoFeed() = default;
    TempoFeed(const TempoFeed&) = delete;
    TempoFeed& operator=(const TempoFeed&) = delete;
    ~TempoFeed() { cancel(); }

    // Starts measuring with the tempo-library instance `handle`; bpm is the tempo to report
    // until the first answer.
    void start(void* handle, bool slowed, double bpm);
    bool running() const { return worker_.joinable(); }

    // Queues the chunk's samples. Waits while the worker is far behind, so that what is
    // queued stays within a few megabytes.
    void add(std::span<const uint8_t> chunk);

    // The latest answer.
    double bpm() const { return bpm_.load(); }

    // Waits until every queued chunk is measured; returns the final answer.
    double finish();

    // Stops at once; what is still queued is dropped.
    void cancel();

private:
    void run();
    void stop(bool drop);

    void* handle_ = nullptr;
    bool slowed_ = true;
    ResamplerState slowState_;
    Shared<double> bpm_;

    std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<std::vector<float>> queue_;
    size_t queuedSamples_ = 0;
    bool closing_ = false;
    std::thread worker_;
};
