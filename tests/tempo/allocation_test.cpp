// After BPM_Create the library allocates nothing: not per sample, not per frame, not when
// a parameter changes.
#include "tempo/TempoProbe.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>
#include <vector>

#include "tests/tempo/synthetic_drums.h"

namespace {

std::atomic<bool> counting{false};
std::atomic<int> allocations{0};

void* allocate(std::size_t size)
{
    if (counting.load(std::memory_order_relaxed))
        allocations.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(size ? size : 1))
        return p;
    throw std::bad_alloc();
}

} // namespace

void* operator new(std::size_t size) { return allocate(size); }
void* operator new[](std::size_t size) { return allocate(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept
{
    try {
        return allocate(size);
    } catch (...) {
        return nullptr;
    }
}
void* operator new[](std::size_t size, const std::nothrow_t& tag) noexcept { return operator new(size, tag); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }

namespace {

TEST(TempoAllocation, NothingAfterCreate)
{
    const std::vector<int16_t> track = drumsynth::makeTrack({126.0, drumsynth::Style::FourOnTheFloor, 16.0});
    void* h = BPM_Create();
    ASSERT_NE(h, nullptr);

    counting = true;
    BPM_setFFTParameter(h, 1, 16.0);
    BPM_setParameter(h, 6, 1.0);  // the envelope analysers too
    for (int16_t s : track)
        BPM_AddSample(h, s);
    BPM_setFFTParameter(h, 2, 0.0);
    BPM_setParameter(h, 4, 1.0);
    for (int16_t s : track)
        BPM_AddSample(h, s);
    const double tempo = BPM_getParameter(h, 0);
    counting = false;

    EXPECT_GT(tempo, 0.0);
    EXPECT_EQ(allocations.load(), 0);
    BPM_Destroy(h);

    // The counter sees the library's own allocation.
    counting = true;
    void* another = BPM_Create();
    counting = false;
    EXPECT_EQ(allocations.load(), 1);
    BPM_Destroy(another);
}

} // namespace
