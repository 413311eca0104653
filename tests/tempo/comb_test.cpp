// The comb analyser, the band-envelope analysers and their overrides of a weak tempo.
#include "tempo/BpmComb.h"
#include "tempo/BpmDetection.h"
#include "tempo/BpmWavelist.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <random>

namespace {

using tempoprobe::bpm_comb;
using tempoprobe::bpm_detection;
using tempoprobe::bpm_wavelist;

constexpr int kBin = bpm_comb::kSamplesPerBin;

// A click every beat over a little noise. The tempos used do not put the beats on whole
// envelope bins, so no candidate matches exactly (an exact match scores 0 forever).
float click(double bpm, long n)
{
    // One generator serves every call in the process, so the noise depends on which tests ran
    // before; the assertions must hold for any noise, not for one fixed sequence.
    static std::mt19937 rng(9);
    std::uniform_real_distribution<float> noise(-300.0f, 300.0f);
    const double period = 44100.0 * 60.0 / bpm;
    const double phase = std::fmod(static_cast<double>(n), period);
    return (phase < 400.0 ? 20000.0f : 0.0f) + noise(rng);
}

TEST(TempoComb, ScoresNothingDuringItsFirst1801Bins)
{
    auto comb = std::make_unique<bpm_comb>();
    long n = 0;
    // Stops one sample short of a full ring, so that the single sample added below is the one that
    // must set filled.
    for (; n < static_cast<long>(bpm_comb::kRingLength) * kBin - 1; ++n)
        comb->addSample(click(120.0, n));
    EXPECT_FALSE(comb->filled);
    EXPECT_EQ(comb->score(), 0.0);
    comb->addSample(click(120.0, n++));
    EXPECT_TRUE(comb->filled);
    // Filling the ring scores nothing yet: the candidates get their first values from the next
    // whole bin, which the loop below supplies.
    for (double s : comb->scores)
        ASSERT_EQ(s, 0.0);
    EXPECT_EQ(comb->score(), 0.0);  // min is not above 0: the confidence stays 0
    for (int k = 0; k < kBin; ++k)
        comb->addSample(click(120.0, n++));
    double largest = 0.0;
    for (double s : comb->scores)
        largest = std::max(largest, s);
    EXPECT_GT(largest, 0.0);
}

TEST(TempoComb, FindsAClickTrack)
{
    auto comb = std::make_unique<bpm_comb>();
    for (long n = 0; n < 20L * 44100; ++n)
        comb->addSample(click(123.4, n));
    EXPECT_NEAR(comb->search(), 123.4, 0.25);
    EXPECT_GT(comb->confidence, 0.0);
    // Confidence is 1 minus best over second best, so exactly 1 would need a best score of 0.
    EXPECT_LT(comb->confidence, 1.0);
}

// Scores are mismatches, so lower is better. If the closer rival counted, the confidence would be
// 1 - 1.0 / 1.5 = 0.33; the expected 0.75 needs the rival with 4.0.
TEST(TempoComb, SecondBestLeavesOutNeighboursHalvesAndDoubles)
{
    struct Case {
        const char* name;
        int best;
        int close;    // better than `far` but not allowed as the second best
        int far;
    };
    // Index i stands for 80.0 + i * 0.1 BPM. For the best 159.9, index 1 is 80.1, whose double
    // 160.2 is 0.3 off and excluded, while index 2 doubles to 160.4, 0.5 off, and counts. For the
    // best 80.0, index 792 halves to 79.6 and is excluded; 791 halves to 79.55 and counts.
    const Case cases[] = {
        {"159.9 excludes 80.0 by its double", 799, 0, 2},
        {"159.9 excludes 80.1 by its double", 799, 1, 2},
        {"four steps away is a neighbour", 400, 404, 405},
        {"four steps below is a neighbour", 400, 396, 395},
        {"80.0 excludes 159.2 by its half", 0, 792, 791},
    };
    for (const Case& c : cases) {
        auto comb = std::make_unique<bpm_comb>();
        for (double& s : comb->scores)
            s = 10.0;
        comb->scores[c.best] = 1.0;
        comb->scores[c.close] = 1.5;
        comb->scores[c.far] = 4.0;
        EXPECT_NEAR(comb->search(), 80.0 + c.best * 0.1, 1e-9) << c.name;
        EXPECT_NEAR(comb->confidence, 1.0 - 1.0 / 4.0, 1e-12) << c.name;
    }
}

// The score is the confidence times a weight; best 1.0 against 2.0 gives 0.5, so the cases expect
// 5, 20 and 50.
TEST(TempoComb, ScoreWeightRisesWithTheStreamLength)
{
    struct Case {
        int totalSamples;
        double weight;
    };
    // The pairs straddle their limits by one sample: the weight changes at exactly 32 s and 120 s.
    for (Case c : {Case{32 * 44100 - 1, 10.0}, Case{32 * 44100, 40.0}, Case{120 * 44100 - 1, 40.0},
                   Case{120 * 44100, 100.0}}) {
        auto comb = std::make_unique<bpm_comb>();
        for (double& s : comb->scores)
            s = 2.0;
        comb->scores[300] = 1.0;
        comb->filled = true;
        comb->totalSamples = c.totalSamples;
        EXPECT_NEAR(comb->score(), 0.5 * c.weight, 1e-12) << c.totalSamples;
    }
}

TEST(TempoComb, ResetKeepsTheConfidence)
{
    auto comb = std::make_unique<bpm_comb>();
    for (long n = 0; n < 14L * 44100; ++n)
        comb->addSample(click(97.3, n));
    comb->search();
    const double confidence = comb->confidence;
    ASSERT_GT(confidence, 0.0);
    comb->reset();
    EXPECT_FALSE(comb->filled);
    EXPECT_EQ(comb->position, 0);
    EXPECT_EQ(comb->totalSamples, 0);
    EXPECT_EQ(comb->scores[200], 0.0);
    EXPECT_EQ(comb->confidence, confidence);
}

// A decision with no onset votes leaves a weak confidence; the comb may then take over.
struct OverrideCase {
    const char* name;
    float confidence;
    double combConfidence;  // score is 10 times this in the first 32 s
    bool combOn;
    float expectedTempo;
    float expectedConfidence;
};

TEST(TempoComb, OverrideOfAWeakDecision)
{
    // With weight 10, a combConfidence of 0.3 scores 3.0 and passes 2.7, while 0.26 scores 2.6 and
    // fails. The confidence limit includes 16: 16.12 decays to 16 and is replaced, 17 decays to
    // 16.88 and is not.
    const OverrideCase cases[] = {
        {"weak tempo replaced", 10.0f, 0.3, true, 120.0f, 16.0f},
        {"score below 2.7", 10.0f, 0.26, true, 99.0f, 9.88f},
        {"confidence above 16 after the decay", 17.0f, 0.3, true, 99.0f, 16.88f},
        {"confidence 16 after the decay", 16.12f, 0.3, true, 120.0f, 16.0f},
        {"comb off", 10.0f, 0.3, false, 99.0f, 9.88f},
    };
    for (const OverrideCase& c : cases) {
        auto d = std::make_unique<bpm_detection>();
        d->tempo = 99.0f;
        d->confidence = c.confidence;
        d->combOn = c.combOn;
        for (double& s : d->comb.scores)
            s = 1.0;
        d->comb.scores[400] = 1.0 - c.combConfidence;  // 120.0 BPM
        d->comb.filled = true;
        d->comb.totalSamples = 20 * 44100;
        // Silent input adds no onsets, so the decision has no votes and only decays the
        // confidence.
        const float bins[6] = {};
        const float bands[16] = {};
        d->lastFrameTime = 900.0;
        d->frameStep(bins, bands, 1000.0);  // more than 500 ms after the last decision
        EXPECT_NEAR(d->tempo, c.expectedTempo, 1e-3f) << c.name;
        EXPECT_NEAR(d->confidence, c.expectedConfidence, 1e-4f) << c.name;
    }
}

// A band envelope with one accent every 2016 ms (a four-beat lag of 168 values of 12 ms,
// the only multiple of it in the searched lags), slightly uneven so that the best lag sum
// is above 0.
float accent(double t, std::mt19937& rng)
{
    std::uniform_real_distribution<float> noise(0.0f, 0.05f);
    return std::fmod(t, 2016.0) < 36.0 ? 0.9f + noise(rng) : noise(rng);
}

TEST(TempoEnvelope, YieldsATempoAtTheEndOfEach30SecondCycle)
{
    auto w = std::make_unique<bpm_wavelist>();
    std::mt19937 rng(2);
    double t = 1000.0;
    // The step is close to 64 samples at 44.1 kHz, the stagger of sixteen frame buffers, so about
    // eight calls fall into one 12 ms value.
    for (; t < 1000.0 + 29990.0; t += 1.45)
        w->feed(t, accent(t, rng));
    EXPECT_EQ(w->score, -1);
    EXPECT_EQ(w->tempo, 0.0f);
    EXPECT_GT(w->position, 2400);
    // A finished cycle sets position back to -1, which ends the loop; the time bound stops it when
    // no cycle ends.
    while (w->position >= 0 && t < 1000.0 + 31000.0) {
        w->feed(t, accent(t, rng));
        t += 1.45;
    }
    EXPECT_NEAR(t, 1000.0 + 30000.0, 15.0);
    // Four beats span 168 values of 12 ms: 4 * 60000 / (168 * 12) = 20000 / 168, about 119.05 BPM.
    EXPECT_NEAR(w->tempo, 20000.0f / 168.0f, 1e-3f);
    EXPECT_GT(w->score, 0);
}

TEST(TempoEnvelope, OverrideOrderEnvelopeThenComb)
{
    struct Case {
        const char* name;
        float confidence;
        bool combStrong;
        float expectedTempo;
        float expectedConfidence;
    };
    // A confidence of 5 decays to 4.88 and lets the envelope in at 12, which is still low enough
    // for a strong comb to raise it to 16. From 14 the decay leaves 13.88, too high for the
    // envelope.
    const Case cases[] = {
        {"envelope replaces a weak tempo", 5.0f, false, 20000.0f / 168.0f, 12.0f},
        {"comb replaces the envelope result", 5.0f, true, 120.0f, 16.0f},
        {"envelope needs confidence 12 or less", 14.0f, false, 99.0f, 13.88f},
    };
    for (const Case& c : cases) {
        auto d = std::make_unique<bpm_detection>();
        d->envelopesOn = true;
        d->tempo = 99.0f;
        d->confidence = c.confidence;
        // The lowest score above 0 wins: 50 here beats the 80 set below.
        d->envelopes[3].score = 50;
        d->envelopes[3].tempo = 20000.0f / 168.0f;
        d->envelopes[7].score = 80;
        d->envelopes[7].tempo = 150.0f;
        d->envelopes[9].score = 0;  // a score of 0 is never chosen
        d->envelopes[9].tempo = 90.0f;
        for (double& s : d->comb.scores)
            s = 1.0;
        // A best of 0.5 scores 5 and passes the comb's limit of 2.7; 0.9 scores 1 and stays below
        // it.
        d->comb.scores[400] = c.combStrong ? 0.5 : 0.9;
        d->comb.filled = true;
        d->comb.totalSamples = 20 * 44100;
        const float bins[6] = {};
        const float bands[16] = {};
        d->lastFrameTime = 900.0;
        d->frameStep(bins, bands, 1000.0);
        EXPECT_NEAR(d->tempo, c.expectedTempo, 1e-3f) << c.name;
        EXPECT_NEAR(d->confidence, c.expectedConfidence, 1e-4f) << c.name;
    }
}

TEST(TempoEnvelope, FedOnlyWhileTheyAreOnAndTheConfidenceIsLow)
{
    const float bins[6] = {};
    float bands[16];
    for (float& b : bands)
        b = 0.5f;
    struct Case {
        bool on;
        float confidence;
        bool fed;
    };
    // The limit of 20 is itself excluded; the last case shows that the switch alone stops the
    // feeding even at confidence 0.
    for (Case c : {Case{true, 19.0f, true}, Case{true, 20.0f, false}, Case{false, 0.0f, false}}) {
        auto d = std::make_unique<bpm_detection>();
        d->envelopesOn = c.on;
        d->confidence = c.confidence;
        // A decision would lower the confidence from 20 to 19.88 and blur the limit; 100 ms is
        // inside the 500 ms between decisions.
        d->lastDecisionTime = 100.0;  // no decision in this frame
        d->frameStep(bins, bands, 200.0);
        EXPECT_EQ(d->envelopes[0].position >= 0, c.fed) << c.on << " " << c.confidence;
        EXPECT_EQ(d->envelopes[14].position >= 0, c.fed);
        EXPECT_EQ(d->envelopes[15].position, -1);  // the sixteenth is never fed
    }
}

} // namespace
