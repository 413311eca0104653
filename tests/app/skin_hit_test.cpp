// Which control the mouse is over: rectangles in number order, the tone arms' own pixels,
// the turntable bands.
#include "skin_fixture.h"

#include "app/HitTest.h"

namespace {

struct HitCase {
    const char* what;
    int x, y;
    int expected;
    double armValue = 0.0;   // both tone arms
    double faderA = 0.0;     // control 31
    bool leftDown = false;
};

const HitCase HitCases[] = {
    {"platter rectangle inside the band is the turntable", 150, 200, 17},
    {"centre hole of the platter stays the platter", 154, 224, 62},
    {"centre hole on the arm rectangle's edge is nothing", 155, 224, 100},
    {"Deck B band", 766, 224, 18},
    {"band edge at 118 pixels", 155 + 118, 224, 17},
    {"just outside the band", 155 - 119, 224, 100},
    {"black background in arm A's rectangle", 340, 330, 100},
    {"black background in arm A's rectangle inside the band", 250, 170, 17},
    {"arm A's tube more than 60 pixels from the pivot", 307, 250, 60},
    {"arm A's tube within 60 pixels of the pivot", 307, 190, 100},
    {"arm A's tube with the button held", 307, 250, 17 + 83, 0.0, 0.0, true},
    {"arm A at the end of the record over the band keeps the arm", 236, 218, 60, 1.0},
    {"arm B's tube", 868, 250, 61},
    {"first play-list row, top edge", 300, 410, 19},
    {"first play-list row, bottom edge", 300, 425, 19},
    {"second play-list row", 300, 426, 20},
    {"last play-list row", 300, 553, 27},
    {"recordings row 6", 100, 500, 71},
    {"play-list files row 2", 800, 430, 78},
    {"fader A thumb at the top", 370, 230, 31},
    {"fader A thumb moved away", 370, 230, 100, 0.0, 1.0},
    {"fader A thumb at the bottom", 370, 290, 31, 0.0, 1.0},
    {"cross-fader thumb in the middle", 450, 345, 36},
    {"top button File, edge included", 54, 29, 0},
    {"gap between File and Options", 55, 10, 100},
    {"song information over the waveform on the shared edge", 100, 45, 94},
    {"waveform strip", 100, 60, 96},
    {"beat display", 460, 60, 98},
};

class HitTestTable : public SkinTest, public ::testing::WithParamInterface<HitCase> {};

TEST_P(HitTestTable, FindsTheControl)
{
    const HitCase& c = GetParam();
    setControlValue(60, c.armValue);
    setControlValue(61, c.armValue);
    setControlValue(31, c.faderA);
    setControlValue(36, 0.5);
    SkinPointer.leftButtonDown = c.leftDown ? 1 : 0;
    EXPECT_EQ(controlAt(c.x, c.y), c.expected) << c.what;
}

INSTANTIATE_TEST_SUITE_P(Skin, HitTestTable, ::testing::ValuesIn(HitCases));

TEST_F(SkinTest, HitTestRemembersTheHoveredControl)
{
    EXPECT_EQ(hitTest(300, 430), 20);
    EXPECT_EQ(HoveredControl, 20);
    EXPECT_EQ(hitTest(5, 590), 100);
    EXPECT_EQ(HoveredControl, 100);
}

}  // namespace
