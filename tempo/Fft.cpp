#include "tempo/Fft.h"

#include <cmath>

namespace tempoprobe {
namespace {

// Process-wide: every instance ages and raises the same maxima.
double bandMaxima[fft::kBands] = {};

// Reads value truncated toward zero into out when it lies within lo..hi.
bool truncatedInRange(double value, int lo, int hi, int& out)
{
    if (!(value > lo - 1.0 && value < hi + 1.0))
        return false;
    out = static_cast<int>(value);
    return out >= lo && out <= hi;
}

} // namespace

double bandMaximum(int band)
{
    return bandMaxima[band];
}

fft::fft()
{
    rebuildBuffers();
    for (float& p : power_)
        p = 0.0f;
    for (float& v : bandRow_)
        v = 0.0f;
}

void fft::rebuildBuffers()
{
    // Every buffer starts empty (all zeros) at b * length / count. The clock runs on.
    setSampleClock(sampleClock());
    clockFrom_ = 0;
    received_ = 0;
    syncedAt_ = 0;
    completionCount_ = 0;
    completionNext_ = 0;
    for (int b = 0; b < kMaxBuffers; ++b)
        fill_[b] = b < bufferCount_ ? b * frameLength_ / bufferCount_ : 0;
    // The division by 32767 scales 16-bit samples to +-1.
    const double pi = std::acos(-1.0);
    const int n = frameLength_;
    for (int i = 0; i < n; ++i) {
        double w;
        if (windowType_ == 0)
            w = 0.355768 - 0.487396 * std::cos(2.0 * pi * i / n) + 0.144232 * std::cos(4.0 * pi * i / n)
                - 0.012604 * std::cos(6.0 * pi * i / n);
        else
            w = 0.53836 - 0.46164 * std::cos(2.0 * pi * i / (n - 1));
        window_[i] = static_cast<float>(w / 32767.0);
    }
    findNextFrame();
}

double fft::frameParameter(int id) const
{
    switch (id) {
    case 0: return frameLength_;
    case 1: return bufferCount_;
    case 2: return windowType_;
    default: return 0.0;
    }
}

int fft::setFrameParameter(int id, double value)
{
    int v = 0;
    switch (id) {
    case 0:
        // The transform is a fixed 1024-point FFT: no other length gives an analysis.
        if (!truncatedInRange(value, kFftLength, kFftLength, v))
            return 0;
        frameLength_ = v;
        break;
    case 1:
        if (!truncatedInRange(value, 1, kMaxBuffers, v))
            return 0;
        bufferCount_ = v;
        break;
    case 2:
        if (!truncatedInRange(value, 0, 1, v))
            return 0;
        windowType_ = v;
        break;
    default:
        return 0;
    }
    rebuildBuffers();
    return 1;
}

void fft::finishSample(bool binDue, bool frameDue)
{
    // The comb takes the sample first: a decision in this frame may read its score.
    if (binDue)
        detection.comb.finishBin();
    if (frameDue)
        completeFrame();
}

void fft::completeFrame()
{
    // Every buffer took the samples before this one.
    const int taken = static_cast<int>(received_ - 1 - syncedAt_);
    for (int b = 0; b < bufferCount_; ++b)
        fill_[b] += taken;
    syncedAt_ = received_;
    for (int b = 0; b < bufferCount_; ++b) {
        if (++fill_[b] == frameLength_) {
            fill_[b] = 0;
            gatherFrame(b);
            completions_[completionNext_] = {received_ - 1, b};
            completionNext_ = (completionNext_ + 1) % kCompletions;
            if (completionCount_ < kCompletions)
                ++completionCount_;
            analyseFrame();
            break;
        }
    }
    findNextFrame();
}

void fft::findNextFrame()
{
    // The fullest buffer completes first, once every buffer has taken what it lacks.
    int fullest = 0;
    for (int b = 0; b < bufferCount_; ++b)
        if (fill_[b] > fullest)
            fullest = fill_[b];
    frameDueAt_ = received_ + (frameLength_ - fullest);
}

void fft::gatherFrame(int buffer)
{
    // Walk back from the newest sample, leaving out the samples on which an earlier
    // buffer completed; before the first sample the buffer still holds its zeros.
    int to = frameLength_;            // frame_[to..] is filled
    int64_t newest = received_ - 1;   // the next sample to take, going back
    int e = completionNext_;
    int seen = 0;
    while (to > 0) {
        // The oldest sample of this run: just after the next skipped one, or the first.
        // Completions older than the samples still wanted no longer matter.
        int64_t oldest = 0;
        for (; seen < completionCount_; ++seen) {
            e = (e + kCompletions - 1) % kCompletions;
            if (completions_[e].sample <= newest - to)
                break;
            if (completions_[e].buffer < buffer) {
                oldest = completions_[e].sample + 1;
                ++seen;
                break;
            }
        }
        const int64_t available = newest - oldest + 1;
        const int run = available < to ? static_cast<int>(available) : to;
        to -= run;
        copyWindowed(to, newest - run + 1, run);
        if (oldest == 0 && run == available)
            break;
        newest = oldest - 2;
    }
    for (int i = 0; i < to; ++i)
        frame_[i] = 0.0;
}

void fft::copyWindowed(int to, int64_t from, int count)
{
    // The run may wrap around the end of the history ring.
    const int start = static_cast<int>(from & (kHistory - 1));
    const int first = count < kHistory - start ? count : kHistory - start;
    windowRun(frame_ + to, history_ + start, window_ + to, first);
    windowRun(frame_ + to + first, history_, window_ + to + first, count - first);
}

void fft::analyseFrame()
{
    realFft1024WithPower(frame_, power_);

    double sums[kBands];
    bandSums(power_, sums);
    for (int b = 0; b < kBands; ++b) {
        double& maximum = bandMaxima[b];
        maximum = maximum > 65000.0 ? 64000.0 : maximum * 0.9995;
        const double s = sums[b];
        if (s <= 0.0) {
            bandRow_[b] = 0.0f;
            continue;
        }
        const double e = std::sqrt(s);
        if (e > maximum)
            maximum = e;
        bandRow_[b] = maximum > 0.0 ? static_cast<float>(e / maximum) : 0.0f;
    }

    detection.frameStep(power_, bandRow_, sampleClock() / 44.1);
}

} // namespace tempoprobe
