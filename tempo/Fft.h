// The instance behind a tempoprobe handle: the staggered frame buffers, the analysis
// window, the 1024-point transform, the power and band rows, and the detection they feed.
#pragma once

#include "tempo/BpmDetection.h"
#include "tempo/RealFft.h"

#include <cstdint>

namespace tempoprobe {

class fft {
public:
    static constexpr int kMaxBuffers = 16;
    static constexpr int kBands = 16;
    static constexpr int32_t kClockWrap = 2147483646;

    fft();

    // Sample intake: the comb, then the frame buffers in order until one completes a
    // frame; that buffer's frame is analysed and the later buffers skip this sample.
    void addSample(float sample)
    {
        if (++sampleClock_ >= kClockWrap)
            sampleClock_ = 0;
        if (detection.combOn)
            detection.comb.addSample(sample);
        const int slot = static_cast<int>(received_ & (kHistory - 1));
        history_[slot] = sample;
        history_[slot + kHistory] = sample;
        ++received_;
        // Most samples complete no frame: every buffer takes them.
        if (samplesBeforeFrame_ > 0) {
            --samplesBeforeFrame_;
            ++pending_;
        } else {
            completeFrame();
        }
    }

    double frameParameter(int id) const;
    // Returns 1 when accepted (and the buffers are rebuilt), 0 when rejected.
    int setFrameParameter(int id, double value);

    bpm_detection detection;

    // Next write index of frame buffer b.
    int fillPosition(int buffer) const { return fill_[buffer] + pending_; }
    const float* power() const { return power_; }
    const float* bandRow() const { return bandRow_; }
    int32_t sampleClock() const { return sampleClock_; }
    void setSampleClock(int32_t samples) { sampleClock_ = samples; }

private:
    // The frame buffers are kept as one history of the samples since the last rebuild
    // plus the list of samples some buffer completed a frame on: buffer b holds exactly
    // the samples on which no buffer before b completed. A sample is stored once instead
    // of sixteen times, and a buffer's frame is gathered only when it completes.
    static constexpr int kHistory = 4096;      // power of two, well above 1024 + skips
    static constexpr int kCompletions = 64;    // more than complete within any 1100 samples

    struct Completion {
        int64_t sample;
        int buffer;
    };

    void rebuildBuffers();
    // The newest sample completes a frame in one of the buffers: find it and analyse it.
    void completeFrame();
    void countSamplesBeforeFrame();
    // Builds the windowed frame of the buffer that completed on the newest sample.
    void gatherFrame(int buffer);
    void copyWindowed(int to, int64_t from, int count);
    void analyseFrame();

    int frameLength_ = kFftLength;
    int bufferCount_ = 2;
    int windowType_ = 1;
    float window_[kFftLength];
    int32_t sampleClock_ = 0;

    float history_[2 * kHistory];     // each sample at slot and slot + kHistory
    int64_t received_ = 0;            // samples since the last rebuild
    Completion completions_[kCompletions];
    int completionCount_ = 0;         // entries used; the newest is at completionNext_ - 1
    int completionNext_ = 0;
    int fill_[kMaxBuffers];           // write index of each buffer, less pending_
    int pending_ = 0;                 // samples every buffer took since fill_ was updated
    int samplesBeforeFrame_ = 0;      // samples every buffer can take before one completes

    double frame_[kFftLength];        // the frame being analysed, transformed in place
    float power_[kFftLength / 2];
    float bandRow_[kBands];
};

// The running maximum of each band's energy, shared by every instance of the process.
double bandMaximum(int band);

} // namespace tempoprobe
