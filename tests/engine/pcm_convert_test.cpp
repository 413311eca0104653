// The PCM converters: sample sizes and channels, the resampler's ratio and its seamless
// joins across blocks, and the whole conversion.
#include "engine/PcmConvert.h"
#include "tests/engine/audio_fixtures.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

namespace {

std::vector<std::int16_t> samplesOf(const PcmBytes& b)
{
    std::vector<std::int16_t> s(b.size() / 2);
    std::memcpy(s.data(), b.data(), s.size() * 2);
    return s;
}

std::span<const std::uint8_t> bytesOf(const std::vector<std::int16_t>& s)
{
    return {reinterpret_cast<const std::uint8_t*>(s.data()), s.size() * 2};
}

TEST(ConvertPcm, EightBitValuesMapToSixteenBit)
{
    struct Case {
        std::uint8_t in;
        std::int16_t out;
    } cases[] = {{128, 0}, {255, 32512}, {0, -32768}, {129, 256}};
    for (const Case& c : cases) {
        const std::uint8_t in[1] = {c.in};
        std::vector<std::int16_t> out = samplesOf(convertPcm(in, 8, 16, 1, 2));
        ASSERT_EQ(out.size(), 2u);
        EXPECT_EQ(out[0], c.out) << int(c.in);
        EXPECT_EQ(out[1], c.out) << "mono feeds both channels";
    }
}

TEST(ConvertPcm, SizesChannelsAndWhatIsRefused)
{
    // 16-bit stereo to 8-bit mono: the left/right mean (integer division), its high byte + 128.
    std::vector<std::int16_t> stereo = {32767, 32767, -32768, -32768, 1000, -3001, 0, 0};
    PcmBytes eight = convertPcm(bytesOf(stereo), 16, 8, 2, 1);
    ASSERT_EQ(eight.size(), 4u);
    EXPECT_EQ(eight[0], 255);
    EXPECT_EQ(eight[1], 0);
    EXPECT_EQ(eight[2], std::uint8_t(((-1000) >> 8) + 128));  // (1000 - 3001) / 2 = -1000
    EXPECT_EQ(eight[3], 128);

    std::vector<std::int16_t> mono = samplesOf(convertPcm(bytesOf({3, -4, 100, 201}), 16, 16, 2, 1));
    EXPECT_EQ(mono, (std::vector<std::int16_t>{0, 150}));  // -1 / 2 truncates to 0

    // A trailing partial frame is not converted; unsupported sizes give nothing.
    EXPECT_EQ(convertPcm(std::vector<std::uint8_t>(7), 16, 16, 2, 2).size(), 4u);
    EXPECT_TRUE(convertPcm(std::vector<std::uint8_t>(12), 24, 16, 2, 2).empty());
    EXPECT_TRUE(convertPcm(std::vector<std::uint8_t>(12), 16, 16, 3, 2).empty());
}

TEST(Resample, HalfRatioDoublesTheFramesAndInterpolates)
{
    std::vector<std::int16_t> ramp;
    for (int i = 0; i < 1000; ++i)
        ramp.insert(ramp.end(), {std::int16_t(i * 10), std::int16_t(-i * 10)});
    ResamplerState state;
    std::vector<std::int16_t> out = samplesOf(resample(bytesOf(ramp), 0.5, 0.5, state));
    ASSERT_EQ(out.size() / 2, 2000u);
    // Output frame k lies at input time k / 2 minus the one-frame start from silence.
    for (int k = 2; k < 2000; ++k)
        EXPECT_NEAR(out[2 * k], (k - 2) * 5, 1) << k;
    EXPECT_EQ(out[2 * 1001 + 1], -out[2 * 1001]);

    ResamplerState other;
    EXPECT_EQ(resample(bytesOf(ramp), 2.0, 2.0, other).size() / 4, 500u);
    EXPECT_TRUE(resample(bytesOf({1, 2}), 0.5, 0.5, other).empty()) << "fewer than two frames";
}

TEST(Resample, GlidingRatioJoinsSeamlesslyAcrossBlocks)
{
    // One glide cut into uneven blocks, each continuing the step where the last one ended,
    // gives the same output as the glide in one piece.
    const std::vector<std::int16_t> source = fixtures::sweep(20000, 44100);
    const double stepStart = 1.0 / 0.7, stepEnd = 1.0 / 1.6;
    auto stepAt = [&](std::size_t frame) { return stepStart + (stepEnd - stepStart) * double(frame) / 20000.0; };

    ResamplerState whole;
    std::vector<std::int16_t> once = samplesOf(resample(bytesOf(source), 1.0 / stepAt(0), 1.0 / stepAt(20000), whole));

    ResamplerState state;
    std::vector<std::int16_t> pieces;
    const std::size_t cuts[] = {0, 1234, 4096, 4097 + 3, 9000, 15555, 20000};
    for (std::size_t c = 0; c + 1 < std::size(cuts); ++c) {
        std::vector<std::int16_t> block(source.begin() + 2 * cuts[c], source.begin() + 2 * cuts[c + 1]);
        std::vector<std::int16_t> out =
            samplesOf(resample(bytesOf(block), 1.0 / stepAt(cuts[c]), 1.0 / stepAt(cuts[c + 1]), state));
        pieces.insert(pieces.end(), out.begin(), out.end());
    }
    ASSERT_NEAR(double(pieces.size()), double(once.size()), 2.0);
    int worst = 0;
    for (std::size_t i = 0; i < std::min(pieces.size(), once.size()); ++i)
        worst = std::max(worst, std::abs(pieces[i] - once[i]));
    EXPECT_LE(worst, 1);
}

// At ratio 1.0 a stream is its own copy, however it is cut into blocks, and a change of
// ratio after it goes on from its last frame.
TEST(Resample, RatioOneCopiesTheStream)
{
    const std::vector<std::int16_t> source = fixtures::sweep(20000, 44100);
    ResamplerState state;
    std::vector<std::int16_t> copied;
    const std::size_t cuts[] = {0, 1, 1234, 4096, 15555, 20000};
    for (std::size_t c = 0; c + 1 < std::size(cuts); ++c) {
        const std::vector<std::int16_t> block(source.begin() + 2 * cuts[c], source.begin() + 2 * cuts[c + 1]);
        const std::vector<std::int16_t> out = samplesOf(resample(bytesOf(block), 1.0, 1.0, state));
        copied.insert(copied.end(), out.begin(), out.end());
    }
    EXPECT_EQ(copied, source);

    ResamplerState engine;
    EXPECT_EQ(samplesOf(convertAudio(bytesOf(source), EngineFormat, EngineFormat, 1.0, 1.0, engine)), source);

    // A ramp copied, then slowed to half speed: the slow part starts where the copy ended.
    std::vector<std::int16_t> ramp;
    for (int i = 0; i < 200; ++i)
        ramp.insert(ramp.end(), {std::int16_t(i * 10), std::int16_t(i * 10)});
    ResamplerState joined;
    const std::vector<std::int16_t> head(ramp.begin(), ramp.begin() + 200);
    const std::vector<std::int16_t> tail(ramp.begin() + 200, ramp.end());
    std::vector<std::int16_t> out = samplesOf(resample(bytesOf(head), 1.0, 1.0, joined));
    const std::vector<std::int16_t> slow = samplesOf(resample(bytesOf(tail), 0.5, 0.5, joined));
    EXPECT_NEAR(double(slow.size() / 2), 200.0, 1.0);
    out.insert(out.end(), slow.begin(), slow.end());
    for (std::size_t k = 1; k < out.size() / 2; ++k) {
        const int rise = out[2 * k] - out[2 * k - 2];
        ASSERT_TRUE(rise == 10 || rise == 5) << k << ": " << rise;
    }
}

TEST(Resample, DegenerateRatiosStayBounded)
{
    const std::vector<std::int16_t> source = fixtures::sweep(1000, 44100);
    for (double ratio : {0.0, -3.0, std::nan("")}) {
        ResamplerState state;
        PcmBytes out = resample(bytesOf(source), ratio, ratio, state);
        // Raised to the smallest ratio: each input frame lasts about 88.7 output frames.
        EXPECT_NEAR(double(out.size() / 4), 1000 / 0.01127, 90.0) << ratio;
    }
}

TEST(ConvertAudio, BringsAnyFormatToTheEngineAndBack)
{
    const WavFormat mono22{1, 1, 22050, 22050, 1, 8, 0};
    std::vector<std::uint8_t> eight(2205, 128);
    eight[1000] = 255;
    ResamplerState state;
    PcmBytes up = convertAudio(eight, mono22, EngineFormat, 1.0, 1.0, state);
    EXPECT_EQ(up.size() / 4, 4410u);

    const std::vector<std::int16_t> engine = fixtures::sweep(4410, 44100);
    ResamplerState down;
    const WavFormat mono16{1, 1, 22050, 44100, 2, 16, 0};
    PcmBytes half = convertAudio(bytesOf(engine), EngineFormat, mono16, 1.0, 1.0, down);
    EXPECT_NEAR(double(half.size() / 2), 2205, 1);
    // Opposite-phase channels cancel in the mono mix.
    for (std::int16_t s : samplesOf(half))
        ASSERT_LE(std::abs(s), 1);

    // A speed factor plays the same input faster: fewer frames out.
    ResamplerState fast;
    EXPECT_NEAR(double(convertAudio(bytesOf(engine), EngineFormat, EngineFormat, 1.25, 1.25, fast).size() / 4),
                4410 / 1.25, 1);
}

}  // namespace
