/*
 * Starts and stops slots by writing just their sounding flag and play position; the sample buffers
 * are not touched.
 */
#include "sampler/SamplerTriggers.h"

#include "engine/SampleBank.h"

void triggerSlot(uint32_t slot)
{
    SampleSlot& s = sampleSlot(slot);
    if (!s.loaded.load())
        return;
    // The position is rewound before the flag is raised, so playback never begins at an old
    // position.
    s.playIndex = s.startIndex;
    s.sounding = 1;
}

void stopSlot(uint32_t slot)
{
    SampleSlot& s = sampleSlot(slot);
    s.sounding = 0;
    s.playIndex = s.startIndex;
}

void toggleSlot(uint32_t slot)
{
    SampleSlot& s = sampleSlot(slot);
    if (!s.loaded.load())
        return;
    if (s.sounding.load())
        stopSlot(slot);
    else
        triggerSlot(slot);
}

void stopAllSlots()
{
    for (uint32_t k = 0; k < kSampleSlots; ++k)
        sampleSlot(k).sounding = 0;
}
