#pragma once
// Shared<T>: one value shared between the main, refresh and audio threads.
// Every access is a relaxed atomic load or store: each field has one writer and the
// readers only need to see some recent value. Copying a Shared copies the value, so a
// record built from Shared fields (a Deck) can be copied whole.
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
    T load() const noexcept
    {
#if defined(__x86_64__) && defined(__GNUC__) && !defined(__SANITIZE_THREAD__)
        // An aligned 8-byte move is atomic; GCC would route the double through an
        // integer register first (two instructions instead of one on the render's path).
        // Thread-sanitizer builds keep the atomic, which the sanitizer can see.
        if constexpr (std::is_same_v<T, double>) {
            double v;
            asm volatile("movsd %1, %0" : "=x"(v) : "m"(value_));
            return v;
        }
#endif
        return value_.load(std::memory_order_relaxed);
    }
    void store(T v) noexcept
    {
#if defined(__x86_64__) && defined(__GNUC__) && !defined(__SANITIZE_THREAD__)
        if constexpr (std::is_same_v<T, double>) {
            asm volatile("movsd %1, %0" : "=m"(value_) : "x"(v));
            return;
        }
#endif
        value_.store(v, std::memory_order_relaxed);
    }

    // Publishing a buffer needs release on the store and acquire on the load.
    void publish(T v) noexcept { value_.store(v, std::memory_order_release); }
    T acquire() const noexcept { return value_.load(std::memory_order_acquire); }

    // Stores desired only while the value is still expected; true when it did.
    bool exchangeIf(T expected, T desired) noexcept
    {
        return value_.compare_exchange_strong(expected, desired, std::memory_order_relaxed);
    }

    Shared& operator+=(T v) noexcept
    {
        store(load() + v);
        return *this;
    }
    Shared& operator-=(T v) noexcept
    {
        store(load() - v);
        return *this;
    }

private:
    std::atomic<T> value_;
};
