#pragma once
// The aux-in FIFO: 1 MiB of 16-bit stereo microphone input between the input callback
// and the render, with a write offset and a data-has-arrived flag.
//
// No lock between the two audio threads: the input callback hands each recorded block to
// the render through a lock-free ring (`arriving`), and the FIFO itself belongs to the
// consumer side: the render takes the blocks that arrived into it at the start of every
// take, in the order they came, with the same effect as if each had been appended the
// moment it arrived. The refresh thread's rewind is a request the consumer side carries
// out. Start-up, closeAudio and the tests touch the FIFO while no render runs.
//
// Logically the buffer is shifted down by one block after every render block. Moving a
// whole MiB per block would cost more than the rest of the render, so the bytes stay
// where they are and `base` says where logical offset 0 lies; the effect on every byte is
// that of the shift (see auxInTakeBlock).
#include "engine/ByteRing.h"
#include "engine/Shared.h"

#include <cstdint>

inline constexpr uint32_t kAuxInFifoBytes = 1048576;

struct AuxInFifo {
    alignas(16) uint8_t data[kAuxInFifoBytes];
    uint32_t base = 0;               // physical index of logical offset 0 (consumer)
    uint32_t writeOffset = 0;        // logical (consumer)
    Shared<uint32_t> dataArrived;    // set by the first append (input), cleared by auxInClear
    // Blocks recorded and not yet in the FIFO: a 32-bit length, then the bytes. Room for
    // two MiB of them, more than the FIFO holds.
    ByteRing<2 * kAuxInFifoBytes> arriving;
    Shared<uint32_t> rewindsAsked;   // refresh thread
    uint32_t rewindsDone = 0;        // consumer
};

inline AuxInFifo auxInFifo;

// Input callback: hands one recorded block to the FIFO; the consumer side appends it at
// the write offset and advances it; when the advanced offset plus one more block would
// pass the end, the offset goes back to 0. Bytes that would not fit are dropped. Sets
// dataArrived.
void auxInAppend(const void* block, uint32_t bytes);

// Transport tick (every 2000 ticks): asks for the write offset to go back to 0, done
// before the next block is taken.
void auxInRewind();

// closeAudio, start-up (no render running): takes in what arrived, then clears
// dataArrived and the write offset.
void auxInClear();

// Render: takes in the blocks that arrived, then copies the head of the FIFO (bytes of
// it, frame i at bytes 4i .. 4i + 3) into dest and, if data has arrived, shifts the
// buffer down by one block (the last block's worth of bytes keeps its old content) and
// lowers the write offset by one block (not below 0). Returns whether data has arrived;
// when it has not, dest is left untouched. bytes is at most kAuxInFifoBytes.
bool auxInTakeBlock(int16_t* dest, uint32_t bytes);

// The write offset once every block that arrived is in (consumer side, or no render
// running).
uint32_t auxInWriteOffset();

// Copies `bytes` bytes from logical offset `from` of the FIFO into dest once every block
// that arrived is in (tests, with no render running).
void auxInPeek(void* dest, uint32_t from, uint32_t bytes);
