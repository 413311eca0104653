// Samples into staggered frames, the transform, and the power and band rows.
#include "tempo/Fft.h"
#include "tempo/RealFft.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <random>
#include <vector>

namespace {

using tempoprobe::fft;

const double kPi = std::acos(-1.0);

// Reference window coefficient. Type 0 is a four-term cosine sum over the period n, type 1 a
// Hamming window over n - 1; the denominators differ on purpose and must stay so to match the
// frames.
double windowValue(int type, int i)
{
    const int n = 1024;
    const double w = type == 0 ? 0.355768 - 0.487396 * std::cos(2 * kPi * i / n) + 0.144232 * std::cos(4 * kPi * i / n)
                                     - 0.012604 * std::cos(6 * kPi * i / n)
                               : 0.53836 - 0.46164 * std::cos(2 * kPi * i / (n - 1));
    // Dividing by 32767 brings 16-bit samples to about -1..1, and the cast rounds the coefficient
    // to float before the multiplication in double.
    return static_cast<float>(w / 32767.0);
}

// Power of bin k of a frame by the plain DFT; bin 0 packs X_0 and X_512.
double dftPower(const std::vector<double>& x, int k)
{
    double re = 0.0, im = 0.0;
    for (int j = 0; j < 1024; ++j) {
        re += x[j] * std::cos(2 * kPi * j * k / 1024);
        im -= x[j] * std::sin(2 * kPi * j * k / 1024);
    }
    if (k != 0)
        return re * re + im * im;
    // At bin 512 the cosine alternates between 1 and -1 and the sine is 0, so the transform
    // reduces to an alternating sum.
    double nyquist = 0.0;
    for (int j = 0; j < 1024; ++j)
        nyquist += (j % 2 ? -x[j] : x[j]);
    return re * re + nyquist * nyquist;
}

// The frame buffers as described: each sample windowed into every buffer in order until
// one completes; the later buffers skip that sample.
struct LiteralFrames {
    int count;
    int window;
    std::vector<std::vector<double>> buffers;
    std::vector<int> fill;

    LiteralFrames(int count, int window) : count(count), window(window), buffers(count, std::vector<double>(1024)), fill(count)
    {
        // Integer division staggers the starts: five buffers begin at 0, 204, 409, 614 and 819.
        for (int b = 0; b < count; ++b)
            fill[b] = b * 1024 / count;
    }

    // Returns the buffer that completed a frame on this sample, or -1.
    int add(float sample)
    {
        for (int b = 0; b < count; ++b) {
            buffers[b][fill[b]] = static_cast<double>(sample) * windowValue(window, fill[b]);
            if (++fill[b] == 1024) {
                fill[b] = 0;
                // A finished buffer is not cleared, so the caller can read the frame until the
                // next add. Returning here is what makes the later buffers miss the sample.
                return b;
            }
        }
        return -1;
    }
};

TEST(TempoFrames, TransformMatchesThePlainDft)
{
    std::mt19937 rng(5);
    std::uniform_real_distribution<double> value(-1.0, 1.0);
    std::vector<double> input(1024);
    for (double& v : input)
        v = value(rng);
    for (auto transform : {tempoprobe::realFft1024, tempoprobe::realFft1024Portable}) {
        std::vector<double> x = input;
        transform(x.data());
        double worst = 0.0;
        for (int k = 0; k <= 512; ++k) {
            double re = 0.0, im = 0.0;
            for (int j = 0; j < 1024; ++j) {
                re += input[j] * std::cos(2 * kPi * j * k / 1024);
                im -= input[j] * std::sin(2 * kPi * j * k / 1024);
            }
            // Real parts lie at 0 to 512 and the imaginary parts of bins 1 to 511 at 513 to 1023.
            // Bins 0 and 512 of real input have no imaginary part, so none is stored.
            const double gotRe = k == 512 ? x[512] : x[k];
            const double gotIm = (k == 0 || k == 512) ? 0.0 : x[512 + k];
            worst = std::max(worst, std::fabs(gotRe - re) + std::fabs(gotIm - im));
        }
        EXPECT_LT(worst, 1e-9);
    }
}

// Frames complete on the same samples as the literal buffers and carry the same power.
TEST(TempoFrames, FramesMatchTheLiteralBuffers)
{
    struct Case {
        int count;
        int window;
    };
    // Five does not divide 1024, so its buffers are unevenly spaced; a single buffer has no later
    // one to skip a sample.
    for (Case c : {Case{16, 1}, Case{16, 0}, Case{2, 1}, Case{5, 0}, Case{1, 1}}) {
        auto probe = std::make_unique<fft>();
        probe->setFrameParameter(1, c.count);
        probe->setFrameParameter(2, c.window);
        LiteralFrames literal(c.count, c.window);
        std::mt19937 rng(c.count * 10 + c.window);
        std::uniform_real_distribution<float> value(-20000.0f, 20000.0f);
        int frames = 0;
        for (int n = 1; n <= 12000; ++n) {
            const float sample = value(rng);
            const double before = probe->detection.lastFrameTime;
            probe->addSample(sample);
            const int completed = literal.add(sample);
            // A frame carries the time of its last sample, so a changed lastFrameTime shows that
            // this sample completed one.
            const bool analysed = probe->detection.lastFrameTime != before;
            ASSERT_EQ(analysed, completed >= 0) << "count " << c.count << " sample " << n;
            for (int b = 0; b < c.count; ++b)
                ASSERT_EQ(probe->fillPosition(b), literal.fill[b]) << "count " << c.count << " sample " << n;
            // The counter moves only on completed frames, because the first condition
            // short-circuits. Checking one frame in seven limits the number of slow plain DFTs.
            if (completed < 0 || frames++ % 7 != 0)
                continue;
            EXPECT_DOUBLE_EQ(probe->detection.lastFrameTime, n / 44.1);
            for (int k = 0; k < 6; ++k) {
                const double expected = dftPower(literal.buffers[completed], k);
                // The relative part allows for float rounding; the small constant keeps the
                // tolerance above 0 when the expected power is close to 0.
                EXPECT_NEAR(probe->power()[k], expected, 1e-5 * expected + 1e-12)
                    << "count " << c.count << " sample " << n << " bin " << k;
            }
        }
        EXPECT_GT(frames, 10 * c.count);
    }
}

TEST(TempoFrames, FirstOfSixteenFramesCompletesOnThe64thSampleFromBuffer15)
{
    auto probe = std::make_unique<fft>();
    probe->setFrameParameter(1, 16);
    for (int n = 0; n < 63; ++n)
        probe->addSample(1000.0f);
    EXPECT_EQ(probe->detection.lastFrameTime, 0.0);
    probe->addSample(1000.0f);
    EXPECT_DOUBLE_EQ(probe->detection.lastFrameTime, 64 / 44.1);
    EXPECT_EQ(probe->fillPosition(15), 0);
    // Buffer 14 comes before the completing one, so it took all 64 samples and stands at 960.
    EXPECT_EQ(probe->fillPosition(14), 14 * 64 + 64);
    // Buffer 15 held zeros in its first 960 places.
    double x0 = 0.0, x512 = 0.0;
    for (int j = 960; j < 1024; ++j) {
        x0 += 1000.0 * windowValue(1, j);
        x512 += (j % 2 ? -1.0 : 1.0) * 1000.0 * windowValue(1, j);
    }
    EXPECT_NEAR(probe->power()[0], x0 * x0 + x512 * x512, 1e-6 * (x0 * x0));
}

TEST(TempoFrames, BuffersAfterTheCompletingOneSkipItsSample)
{
    auto probe = std::make_unique<fft>();  // two buffers, at 0 and 512
    for (int n = 0; n < 512; ++n)
        probe->addSample(1.0f);
    EXPECT_EQ(probe->fillPosition(0), 512);
    EXPECT_EQ(probe->fillPosition(1), 0);
    for (int n = 512; n < 1024; ++n)
        probe->addSample(1.0f);
    EXPECT_EQ(probe->fillPosition(0), 0);
    // Buffer 0 completed on sample 1024 and buffer 1 missed it, leaving 511 of the last 512
    // samples.
    EXPECT_EQ(probe->fillPosition(1), 511);
}

TEST(TempoFrames, SilenceGivesZeroPowerAndBands)
{
    auto probe = std::make_unique<fft>();
    probe->setFrameParameter(1, 16);
    for (int n = 0; n < 5000; ++n)
        probe->addSample(0.0f);
    for (int k = 0; k < 512; ++k)
        ASSERT_EQ(probe->power()[k], 0.0f);
    // An exact comparison also fails on NaN, the result of dividing zero by zero.
    for (int b = 0; b < fft::kBands; ++b)
        EXPECT_EQ(probe->bandRow()[b], 0.0f);
}

// Band maxima are shared by every instance: a loud instance lowers a quiet one's values.
TEST(TempoFrames, BandMaximaAreSharedBetweenInstances)
{
    // Band 4 covers power bins 11 to 15; a sine at bin 13 lies inside it.
    auto sine = [](double amplitude, int n) {
        // Thirteen whole cycles fit into one frame, which centres the sine on bin 13.
        return static_cast<float>(amplitude * std::sin(2 * kPi * 13.0 * n / 1024.0));
    };
    auto loud = std::make_unique<fft>();
    auto quiet = std::make_unique<fft>();
    // The loud instance must run first: its frames set the maximum that the quiet one is measured
    // against.
    for (int n = 0; n < 4096; ++n)
        loud->addSample(sine(30000.0, n));
    EXPECT_NEAR(loud->bandRow()[4], 1.0f, 0.01f);
    const double shared = tempoprobe::bandMaximum(4);
    EXPECT_GT(shared, 0.0);
    // 1024 samples end on a full frame from buffer 0; the frame at sample 512 came from buffer 1
    // and was half zeros.
    for (int n = 0; n < 1024; ++n)
        quiet->addSample(sine(7500.0, n));
    // 7500 / 30000 = 0.25: the band follows the amplitude, as a ratio of powers would be 0.0625.
    EXPECT_NEAR(quiet->bandRow()[4], 0.25f, 0.02f);
}

} // namespace
