/*
 * Owns the allocation and freeing of the slots' sample buffers and keeps the byte total in step.
 * The store functions copy a sound into a new buffer after releasing the old one, since publishing
 * over it would lose the only pointer to it.
 */
#include "sampler/SlotMemory.h"

#include "engine/AudioDevices.h"
#include "engine/SampleBank.h"

#include <cstring>

namespace {

void countReleased(uint32_t bytes)
{
    // The subtraction is done in signed 64 bits, because an unsigned one would wrap to a huge
    // total instead of going below zero.
    int64_t left = int64_t(sampleBank.sampleMemoryUsed) - int64_t(bytes);
    sampleBank.sampleMemoryUsed = left < 0 ? 0 : uint32_t(left);
}

void countAllocated(uint32_t bytes) { sampleBank.sampleMemoryUsed += bytes; }

int16_t* copyOf(const std::vector<uint8_t>& sound)
{
    // An odd byte count rounds up and the buffer starts zeroed: 5 bytes take 3 samples, the last
    // byte staying 0.
    auto* buffer = new int16_t[(sound.size() + 1) / 2]();
    if (!sound.empty())
        std::memcpy(buffer, sound.data(), sound.size());
    return buffer;
}

}  // namespace

void releaseUnprocessed(uint32_t slot)
{
    int16_t* buffer = sampleBuffers[slot].unprocessed.load();
    if (!buffer)
        return;
    sampleBuffers[slot].unprocessed.publish(nullptr);
    delete[] buffer;
    countReleased(sampleSlot(slot).unprocessedBytes);
    sampleSlot(slot).unprocessedBytes = 0;
}

void releaseProcessed(uint32_t slot)
{
    int16_t* buffer = sampleBuffers[slot].processed.load();
    if (!buffer)
        return;
    SampleSlot& s = sampleSlot(slot);
    // The render takes the buffer and its length at the start of a block: both are
    // withdrawn, and the memory goes once a block that may have taken them has ended.
    const uint32_t bytes = s.processedBytes;
    s.processedBytes = 0;
    sampleBuffers[slot].processed.publish(nullptr);
    waitForRenderedBlock();
    delete[] buffer;
    countReleased(bytes);
}

void releaseSlotBuffers(uint32_t slot)
{
    sampleSlot(slot).loaded = 0;
    releaseUnprocessed(slot);
    releaseProcessed(slot);
}

void storeUnprocessed(uint32_t slot, const std::vector<uint8_t>& sound)
{
    releaseUnprocessed(slot);
    sampleBuffers[slot].unprocessed.publish(copyOf(sound));
    sampleSlot(slot).unprocessedBytes = uint32_t(sound.size());
    countAllocated(uint32_t(sound.size()));
}

void storeProcessed(uint32_t slot, const std::vector<uint8_t>& sound)
{
    releaseProcessed(slot);
    // The length is still 0 when the new buffer appears and is set afterwards, so a reader never
    // pairs the new length with no buffer.
    sampleBuffers[slot].processed.publish(copyOf(sound));
    sampleSlot(slot).processedBytes = uint32_t(sound.size());
    countAllocated(uint32_t(sound.size()));
}

void releaseBankBuffers()
{
    for (uint32_t k = 0; k < kSampleSlots; ++k) {
        sampleSlot(k).sounding = 0;
        releaseSlotBuffers(k);
    }
}
