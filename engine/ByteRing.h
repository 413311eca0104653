#pragma once
// ByteRing: a lock-free ring of bytes between one producer thread and one consumer thread
// (the recorder's tap and its file writer, the aux-in input and the render). Neither side
// ever waits: a write that does not fit is refused whole, a read takes what is there.
//
// The producer alone moves `written`, the consumer alone moves `taken`; each publishes its
// index with release after touching the bytes, and reads the other's with acquire before
// touching them. The storage is part of the ring: nothing is allocated.
#include <atomic>
#include <cstdint>
#include <cstring>

template <uint32_t Capacity>
class ByteRing {
    static_assert(Capacity > 0 && (Capacity & (Capacity - 1)) == 0, "a power of two");

public:
    // Empties the ring. Neither side may run meanwhile.
    void clear()
    {
        written_.store(0, std::memory_order_relaxed);
        taken_.store(0, std::memory_order_relaxed);
    }

    // Producer: appends all n bytes, or nothing when they do not fit.
    bool write(const void* from, uint32_t n) { return write(from, n, nullptr, 0); }

    // Producer: appends two pieces (a record's head and body), both or neither; the
    // consumer sees them together.
    bool write(const void* first, uint32_t n1, const void* second, uint32_t n2)
    {
        const uint64_t w = written_.load(std::memory_order_relaxed);
        const uint64_t t = taken_.load(std::memory_order_acquire);
        if (uint64_t(n1) + n2 > Capacity - (w - t))
            return false;
        copyIn(w, static_cast<const uint8_t*>(first), n1);
        if (n2)
            copyIn(w + n1, static_cast<const uint8_t*>(second), n2);
        written_.store(w + n1 + n2, std::memory_order_release);
        return true;
    }

    // Consumer: copies up to n waiting bytes to `to` without taking them; returns the count.
    uint32_t peek(void* to, uint32_t n) const
    {
        const uint64_t t = taken_.load(std::memory_order_relaxed);
        const uint32_t have = uint32_t(written_.load(std::memory_order_acquire) - t);
        if (n > have)
            n = have;
        copyOut(t, static_cast<uint8_t*>(to), n);
        return n;
    }

    // Consumer: drops n waiting bytes (at most those waiting).
    void consume(uint32_t n)
    {
        const uint64_t t = taken_.load(std::memory_order_relaxed);
        const uint32_t have = uint32_t(written_.load(std::memory_order_acquire) - t);
        taken_.store(t + (n < have ? n : have), std::memory_order_release);
    }

    // Consumer: peek and consume in one.
    uint32_t read(void* to, uint32_t n)
    {
        n = peek(to, n);
        consume(n);
        return n;
    }

private:
    void copyIn(uint64_t at, const uint8_t* from, uint32_t n)
    {
        if (n == 0)
            return;
        const uint32_t i = uint32_t(at & (Capacity - 1));
        const uint32_t first = n < Capacity - i ? n : Capacity - i;
        std::memcpy(storage_ + i, from, first);
        std::memcpy(storage_, from + first, n - first);
    }
    void copyOut(uint64_t at, uint8_t* to, uint32_t n) const
    {
        if (n == 0)
            return;
        const uint32_t i = uint32_t(at & (Capacity - 1));
        const uint32_t first = n < Capacity - i ? n : Capacity - i;
        std::memcpy(to, storage_ + i, first);
        std::memcpy(to + first, storage_, n - first);
    }

    alignas(64) uint8_t storage_[Capacity];
    std::atomic<uint64_t> written_{0};  // producer
    std::atomic<uint64_t> taken_{0};    // consumer
};
