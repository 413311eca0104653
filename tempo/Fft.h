// The instance behind a tempoprobe handle: the staggered frame buffers, the analysis
// window, the 1024-point transform, the power and band rows, and the detection they feed.
#pragma once

#include "tempo/BpmDetection.h"
#include "tempo/FrameRows.h"
#include "tempo/RealFft.h"

#include <cstdint>

namespace tempoprobe {

class fft {
public:
    static constexpr int kMaxBuffers = 16;
    static constexpr int kBands = kBandCount;
    static constexpr int32_t kClockWrap = 2147483646;

    fft();

    // Sample intake: the comb, then the frame buffers in order until one completes a
    // frame; that buffer's frame is analysed and the later buffers skip this sample.
    void addSample(float sample)
    {
        history_[received_ & (kHistory - 1)] = sample;
        // Most samples complete no frame: every buffer takes them.
        const bool frameDue = ++received_ == frameDueAt_;
        const bool binDue = detection.combOn && detection.comb.addToBin(sample);
        if (binDue || frameDue) [[unlikely]]
            finishSample(binDue, frameDue);
    }

    double frameParameter(int id) const;
    // Returns 1 when accepted (and the buffers are rebuilt), 0 when rejected.
    int setFrameParameter(int id, double value);

    bpm_detection detection;

    // Next write index of frame buffer b.
    int fillPosition(int buffer) const { return fill_[buffer] + static_cast<int>(received_ - syncedAt_); }
    const float* power() const { return power_; }
    const float* bandRow() const { return bandRow_; }
    // Samples received, restarting from 0 each time the count reaches kClockWrap.
    int32_t sampleClock() const
    {
        return static_cast<int32_t>((clockStart_ + (received_ - clockFrom_)) % kClockWrap);
    }
    void setSampleClock(int32_t samples)
    {
        clockStart_ = samples;
        clockFrom_ = received_;
    }

private:
    // The frame buffers are kept as one history of the samples since the last rebuild
    // plus the list of samples some buffer completed a frame on: buffer b holds exactly
    // the samples on which no buffer before b completed. A sample is stored once instead
    // of sixteen times, and a buffer's frame is gathered only when it completes.
    static constexpr int kHistory = 4096;      // a ring, power of two, well above 1024 + skips
    static constexpr int kCompletions = 64;    // more than complete within any 1100 samples

    struct Completion {
        int64_t sample;
        int buffer;
    };

    void rebuildBuffers();
    // The rare end of a sample: the comb's bin is full, or a frame completes, or both.
    void finishSample(bool binDue, bool frameDue);
    // The newest sample completes a frame in one of the buffers: find it and analyse it.
    void completeFrame();
    void findNextFrame();
    // Builds the windowed frame of the buffer that completed on the newest sample.
    void gatherFrame(int buffer);
    void copyWindowed(int to, int64_t from, int count);
    void analyseFrame();

    int frameLength_ = kFftLength;
    int bufferCount_ = 2;
    int windowType_ = 1;
    // The window's float values, widened once so that windowing multiplies doubles only.
    double window_[kFftLength];
    // The clock read clockStart_ when received_ was clockFrom_; it is worked out when it is
    // read rather than counted with every sample.
    int64_t clockStart_ = 0;
    int64_t clockFrom_ = 0;

    float history_[kHistory];         // sample n at n % kHistory
    int64_t received_ = 0;            // samples since the last rebuild
    Completion completions_[kCompletions];
    int completionCount_ = 0;         // entries used; the newest is at completionNext_ - 1
    int completionNext_ = 0;
    // Between frames every buffer takes every sample, so the write indexes are brought up
    // to date only when a frame completes.
    int fill_[kMaxBuffers];           // write index of each buffer when received_ was syncedAt_
    int64_t syncedAt_ = 0;
    int64_t frameDueAt_ = 0;          // received_ on the sample that completes the next frame

    double frame_[kFftLength];        // the frame being analysed, transformed in place
    float power_[kPowerBins];
    float bandRow_[kBands];
};

// The running maximum of each band's energy, shared by every instance of the process.
double bandMaximum(int band);

} // namespace tempoprobe
