#pragma once
// The sampler's part of the master render: the eight slots summed frame by frame.
//
// The render takes the slots' state once per block (begin), adds the sounding slots into
// the frame sums chunk by chunk (addChunk) and hands the new positions back at the end
// (finish). The user-interface thread changes a slot (trigger, stop, import) without a
// lock, so a change made while a block renders is heard from the next block on, and the
// render's write-back never overwrites it: playIndex is handed back only if it still holds
// the value the block started from. A slot's buffer is freed only after the block that
// may be reading it has ended (releaseProcessed waits for it).
#include <cstdint>

class SamplerMix {
public:
    // Reads the state of every slot at the start of a block.
    void begin();

    // Adds the samples of the block's next n frames into sums (left and right per frame),
    // as the slots play them. The sums of eight 16-bit samples are exact in 32-bit
    // integers, so the order of the slots does not matter.
    void addChunk(int32_t (*sums)[2], uint32_t n);

    // Hands playIndex and sounding back to the slots.
    void finish();

private:
    struct Voice {
        bool active;               // loaded and sounding when the block began
        bool ended;                // reached endIndex in this block
        const int16_t* samples;
        uint32_t available;        // samples inside processedBytes
        uint32_t endIndex;
        uint32_t startIndex;       // playIndex when the block began
        uint32_t index;
    };
    void addSlow(Voice& v, int32_t (*sums)[2], uint32_t n);

    Voice voices_[8];  // one per sampler slot
};
