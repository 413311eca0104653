#pragma once
// The real-time guard of the audio threads.
//
// Code that runs inside an audio callback must not allocate, lock, wait, log or touch a
// file: any of them can stall the callback past its deadline. The backends run the whole
// output and input callbacks inside a RealTimeScope. Inside one, every allocation through
// operator new, every blocking lock of an EngineLock (the engine's mutexes; only the tempo
// feed's worker, off the audio threads, waits on a std::mutex with its condition variable),
// and every file access or log line of the program's own helpers is an offence: it is counted (realTimeOffences), and in the
// sanitizer builds it aborts the program at once. The guard stays on in every build; the
// check costs one thread-local load where an offence could happen.
//
// The one allowed exception is EngineLock::tryLock, which never waits (the aux-in FIFO
// between the input callback and the render uses it).
#include <atomic>
#include <cstdint>
#include <mutex>

enum class RealTimeOffence : uint32_t { Allocation, Lock, FileAccess, Logging };
inline constexpr uint32_t kRealTimeOffenceKinds = 4;

// True while the current thread runs real-time code.
inline thread_local bool realTimeThread = false;

inline bool onRealTimeThread() { return realTimeThread; }

// Marks the current thread as real-time for the lifetime of the scope. Nests. Entering
// one also links the counting operator new into the program (RealTime.cpp).
class RealTimeScope {
public:
    RealTimeScope() noexcept;
    ~RealTimeScope() { realTimeThread = previous_; }
    RealTimeScope(const RealTimeScope&) = delete;
    RealTimeScope& operator=(const RealTimeScope&) = delete;

private:
    bool previous_;
};

// Counts one offence (and aborts where offences abort). Called only on a real-time thread.
void noteRealTimeOffence(RealTimeOffence kind) noexcept;

// Marks the place of a possible offence: counted only on a real-time thread.
inline void guardNotRealTime(RealTimeOffence kind) noexcept
{
    if (realTimeThread) [[unlikely]]
        noteRealTimeOffence(kind);
}

// The offences of one kind counted since the start or the last reset (the tests' hook).
uint64_t realTimeOffences(RealTimeOffence kind) noexcept;
uint64_t realTimeOffenceTotal() noexcept;
void resetRealTimeOffences() noexcept;

// While one lives, offences are only counted, even in the sanitizer builds: the guard's
// own test commits them on purpose to prove they are seen.
class RealTimeOffenceTrial {
public:
    RealTimeOffenceTrial() noexcept;
    ~RealTimeOffenceTrial();
    RealTimeOffenceTrial(const RealTimeOffenceTrial&) = delete;
    RealTimeOffenceTrial& operator=(const RealTimeOffenceTrial&) = delete;

private:
    bool previous_;
};

// The program's own mutex: lock() on a real-time thread is an offence; tryLock() never
// waits and is allowed everywhere. Satisfies Lockable (std::lock_guard works).
class EngineLock {
public:
    void lock()
    {
        guardNotRealTime(RealTimeOffence::Lock);
        mutex_.lock();
    }
    bool tryLock() noexcept { return mutex_.try_lock(); }
    bool try_lock() noexcept { return tryLock(); }
    void unlock() noexcept { mutex_.unlock(); }

private:
    std::mutex mutex_;
};

// Sets flush-to-zero and denormals-are-zero for the calling thread. Every audio thread
// calls it once when it starts: the filters' decaying tails would otherwise run into
// denormal numbers, which cost a hundred times more per operation.
void enableFlushToZero() noexcept;
