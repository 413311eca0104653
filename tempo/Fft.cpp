#include "tempo/Fft.h"

#include <cmath>

namespace tempoprobe {
namespace {

// Widths in power bins of the sixteen bands, from bin 0 upward (bins 0 to 309).
constexpr int kBandWidths[fft::kBands] = {2, 2, 3, 4, 5, 7, 9, 11, 14, 17, 21, 30, 35, 40, 50, 60};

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
    // Every buffer starts empty (all zeros) at b * length / count.
    received_ = 0;
    completionCount_ = 0;
    completionNext_ = 0;
    pending_ = 0;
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
    countSamplesBeforeFrame();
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

void fft::completeFrame()
{
    for (int b = 0; b < bufferCount_; ++b)
        fill_[b] += pending_;
    pending_ = 0;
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
    countSamplesBeforeFrame();
}

void fft::countSamplesBeforeFrame()
{
    int fullest = 0;
    for (int b = 0; b < bufferCount_; ++b)
        if (fill_[b] > fullest)
            fullest = fill_[b];
    samplesBeforeFrame_ = frameLength_ - fullest - 1;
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
        int64_t oldest = 0;
        for (; seen < completionCount_; ++seen) {
            e = (e + kCompletions - 1) % kCompletions;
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
    // The history is stored twice over, so any run of it is one straight piece.
    const float* source = history_ + (from & (kHistory - 1));
    double* target = frame_ + to;
    const float* window = window_ + to;
    for (int i = 0; i < count; ++i)
        target[i] = static_cast<double>(source[i]) * window[i];
}

void fft::analyseFrame()
{
    double* frame = frame_;
    realFft1024(frame);

    // Bin 0 packs the two real terms X_0 and X_512 (see realFft1024 for the layout).
    const double* re = frame;
    const double* im = frame + kFftLength / 2;
    for (int k = 0; k < kFftLength / 2; ++k)
        power_[k] = static_cast<float>(re[k] * re[k] + im[k] * im[k]);

    int bin = 0;
    for (int b = 0; b < kBands; ++b) {
        double& maximum = bandMaxima[b];
        maximum = maximum > 65000.0 ? 64000.0 : maximum * 0.9995;
        // Four running sums keep the additions of a wide band from waiting on each other.
        double part[4] = {};
        const int width = kBandWidths[b];
        int k = 0;
        for (; k + 4 <= width; k += 4)
            for (int lane = 0; lane < 4; ++lane)
                part[lane] += power_[bin + k + lane];
        for (; k < width; ++k)
            part[0] += power_[bin + k];
        const double s = (part[0] + part[1]) + (part[2] + part[3]);
        bin += width;
        if (s <= 0.0) {
            bandRow_[b] = 0.0f;
            continue;
        }
        const double e = std::sqrt(s);
        if (e > maximum)
            maximum = e;
        bandRow_[b] = maximum > 0.0 ? static_cast<float>(e / maximum) : 0.0f;
    }

    detection.frameStep(power_, bandRow_, sampleClock_ / 44.1);
}

} // namespace tempoprobe
