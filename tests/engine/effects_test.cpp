// The deck effects: spin-back and spin-out through the motor, fades, the automatic
// cross-fade, the cross-fader presets with the monitor silencing, the effect repeat and the
// time-stretch keys.
#include "tests/engine/deck_fixture.h"

#include "engine/DeckEffects.h"
#include "engine/DeckLoader.h"
#include "engine/EffectRepeat.h"
#include "engine/FadeCurve.h"
#include "engine/MixerState.h"
#include "engine/Transport.h"

using decktest::seen;

namespace {

// Effects are started by a call and then stepped by hand with motorStep, fadeStep, autoCrossStep
// or transportTick, so durations are checked as step counts and no real time has to pass. Results
// are read from the shared decks, mixer and effectRepeat state and from seen(), which records
// lamps, control positions and status texts. The repeat and stretch tests need no stepping and
// check the state right after the call.
class EffectsTest : public decktest::DeckTest {};

}  // namespace

TEST_F(EffectsTest, SpinBackPlaysBackwardsForOneSecondAndSpinOutForwardForTwo)
{
    giveAudio(DeckA, 1000000);
    // The tick counts are the speed divided by the motor step: 5.0 / 0.005 = 1000 and 10.0 / 0.005
    // = 2000.
    struct Case {
        void (*effect)(DeckId);
        double speed;
        int ticksToStop;
    } cases[] = {{spinBack, -5.0, 1000}, {spinOut, 10.0, 2000}};
    for (const Case& c : cases) {
        // The effect clears the playing flag and lights lamp 43, so both are reset here; otherwise
        // the second case could pass on what the first left behind.
        decks[DeckA].playing = 1;
        seen().lamps.clear();
        c.effect(DeckA);
        EXPECT_EQ(decks[DeckA].speed.load(), c.speed);
        EXPECT_FALSE(decks[DeckA].playing.load());
        EXPECT_TRUE(seen().lamps[43]);
        // Steps of 0.005 per tick; the last one may fall one tick late by rounding.
        for (int i = 0; i < c.ticksToStop - 2; ++i)
            motorStep(DeckA);
        // Two ticks short of the stop, the spin-back is still at about -5.0 + 998 * 0.005 = -0.01.
        EXPECT_NE(decks[DeckA].speed.load(), 0.0);
        motorStep(DeckA);
        motorStep(DeckA);
        motorStep(DeckA);
        EXPECT_EQ(decks[DeckA].speed.load(), 0.0);
    }
}

TEST_F(EffectsTest, FadeInFromTheTopStartsFromSilence)
{
    setLevelFader(DeckB, 0.0);  // full level
    // The fader runs backwards, 0.0 being full level and 1.0 silence, while levelTarget runs the
    // other way. The fade-in first throws the fader to 1.0 and then walks it down.
    fadeIn(DeckB);
    EXPECT_EQ(mixer.levelFader[DeckB].load(), 1.0);
    EXPECT_EQ(decks[DeckB].levelTarget.load(), 0.0);
    EXPECT_EQ(seen().controls[35], 1.0);
    fadeStep();
    EXPECT_NEAR(mixer.levelFader[DeckB].load(), 0.99, 1e-12);
    EXPECT_NEAR(decks[DeckB].levelTarget.load(), fadeCurve(0.01, 1.0, 1), 1e-12);
    // The count starts at 1 because one fadeStep has already run. The limit of 200 ends the loop
    // if the flag stays set.
    int steps = 1;
    while (decks[DeckB].autoFade.load() && steps < 200) {
        fadeStep();
        ++steps;
    }
    EXPECT_EQ(steps, 100);
    EXPECT_EQ(mixer.levelFader[DeckB].load(), 0.0);
    EXPECT_NEAR(decks[DeckB].levelTarget.load(), 1.0, 1e-12);

    fadeOut(DeckA);
    EXPECT_EQ(decks[DeckA].levelTarget.load(), 1.0);
    steps = 0;
    while (decks[DeckA].autoFade.load() && steps < 200) {
        fadeStep();
        ++steps;
    }
    EXPECT_EQ(steps, 100);
    EXPECT_EQ(mixer.levelFader[DeckA].load(), 1.0);
    EXPECT_EQ(decks[DeckA].levelTarget.load(), 0.0);
    EXPECT_EQ(seen().controls[31], 1.0);
}

TEST_F(EffectsTest, AutomaticCrossFadeTakesAutoCrossSpeedSeconds)
{
    // A step moves the fader by 1 / (speed * 10), so 5 seconds gives 0.02. From 0.49 the way to
    // 1.0 takes 0.51 / 0.02 = 25.5, hence 26 steps with the last one cut short. A start at exactly
    // 0.5 goes down to 0.0.
    struct Case {
        double speed, from;
        uint32_t direction;
        int steps;
        double to;
    } cases[] = {
        {5.0, 0.0, 1, 50, 1.0}, {15.0, 0.0, 1, 150, 1.0}, {5.0, 0.5, 2, 25, 0.0}, {5.0, 0.49, 1, 26, 1.0},
        {2.0, 1.0, 2, 50, 0.0},  // below the setting's range: 5 seconds
    };
    for (const Case& c : cases) {
        engineOptions.autoCrossSpeed = c.speed;
        setCrossFader(c.from);
        startAutoCrossFade();
        EXPECT_EQ(autoCross.load(), c.direction) << c.from;
        int steps = 0;
        while (autoCross.load() && steps < 1000) {
            autoCrossStep();
            ++steps;
        }
        EXPECT_EQ(steps, c.steps) << c.speed << " " << c.from;
        EXPECT_EQ(mixer.crossFader.load(), c.to);
        EXPECT_EQ(seen().controls[36], c.to);
        EXPECT_NEAR(mixer.crossGainB.load(), c.to, 1e-12);
    }
}

TEST_F(EffectsTest, TransportTickRunsTheCrossFadeEveryHundredTicks)
{
    engineOptions.autoCrossSpeed = 5.0;
    setCrossFader(0.0);
    startAutoCrossFade();
    // The first step runs at tick 0, so 50 steps need 49 * 100 + 1 = 4901 ticks.
    for (int i = 0; i < 4901; ++i)
        transportTick(false);
    EXPECT_NEAR(mixer.crossFader.load(), 1.0, 1e-9);  // the 50th step runs at tick 4900
    EXPECT_EQ(autoCross.load(), 0u);
}

TEST_F(EffectsTest, PresetsAndTheMonitorSilencingOfAutoCrossOnLoad)
{
    setMonitorFader(0.3);
    crossFaderPreset(1.0);
    EXPECT_EQ(mixer.crossFader.load(), 1.0);
    EXPECT_NEAR(mixer.crossGainA.load(), 0.0, 1e-12);
    EXPECT_EQ(mixer.monitorFader.load(), 0.3);  // the setting is off

    engineOptions.autoCrossOnLoad = 1;
    crossFaderPreset(0.5);
    EXPECT_EQ(mixer.monitorFader.load(), 0.3);  // no load yet in this run
    loadHappened = 1;
    crossFaderPreset(0.0);
    EXPECT_EQ(mixer.monitorFader.load(), 1.0);
    EXPECT_EQ(seen().controls[32], 1.0);
    // This preset must not store the already silenced 1.0 over the remembered 0.3, or choosing a
    // monitor deck would bring back silence.
    crossFaderPreset(1.0);  // remembered once only
    setMonitorDeck(DeckB);
    EXPECT_EQ(mixer.monitorFader.load(), 0.3);
    EXPECT_EQ(seen().controls[32], 0.3);
}

TEST_F(EffectsTest, EffectRepeatOnALoopLongerThanABeatJumpsToTheLoopStart)
{
    giveAudio(DeckA, 4000000, 1500000.0);
    Deck& d = decks[DeckA];
    // Positions are bytes of 44100 Hz 16-bit stereo, 176400 a second, so half a second is 88200.
    // Four beats back from 1500000 is 1147200.
    const double beat = 88200.0;  // 120 BPM
    struct Case {
        double loopLength;
        double base;
        double pos;
    } cases[] = {
        {2.0 * beat, 500000.0, 500000.0},                  // two beats: from the loop start
        {beat, 1500000.0 - 4.0 * beat, 1500000.0},         // one beat is not longer than one
        {0.0, 1500000.0 - 4.0 * beat, 1500000.0},          // no loop: the last four beats
    };
    for (const Case& c : cases) {
        // Set again for each case, because the first one moves the play position to the loop
        // start.
        d.playPos = 1500000.0;
        d.loopStart = 500000.0;
        d.loopEnd = 500000.0 + c.loopLength;
        armEffectRepeat(DeckA);
        const EffectRepeat& fx = effectRepeat[DeckA];
        EXPECT_TRUE(fx.armed.load());
        EXPECT_EQ(fx.repeatBase.load(), c.base) << c.loopLength;
        EXPECT_EQ(d.playPos.load(), c.pos);
        EXPECT_EQ(fx.repeatLength.load(), 4.0 * beat);
        EXPECT_EQ(fx.repeatScale.load(), 1.0);
        EXPECT_EQ(fx.repeatPhase.load(), 0u);
        EXPECT_EQ(fx.repeatShrink.load(), 5e-07);
        EXPECT_EQ(fx.repeatsPerSize.load(), 2u);
    }
    // Clearing the loop and loading disarm it.
    clearLoop(DeckA);
    EXPECT_FALSE(effectRepeat[DeckA].armed.load());
    // A deck with no tempo yet cannot arm it.
    d.bpm = 0.0;
    armEffectRepeat(DeckA);
    EXPECT_FALSE(effectRepeat[DeckA].armed.load());
}

TEST_F(EffectsTest, StretchAmountStaysWithinZeroToPointNineNine)
{
    giveAudio(DeckB, 100000, 4000.0);
    for (int i = 0; i < 150; ++i)
        stretchMore(DeckB);
    EXPECT_EQ(decks[DeckB].stretchAmount.load(), 0.99);
    // The text shows 1 minus the amount, so 0.99 reads as 0.01. "(OFF)" has two spaces before it
    // and "(ON)" has one.
    EXPECT_EQ(seen().status[2], "Deck B - TimeStretch:  (OFF) 0.01");
    stretchLess(DeckB);
    EXPECT_EQ(decks[DeckB].stretchAmount.load(), 0.98);
    for (int i = 0; i < 150; ++i)
        stretchLess(DeckB);
    EXPECT_EQ(decks[DeckB].stretchAmount.load(), 0.0);

    toggleTimeStretch(DeckB);
    EXPECT_TRUE(decks[DeckB].stretchOn.load());
    EXPECT_EQ(decks[DeckB].stretchHead.load(), 4000.0);
    EXPECT_EQ(seen().status[2], "Deck B - TimeStretch: (ON) 1.00");
    stretchMore(DeckB);
    EXPECT_EQ(seen().status[2], "Deck B - TimeStretch: (ON) 0.99");
    toggleTimeStretch(DeckB);
    showTimeStretchStatus(DeckA);
    EXPECT_EQ(seen().status[1], "Deck A - TimeStretch:  (OFF) 1.00");
}
