// The control table: values, pictures and thumb positions, and drawing into BackBuffer.
#include "skin_fixture.h"

#include <cmath>

namespace {

TEST_F(SkinTest, KnobFramesFollowTheValue)
{
    setControlValue(53, 0.5);
    EXPECT_EQ(SkinControls[53].currentImage + 1000, 1014u + 12u);
    setControlValue(53, 1.0);
    EXPECT_EQ(SkinControls[53].currentImage + 1000, 1038u);
    setControlValue(53, 0.0);
    EXPECT_EQ(SkinControls[53].currentImage + 1000, 1014u);
}

TEST_F(SkinTest, ArmAndPlatterFramesFollowTheValue)
{
    setControlValue(60, 1.0);
    EXPECT_EQ(SkinControls[60].currentImage + 1000, 1084u);
    setControlValue(62, 0.5);
    EXPECT_EQ(SkinControls[62].currentImage + 1000, 1085u + 36u);  // round(35.5)
}

TEST_F(SkinTest, FaderThumbsMoveAlongTheirTracks)
{
    setControlValue(31, 1.0);
    EXPECT_EQ(SkinControls[31].top, 283);
    EXPECT_EQ(SkinControls[31].bottom, 307);
    setControlValue(31, 0.0);
    EXPECT_EQ(SkinControls[31].top, 224);
    setControlValue(36, 1.0);
    EXPECT_EQ(SkinControls[36].left, 569 - 43);
    EXPECT_EQ(SkinControls[36].right, 569);
    setControlValue(30, 247.0);
    EXPECT_EQ(SkinControls[30].bottom, 546);
}

TEST_F(SkinTest, SyncToValueClampsIntoTheRange)
{
    struct {
        int control;
        double value, expected;
    } cases[] = {{31, 1.7, 1.0}, {31, -0.2, 0.0}, {53, 3.0, 1.0}, {30, 300.0, 247.0}, {30, -5.0, 0.0}};
    for (const auto& c : cases) {
        SkinControls[c.control].value = c.value;
        syncToValue(c.control);
        EXPECT_EQ(SkinControls[c.control].value, c.expected) << "control " << c.control;
    }
    setControlValue(31, 5.0);
    EXPECT_EQ(SkinControls[31].top, 283);
}

TEST_F(SkinTest, EmptyScrollRangeKeepsTheThumbAtTheTop)
{
    setControlValue(39, 4.0);
    EXPECT_EQ(SkinControls[39].value, 0.0);
    EXPECT_EQ(SkinControls[39].top, 423);
}

TEST_F(SkinTest, LayoutTakesListCountsAndPictureSizes)
{
    layoutControls(20, 3);
    EXPECT_EQ(SkinControls[39].maxValue, 11.0);
    EXPECT_EQ(SkinControls[40].maxValue, 0.0);
    // The play-state lamp's rectangle is its picture's size.
    EXPECT_EQ(SkinControls[43].right, 330 + skinPicture(1011).width());
    EXPECT_EQ(SkinControls[43].bottom, 354 + skinPicture(1011).height());
    EXPECT_EQ(SkinControls[53].right - SkinControls[53].left, 38);
    EXPECT_EQ(SkinControls[60].bottom - SkinControls[60].top, 256);
}

TEST_F(SkinTest, MapRangeClampsAndMaps)
{
    EXPECT_DOUBLE_EQ(mapRange(0, 1, 0, 81, 0.5), 40.5);
    EXPECT_DOUBLE_EQ(mapRange(0, 1, 0, 81, 2.0), 81.0);
    EXPECT_DOUBLE_EQ(mapRange(0, 1, 0, 81, -1.0), 0.0);
    EXPECT_DOUBLE_EQ(mapRange(135, 180, 0.0, 1.0, 157.5), 0.5);
    EXPECT_DOUBLE_EQ(mapRange(0, 348, 1000, 2000, 348), 2000.0);
}

TEST_F(SkinTest, ArmsAndPlattersAreNotDrawnWithTheAnimationOff)
{
    const QRect armArea(155, 91, 200, 256);
    const QRect platterArea(109, 178, 94, 94);
    const QImage base = backBufferPart(armArea);
    const QImage basePlatter = backBufferPart(platterArea);

    Settings.animStep = 0.015625;
    setControlValue(60, 0.6);
    setControlValue(62, 0.3);
    redrawControl(60);
    redrawControl(62);
    EXPECT_EQ(backBufferPart(armArea), base);
    EXPECT_EQ(backBufferPart(platterArea), basePlatter);

    Settings.animStep = 1.0;
    redrawControl(60);
    EXPECT_NE(backBufferPart(armArea), base);
    redrawControl(62);
    EXPECT_NE(backBufferPart(platterArea), basePlatter);
}

TEST_F(SkinTest, RedrawingAnArmClearsItsOldPicture)
{
    const QRect armArea(155, 91, 200, 256);
    setControlValue(60, 1.0);
    redrawControl(60);
    const QImage atEnd = backBufferPart(armArea);
    setControlValue(60, 0.0);
    redrawControl(60);
    const QImage atRest = backBufferPart(armArea);
    setControlValue(60, 1.0);
    redrawControl(60);
    EXPECT_NE(atEnd, atRest);
    EXPECT_EQ(backBufferPart(armArea), atEnd);
}

TEST_F(SkinTest, KnobsAndThumbsDrawOverTheirArea)
{
    const QRect knob(357, 108, 38, 34);
    const QImage base = backBufferPart(knob);
    setControlValue(53, 1.0);
    redrawControl(53);
    EXPECT_NE(backBufferPart(knob), base);

    setControlValue(31, 1.0);
    redrawControl(31);
    EXPECT_EQ(backBufferPart(QRect(367, 283, 15, 24)), picturePart(1008, QRect(0, 0, 15, 24)));
    // The track above the thumb shows the skin again.
    EXPECT_EQ(backBufferPart(QRect(367, 224, 15, 24)), picturePart(1000, QRect(367, 224, 15, 24)));
}

TEST_F(SkinTest, SliderWithEmptyRangeIsNotDrawn)
{
    const QRect track(209, 423, 15, 123);
    redrawControl(39);
    EXPECT_EQ(backBufferPart(track), picturePart(1000, track));
    layoutControls(30, 0);
    redrawControl(39);
    EXPECT_NE(backBufferPart(track), picturePart(1000, track));
}

TEST_F(SkinTest, LampsShowTheirPictureWhenLit)
{
    const QRect lamp(330, 354, 13, 12);
    drawControl(43);
    EXPECT_EQ(backBufferPart(lamp), picturePart(1011, QRect(0, 0, 13, 12)));
    restoreBackground(43);
    EXPECT_EQ(backBufferPart(lamp), picturePart(1000, lamp));
}

}  // namespace
