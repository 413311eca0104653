/*
 * Sets slot parameters directly, without the editor, and checks the sound that applyParameters and
 * restoreProcessed leave in the processed buffer. Processing starts from the unprocessed buffer
 * each time, so settings replace one another and do not add up over repeated calls. The fixture
 * loads slot 0 with a two-tone chord; most tests compare its processed samples with a dry copy,
 * while the pitch tests look at lengths and the memory total.
 */
#include "sampler/SampleImport.h"
#include "sampler/SampleProcessing.h"
#include "tests/sampler/sampler_fixtures.h"
#include "tests/sampler/sampler_test_bank.h"

#include <cmath>
#include <vector>

namespace {

std::vector<int16_t> processedSound(uint32_t k)
{
    const int16_t* s = sampleBuffers[k].processed.load();
    return std::vector<int16_t>(s, s + sampleSlot(k).processedBytes.load() / 2);
}

std::vector<int16_t> unprocessedSound(uint32_t k)
{
    const int16_t* s = sampleBuffers[k].unprocessed.load();
    return std::vector<int16_t>(s, s + sampleSlot(k).unprocessedBytes / 2);
}

}  // namespace

class SampleProcessing : public SamplerTest {
protected:
    void SetUp() override
    {
        SamplerTest::SetUp();
        // a chord of a low and a high tone, so a filter has something to take away
        ASSERT_TRUE(samplerfixtures::writeWav(samplePath("Chord.wav"), 44100, 2, 20000, [](uint32_t f, int c) {
            // The high tone is louder on the right channel, so swapped or mixed channels would
            // show in the sample comparisons.
            double t = f / 44100.0;
            return int16_t(6000 * std::sin(2 * M_PI * 200 * t) + (c ? 5000 : 4000) * std::sin(2 * M_PI * 6000 * t));
        }));
        ASSERT_TRUE(importSample(0, samplePath("Chord.wav").c_str()));
    }
};

TEST_F(SampleProcessing, PitchGlideChangesTheLength)
{
    ASSERT_TRUE(samplerfixtures::writeSine(samplePath("Vocal.wav"), 44100, 2, 373512 / 4));
    ASSERT_TRUE(importSample(1, samplePath("Vocal.wav").c_str()));
    ASSERT_EQ(sampleSlot(1).processedBytes.load(), 373512u);
    sampleSlot(1).startPitch = sampleSlot(1).endPitch = 1.08;
    sampleSlot(1).playIndex = 99;
    applyParameters(1);
    // 93378 frames at rate 1.08 give 86461.1 steps. The started last step still yields a frame, so
    // 86462 frames of 4 bytes make 345848 bytes.
    EXPECT_EQ(sampleSlot(1).processedBytes.load(), 345848u);
    EXPECT_EQ(sampleSlot(1).endIndex.load(), 345848u / 2);
    EXPECT_EQ(sampleSlot(1).playIndex.load(), 0u);
    // Slot 1 counts its unprocessed and its new processed length; slot 0 adds its two buffers of
    // 20000 * 4 = 80000 bytes.
    EXPECT_EQ(sampleBank.sampleMemoryUsed, 373512u + 345848u + 2u * 80000u);

    // a glide lands between the two constant rates
    sampleSlot(1).startPitch = 0.5;
    sampleSlot(1).endPitch = 1.5;
    // tiePitch still has its import value of 1, yet the strict bounds of 249008 and 747024 bytes
    // hold only if both pitches are used. Keeping the two equal is therefore up to the caller.
    applyParameters(1);
    const uint32_t glided = sampleSlot(1).processedBytes.load();
    EXPECT_GT(glided, 373512u / 1.5);
    EXPECT_LT(glided, 373512u / 0.5);
}

TEST_F(SampleProcessing, DefaultParametersKeepTheLengthAndTheSound)
{
    applyParameters(0);
    const std::vector<int16_t> dry = unprocessedSound(0);
    const std::vector<int16_t> wet = processedSound(0);
    ASSERT_EQ(wet.size(), dry.size());
    EXPECT_EQ(wet, dry);
}

TEST_F(SampleProcessing, PanAndVolume)
{
    applyParameters(0);
    const std::vector<int16_t> dry = processedSound(0);  // resampled at rate 1, otherwise untouched
    struct Case {
        // Centre pan gives both channels the full volume, and a pan to one end silences the other
        // side without boosting the near one. The last case, at volume 1 after 0.5, would fail if
        // processing built on the previous result.
        double pan, volume, left, right;
    } cases[] = {{0.0, 0.5, 0.5, 0.0}, {1.0, 0.5, 0.0, 0.5}, {0.5, 0.5, 0.5, 0.5}, {0.0, 1.0, 1.0, 0.0}};
    for (const Case& c : cases) {
        sampleSlot(0).pan = c.pan;
        sampleSlot(0).volume = c.volume;
        applyParameters(0);
        const std::vector<int16_t> wet = processedSound(0);
        ASSERT_EQ(wet.size(), dry.size());
        for (std::size_t i = 0; i < wet.size(); i += 2) {
            // The cast cuts towards zero, so -7 at 0.5 becomes -3; rounding in the processing
            // would fail this exact comparison.
            ASSERT_EQ(wet[i], int16_t(dry[i] * c.left)) << "pan " << c.pan << " frame " << i / 2;
            ASSERT_EQ(wet[i + 1], int16_t(dry[i + 1] * c.right)) << "pan " << c.pan << " frame " << i / 2;
        }
    }
}

TEST_F(SampleProcessing, HighLowpassSettingsAreSkipped)
{
    sampleSlot(0).resonance = 0.3;
    applyParameters(0);
    const std::vector<int16_t> dry = processedSound(0);  // filter off
    sampleSlot(0).filterType = 1;
    sampleSlot(0).resonance = 0.3;
    struct Case {
        int slider;
        bool changes;
    } cases[] = {{100, false}, {99, false}, {98, true}};
    for (const Case& c : cases) {
        // 99 gives 6930 and is still skipped, while 98 gives 6860 and filters.
        sampleSlot(0).cutoff = 7000.0 * c.slider / 100.0;
        applyParameters(0);
        EXPECT_EQ(processedSound(0) != dry, c.changes) << "slider " << c.slider;
    }
}

TEST_F(SampleProcessing, FilterModesTakeAwayTheirBand)
{
    // the 6 kHz part is taken by a low-pass at setting 2000 (~650 Hz) and kept by a high-pass
    auto highToneEnergy = [](const std::vector<int16_t>& s) {
        // Sums the absolute second difference of the left channel, which weighs a 6000 Hz tone by
        // about 0.69 and a 200 Hz tone by about 0.0008, so the low tone hardly counts. Starting at
        // sample 4000, frame 2000, leaves out the filter's settling at the beginning.
        double sum = 0;
        for (std::size_t i = 4000; i + 2 < s.size(); i += 2)
            sum += std::abs(s[i] - 2 * s[i + 2] + (i + 4 < s.size() ? s[i + 4] : 0));
        return sum;
    };
    const double dry = highToneEnergy(unprocessedSound(0));
    sampleSlot(0).cutoff = 2000.0;
    sampleSlot(0).filterType = 1;
    applyParameters(0);
    EXPECT_LT(highToneEnergy(processedSound(0)), 0.05 * dry);
    sampleSlot(0).filterType = 2;
    applyParameters(0);
    EXPECT_GT(highToneEnergy(processedSound(0)), 0.5 * dry);
}

TEST_F(SampleProcessing, RestoreBringsBackTheUnprocessedSound)
{
    sampleSlot(0).startPitch = sampleSlot(0).endPitch = 1.4;
    sampleSlot(0).volume = 0.2;
    applyParameters(0);
    // Makes sure the processing really changed the length; otherwise the restore would have
    // nothing to prove.
    ASSERT_NE(sampleSlot(0).processedBytes.load(), sampleSlot(0).unprocessedBytes);
    restoreProcessed(0);
    EXPECT_EQ(processedSound(0), unprocessedSound(0));
    EXPECT_EQ(sampleBank.sampleMemoryUsed, 2u * sampleSlot(0).unprocessedBytes);
}

TEST_F(SampleProcessing, EmptySlotIsLeftUntouched)
{
    // Slot 6 was not loaded, so both calls must return without allocating a buffer or marking the
    // slot as loaded.
    applyParameters(6);
    restoreProcessed(6);
    EXPECT_EQ(sampleBuffers[6].processed.load(), nullptr);
    EXPECT_EQ(sampleSlot(6).loaded.load(), 0u);
}
