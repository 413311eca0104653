// The signal-processing blocks: state-variable filter, deck filter, master EQ, phaser and
// time-stretch splicer.
#include "tests/engine/render_fixture.h"

#include "engine/DeckFilter.h"
#include "engine/FadeCurve.h"
#include "engine/MasterEq.h"
#include "engine/Phaser.h"
#include "engine/Svf.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>

using namespace rendertest;

namespace {

TEST(FadeCurve, GivesTheThreeLaws)
{
    struct Case {
        double x, m;
        uint32_t flags;
        double expected;
    };
    for (const Case c : {Case{0.5, 1, 2, std::sin(std::numbers::pi / 4)},
                         Case{0.5, 1, 0, std::cos(std::numbers::pi / 4)},
                         Case{0.0, 1, 1, 0.0}, Case{1.0, 1, 1, 1.0},
                         Case{0.3, 1, 1, 1 - std::cos(0.3 * std::numbers::pi / 2)},
                         Case{7800, 7800, 1, 7800}, Case{0.0, 1, 3, 1.0}})
        EXPECT_NEAR(fadeCurve(c.x, c.m, c.flags), c.expected, 1e-12 * c.m)
            << c.x << " " << c.m << " " << c.flags;
}

// ---- filters settle ---------------------------------------------------------------------

struct SettleCase {
    uint32_t mode;
    double cutoff;
    double settlesTo;  // for a constant 10000
};

class DeckFilterSettling : public ::testing::TestWithParam<SettleCase> {};

TEST_P(DeckFilterSettling, ConstantInputSettles)
{
    const SettleCase c = GetParam();
    DeckFilterState state;
    state.cutoffSmooth = c.cutoff;
    double left = 0, right = 0;
    for (int i = 0; i < 200000; ++i) {
        left = 10000.0;
        right = -10000.0;
        deckFilter(state, c.cutoff, c.mode, left, right);
        ASSERT_TRUE(std::isfinite(left));
    }
    EXPECT_NEAR(left, c.settlesTo, 1e-6);
    EXPECT_NEAR(right, -c.settlesTo, 1e-6);
}

INSTANTIATE_TEST_SUITE_P(Dsp, DeckFilterSettling,
                         ::testing::Values(SettleCase{FilterLowPass, 40.6, 10000.0},
                                           SettleCase{FilterLowPass, 1000.0, 10000.0},
                                           SettleCase{FilterLowPass, 6000.0, 10000.0},
                                           SettleCase{FilterHighPass, 40.6, 0.0},
                                           SettleCase{FilterHighPass, 3000.0, 0.0},
                                           SettleCase{FilterBandPass, 500.0, 0.0}));

TEST(Svf, MasterEqBandsSettleOnAConstant)
{
    struct Case {
        double fc;
        double low, band, high;
    };
    for (const Case c : {Case{150.0, 1.0, 0.0, 0.0}, Case{750.0, 1.0, 0.0, 0.0},
                         Case{6000.0, 1.0, 0.0, 0.0}}) {
        SvfState s;
        SvfOutput o{};
        for (int i = 0; i < 100000; ++i)
            o = svfStep(8000.0, c.fc, 0.0, s);
        EXPECT_NEAR(o.low, 8000.0 * c.low, 1e-6) << c.fc;
        EXPECT_NEAR(o.band, 8000.0 * c.band, 1e-6) << c.fc;
        EXPECT_NEAR(o.high, 8000.0 * c.high, 1e-6) << c.fc;
    }
}

TEST(Svf, LowPassPassesLowAndCutsHighFrequencies)
{
    // Peak output of a 20 Hz and a 10 kHz sine through the 150 Hz low-pass.
    auto peak = [](double hz) {
        SvfState s;
        double m = 0;
        for (int i = 0; i < 44100; ++i) {
            const double y = svfStep(std::sin(2 * std::numbers::pi * hz * i / 44100.0), 150.0, 0.0, s).low;
            if (i > 22050)
                m = std::max(m, std::fabs(y));
        }
        return m;
    };
    EXPECT_GT(peak(20.0), 0.9);
    EXPECT_LT(peak(10000.0), 0.01);
}

TEST(DeckFilter, CutoffLawAndOneHertzSlew)
{
    EXPECT_NEAR(deckFilterCutoff(0.0), 40.6, 0.3);
    EXPECT_NEAR(deckFilterCutoff(1.0), 7800.0, 1e-9);
    EXPECT_LT(deckFilterCutoff(0.4), deckFilterCutoff(0.6));

    struct Step {
        int frames;
        double cutoff;
    };
    DeckFilterState state;
    state.cutoffSmooth = 100.0;
    int done = 0;
    for (const Step s : {Step{1, 101.0}, Step{9, 110.0}, Step{1, 111.0}, Step{1, 110.0}, Step{1, 111.0}}) {
        double l = 0, r = 0;
        for (int i = 0; i < s.frames; ++i)
            deckFilter(state, 110.5, FilterLowPass, l, r);
        done += s.frames;
        EXPECT_EQ(state.cutoffSmooth, s.cutoff) << "after " << done << " frames";
    }
}

TEST(DeckFilter, UnknownModeLeavesSamplesAndState)
{
    DeckFilterState state;
    state.cutoffSmooth = 500.0;
    double l = 1234.0, r = -55.0;
    deckFilter(state, 500.0, 3, l, r);
    EXPECT_EQ(l, 1234.0);
    EXPECT_EQ(r, -55.0);
    EXPECT_EQ(state.svf.left.low, 0.0);
}

// ---- master EQ ---------------------------------------------------------------------------

TEST(MasterEq, AtZeroChangesNothingButTheClamp)
{
    MasterEqState state;
    const std::vector<int16_t> noise = noisePcm(2000, 32767, 17);
    struct Case {
        double in, out;
    };
    std::vector<Case> cases = {{1234.5, 1234.5}, {-20000.25, -20000.25}, {32766.0, 32766.0},
                               {40000.0, 32766.0}, {-40000.0, -32766.0}, {-32767.0, -32766.0}};
    for (int16_t s : noise)
        cases.push_back({double(s), std::clamp(double(s), -32766.0, 32766.0)});
    for (const Case c : cases) {
        double l = c.in, r = -c.in;
        masterEq(state, 0.0, 0.0, 0.0, l, r);
        ASSERT_EQ(l, c.out) << c.in;
        ASSERT_EQ(r, -c.out) << c.in;
    }
}

TEST(MasterEq, EachBandAddsItsPart)
{
    // A settled constant: the low band adds 2 x bass x the input, the others nothing.
    struct Case {
        double bass, mid, treble, gain;
    };
    for (const Case c : {Case{0.5, 0.0, 0.0, 2.0}, Case{0.0, 1.0, 1.0, 1.0}, Case{0.25, 0.3, 0.9, 1.5}}) {
        MasterEqState state;
        double l = 0, r = 0;
        for (int i = 0; i < 100000; ++i) {
            l = 1000.0;
            r = 1000.0;
            masterEq(state, c.bass, c.mid, c.treble, l, r);
        }
        EXPECT_NEAR(l, 1000.0 * c.gain, 1e-6);
    }
}

// ---- phaser ------------------------------------------------------------------------------

struct PhaserCase {
    double step;
    double playPos;  // bytes into a 40000-byte buffer
};

class PhaserSweep : public ::testing::TestWithParam<PhaserCase> {};

TEST_P(PhaserSweep, OffsetStaysWithin10To500ByAtMostOneStep)
{
    const PhaserCase c = GetParam();
    std::vector<int16_t> pcm = noisePcm(10000, 1000, 1);
    Deck deck;
    resetDeck(deck, DeckA);
    deck.pcm = pcm.data();
    deck.pcmBytes = 40000;
    deck.endPos = 40000.0;
    deck.playPos = c.playPos;
    deck.phaserStep = c.step;
    const uint32_t frames = static_cast<uint32_t>(6.0 * 490.0 / c.step) + 10;
    double previous = deck.phaserOffset;
    int turns = 0;
    uint32_t falling = 0;
    for (uint32_t i = 0; i < frames; ++i) {
        const StereoFrame tap = phaserTap(deck);
        const double offset = deck.phaserOffset;
        ASSERT_GE(offset, 10.0 - c.step - 1e-9) << i;
        ASSERT_LE(offset, 500.0 + c.step + 1e-9) << i;
        ASSERT_LE(std::fabs(offset - previous), c.step + 1e-9) << i;
        ASSERT_LE(deck.phaserPos.load(), deck.endPos.load());
        ASSERT_TRUE(std::isfinite(tap.left));
        if (deck.phaserFalling.load() != falling) {
            falling = deck.phaserFalling;
            ++turns;
        }
        previous = offset;
    }
    EXPECT_GE(turns, 4);  // reached 500, fell back to 10, rose again ...
}

INSTANTIATE_TEST_SUITE_P(Dsp, PhaserSweep,
                         ::testing::Values(PhaserCase{0.0051, 20000.0}, PhaserCase{0.01, 20000.0},
                                           PhaserCase{3.7, 20000.0}, PhaserCase{0.01, 39990.0}));

TEST(Phaser, MixAddsOrSubtractsTheTap)
{
    double l = 100.0, r = 50.0;
    phaserMix(false, {30.0, -20.0}, l, r);
    EXPECT_DOUBLE_EQ(l, 130.0 / 1.3);
    EXPECT_DOUBLE_EQ(r, 30.0 / 1.3);
    l = 100.0;
    r = 50.0;
    phaserMix(true, {30.0, -20.0}, l, r);
    EXPECT_DOUBLE_EQ(l, 70.0 / 1.3);
    EXPECT_DOUBLE_EQ(r, 70.0 / 1.3);
}

// ---- readFrame ---------------------------------------------------------------------------

TEST(ReadFrame, InterpolatesAndReadsSilencePastTheEnds)
{
    const std::vector<int16_t> pcm = {100, -100, 300, -300, 500, -500};  // three frames
    struct Case {
        double p, left;
    };
    for (const Case c : {Case{0.0, 100}, Case{2.0, 200}, Case{4.0, 300}, Case{7.0, 450},
                         Case{8.0, 500}, Case{10.0, 250}, Case{12.0, 0}, Case{1e12, 0},
                         Case{-8.0, 0}, Case{-4.0, 0}, Case{-0.5, 75}, Case{std::nan(""), 0}}) {
        const StereoFrame f = readFrame(pcm.data(), 12, c.p);
        EXPECT_DOUBLE_EQ(f.left, c.left) << c.p;
        EXPECT_DOUBLE_EQ(f.right, -c.left) << c.p;
    }
    EXPECT_EQ(readFrame(nullptr, 12, 0.0).left, 0.0);
}

// ---- in the render -----------------------------------------------------------------------

TEST_F(RenderFixture, FilterAtOneIsBypassedAndKeepsItsState)
{
    loadDeck(DeckA, sinePcm(40000, 3000.0, 12000.0), 0.0);
    fixGains(DeckA, 1.0, 1.0, 0.5);
    const std::vector<int16_t> dry = render(8192);
    EXPECT_EQ(renderState.deck[DeckA].filter.svf.left.low, 0.0);
    EXPECT_EQ(renderState.deck[DeckA].filter.svf.right.band, 0.0);
    for (size_t i = 0; i < dry.size(); ++i)
        ASSERT_EQ(dry[i], pcm[DeckA][i + 2]);

    setFilterAmount(DeckA, 0.2);  // a low-pass far below 3 kHz
    renderState.deck[DeckA].filter.cutoffSmooth = decks[DeckA].filterCutoff;
    const std::vector<int16_t> wet = render(8192);
    EXPECT_NE(renderState.deck[DeckA].filter.svf.left.low, 0.0);
    int peak = 0;
    for (size_t i = 2048; i < wet.size(); ++i)
        peak = std::max(peak, std::abs(int(wet[i])));
    EXPECT_LT(peak, 1200);
}

TEST_F(RenderFixture, EqAtZeroChangesNothingInTheRender)
{
    loadDeck(DeckA, noisePcm(40000, 30000, 23), 0.0);
    fixGains(DeckA, 1.0, 1.0, 0.7);
    const std::vector<int16_t> off = render(8192);
    decks[DeckA].playPos = 0.0;
    mixer.masterEqOff = 0;
    mixer.eqBass = mixer.eqMid = mixer.eqTreble = 0.0;
    EXPECT_EQ(render(8192), off);
    decks[DeckA].playPos = 0.0;
    mixer.eqTreble = 0.5;
    EXPECT_NE(render(8192), off);
}

struct StretchCase {
    double amount;
    bool audible;
};

class StretchAmount : public RenderFixture, public ::testing::WithParamInterface<StretchCase> {};

TEST_P(StretchAmount, ZeroIsInaudible)
{
    // The same deck twice, without and with the time-stretch, over several splices.
    loadDeck(DeckA, sinePcm(120000, 441.0, 12000.0), 4000.0);
    fixGains(DeckA, 1.0, 1.0, 0.5);
    std::vector<int16_t> plain;
    for (int b = 0; b < 40; ++b) {
        const std::vector<int16_t> block = render(8192);
        plain.insert(plain.end(), block.begin(), block.end());
    }
    decks[DeckA].playPos = 4000.0;
    decks[DeckA].stretchOn = 1;
    decks[DeckA].stretchHead = 4000.0;
    decks[DeckA].stretchAmount = GetParam().amount;
    int worst = 0;
    for (int b = 0; b < 40; ++b) {
        const std::vector<int16_t> block = render(8192);
        for (size_t i = 0; i < block.size(); ++i)
            worst = std::max(worst, std::abs(block[i] - plain[b * block.size() + i]));
    }
    if (GetParam().audible)
        EXPECT_GT(worst, 1000);
    else
        EXPECT_LE(worst, 1);
}

INSTANTIATE_TEST_SUITE_P(Dsp, StretchAmount,
                         ::testing::Values(StretchCase{0.0, false}, StretchCase{0.3, true}));

TEST_F(RenderFixture, StretchSpliceReAlignsTheMonitorCopy)
{
    loadDeck(DeckA, sinePcm(120000, 441.0, 12000.0), 100000.0);
    fixGains(DeckA, 1.0, 1.0, 0.5);
    decks[DeckA].stretchOn = 1;
    decks[DeckA].stretchHead = 100000.0;
    decks[DeckA].stretchAmount = 0.5;
    // The second splice (about 9000 frames in) moves playPos back by 18000 bytes.
    bool seen = false;
    for (int b = 0; b < 12 && !seen; ++b) {
        const double before = decks[DeckA].playPos;
        render(4096);
        if (decks[DeckA].playPos.load() < before) {
            seen = true;
            EXPECT_LT(std::fabs(monitorCopy.playPos.load() - decks[DeckA].playPos.load()), 4096.0);
            EXPECT_LT(monitorCopy.playPos.load(), before);
        }
    }
    EXPECT_TRUE(seen);
}

}  // namespace
