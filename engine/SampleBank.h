#pragma once
// SampleBank: the eight sampler slots and the bank tail, laid out exactly as the 19996-byte
// .sbl image (little-endian, no padding): a bank file is this record written whole.
//
// The user-interface thread owns the bank: it alone allocates and frees the slot buffers.
// The render (master audio thread) reads loaded, sounding, playIndex, endIndex,
// processedBytes and the processed samples, and writes playIndex, sounding, mixLeft and
// mixRight; those fields are Shared (same size and layout as the plain u32). A slot's
// buffers are replaced or freed only while its sounding is 0 and after the render has
// finished the block it was working on.
//
// The 32-bit handle fields (unprocessed, processed, picture) are part of the image but
// cannot hold a pointer: the run-time buffers live beside the bank in sampleBuffers.
#include "engine/Shared.h"

#include <cstddef>
#include <cstdint>

// Qt defines `slots` as a keyword macro; the bank's field keeps its name in files that
// include Qt before this header, and code there reaches the slots through sampleSlot().
#pragma push_macro("slots")
#undef slots

inline constexpr uint32_t kSampleSlots = 8;

#pragma pack(push, 4)
struct SampleSlot {
    uint32_t unprocessed;             // handle (image only)
    uint32_t processed;               // handle (image only)
    uint32_t startIndex;              // where a trigger starts, in samples
    Shared<uint32_t> playIndex;       // the render's read position, in samples
    Shared<uint32_t> endIndex;        // end of the sound in samples
    Shared<uint32_t> processedBytes;  // byte length of the processed sound
    uint32_t unprocessedBytes;
    Shared<uint32_t> loaded;          // the slot holds a sound
    Shared<uint32_t> sounding;        // the slot sounds
    char sourcePath[1024];
    char name[256];
    char rawPath[1024];
    uint8_t reserved1[16];
    double volume;                    // 0.0 .. 2.0
    double pan;                       // 0.0 left .. 1.0 right
    double cutoff;                    // 0 .. 7000 (control value)
    double resonance;                 // 0.0 .. 1.0
    double startPitch;                // 0.5 .. 1.5
    double endPitch;                  // 0.5 .. 1.5
    uint32_t tiePitch;
    uint32_t filterType;              // 0 off, 1 low-pass, 2 high-pass, 3 band-pass, 4 notch
    uint8_t reserved2[80];
    uint32_t picture;                 // handle (image only)
};

struct SampleBank {
    SampleSlot slots[kSampleSlots];
    double mixLeft;                   // the render's sums of the current frame
    double mixRight;
    uint32_t sampleMemoryUsed;        // bytes held by all slot buffers
    uint32_t selectedBank;
    Shared<uint32_t> samplerToMonitor; // the panel's "Monitor" switch: samples leave the master
};
#pragma pack(pop)

static_assert(sizeof(Shared<uint32_t>) == 4 && alignof(Shared<uint32_t>) == 4);
static_assert(sizeof(SampleSlot) == 2496);
static_assert(offsetof(SampleSlot, unprocessed) == 0);
static_assert(offsetof(SampleSlot, processed) == 4);
static_assert(offsetof(SampleSlot, startIndex) == 8);
static_assert(offsetof(SampleSlot, playIndex) == 12);
static_assert(offsetof(SampleSlot, endIndex) == 16);
static_assert(offsetof(SampleSlot, processedBytes) == 20);
static_assert(offsetof(SampleSlot, unprocessedBytes) == 24);
static_assert(offsetof(SampleSlot, loaded) == 28);
static_assert(offsetof(SampleSlot, sounding) == 32);
static_assert(offsetof(SampleSlot, sourcePath) == 36);
static_assert(offsetof(SampleSlot, name) == 1060);
static_assert(offsetof(SampleSlot, rawPath) == 1316);
static_assert(offsetof(SampleSlot, reserved1) == 2340);
static_assert(offsetof(SampleSlot, volume) == 2356);
static_assert(offsetof(SampleSlot, pan) == 2364);
static_assert(offsetof(SampleSlot, cutoff) == 2372);
static_assert(offsetof(SampleSlot, resonance) == 2380);
static_assert(offsetof(SampleSlot, startPitch) == 2388);
static_assert(offsetof(SampleSlot, endPitch) == 2396);
static_assert(offsetof(SampleSlot, tiePitch) == 2404);
static_assert(offsetof(SampleSlot, filterType) == 2408);
static_assert(offsetof(SampleSlot, reserved2) == 2412);
static_assert(offsetof(SampleSlot, picture) == 2492);
static_assert(sizeof(SampleBank) == 19996);
static_assert(offsetof(SampleBank, mixLeft) == 19968);
static_assert(offsetof(SampleBank, mixRight) == 19976);
static_assert(offsetof(SampleBank, sampleMemoryUsed) == 19984);
static_assert(offsetof(SampleBank, selectedBank) == 19988);
static_assert(offsetof(SampleBank, samplerToMonitor) == 19992);

// The run-time buffers of one slot: interleaved 16-bit stereo at 44100 Hz. Store a new
// processed buffer with publish() before setting loaded; the render reads it with acquire.
struct SampleSlotBuffers {
    Shared<int16_t*> unprocessed;
    Shared<int16_t*> processed;
};

// The program's one bank (zeroed at start-up) and its slot buffers, indexed by slot. Each
// slot starts on a cache line (2496 = 39 x 64), so the fields the render reads share one.
alignas(64) inline SampleBank sampleBank;
inline SampleSlotBuffers sampleBuffers[kSampleSlots];

// Slot k of the program's bank (usable where Qt's `slots` keyword is defined).
inline SampleSlot& sampleSlot(uint32_t k) { return sampleBank.slots[k]; }

#pragma pop_macro("slots")
