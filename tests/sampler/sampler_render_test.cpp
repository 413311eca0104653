#include "engine/MixerState.h"
#include "engine/Render.h"
#include "sampler/SampleImport.h"
#include "sampler/SamplerTriggers.h"
#include "tests/sampler/sampler_fixtures.h"
#include "tests/sampler/sampler_test_bank.h"

#include <algorithm>
#include <vector>

namespace {

// Renders one 2048-frame master block; true when any sample in it is not zero.
bool blockSounds()
{
    std::vector<int16_t> block(4096);
    renderBlock(block.data(), 8192);
    return std::any_of(block.begin(), block.end(), [](int16_t s) { return s != 0; });
}

}  // namespace

class SamplerRender : public SamplerTest {
protected:
    void SetUp() override
    {
        SamplerTest::SetUp();
        resetEngineToDefaults();
        mixer.masterEqOff = 1;  // no filter ringing after a slot stops
        ASSERT_TRUE(samplerfixtures::writeSine(samplePath("Blip.wav"), 44100, 2, 3000));
        for (uint32_t k = 0; k < kSampleSlots; ++k)
            ASSERT_TRUE(importSample(k, samplePath("Blip.wav").c_str()));
    }
};

TEST_F(SamplerRender, FunctionKeysPlayTheirSlotToTheEnd)
{
    EXPECT_FALSE(blockSounds()) << "loaded but idle slots are silent";
    for (uint32_t k = 0; k < kSampleSlots; ++k) {
        triggerSlot(k);
        EXPECT_TRUE(blockSounds()) << "slot " << k + 1;
        blockSounds();  // 3000 frames end inside the second block
        EXPECT_EQ(sampleSlot(k).sounding.load(), 0u);
        EXPECT_EQ(sampleSlot(k).playIndex.load(), 0u);
        EXPECT_FALSE(blockSounds());
    }
}

TEST_F(SamplerRender, EscapeSilencesAllEight)
{
    for (uint32_t k = 0; k < kSampleSlots; ++k)
        triggerSlot(k);
    EXPECT_TRUE(blockSounds());
    stopAllSlots();
    EXPECT_FALSE(blockSounds());
}

TEST_F(SamplerRender, MonitorSwitchTakesTheSamplesOffTheMaster)
{
    sampleBank.samplerToMonitor = 1;
    triggerSlot(3);
    EXPECT_FALSE(blockSounds());
    EXPECT_EQ(sampleSlot(3).playIndex.load(), 2u * 2048u) << "the slot still plays on";
}
