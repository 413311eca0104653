// The decks' three-band EQ through the real render: kills, knob law, no clicks and a rest
// at unity that leaves every bit alone.
#include "engine/DeckEq.h"
#include "tests/engine/render_fixture.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace {

using rendertest::noisePcm;
using rendertest::RenderFixture;
using rendertest::sinePcm;

constexpr double kAmplitude = 20000.0;

// RMS of the left channel from frame `from` on.
double rms(const std::vector<int16_t>& v, size_t from)
{
    double sum = 0.0;
    size_t n = 0;
    for (size_t i = 2 * from; i < v.size(); i += 2, ++n)
        sum += double(v[i]) * v[i];
    return std::sqrt(sum / double(n));
}

int largestStep(const std::vector<int16_t>& v)
{
    int step = 0;
    for (size_t i = 2; i < v.size(); i += 2)
        step = std::max(step, std::abs(int(v[i]) - int(v[i - 2])));
    return step;
}

struct EqCase {
    EqBand band;
    double knob;
    bool kill;
    double toneHz;
    double minDb, maxDb;  // the tone's level against the dry render
};

class DeckEqBand : public RenderFixture, public ::testing::WithParamInterface<EqCase> {};

// A tone in the middle of a band, rendered dry and then through the EQ with the band set;
// the first 8192 frames (the gain ramp and the filters settling) are left out.
TEST_P(DeckEqBand, ToneLevelAgainstTheDryRender)
{
    const EqCase c = GetParam();
    loadDeck(DeckA, sinePcm(60000, c.toneHz, kAmplitude), 0.0);
    fixGains(DeckA, 1.0, 1.0, 0.25);  // half the tone's level: room for +6 dB
    const double dry = rms(render(32768 * 4), 2048);
    ASSERT_GT(dry, 0.35 * kAmplitude * std::sqrt(0.5));

    decks[DeckA].playPos = 0.0;
    setDeckEq(DeckA, c.band, c.knob);
    setDeckEqKill(DeckA, c.band, c.kill);
    const double wet = rms(render(32768 * 4), 8192);
    const double db = wet > 0.0 ? 20.0 * std::log10(wet / dry) : -200.0;
    EXPECT_GE(db, c.minDb);
    EXPECT_LE(db, c.maxDb);
}

INSTANTIATE_TEST_SUITE_P(
    DeckEq, DeckEqBand,
    ::testing::Values(EqCase{EqBand::Low, 0.5, true, 60.0, -200.0, -60.0},
                      EqCase{EqBand::Mid, 0.5, true, 1100.0, -200.0, -60.0},
                      EqCase{EqBand::High, 0.5, true, 14000.0, -200.0, -60.0},
                      EqCase{EqBand::Low, 0.0, false, 50.0, -200.0, -60.0},
                      // A kill leaves the other bands' tones at their level.
                      EqCase{EqBand::Low, 0.5, true, 1100.0, -0.3, 0.3},
                      EqCase{EqBand::High, 0.5, true, 1100.0, -0.3, 0.3},
                      EqCase{EqBand::Mid, 0.5, true, 60.0, -0.3, 0.3},
                      // The knob law: +6 dB at the top, -18 dB at a quarter.
                      EqCase{EqBand::Mid, 1.0, false, 1100.0, 5.7, 6.3},
                      EqCase{EqBand::High, 0.25, false, 14000.0, -18.3, -17.7}));

TEST(DeckEqGain, CentreIsUnityBottomIsSilenceTopIsSixDecibels)
{
    EXPECT_EQ(deckEqGain(0.5), 1.0);
    EXPECT_EQ(deckEqGain(0.0), 0.0);
    EXPECT_NEAR(20.0 * std::log10(deckEqGain(1.0)), 6.0, 1e-9);
    EXPECT_EQ(deckEqGain(-3.0), 0.0);
    EXPECT_EQ(deckEqGain(std::nan("")), 1.0);
}

// Unity (at first, and again once a kill is undone and the EQ has come back to rest)
// renders exactly what a render without any EQ does.
TEST_F(RenderFixture, DeckEqAtUnityChangesNoBit)
{
    loadDeck(DeckA, noisePcm(100000, 30000, 5), 0.0);
    loadDeck(DeckB, noisePcm(100000, 30000, 6), 400.0);
    fixGains(DeckA, 0.7, 1.0, 0.5);
    fixGains(DeckB, 0.7, 1.0, 0.5);
    const std::vector<int16_t> reference = render(32768);
    for (const EqBand band : {EqBand::Low, EqBand::Mid, EqBand::High}) {
        setDeckEqKill(DeckB, band, true);
        setDeckEq(DeckA, band, 0.9);
    }
    EXPECT_NE(render(8192), reference);
    resetDeckEq();
    render(32768);  // the gains return and the EQ cross-fades out
    EXPECT_EQ(renderState.deck[DeckA].eq.wet, 0.0);
    EXPECT_EQ(renderState.deck[DeckB].eq.wet, 0.0);

    decks[DeckA].playPos = 0.0;
    decks[DeckB].playPos = 400.0;
    EXPECT_EQ(render(32768), reference);
}

// A kill switched on and off, and a knob thrown from the bottom to the top in one frame,
// move the output no faster than the tone itself does (a click is a step of thousands).
TEST_F(RenderFixture, DeckEqKillsAndFastKnobsDoNotClick)
{
    loadDeck(DeckA, sinePcm(120000, 80.0, 12000.0), 0.0);
    fixGains(DeckA, 1.0, 1.0, 0.5);
    const std::vector<int16_t> dry = render(8192);
    const int toneStep = largestStep(dry);
    setDeckEqKill(DeckA, EqBand::Low, true);
    const std::vector<int16_t> killed = render(16384);
    EXPECT_LT(rms(killed, 2048), 20.0);
    setDeckEqKill(DeckA, EqBand::Low, false);
    setDeckEq(DeckA, EqBand::Low, 0.0);
    render(1024);
    setDeckEq(DeckA, EqBand::Low, 1.0);
    const std::vector<int16_t> thrown = render(16384);
    EXPECT_GT(rms(thrown, 2048), 1.8 * rms(dry, 0));  // on its way to +6 dB
    for (const auto* block : {&killed, &thrown})
        EXPECT_LT(largestStep(*block), toneStep * 3) << "a click";
}

}  // namespace
