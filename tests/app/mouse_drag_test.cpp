// Dragging the skin's controls with the mouse on the real main window: faders, knobs,
// the waveform selection, the tone arms and scratching.
#include "tests/app/commands_fixture.h"

#include "app/HitTest.h"
#include "app/SkinMouse.h"
#include "app/SkinPointer.h"
#include "engine/FadeCurve.h"
#include "engine/MixerState.h"

#include <numbers>

namespace commandstest {
namespace {

using MouseDragTest = MainWindowTest;

struct FaderCase {
    int control;
    int dx, dy;       // how far the thumb is dragged
    bool towardMin;   // it ends at the track's start (top or left) with the value at minValue
};

TEST_F(MouseDragTest, FaderThumbsStopAtTheirTrackEnds)
{
    const FaderCase cases[] = {
        {31, 0, -150, true}, {31, 0, 150, false}, {34, 0, -200, true}, {36, -300, 0, true}, {36, 300, 0, false},
    };
    for (const FaderCase& c : cases) {
        SCOPED_TRACE(c.control);
        setControlValue(c.control, 0.5);
        const SkinControl& s = SkinControls[c.control];
        const QPoint from = centreOf(c.control);
        move(from.x(), from.y());
        press(from.x(), from.y());
        dragTo(from.x(), from.y(), from.x() + c.dx, from.y() + c.dy);
        release(from.x() + c.dx, from.y() + c.dy);
        if (s.vertical) {
            if (c.towardMin)
                EXPECT_EQ(s.top, s.areaTop);
            else
                EXPECT_EQ(s.bottom, s.areaBottom);
            EXPECT_EQ(s.bottom - s.top, int(s.height));
        } else {
            if (c.towardMin)
                EXPECT_EQ(s.left, s.areaLeft);
            else
                EXPECT_EQ(s.right, s.areaRight);
        }
        EXPECT_DOUBLE_EQ(s.value, c.towardMin ? s.minValue : s.maxValue);
    }
    // The mixer followed: Deck A's level fader at its bottom is silent, the master at its
    // top is full, the cross-fader at its right end gives Deck B alone.
    EXPECT_DOUBLE_EQ(mixer.levelFader[0], 1.0);
    EXPECT_DOUBLE_EQ(decks[0].levelTarget, fadeCurve(0.0, 1.0, 1));
    EXPECT_DOUBLE_EQ(mixer.masterFader, 0.0);
    EXPECT_DOUBLE_EQ(mixer.crossFader, 1.0);
    EXPECT_NEAR(mixer.crossGainA, 0.0, 1e-9);
    EXPECT_FALSE(SkinPointer.valueDrag);
}

TEST_F(MouseDragTest, KnobTurnsByTwoPercentPerPixelUpwards)
{
    struct KnobCase {
        int control;
        double start, sensitivity;
        int dy;
        double expected;
    } cases[] = {
        {53, 0.0, 1.0, -25, 0.5},  // 25 pixels up from 0.0 reach the middle
        {54, 0.0, 1.0, -80, 1.0},  // clamped at the top of the range
        {57, 0.6, 1.0, 10, 0.4},   // downwards turns it down
        {58, 0.0, 2.0, -10, 0.4},  // twice as sensitive
    };
    for (const KnobCase& c : cases) {
        SCOPED_TRACE(c.control);
        Settings.knobSensitivity = c.sensitivity;
        setControlValue(c.control, c.start);
        const QPoint at = centreOf(c.control);
        move(at.x(), at.y());
        press(at.x(), at.y());
        dragTo(at.x(), at.y(), at.x(), at.y() + c.dy, 5);
        release(at.x(), at.y() + c.dy);
        EXPECT_NEAR(controlValue(c.control), c.expected, 1e-9);
        const SkinControl& s = SkinControls[c.control];
        EXPECT_EQ(s.currentImage, uint32_t(std::lround(s.firstImage + c.expected * (s.lastImage - s.firstImage))));
    }
    EXPECT_NEAR(decks[0].filterCutoff, deckFilterCutoff(0.5), 1e-6);
    EXPECT_EQ(decks[0].phaserOn, 1u);
    EXPECT_NEAR(mixer.eqMid, 0.4, 1e-9);
}

TEST_F(MouseDragTest, SelectionDraggedLeftOverItsStartSwapsItsEnds)
{
    loadDeckWith(0, 6.0);
    const double playBefore = decks[0].playPos;
    move(100, 60);
    press(100, 60);
    dragTo(100, 60, 50, 60, 5);
    release(50, 60);
    EXPECT_DOUBLE_EQ(decks[0].loopStart, stripPosition(DeckA, 50));
    EXPECT_DOUBLE_EQ(decks[0].loopEnd, stripPosition(DeckA, 100));
    // A drag keeps the region: the play position stays.
    EXPECT_DOUBLE_EQ(decks[0].playPos, playBefore);

    // Pressing inside the region and dragging changes nothing; a click (no drag) outside
    // it moves the play position there.
    move(75, 60);
    press(75, 60);
    dragTo(75, 60, 20, 60, 5);
    release(20, 60);
    EXPECT_DOUBLE_EQ(decks[0].loopStart, stripPosition(DeckA, 50));
    EXPECT_DOUBLE_EQ(decks[0].loopEnd, stripPosition(DeckA, 100));
    move(200, 60);
    press(200, 60);
    release(200, 60);
    EXPECT_DOUBLE_EQ(decks[0].playPos, stripPosition(DeckA, 200));
    EXPECT_NEAR(controlValue(60), 0.55 + 0.45 * 200.0 / 348.0, 1e-9);
}

// A point of the resting arm far enough from its pivot for the hit test to find it.
QPoint armPoint(int n)
{
    for (int y = 147 + 61; y < 147 + 250; ++y)
        for (int dx = -12; dx <= 12; ++dx) {
            const int x = (n == 60 ? 307 : 868) + dx;
            if (controlAt(x, y) == n)
                return {x, y};
        }
    return {-1, -1};
}

// The point at `radius` from Deck A's arm pivot where the arm value would be v.
QPoint armTarget(double v, double radius)
{
    const double angle = (45.0 + 135.0 + 45.0 * v) * std::numbers::pi / 180.0;
    return {int(std::lround(307 + radius * std::sin(angle))), int(std::lround(147 - radius * std::cos(angle)))};
}

TEST_F(MouseDragTest, ArmReleasedOnTheRecordSeeksThere)
{
    loadDeckWith(0, 8.0);
    const Deck& deck = decks[0];
    const double start = deck.startPos, end = deck.endPos;
    const double before = start + 4000.0;
    decks[0].playPos = before;

    for (double target : {0.3, 0.77}) {
        SCOPED_TRACE(target);
        setControlValue(60, 0.0);
        mixer.toneArm[0] = 0.0;
        const QPoint grip = armPoint(60);
        ASSERT_GE(grip.x(), 0);
        move(grip.x(), grip.y());
        press(grip.x(), grip.y());
        const QPoint to = armTarget(target, 200.0);
        dragTo(grip.x(), grip.y(), to.x(), to.y(), 6);
        EXPECT_TRUE(mixer.toneArmHeld[0]);
        release(to.x(), to.y());
        const double v = controlValue(60);
        EXPECT_NEAR(v, target, 0.01);
        EXPECT_DOUBLE_EQ(mixer.toneArm[0], v);
        EXPECT_FALSE(mixer.toneArmHeld[0]);
        if (target < 0.54) {
            EXPECT_DOUBLE_EQ(deck.playPos, before);
        } else {
            EXPECT_DOUBLE_EQ(deck.playPos, start + (end - start) * (v - 0.54) / 0.46);
            EXPECT_NEAR(deck.playPos, (start + end) / 2, (end - start) * 0.02);
        }
    }
}

TEST_F(MouseDragTest, TurntableWithoutTrackIgnoresTheHand)
{
    move(155, 150);
    press(155, 150);
    EXPECT_EQ(decks[0].platterLastAngle, -999.0);
    for (int step = 1; step <= 24; ++step) {
        const double a = step * 50.0 * std::numbers::pi / 180.0;
        move(int(155 + 70 * std::sin(a)), int(224 - 70 * std::cos(a)));
    }
    EXPECT_EQ(decks[0].speed, 0.0);
    EXPECT_EQ(decks[0].playPos, 0.0);
    EXPECT_EQ(mixer.platterHeld, 0u);
    release(155, 150);
}

TEST_F(MouseDragTest, FastCircularScratchIsCappedAtTwentyOverPi)
{
    loadDeckWith(0, 6.0);
    decks[0].playPos = decks[0].startPos + 176400.0;
    move(155, 150);
    press(155, 150);
    ASSERT_NE(decks[0].platterLastAngle, -999.0);
    double fastest = 0.0;
    for (int step = 1; step <= 36; ++step) {
        const double a = step * 60.0 * std::numbers::pi / 180.0;
        move(int(155 + 74 * std::sin(a)), int(224 - 74 * std::cos(a)));
        EXPECT_LE(std::fabs(decks[0].speed), 20.0 / std::numbers::pi + 1e-12);
        fastest = std::max(fastest, std::fabs(decks[0].speed.load()));
        EXPECT_EQ(SkinPointer.turntableHeld, 1u);
    }
    EXPECT_DOUBLE_EQ(fastest, 20.0 / std::numbers::pi);
    EXPECT_EQ(mixer.platterHeld, 1u);
    release(155, 150);
    EXPECT_EQ(mixer.platterHeld, 0u);
    EXPECT_EQ(SkinPointer.turntableHeld, 0u);
}

TEST_F(MouseDragTest, ScratchWaitsWhileSkinInputIsPaused)
{
    loadDeckWith(0, 6.0);
    move(155, 150);
    press(155, 150);
    SkinInputEnabled = 0;
    dragTo(155, 150, 220, 224, 10);
    EXPECT_EQ(decks[0].speed, 0.0);
    SkinInputEnabled = 1;
    dragTo(220, 224, 155, 298, 10);
    EXPECT_NE(decks[0].speed, 0.0);
    release(155, 298);
}

TEST_F(MouseDragTest, HoverSelectMovesTheMonitor)
{
    Settings.hoverSelect = 1;
    ASSERT_TRUE(decks[0].onMonitor);
    move(716, 150);
    EXPECT_TRUE(decks[1].onMonitor);
    EXPECT_FALSE(decks[0].onMonitor);
    move(100, 60);
    EXPECT_TRUE(decks[0].onMonitor);
    Settings.hoverSelect = 0;
    move(716, 150);
    EXPECT_TRUE(decks[0].onMonitor);
}

}  // namespace
}  // namespace commandstest
