// The nine entry points as the program sees them: initial values, parameter tables,
// truncation and rejection rules, and the exports of the built shared object.
#include "tempo/Fft.h"
#include "tempo/TempoProbe.h"

#include <gtest/gtest.h>

#include <dlfcn.h>

#include <cmath>
#include <cstdio>
#include <memory>
#include <set>
#include <string>

#include "tests/tempo/synthetic_drums.h"

namespace {

// Ties a handle to BPM_Destroy, so the instance is freed also when an ASSERT leaves the test
// early.
struct HandleDeleter {
    void operator()(void* h) const { BPM_Destroy(h); }
};
using Handle = std::unique_ptr<void, HandleDeleter>;

Handle create()
{
    return Handle(BPM_Create());
}

// The handle is the fft object itself behind a void pointer, so the cast must name that exact
// type. Tests use it to reach state that the entry points do not return.
tempoprobe::fft& inside(const Handle& h)
{
    return *static_cast<tempoprobe::fft*>(h.get());
}

// One row: set up an instance, then read a parameter back.
struct ReadCase {
    const char* name;
    void (*prepare)(void* h);
    bool frameTable;  // BPM_getFFTParameter instead of BPM_getParameter
    int id;
    double expected;
};

void nothing(void*) {}
void setMinTempo(void* h) { BPM_setParameter(h, 7, 100.0); }
void setMaxTempo(void* h) { BPM_setParameter(h, 8, 150.0); }
// Written straight into the detection, because the cap of 99 applies on reading, while a decision
// can store a confidence as high as 199.
void internalConfidence150(void* h) { static_cast<tempoprobe::fft*>(h)->detection.confidence = 150.0f; }
void internalConfidence57(void* h) { static_cast<tempoprobe::fft*>(h)->detection.confidence = 57.25f; }
void combHalf(void* h) { BPM_setParameter(h, 5, 0.5); }
void combJustAbove(void* h) { BPM_setParameter(h, 5, 0.5000001); }
void envelopesOn(void* h) { BPM_setParameter(h, 6, 1.0); }
void envelopesHalf(void* h) { BPM_setParameter(h, 6, 0.5); }
void sixteenBuffers(void* h) { BPM_setFFTParameter(h, 1, 16.0); }
void countTruncated(void* h) { BPM_setFFTParameter(h, 1, 7.9); }
// Truncation comes first: 0.9 becomes 0, which is below the accepted range of 1 to 16.
void countZero(void* h) { BPM_setFFTParameter(h, 1, 0.9); }
void countSeventeen(void* h) { BPM_setFFTParameter(h, 1, 17.0); }
// Converting NaN to an integer is undefined in C++, so it has to be turned away before the
// truncation.
void countNaN(void* h) { BPM_setFFTParameter(h, 1, std::nan("")); }
void lengthOther(void* h) { BPM_setFFTParameter(h, 0, 512.0); }
void lengthTruncated(void* h) { BPM_setFFTParameter(h, 0, 1024.9); }
void windowNuttall(void* h) { BPM_setFFTParameter(h, 2, 0.7); }
void windowTwo(void* h) { BPM_setFFTParameter(h, 2, 2.0); }
// Truncation goes toward 0, so -0.5 selects window 0; rounding down would give -1 instead.
void windowNegative(void* h) { BPM_setFFTParameter(h, 2, -0.5); }

// Rows start from a new instance, so a rejected write shows up as the creation value: 2 buffers,
// window 1 or length 1024. The write-only tempo limits read back 0 in spite of the write.
const ReadCase kReadCases[] = {
    {"fresh tempo", nothing, false, 0, 0.0},
    {"fresh confidence", nothing, false, 1, 0.0},
    {"fresh beat counter", nothing, false, 2, 0.0},
    {"fresh beat time", nothing, false, 3, 0.0},
    {"reset reads 0", nothing, false, 4, 0.0},
    {"comb on at creation", nothing, false, 5, 1.0},
    {"envelopes off at creation", nothing, false, 6, 0.0},
    {"min tempo write-only", setMinTempo, false, 7, 0.0},
    {"max tempo write-only", setMaxTempo, false, 8, 0.0},
    {"unknown id", nothing, false, 9, 0.0},
    {"negative id", nothing, false, -1, 0.0},
    {"confidence 150 reads 99", internalConfidence150, false, 1, 99.0},
    {"confidence below the cap", internalConfidence57, false, 1, 57.25},
    {"comb 0.5 is off", combHalf, false, 5, 0.0},
    {"comb just above 0.5 is on", combJustAbove, false, 5, 1.0},
    {"envelopes on", envelopesOn, false, 6, 1.0},
    {"envelopes 0.5 stay off", envelopesHalf, false, 6, 0.0},
    {"frame length", nothing, true, 0, 1024.0},
    {"two buffers at creation", nothing, true, 1, 2.0},
    {"Hamming window at creation", nothing, true, 2, 1.0},
    {"unknown frame id", nothing, true, 3, 0.0},
    {"sixteen buffers", sixteenBuffers, true, 1, 16.0},
    {"count truncated", countTruncated, true, 1, 7.0},
    {"count 0 rejected", countZero, true, 1, 2.0},
    {"count 17 rejected", countSeventeen, true, 1, 2.0},
    {"count NaN rejected", countNaN, true, 1, 2.0},
    {"length 512 rejected", lengthOther, true, 0, 1024.0},
    {"length 1024.9 truncated", lengthTruncated, true, 0, 1024.0},
    {"window 0.7 truncated to 0", windowNuttall, true, 2, 0.0},
    {"window 2 rejected", windowTwo, true, 2, 1.0},
    {"window -0.5 truncated to 0", windowNegative, true, 2, 0.0},
};

TEST(TempoInterface, ParameterTable)
{
    for (const ReadCase& c : kReadCases) {
        Handle h = create();
        ASSERT_NE(h, nullptr);
        c.prepare(h.get());
        const double got = c.frameTable ? BPM_getFFTParameter(h.get(), c.id) : BPM_getParameter(h.get(), c.id);
        EXPECT_DOUBLE_EQ(got, c.expected) << c.name;
    }
}

TEST(TempoInterface, NullDestroyIsHarmless)
{
    BPM_Destroy(nullptr);
}

// For the two switches the result is the new state, so a valid write can return 0; for the frame
// parameters 1 means accepted and 0 rejected.
TEST(TempoInterface, SetterResults)
{
    Handle h = create();
    EXPECT_EQ(BPM_setParameter(h.get(), 5, 0.0), 0);
    EXPECT_EQ(BPM_setParameter(h.get(), 5, 2.0), 1);
    EXPECT_EQ(BPM_setParameter(h.get(), 6, 1.0), 1);
    EXPECT_EQ(BPM_setParameter(h.get(), 6, -3.0), 0);
    EXPECT_EQ(BPM_setFFTParameter(h.get(), 1, 4.0), 1);
    EXPECT_EQ(BPM_setFFTParameter(h.get(), 1, 40.0), 0);
    EXPECT_EQ(BPM_setFFTParameter(h.get(), 0, 2048.0), 0);
    EXPECT_EQ(BPM_setFFTParameter(h.get(), 5, 1.0), 0);
}

TEST(TempoInterface, TempoLimitsReachEveryOnsetList)
{
    Handle h = create();
    BPM_setParameter(h.get(), 7, 95.5);
    BPM_setParameter(h.get(), 8, 170.25);
    for (const tempoprobe::bpm_beatlist& list : inside(h).detection.onsetLists) {
        EXPECT_FLOAT_EQ(list.minTempo, 95.5f);
        EXPECT_FLOAT_EQ(list.maxTempo, 170.25f);
    }
}

TEST(TempoInterface, SixteenBuffersStartStaggered)
{
    Handle h = create();
    EXPECT_EQ(inside(h).fillPosition(0), 0);
    EXPECT_EQ(inside(h).fillPosition(1), 512);
    BPM_setFFTParameter(h.get(), 1, 16.0);
    for (int b = 0; b < 16; ++b)
        EXPECT_EQ(inside(h).fillPosition(b), b * 64) << "buffer " << b;
    // Changing the count staggers the buffers again: 1024 / 3 and 2048 / 3 truncate to 341 and
    // 682.
    BPM_setFFTParameter(h.get(), 1, 3.0);
    EXPECT_EQ(inside(h).fillPosition(1), 341);
    EXPECT_EQ(inside(h).fillPosition(2), 682);
}

TEST(TempoInterface, RejectedFrameValueLeavesPartlyFilledFrames)
{
    Handle h = create();
    BPM_setFFTParameter(h.get(), 1, 16.0);
    // Ten samples stay short of the 64 that complete the first frame, so no buffer wraps or skips
    // and all have moved by exactly 10.
    for (int n = 0; n < 10; ++n)
        BPM_AddSample(h.get(), 100.0f);
    BPM_setFFTParameter(h.get(), 1, 0.0);
    BPM_setFFTParameter(h.get(), 2, 5.0);
    BPM_setFFTParameter(h.get(), 0, 2048.0);
    // A restart would read 192 here; 202 shows that none of the three rejected writes touched the
    // buffers.
    EXPECT_EQ(inside(h).fillPosition(3), 3 * 64 + 10);
    // An accepted value discards them.
    BPM_setFFTParameter(h.get(), 2, 0.0);
    EXPECT_EQ(inside(h).fillPosition(3), 3 * 64);
}

TEST(TempoInterface, ArrayReaders)
{
    // The extremes show that the sign and the full 16 bits survive, and that the index counts
    // elements, not bytes.
    const short shorts[] = {7, -32768, 32767};
    const float floats[] = {0.5f, -1.25f};
    EXPECT_EQ(getShortIntFromArray(shorts, 1), -32768);
    EXPECT_EQ(getShortIntFromArray(shorts, 2), 32767);
    EXPECT_FLOAT_EQ(getFloatFromArray(floats, 1), -1.25f);
}

TEST(TempoInterface, ResetMidStreamClearsTheTempoAndKeepsTheClock)
{
    Handle h = create();
    BPM_setFFTParameter(h.get(), 1, 16.0);
    drumsynth::SlowedFeed feed(h.get());
    const std::vector<int16_t> track = drumsynth::makeTrack({128.0, drumsynth::Style::FourOnTheFloor, 16.0});
    for (int16_t s : track)
        feed.push(s);
    // The zeros expected after the reset mean something only if the tempo and the beat counter
    // were above 0 before it.
    ASSERT_GT(BPM_getParameter(h.get(), 0), 0.0);
    ASSERT_GT(BPM_getParameter(h.get(), 2), 0.0);
    const int32_t clock = inside(h).sampleClock();

    BPM_setParameter(h.get(), 4, 1.0);
    EXPECT_EQ(BPM_getParameter(h.get(), 0), 0.0);
    EXPECT_EQ(BPM_getParameter(h.get(), 1), 0.0);
    EXPECT_EQ(BPM_getParameter(h.get(), 2), 0.0);
    EXPECT_EQ(BPM_getParameter(h.get(), 3), 0.0);
    EXPECT_EQ(inside(h).sampleClock(), clock);
    EXPECT_EQ(BPM_getFFTParameter(h.get(), 1), 16.0);

    // The next frame is stamped with the running clock, not with a restarted one.
    const int before = inside(h).fillPosition(0);
    for (int n = 0; n < 64; ++n)
        BPM_AddSample(h.get(), 0.0f);
    // 64 samples cannot carry a 1024-sample buffer round to the same place, so a change proves
    // that samples still go in.
    EXPECT_NE(inside(h).fillPosition(0), before);
    // A clock restarted by the reset would stamp the frame at no more than 64 / 44.1, about 1.45
    // ms.
    EXPECT_GT(inside(h).detection.lastFrameTime, clock / 44.1);
    EXPECT_LE(inside(h).detection.lastFrameTime, (clock + 64) / 44.1);
}

TEST(TempoInterface, SamplesOffTheScaleAreHeardAtFullScaleAndNaNAsSilence)
{
    // The same drum track three times: clean with loud and silent spots, and with those
    // spots written as far-off values and NaN. All three measure alike, to the last bit.
    const std::vector<int16_t> track = drumsynth::makeTrack({128.0, drumsynth::Style::FourOnTheFloor, 12.0});
    Handle clean = create(), wild = create();
    for (size_t i = 0; i < track.size(); ++i) {
        const bool loud = i % 997 == 0, silent = i % 991 == 0;
        // Silence is tested first, so index 0, a multiple of both 997 and 991, is silent in both
        // streams. The other loud spots are 32768 at odd indices and -32768 at even ones.
        BPM_AddSample(clean.get(), silent ? 0.0f : loud ? (i % 2 ? 32768.0f : -32768.0f) : float(track[i]));
        // 3.0e38 is finite but far off the scale and -INFINITY is not finite; both must count as
        // the full scale of their sign.
        BPM_AddSample(wild.get(), silent ? std::nanf("") : loud ? (i % 2 ? 3.0e38f : -INFINITY) : float(track[i]));
    }
    // If no tempo were found, both sides could hold zeros and the comparison would prove little.
    ASSERT_GT(BPM_getParameter(clean.get(), 0), 0.0);
    for (int id = 0; id <= 3; ++id)
        EXPECT_EQ(BPM_getParameter(wild.get(), id), BPM_getParameter(clean.get(), id)) << "parameter " << id;
}

TEST(TempoInterface, TempoLimitsThatAreNoNumberOrOffAnyScaleStayUsable)
{
    Handle h = create();
    BPM_setParameter(h.get(), 7, std::nan(""));
    // 1e300 does not fit into a float, so a bare conversion would give no usable number; the
    // stored limit must be finite and not below 190.
    BPM_setParameter(h.get(), 8, 1e300);
    for (const tempoprobe::bpm_beatlist& list : inside(h).detection.onsetLists) {
        EXPECT_FLOAT_EQ(list.minTempo, 80.0f) << "a NaN limit is no write";
        EXPECT_TRUE(std::isfinite(list.maxTempo));
        EXPECT_GE(list.maxTempo, 190.0f);
    }
    // The longest beat is 60000 / minTempo, 750 ms at 80 BPM, so a limit of 0 or less would leave
    // no usable beat length.
    BPM_setParameter(h.get(), 7, -1e300);
    for (const tempoprobe::bpm_beatlist& list : inside(h).detection.onsetLists)
        EXPECT_GT(list.minTempo, 0.0f);
}

// The shared object as the program loads it: exactly the nine entry points, nothing else.
TEST(TempoInterface, SharedObjectExportsExactlyTheNineEntryPoints)
{
    // The single quotes keep a path with spaces in one argument; -D lists the dynamic symbols, the
    // ones dlsym can find.
    const std::string command = std::string("nm -D --defined-only '") + TEMPOPROBE_LIBRARY + "' 2>/dev/null";
    FILE* pipe = popen(command.c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    std::set<std::string> exported;
    char line[512];
    while (std::fgets(line, sizeof line, pipe)) {
        char address[64], kind[8], name[400];
        // The widths leave one byte for the terminating zero. A defined symbol prints as address,
        // kind and name; lines with fewer fields are passed over.
        if (std::sscanf(line, "%63s %7s %399s", address, kind, name) == 3)
            exported.insert(name);
    }
    const int status = pclose(pipe);
    // Skipping needs both an empty list and a failed command, so a library that nm reads but finds
    // empty still fails the comparison.
    if (exported.empty() && status != 0)
        GTEST_SKIP() << "nm is not available";
    const std::set<std::string> expected = {"BPM_Create", "BPM_Destroy", "BPM_AddSample", "BPM_getParameter",
                                            "BPM_setParameter", "BPM_getFFTParameter", "BPM_setFFTParameter",
                                            "getShortIntFromArray", "getFloatFromArray"};
    EXPECT_EQ(exported, expected);
}

TEST(TempoInterface, SharedObjectMeasuresThroughDlsym)
{
    // RTLD_NOW resolves undefined symbols during the load, so a missing function fails here and
    // not in a later call; RTLD_LOCAL keeps the library's names out of symbol lookups by libraries
    // loaded later.
    void* library = dlopen(TEMPOPROBE_LIBRARY, RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(library, nullptr) << dlerror();
    // dlsym carries no types, so these signatures must be kept equal to the entry points by hand;
    // the compiler cannot notice a mismatch.
    auto create = reinterpret_cast<void* (*)()>(dlsym(library, "BPM_Create"));
    auto destroy = reinterpret_cast<void (*)(void*)>(dlsym(library, "BPM_Destroy"));
    auto add = reinterpret_cast<void (*)(void*, float)>(dlsym(library, "BPM_AddSample"));
    auto get = reinterpret_cast<double (*)(void*, int)>(dlsym(library, "BPM_getParameter"));
    auto setFrame = reinterpret_cast<int (*)(void*, int, double)>(dlsym(library, "BPM_setFFTParameter"));
    ASSERT_TRUE(create && destroy && add && get && setFrame);

    // A raw pointer, because Handle would call the BPM_Destroy this test is linked with and not
    // the one looked up in the library.
    void* h = create();
    ASSERT_NE(h, nullptr);
    setFrame(h, 1, 16.0);
    const std::vector<int16_t> track = drumsynth::makeTrack({140.0, drumsynth::Style::FourOnTheFloor, 20.0});
    for (int16_t s : track)
        add(h, s);  // at full speed: 140 lies inside the onset lists' own range
    EXPECT_NEAR(get(h, 0), 140.0, 1.4);
    // The instance goes first: dlclose may unmap the code that destroy runs.
    destroy(h);
    dlclose(library);
}

} // namespace
