// Onset lists, the run walk, the decision, the beat clock and the resets.
#include "tempo/BpmDetection.h"
#include "tempo/Fft.h"
#include "tempo/TempoProbe.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "tests/tempo/synthetic_drums.h"

namespace {

using tempoprobe::bpm_beatlist;
using tempoprobe::bpm_detection;

// Fills a list with onsets (oldest first), leaving the front zero.
void setOnsets(bpm_beatlist& list, const std::vector<double>& times)
{
    for (double& t : list.onsetTimes)
        t = 0.0;
    const int offset = bpm_beatlist::kOnsets - static_cast<int>(times.size());
    for (size_t i = 0; i < times.size(); ++i)
        list.onsetTimes[offset + i] = times[i];
    list.stale = true;
}

std::vector<double> evenOnsets(double first, double interval, int count)
{
    std::vector<double> times;
    for (int i = 0; i < count; ++i)
        times.push_back(first + i * interval);
    return times;
}

TEST(TempoRunWalk, Cases)
{
    struct Case {
        const char* name;
        std::vector<double> onsets;
        float tempo;
        int run;
        double lastBeat;
    };
    std::vector<double> extra = evenOnsets(10000.0, 500.0, 30);
    extra.insert(extra.begin() + 10, 10000.0 + 9 * 500.0 + 120.0);  // an onset inside beat 9
    std::vector<double> missing = evenOnsets(10000.0, 500.0, 30);
    missing.erase(missing.begin() + 15);  // a beat without an onset
    std::vector<double> broken = evenOnsets(10000.0, 500.0, 10);
    for (double t : evenOnsets(10000.0 + 9 * 500.0 + 700.0, 500.0, 20))
        broken.push_back(t);  // the beat jumps by 200 ms: the longer run wins
    // An interval just above the longest beat (750 ms at 80 BPM) is halved, found too short
    // and merged with the next one; the two still count as two beats, not three.
    std::vector<double> nearSlowest = evenOnsets(10000.0, 742.6, 12);
    for (size_t i = 2; i < nearSlowest.size(); ++i)
        nearSlowest[i] += 9.0;

    const Case cases[] = {
        {"full list at 120", evenOnsets(10000.0, 500.0, 106), 120.0f, 105, 10000.0 + 105 * 500.0},
        {"partly zero list", evenOnsets(10000.0, 600.0, 20), 100.0f, 19, 10000.0 + 19 * 600.0},
        {"a zero then an onset one beat later", evenOnsets(0.0, 600.0, 20), 100.0f, 19, 19 * 600.0},
        {"extra onset merged", extra, 120.0f, 29, 10000.0 + 29 * 500.0},
        {"missing onset counts two beats", missing, 120.0f, 29, 10000.0 + 29 * 500.0},
        {"longest run wins", broken, 120.0f, 19, 10000.0 + 9 * 500.0 + 700.0 + 19 * 500.0},
        {"above the highest tempo", evenOnsets(10000.0, 300.0, 40), 0.0f, 0, 0.0},
        {"too few onsets", evenOnsets(10000.0, 500.0, 1), 0.0f, 0, 0.0},
        {"interval just above the slowest beat", nearSlowest, static_cast<float>(60000.0 / (11 * 742.6 + 9.0) * 11),
         11, 10000.0 + 11 * 742.6 + 9.0},
    };
    for (const Case& c : cases) {
        bpm_beatlist list;
        setOnsets(list, c.onsets);
        list.walk();
        EXPECT_NEAR(list.tempo, c.tempo, 0.01f) << c.name;
        EXPECT_EQ(list.runLength, c.run) << c.name;
        if (c.run > 0) {
            EXPECT_DOUBLE_EQ(list.lastBeat, c.lastBeat) << c.name;
        }
        EXPECT_FALSE(list.stale) << c.name;
    }
}

TEST(TempoRunWalk, CachedUntilNewOnsetsArrive)
{
    bpm_beatlist list;
    setOnsets(list, evenOnsets(10000.0, 500.0, 50));
    list.walk();
    ASSERT_NEAR(list.tempo, 120.0f, 0.01f);
    // Changing the times behind the list's back does not redo the walk ...
    for (double& t : list.onsetTimes)
        if (t > 0.0)
            t *= 1.2;
    list.walk();
    EXPECT_NEAR(list.tempo, 120.0f, 0.01f);
    // ... a new onset does.
    list.appendOnset(list.onsetTimes[bpm_beatlist::kOnsets - 1] + 600.0, 1.0f);
    list.walk();
    EXPECT_NEAR(list.tempo, 100.0f, 0.01f);
}

TEST(TempoOnsets, ThresholdStartsAt09AndFirstUpdatesAfter100ms)
{
    bpm_beatlist list;
    float peak = 0.0f;
    double peakTime = 0.0;
    list.detect(0.5f, 50.0, peak, peakTime);
    list.detect(0.5f, 100.0, peak, peakTime);
    EXPECT_FLOAT_EQ(list.threshold, 0.9f);
    EXPECT_EQ(peak, 0.0f);  // 0.5 stays under the first threshold
    list.detect(0.5f, 100.5, peak, peakTime);
    EXPECT_EQ(list.lastUpdate, 100.5);
    EXPECT_LT(list.threshold, 0.9f);
    // The threshold is set from this frame's envelope with the old mix; then the mix moves.
    EXPECT_NEAR(list.threshold, list.peakEnvelope * 0.6f + 0.4f * list.slowAverage, 1e-6f);
    EXPECT_NEAR(list.mix, 0.6f * 1.0006f, 1e-7f);
}

TEST(TempoOnsets, AnExcursionAppendsItsPeak)
{
    bpm_beatlist list;
    float peak = 0.0f;
    double peakTime = 0.0;
    list.detect(1.0f, 10.0, peak, peakTime);
    list.detect(3.0f, 11.0, peak, peakTime);
    list.detect(2.0f, 12.0, peak, peakTime);
    EXPECT_EQ(peak, 3.0f);
    EXPECT_EQ(peakTime, 11.0);
    list.detect(0.1f, 13.0, peak, peakTime);
    EXPECT_EQ(peak, 0.0f);
    EXPECT_EQ(list.onsetTimes[bpm_beatlist::kOnsets - 1], 11.0);
    EXPECT_EQ(list.averagePeak, 3.0f);
    EXPECT_TRUE(list.stale);
}

TEST(TempoDecision, SixAgreeingBinsWinWithCappedConfidence)
{
    auto d = std::make_unique<bpm_detection>();
    for (int i = 0; i < bpm_detection::kBins; ++i) {
        setOnsets(d->onsetLists[i], evenOnsets(20000.0 + i, 500.0, 40));
        d->onsetLists[i].averagePeak = 1.0f;
    }
    d->decide(20000.0 + 39 * 500.0 + 10.0);
    // Each bin is judged before the later bins are walked: bin 0 sees only its own run,
    // bin 5 its own run plus half of each of the five before it.
    EXPECT_EQ(d->votes[0], 39);
    EXPECT_EQ(d->votes[1], 39 + 19);
    EXPECT_EQ(d->votes[5], 39 + 5 * 19);
    EXPECT_NEAR(d->tempo, 120.0f, 0.01f);
    EXPECT_EQ(d->confidence, 39 + 5 * 19);
    // The phase comes from bin 2, whose onset heights weigh 1.5 times.
    EXPECT_DOUBLE_EQ(d->beatReference, 20002.0 + 39 * 500.0);

    for (int i = 0; i < bpm_detection::kBins; ++i)
        setOnsets(d->onsetLists[i], evenOnsets(20000.0, 500.0, 106));
    d->decide(20000.0 + 105 * 500.0 + 10.0);
    EXPECT_EQ(d->confidence, 199.0f);
}

TEST(TempoDecision, ConfidenceDecaysInFixedSteps)
{
    struct Case {
        float before;
        float after;
    };
    for (Case c : {Case{150.0f, 149.55f}, Case{100.0f, 99.68f}, Case{36.0f, 35.68f}, Case{35.0f, 34.88f},
                   Case{0.12f, 0.12f}, Case{0.0f, 0.0f}}) {
        auto d = std::make_unique<bpm_detection>();
        d->confidence = c.before;
        d->tempo = 123.0f;
        d->decide(1000.0);
        EXPECT_NEAR(d->confidence, c.after, 1e-4f) << c.before;
        EXPECT_EQ(d->tempo, 123.0f);  // no votes: the tempo stands
    }
}

TEST(TempoDecision, WeakerWinnerDoesNotReplaceAStrongerTempo)
{
    auto d = std::make_unique<bpm_detection>();
    d->tempo = 140.0f;
    d->confidence = 90.0f;
    setOnsets(d->onsetLists[2], evenOnsets(20000.0, 500.0, 30));
    d->decide(20000.0 + 29 * 500.0 + 10.0);
    EXPECT_EQ(d->votes[2], 29);
    EXPECT_EQ(d->tempo, 140.0f);
    EXPECT_NEAR(d->confidence, 89.68f, 1e-4f);
    // The phase still follows the bin once its last beat is 4 s newer and its run long.
    EXPECT_DOUBLE_EQ(d->beatReference, 20000.0 + 29 * 500.0);
}

TEST(TempoDecision, ABinSilentFor30SecondsLosesItsHistory)
{
    auto d = std::make_unique<bpm_detection>();
    setOnsets(d->onsetLists[3], evenOnsets(5000.0, 500.0, 20));
    const double newest = 5000.0 + 19 * 500.0;
    d->decide(newest + 29999.0);
    EXPECT_EQ(d->onsetLists[3].onsetTimes[bpm_beatlist::kOnsets - 1], newest);
    EXPECT_EQ(d->onsetLists[3].runLength, 19);
    d->decide(newest + 30001.0);
    for (double t : d->onsetLists[3].onsetTimes)
        ASSERT_EQ(t, 0.0);
    EXPECT_EQ(d->onsetLists[3].runLength, 0);
    EXPECT_NEAR(d->onsetLists[3].tempo, 120.0f, 0.01f);  // kept until the next walk
}

TEST(TempoBeatClock, TicksOnThePhasedBeat)
{
    auto d = std::make_unique<bpm_detection>();
    d->tempo = 120.0f;
    d->beatReference = 1000.0;
    d->beatCounter = 4;
    d->beatClock(2600.0);
    EXPECT_DOUBLE_EQ(d->nextBeat, 3340.0);
    EXPECT_EQ(d->beatCounter, 1);
    EXPECT_EQ(d->beatTickTime, 2600.0);
    d->beatClock(3000.0);  // not yet
    EXPECT_EQ(d->beatCounter, 1);
    d->beatClock(3341.0);
    EXPECT_EQ(d->beatCounter, 2);
    EXPECT_DOUBLE_EQ(d->nextBeat, 3840.0);

    auto idle = std::make_unique<bpm_detection>();
    idle->beatClock(5000.0);
    EXPECT_EQ(idle->beatCounter, 0);
}

TEST(TempoStream, SilenceKeepsTheTempoAtZero)
{
    void* h = BPM_Create();
    BPM_setFFTParameter(h, 1, 16.0);
    for (int n = 0; n < 40 * 44100; ++n)
        BPM_AddSample(h, 0.0f);
    EXPECT_EQ(BPM_getParameter(h, 0), 0.0);
    EXPECT_EQ(BPM_getParameter(h, 1), 0.0);
    EXPECT_EQ(BPM_getParameter(h, 2), 0.0);
    auto& d = static_cast<tempoprobe::fft*>(h)->detection;
    EXPECT_EQ(d.comb.confidence, 0.0);
    for (const bpm_beatlist& list : d.onsetLists)
        EXPECT_EQ(list.onsetTimes[bpm_beatlist::kOnsets - 1], 0.0);
    BPM_Destroy(h);
}

// The sample clock restarts at 0 before reaching 2147483646; the next frame's time is not
// later than the previous one, so the analysis starts afresh and carries on.
TEST(TempoStream, ClockWrapResetsTheAnalysis)
{
    void* h = BPM_Create();
    BPM_setFFTParameter(h, 1, 16.0);
    auto& probe = *static_cast<tempoprobe::fft*>(h);
    probe.setSampleClock(tempoprobe::fft::kClockWrap - 20 * 44100);
    drumsynth::SlowedFeed feed(h);
    const std::vector<int16_t> track = drumsynth::makeTrack({128.0, drumsynth::Style::FourOnTheFloor, 30.0});
    size_t n = 0;
    for (; n < track.size() && probe.sampleClock() > 10; ++n)
        feed.push(track[n]);
    ASSERT_GT(BPM_getParameter(h, 0), 0.0) << "a tempo before the wrap";
    ASSERT_LE(probe.sampleClock(), 10);
    while (probe.sampleClock() < 200)
        feed.push(track[n++]);
    EXPECT_EQ(BPM_getParameter(h, 0), 0.0);
    EXPECT_GT(probe.detection.lastFrameTime, 0.0);
    EXPECT_LT(probe.detection.lastFrameTime, 200 / 44.1);
    for (; n < track.size(); ++n)
        feed.push(track[n]);
    EXPECT_NEAR(BPM_getParameter(h, 0) * drumsynth::kStretch, 128.0, 1.3);
    BPM_Destroy(h);
}

} // namespace
