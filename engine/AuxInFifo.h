#pragma once
// The aux-in FIFO: 1 MiB of 16-bit stereo microphone input between the input callback
// and the render, with a write offset and a data-has-arrived flag, guarded by one lock
// (the only lock an audio thread takes).
//
// Logically the buffer is shifted down by one block after every render block. Moving a
// whole MiB per block would cost more than the rest of the render, so the bytes stay
// where they are and `base` says where logical offset 0 lies; the effect on every byte is
// that of the shift (see auxInTakeBlock).
#include "engine/Shared.h"

#include <cstdint>
#include <mutex>

inline constexpr uint32_t kAuxInFifoBytes = 1048576;

struct AuxInFifo {
    std::mutex lock;
    alignas(16) uint8_t data[kAuxInFifoBytes];
    uint32_t base = 0;               // physical index of logical offset 0, under lock
    uint32_t writeOffset = 0;        // logical, under lock
    Shared<uint32_t> dataArrived;    // set by the first append, cleared by auxInClear
};

inline AuxInFifo auxInFifo;

// Input callback: appends one recorded block at the write offset and advances it; when
// the advanced offset plus one more block would pass the end, the offset goes back to 0.
// Sets dataArrived. Bytes that would not fit are dropped.
void auxInAppend(const void* block, uint32_t bytes);

// Transport tick (every 2000 ticks): the write offset goes back to 0.
void auxInRewind();

// closeAudio: clears dataArrived and the write offset.
void auxInClear();

// Render: copies the head of the FIFO (bytes of it, frame i at bytes 4i .. 4i + 3) into
// dest and, if data has arrived, shifts the buffer down by one block (the last block's
// worth of bytes keeps its old content) and lowers the write offset by one block (not
// below 0), all under the lock. Returns whether data has arrived; when it has not, dest
// is left untouched. bytes is at most kAuxInFifoBytes.
bool auxInTakeBlock(int16_t* dest, uint32_t bytes);

// Copies `bytes` bytes from logical offset `from` of the FIFO into dest (tests).
void auxInPeek(void* dest, uint32_t from, uint32_t bytes);
