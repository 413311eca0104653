#include "sampler/SoundShaping.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <vector>

namespace {

std::vector<std::int16_t> stereo(std::initializer_list<std::pair<int, int>> frames)
{
    std::vector<std::int16_t> out;
    for (auto [l, r] : frames) {
        out.push_back(std::int16_t(l));
        out.push_back(std::int16_t(r));
    }
    return out;
}

}  // namespace

TEST(NormaliseSound, PeakIsTheSumOfBothChannelMagnitudes)
{
    struct Case {
        const char* what;
        std::vector<std::int16_t> in;
        std::vector<std::int16_t> out;
    } cases[] = {
        // mono at full scale: both channels equal, each ends near half of 65535
        {"full-scale mono", stereo({{32767, 32767}, {-16384, -16384}}), stereo({{32766, 32766}, {-16384, -16384}})},
        // one silent channel: the other is scaled to 65535 and held by the clamp
        {"one silent channel", stereo({{1000, 0}, {-500, 0}}), stereo({{32766, 0}, {-32767, 0}})},
        // the loudest frame is the one with the largest sum, not the largest sample
        // 65535 / 30000 = 2.1845: 20000 gives 43690 and 15000 gives 32767.5, both held by the clamp
        {"sum decides", stereo({{20000, 0}, {15000, 15000}, {100, 0}}), stereo({{32766, 0}, {32766, 32766}, {218, 0}})},
        {"silence stays", stereo({{0, 0}, {0, 0}}), stereo({{0, 0}, {0, 0}})},
    };
    for (auto& c : cases) {
        std::vector<std::int16_t> buffer = c.in;
        normaliseSound(buffer.data(), buffer.size() * 2);
        EXPECT_EQ(buffer, c.out) << c.what;
    }
}

TEST(NormaliseSound, ScalesTruncatingTowardZero)
{
    // peak 3: scale 21845, so 3 reaches the clamp and 1 becomes exactly 21845
    std::vector<std::int16_t> buffer = stereo({{3, 0}, {1, -1}, {-1, 1}});
    normaliseSound(buffer.data(), buffer.size() * 2);
    EXPECT_EQ(buffer, stereo({{32766, 0}, {21845, -21845}, {-21845, 21845}}));
}

TEST(ApplyAmplitude, PanAndVolume)
{
    struct Case {
        double pan, volume;
        int left, right;
    } cases[] = {
        {0.0, 1.0, 10000, 0},     {1.0, 1.0, 0, -8000},     {0.5, 1.0, 10000, -8000},
        {0.0, 0.5, 5000, 0},      {1.0, 1.5, 0, -12000},    {0.5, 2.0, 20000, -16000},
        {0.25, 1.0, 10000, -4000}, {0.5, 4.0, 32766, -32000}, {0.5, 8.0, 32766, -32767},
    };
    for (const Case& c : cases) {
        std::vector<std::int16_t> buffer = stereo({{10000, -8000}});
        applyAmplitude(buffer.data(), buffer.size() * 2, c.pan, c.volume);
        EXPECT_EQ(buffer[0], c.left) << "pan " << c.pan << " volume " << c.volume;
        EXPECT_EQ(buffer[1], c.right) << "pan " << c.pan << " volume " << c.volume;
    }
}

TEST(SampleFilter, HighLowpassIsSkippedAndOffDoesNothing)
{
    EXPECT_FALSE(filterIsActive(SampleFilterOff, 100.0));
    EXPECT_FALSE(filterIsActive(SampleFilterLowpass, 7000.0));
    EXPECT_FALSE(filterIsActive(SampleFilterLowpass, 6930.0));
    EXPECT_TRUE(filterIsActive(SampleFilterLowpass, 6900.0));
    EXPECT_TRUE(filterIsActive(SampleFilterLowpass, 6860.0));
    EXPECT_TRUE(filterIsActive(SampleFilterHighpass, 7000.0));
    EXPECT_TRUE(filterIsActive(SampleFilterNotch, 7000.0));
}

TEST(SampleFilter, ModesShapeASineAsTheirNameSays)
{
    // a 60 Hz and an 8 kHz sine through each mode at cut-off setting 3000 (about 1.5 kHz)
    auto energyAfter = [](std::uint32_t mode, double hz) {
        std::vector<std::int16_t> buffer(2 * 4410);
        for (std::size_t i = 0; i < 4410; ++i)
            buffer[2 * i] = buffer[2 * i + 1] = std::int16_t(10000 * std::sin(2 * M_PI * hz * i / 44100.0));
        applyFilter(buffer.data(), buffer.size() * 2, mode, 3000.0, 0.0);
        double sum = 0;
        for (std::size_t i = 2000; i < 4410; ++i)
            sum += std::abs(buffer[2 * i]) + std::abs(buffer[2 * i + 1]);
        return sum;
    };
    double dryHigh = 0, dryLow = 0;
    for (std::size_t i = 2000; i < 4410; ++i) {
        dryHigh += 2 * std::abs(std::int16_t(10000 * std::sin(2 * M_PI * 8000 * i / 44100.0)));
        dryLow += 2 * std::abs(std::int16_t(10000 * std::sin(2 * M_PI * 60 * i / 44100.0)));
    }
    EXPECT_LT(energyAfter(SampleFilterLowpass, 8000), 0.2 * dryHigh);
    EXPECT_GT(energyAfter(SampleFilterLowpass, 60), 0.8 * dryLow);
    EXPECT_LT(energyAfter(SampleFilterHighpass, 60), 0.2 * dryLow);
    EXPECT_GT(energyAfter(SampleFilterHighpass, 8000), 0.5 * dryHigh);
    EXPECT_LT(energyAfter(SampleFilterBandpass, 60), 0.2 * dryLow);
}
