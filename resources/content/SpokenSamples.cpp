/*
 * Turns a speech recording into a mono sample ready to ship. spokenSample reads the file into
 * doubles, cuts it to the voice, doubles the rate where needed and sets the level last, since the
 * fades and the filter both alter the samples. An unreadable file or an unsuitable rate gives an
 * empty sound.
 */
#include "resources/content/SpokenSamples.h"

#include "engine/WavFile.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <numbers>
#include <vector>

namespace {

// Takes 16-bit mono and nothing else; `rate` is written only once the format has passed.
MonoSound readMono16(const std::string& path, int& rate)
{
    WavReaderPtr wav = openWav(path.c_str());
    if (!wav || wav->format.bitsPerSample != 16 || wav->format.channels != 1)
        return {};
    rate = static_cast<int>(wav->format.samplesPerSec);
    std::vector<std::int16_t> raw(wav->dataBytes / 2);
    const size_t got = std::fread(raw.data(), 2, raw.size(), wav->file);
    // A file that ends before its announced size keeps just the samples read.
    raw.resize(got);
    MonoSound out(raw.size());
    for (size_t i = 0; i < raw.size(); ++i)
        out[i] = raw[i] / 32768.0;
    return out;
}

// Keeps the voice and 15 ms around it; fades the cut edges so they do not click.
MonoSound trimmed(const MonoSound& in, int rate)
{
    const double threshold = 0.01;
    auto first = std::find_if(in.begin(), in.end(), [&](double v) { return std::fabs(v) > threshold; });
    // Searching backwards, in.rend() - last is one past the last loud sample: with 10 samples and
    // the last loud one at index 6, it is 7.
    auto last = std::find_if(in.rbegin(), in.rend(), [&](double v) { return std::fabs(v) > threshold; });
    if (first == in.end())
        return {};
    const long margin = rate * 15 / 1000;
    const long begin = std::max(0L, static_cast<long>(first - in.begin()) - margin);
    const long end = std::min(static_cast<long>(in.size()), static_cast<long>(in.rend() - last) + margin);
    MonoSound out(in.begin() + begin, in.begin() + end);
    // 5 ms, 110 samples at 22050 Hz; the cap at half the length keeps the two fades from
    // overlapping.
    const size_t fade = std::min(out.size() / 2, static_cast<size_t>(rate / 200));
    for (size_t i = 0; i < fade; ++i) {
        const double g = static_cast<double>(i) / fade;
        out[i] *= g;
        out[out.size() - 1 - i] *= g;
    }
    return out;
}

// Doubles the rate: zeros between the samples, then a windowed-sinc low-pass at the old
// Nyquist frequency removes the mirrored spectrum.
MonoSound doubledRate(const MonoSound& in)
{
    constexpr int taps = 63;
    constexpr int half = taps / 2;
    double kernel[taps];
    for (int k = 0; k < taps; ++k) {
        const double x = k - half;
        // These weights sum to about 2, which makes up for the level lost to the stuffed zeros.
        const double sinc = x == 0 ? 1.0 : std::sin(std::numbers::pi * x / 2.0) / (std::numbers::pi * x / 2.0);
        const double window = 0.42 - 0.5 * std::cos(2 * std::numbers::pi * k / (taps - 1)) +
                              0.08 * std::cos(4 * std::numbers::pi * k / (taps - 1));
        kernel[k] = sinc * window;
    }
    MonoSound stuffed(in.size() * 2, 0.0);
    for (size_t i = 0; i < in.size(); ++i)
        stuffed[2 * i] = in[i];
    MonoSound out(stuffed.size(), 0.0);
    for (size_t n = 0; n < out.size(); ++n) {
        double acc = 0.0;
        for (int k = 0; k < taps; ++k) {
            // Subtracting half centres the kernel on n, so the output is not delayed; positions
            // outside the sound count as silence.
            const long i = static_cast<long>(n) + k - half;
            if (i >= 0 && i < static_cast<long>(stuffed.size()))
                acc += stuffed[i] * kernel[k];
        }
        out[n] = acc;
    }
    return out;
}

}  // namespace

MonoSound spokenSample(const std::string& speechWav, int rate)
{
    int sourceRate = 0;
    MonoSound voice = readMono16(speechWav, sourceRate);
    // Only an equal rate or exactly half of it can be served, such as 22050 for 44100.
    if (voice.empty() || (sourceRate != rate && sourceRate * 2 != rate))
        return {};
    voice = trimmed(voice, sourceRate);
    if (sourceRate != rate)
        voice = doubledRate(voice);
    normalizeSound(voice, 0.89);
    return voice;
}
