#include "engine/SamplerMix.h"

#include "engine/SampleBank.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

static_assert(kSampleSlots == 8);

void SamplerMix::begin()
{
    for (uint32_t k = 0; k < kSampleSlots; ++k) {
        const SampleSlot& slot = sampleBank.slots[k];
        Voice& v = voices_[k];
        v.active = slot.loaded.load() && slot.sounding.load();
        v.ended = false;
        if (!v.active)
            continue;
        v.samples = sampleBuffers[k].processed.acquire();
        v.available = slot.processedBytes.load() / 2;
        v.endIndex = slot.endIndex.load();
        v.startIndex = v.index = slot.playIndex.load();
    }
}

// Frame by frame: reads past processedBytes (or with no buffer) add silence, and the
// sound ends on the frame whose step reaches endIndex.
void SamplerMix::addSlow(Voice& v, int32_t (*sums)[2], uint32_t n)
{
    for (uint32_t i = 0; i < n && !v.ended; ++i) {
        const uint32_t index = v.index;
        if (v.samples && uint64_t(index) + 1 < v.available) {
            sums[i][0] += v.samples[index];
            sums[i][1] += v.samples[index + 1];
        } else if (v.samples && index < v.available) {
            sums[i][0] += v.samples[index];
        }
        v.index = index + 2;
        if (v.index >= v.endIndex) {
            v.ended = true;
            v.index = 0;
        }
    }
}

void SamplerMix::addChunk(int32_t (*sums)[2], uint32_t n)
{
    // The usual case: all n frames of a slot inside its buffer and before its end (which
    // also rules out a wrap of the index). Those slots are added together below, as runs.
    const int16_t* runs[kSampleSlots];
    uint32_t runCount = 0;
    for (Voice& v : voices_) {
        if (!v.active || v.ended)
            continue;
        const uint64_t last = uint64_t(v.index) + 2 * uint64_t(n);
        if (!v.samples || last > v.available || last >= v.endIndex) {
            addSlow(v, sums, n);
            continue;
        }
        runs[runCount++] = v.samples + v.index;
        v.index = uint32_t(last);
    }
    if (runCount == 0)
        return;
    int32_t* acc = &sums[0][0];
    uint32_t j = 0;
#if defined(__SSE2__)
    // Four frames at a time: each run's eight samples widened to 32 bits and added.
    for (; j + 8 <= 2 * n; j += 8) {
        __m128i* a = reinterpret_cast<__m128i*>(acc + j);
        __m128i lo = _mm_loadu_si128(a);
        __m128i hi = _mm_loadu_si128(a + 1);
        for (uint32_t r = 0; r < runCount; ++r) {
            const __m128i s = _mm_loadu_si128(reinterpret_cast<const __m128i*>(runs[r] + j));
            lo = _mm_add_epi32(lo, _mm_srai_epi32(_mm_unpacklo_epi16(s, s), 16));
            hi = _mm_add_epi32(hi, _mm_srai_epi32(_mm_unpackhi_epi16(s, s), 16));
        }
        _mm_storeu_si128(a, lo);
        _mm_storeu_si128(a + 1, hi);
    }
#endif
    for (; j < 2 * n; ++j)
        for (uint32_t r = 0; r < runCount; ++r)
            acc[j] += runs[r][j];
}

void SamplerMix::finish()
{
    for (uint32_t k = 0; k < kSampleSlots; ++k) {
        const Voice& v = voices_[k];
        if (!v.active)
            continue;
        SampleSlot& slot = sampleBank.slots[k];
        // A trigger or stop during the block moved playIndex: the slot is the user's.
        if (slot.playIndex.exchangeIf(v.startIndex, v.index) && v.ended)
            slot.sounding = 0;
    }
}
