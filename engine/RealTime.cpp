#include "engine/RealTime.h"

#include <cstdlib>
#include <cstring>
#include <new>

#include <unistd.h>

#if defined(__SSE__) || defined(__x86_64__)
#include <xmmintrin.h>
#endif

namespace {

std::atomic<uint64_t> offences[kRealTimeOffenceKinds];

// The sanitizer builds stop at the first offence, where the stack still shows it.
#if defined(MIXORA_REALTIME_ABORTS)
std::atomic<bool> offencesAbort{true};
#else
std::atomic<bool> offencesAbort{false};
#endif

// Every allocation of the program passes here; those made on a real-time thread are
// offences. malloc and free pair with every form below, which the address sanitizer checks.
void* countedAllocation(std::size_t n) noexcept
{
    guardNotRealTime(RealTimeOffence::Allocation);
    return std::malloc(n ? n : 1);
}

}  // namespace

void* operator new(std::size_t n)
{
    if (void* p = countedAllocation(n))
        return p;
    throw std::bad_alloc();
}
void* operator new[](std::size_t n) { return operator new(n); }
void* operator new(std::size_t n, const std::nothrow_t&) noexcept { return countedAllocation(n); }
void* operator new[](std::size_t n, const std::nothrow_t&) noexcept { return countedAllocation(n); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { std::free(p); }

RealTimeScope::RealTimeScope() noexcept : previous_(realTimeThread)
{
    realTimeThread = true;
}

void noteRealTimeOffence(RealTimeOffence kind) noexcept
{
    offences[uint32_t(kind)].fetch_add(1, std::memory_order_relaxed);
    if (offencesAbort.load(std::memory_order_relaxed)) {
        static const char* const names[] = {"an allocation", "a lock", "a file access", "a log line"};
        // Plain writes: stdio may allocate or lock, and this runs on the offending thread.
        const char* name = names[uint32_t(kind)];
        const char head[] = "mixora: real-time offence: ";
        const char tail[] = " on an audio thread\n";
        (void)!::write(2, head, sizeof head - 1);
        (void)!::write(2, name, std::strlen(name));
        (void)!::write(2, tail, sizeof tail - 1);
        std::abort();
    }
}

uint64_t realTimeOffences(RealTimeOffence kind) noexcept
{
    return offences[uint32_t(kind)].load(std::memory_order_relaxed);
}

uint64_t realTimeOffenceTotal() noexcept
{
    uint64_t total = 0;
    for (const auto& n : offences)
        total += n.load(std::memory_order_relaxed);
    return total;
}

void resetRealTimeOffences() noexcept
{
    for (auto& n : offences)
        n.store(0, std::memory_order_relaxed);
}

RealTimeOffenceTrial::RealTimeOffenceTrial() noexcept : previous_(offencesAbort.exchange(false)) {}

RealTimeOffenceTrial::~RealTimeOffenceTrial()
{
    offencesAbort.store(previous_);
}

void enableFlushToZero() noexcept
{
#if defined(__SSE__) || defined(__x86_64__)
    // MXCSR bit 15 is flush-to-zero, bit 6 denormals-are-zero.
    _mm_setcsr(_mm_getcsr() | 0x8040u);
#elif defined(__aarch64__)
    uint64_t fpcr;
    asm volatile("mrs %0, fpcr" : "=r"(fpcr));
    asm volatile("msr fpcr, %0" ::"r"(fpcr | (1ull << 24)));
#endif
}
