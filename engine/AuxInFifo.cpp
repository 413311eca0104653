#include "engine/AuxInFifo.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr uint32_t kMask = kAuxInFifoBytes - 1;
static_assert((kAuxInFifoBytes & kMask) == 0);

// Copies between a linear buffer and logical offsets of the ring, in up to two pieces.
void readRing(uint8_t* dest, uint32_t from, uint32_t n)
{
    const uint32_t at = (auxInFifo.base + from) & kMask;
    const uint32_t first = std::min(n, kAuxInFifoBytes - at);
    std::memcpy(dest, auxInFifo.data + at, first);
    std::memcpy(dest + first, auxInFifo.data, n - first);
}

void writeRing(uint32_t to, const uint8_t* src, uint32_t n)
{
    const uint32_t at = (auxInFifo.base + to) & kMask;
    const uint32_t first = std::min(n, kAuxInFifoBytes - at);
    std::memcpy(auxInFifo.data + at, src, first);
    std::memcpy(auxInFifo.data, src + first, n - first);
}

// Logical shift down by n bytes: logical j takes logical j + n for j < size - n, and the
// last n logical bytes keep their content.
void shiftDown(uint32_t n)
{
    if (n == 0 || n >= kAuxInFifoBytes)
        return;
    if (n > kAuxInFifoBytes / 2) {
        // Never with real block sizes: straighten the ring and move the bytes.
        std::rotate(auxInFifo.data, auxInFifo.data + auxInFifo.base, auxInFifo.data + kAuxInFifoBytes);
        auxInFifo.base = 0;
        std::memmove(auxInFifo.data, auxInFifo.data + n, kAuxInFifoBytes - n);
        return;
    }
    // The consumed head is overwritten with the tail, then becomes the new tail.
    for (uint32_t done = 0; done < n;) {
        uint8_t chunk[4096];
        const uint32_t len = std::min<uint32_t>(sizeof chunk, n - done);
        readRing(chunk, kAuxInFifoBytes - n + done, len);
        writeRing(done, chunk, len);
        done += len;
    }
    auxInFifo.base = (auxInFifo.base + n) & kMask;
}

// Consumer side: every block that arrived, in order, then a rewind asked for meanwhile.
void takeArrivals()
{
    uint32_t bytes = 0;
    while (auxInFifo.arriving.read(&bytes, sizeof bytes) == sizeof bytes) {
        const uint32_t stored = std::min(bytes, kAuxInFifoBytes);
        const uint32_t at = auxInFifo.writeOffset;
        const uint32_t room = at < kAuxInFifoBytes ? kAuxInFifoBytes - at : 0;
        const uint32_t kept = std::min(stored, room);
        for (uint32_t done = 0; done < kept;) {
            uint8_t chunk[4096];
            const uint32_t len = auxInFifo.arriving.read(chunk, std::min<uint32_t>(sizeof chunk, kept - done));
            writeRing(at + done, chunk, len);
            done += len;
        }
        auxInFifo.arriving.consume(stored - kept);
        uint64_t next = uint64_t(at) + bytes;
        if (next + bytes > kAuxInFifoBytes)
            next = 0;
        auxInFifo.writeOffset = static_cast<uint32_t>(next);
    }
    const uint32_t asked = auxInFifo.rewindsAsked.load();
    if (asked != auxInFifo.rewindsDone) {
        auxInFifo.rewindsDone = asked;
        auxInFifo.writeOffset = 0;
    }
}

}  // namespace

void auxInAppend(const void* block, uint32_t bytes)
{
    // A block larger than the FIFO only ever keeps its head.
    const uint32_t n = std::min(bytes, kAuxInFifoBytes);
    if (auxInFifo.arriving.write(&bytes, sizeof bytes, block, n))
        auxInFifo.dataArrived = 1;
}

void auxInRewind()
{
    auxInFifo.rewindsAsked = auxInFifo.rewindsAsked.load() + 1;
}

void auxInClear()
{
    // What arrived before is in the buffer, as if appended at once; only the offsets go.
    takeArrivals();
    auxInFifo.rewindsDone = auxInFifo.rewindsAsked.load();
    auxInFifo.writeOffset = 0;
    auxInFifo.dataArrived = 0;
}

bool auxInTakeBlock(int16_t* dest, uint32_t bytes)
{
    takeArrivals();
    if (!auxInFifo.dataArrived.load())
        return false;
    const uint32_t n = std::min(bytes, kAuxInFifoBytes);
    readRing(reinterpret_cast<uint8_t*>(dest), 0, n);
    shiftDown(n);
    auxInFifo.writeOffset = auxInFifo.writeOffset > n ? auxInFifo.writeOffset - n : 0;
    return true;
}

uint32_t auxInWriteOffset()
{
    takeArrivals();
    return auxInFifo.writeOffset;
}

void auxInPeek(void* dest, uint32_t from, uint32_t bytes)
{
    takeArrivals();
    const uint32_t n = from < kAuxInFifoBytes ? std::min(bytes, kAuxInFifoBytes - from) : 0;
    readRing(static_cast<uint8_t*>(dest), from, n);
}
