#pragma once
// Shared<T>: one value shared between the main, refresh and audio threads.
// Every access is a relaxed atomic load or store: each field has one writer and the
// readers only need to see some recent value. Copying a Shared copies the value, so a
// record built from Shared fields (a Deck) can be copied whole. There is no += on purpose:
// a load and a store are not one atomic step, so only the field's one writer may do
// `x = x.load() + n`.
#include <atomic>
#include <type_traits>

template <typename T>
class Shared {
    static_assert(std::is_trivially_copyable_v<T>);

public:
    constexpr Shared() noexcept : value_(T{}) {}
    constexpr Shared(T v) noexcept : value_(v) {}
    Shared(const Shared& other) noexcept : value_(other.load()) {}
    Shared& operator=(const Shared& other) noexcept
    {
        store(other.load());
        return *this;
    }
    Shared& operator=(T v) noexcept
    {
        store(v);
        return *this;
    }

    operator T() const noexcept { return load(); }
    T load() const noexcept { return value_.load(std::memory_order_relaxed); }
    void store(T v) noexcept { value_.store(v, std::memory_order_relaxed); }

    // Publishing a buffer needs release on the store and acquire on the load.
    void publish(T v) noexcept { value_.store(v, std::memory_order_release); }
    T acquire() const noexcept { return value_.load(std::memory_order_acquire); }

    // Stores desired only while the value is still expected; true when it did.
    bool exchangeIf(T expected, T desired) noexcept
    {
        return value_.compare_exchange_strong(expected, desired, std::memory_order_relaxed);
    }

private:
    std::atomic<T> value_;
};
