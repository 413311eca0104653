#pragma once
// The real-time guard of the audio threads.
//
// Code that runs inside an audio callback must not allocate, lock (the aux-in FIFO lock
// excepted), wait or touch a file. The callbacks mark their thread with a RealTimeScope;
// helpers that allocate, lock or open files call MIXORA_ASSERT_NOT_REALTIME() so that a
// debug build stops at the first offence instead of glitching under load.
#include <cassert>

// True while the current thread runs real-time code.
inline thread_local bool realTimeThread = false;

inline bool onRealTimeThread() { return realTimeThread; }

// Marks the current thread as real-time for the lifetime of the scope. Nests.
class RealTimeScope {
public:
    RealTimeScope() noexcept : previous_(realTimeThread) { realTimeThread = true; }
    ~RealTimeScope() { realTimeThread = previous_; }
    RealTimeScope(const RealTimeScope&) = delete;
    RealTimeScope& operator=(const RealTimeScope&) = delete;

private:
    bool previous_;
};

#define MIXORA_ASSERT_NOT_REALTIME() \
    assert(!onRealTimeThread() && "allocation, lock, wait or file access on an audio thread")

// Sets flush-to-zero and denormals-are-zero for the calling thread. Every audio thread
// calls it once when it starts: the filters' decaying tails would otherwise run into
// denormal numbers, which cost a hundred times more per operation.
void enableFlushToZero() noexcept;
