#include "engine/AuxInFifo.h"

#include <cstring>

void auxInAppend(const void* block, uint32_t bytes)
{
    std::lock_guard<std::mutex> guard(auxInFifo.lock);
    const uint32_t at = auxInFifo.writeOffset;
    const uint32_t room = at < kAuxInFifoBytes ? kAuxInFifoBytes - at : 0;
    const uint32_t n = bytes < room ? bytes : room;
    std::memcpy(auxInFifo.data + at, block, n);
    uint64_t next = uint64_t(at) + bytes;
    if (next + bytes > kAuxInFifoBytes)
        next = 0;
    auxInFifo.writeOffset = static_cast<uint32_t>(next);
    auxInFifo.dataArrived = 1;
}

void auxInRewind()
{
    std::lock_guard<std::mutex> guard(auxInFifo.lock);
    auxInFifo.writeOffset = 0;
}

void auxInClear()
{
    std::lock_guard<std::mutex> guard(auxInFifo.lock);
    auxInFifo.writeOffset = 0;
    auxInFifo.dataArrived = 0;
}

bool auxInTakeBlock(int16_t* dest, uint32_t bytes)
{
    std::lock_guard<std::mutex> guard(auxInFifo.lock);
    if (!auxInFifo.dataArrived.load())
        return false;
    const uint32_t n = bytes < kAuxInFifoBytes ? bytes : kAuxInFifoBytes;
    std::memcpy(dest, auxInFifo.data, n);
    std::memset(reinterpret_cast<uint8_t*>(dest) + n, 0, bytes - n);
    std::memmove(auxInFifo.data, auxInFifo.data + n, kAuxInFifoBytes - n);
    auxInFifo.writeOffset = auxInFifo.writeOffset > n ? auxInFifo.writeOffset - n : 0;
    return true;
}
