#pragma once
// The messages of one MIDI port on their way from RtMidi's thread (the one producer) to
// the main thread (the one consumer), without a lock. A full queue drops the newest
// message: a controller cannot outrun a consumer that drains every pass, and nothing waits.
#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>

struct MidiQueueMessage {
    uint8_t bytes[3] = {0, 0, 0};
    uint8_t size = 0;  // 0 to 3; longer messages (system exclusive) arrive as size 0
};

class MidiQueue {
public:
    static constexpr size_t Capacity = 1024;

    // Producer only. False when full.
    bool push(const uint8_t* bytes, size_t size)
    {
        const size_t tail = tail_.load(std::memory_order_relaxed);
        const size_t next = (tail + 1) % Capacity;
        if (next == head_.load(std::memory_order_acquire))
            return false;
        MidiQueueMessage& m = slots_[tail];
        m.size = size <= 3 ? uint8_t(size) : 0;
        for (size_t i = 0; i < m.size; ++i)
            m.bytes[i] = bytes[i];
        tail_.store(next, std::memory_order_release);
        return true;
    }

    // Consumer only. False when empty.
    bool pop(MidiQueueMessage& out)
    {
        const size_t head = head_.load(std::memory_order_relaxed);
        if (head == tail_.load(std::memory_order_acquire))
            return false;
        out = slots_[head];
        head_.store((head + 1) % Capacity, std::memory_order_release);
        return true;
    }

private:
    std::array<MidiQueueMessage, Capacity> slots_{};
    std::atomic<size_t> head_{0}, tail_{0};
};
