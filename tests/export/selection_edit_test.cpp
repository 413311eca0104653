// The selection editor: zoom limits, the selection buttons, the mouse with Snap Quantize,
// regions into the deck and the play-list entry, the picture with its markers and cursor.
#include <gtest/gtest.h>

#include "engine/ShellServices.h"
#include "export/SelectionEdit.h"
#include "export/SelectionEditor.h"
#include "library/DeckLoaderBinding.h"
#include "library/Playlist.h"
#include "tests/export/export_fixture.h"

#include <QComboBox>
#include <QLabel>
#include <QRadioButton>
#include <QTest>
#include <QPushButton>

using namespace exporttest;

namespace {

// 601 x 4000 bytes: every picture column of the whole-track view is 4000 bytes on.
constexpr uint32_t TrackFrames = 601 * 1000;
constexpr double Beat = 88200.0;  // 120 BPM

class SelectionEditTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(openSelectionEdit(edit, DeckA)); }
    Deck& deck() { return loaded.deck; }
    void select(double start, double end)
    {
        deck().loopStart = start;
        deck().loopEnd = end;
    }
    double length() { return deck().loopEnd.load() - deck().loopStart.load(); }

    LoadedDeck loaded{DeckA, std::vector<int16_t>(TrackFrames * 2)};
    SelectionEdit edit;
};

}  // namespace

TEST_F(SelectionEditTest, OpeningWithoutAStartSelectsTheWholeTrack)
{
    EXPECT_EQ(deck().loopStart.load(), 0.0);
    EXPECT_EQ(deck().loopEnd.load(), deck().endPos.load());
    EXPECT_EQ(deck().loopOn.load(), 1u);
    EXPECT_EQ(edit.view.width, int64_t(TrackFrames) * 4);

    deck().loadComplete = 0;
    SelectionEdit other;
    EXPECT_FALSE(openSelectionEdit(other, DeckA));
}

TEST_F(SelectionEditTest, ZoomInStopsAt128BytesAndZoomOutEnablesItAgain)
{
    edit.view.width = 140;
    zoomIn(edit);
    EXPECT_EQ(edit.view.width, 128);
    EXPECT_FALSE(edit.zoomInEnabled);
    EXPECT_TRUE(edit.zoomOutEnabled);
    zoomOut(edit);
    EXPECT_EQ(edit.view.width, 160);
    EXPECT_TRUE(edit.zoomInEnabled);
    // The view never leaves the track.
    EXPECT_GE(edit.view.position, edit.view.minimum);
    EXPECT_LE(edit.view.position + edit.view.width, edit.view.maximum);
}

TEST_F(SelectionEditTest, SelectionButtons)
{
    const double end = deck().endPos.load();
    struct Case {
        const char* name;
        void (*press)(SelectionEdit&);
        double start, stop;          // before
        double wantStart, wantStop;  // after
    } cases[] = {
        {"Half on 300 bytes", halveSelection, 40000, 40300, 40000, 40150},
        {"Half on 200 bytes changes nothing", halveSelection, 40000, 40200, 40000, 40200},
        {"Double stops at endPos", doubleSelection, end - 1000, end - 400, end - 1000, end},
        {"Double", doubleSelection, 8000, 12000, 8000, 16000},
        {"< near the start keeps the length", selectionBack, 1000, 5000, 0, 4000},
        {"> near the end keeps the length", selectionForward, end - 5000, end - 1000, end - 4000, end},
        {"All", selectAll, 1000, 5000, 0, end},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        select(c.start, c.stop);
        c.press(edit);
        EXPECT_EQ(deck().loopStart.load(), c.wantStart);
        EXPECT_EQ(deck().loopEnd.load(), c.wantStop);
        EXPECT_EQ(deck().playPos.load(), c.wantStart);
        EXPECT_EQ(monitorCopy.playPos.load(), c.wantStart);  // the monitor copy follows
    }
}

TEST_F(SelectionEditTest, SnapQuantizeLeavesWholeBeats)
{
    // The end dragged with the right button to 1.5 beats after the start: column 34 is
    // 136000 bytes, the start 3700.
    select(3700, 500000);
    edit.snapQuantize = true;
    mouseDrag(edit, false, PictureX + 34, 100);
    EXPECT_DOUBLE_EQ(length(), Beat);
    EXPECT_EQ(deck().loopStart.load(), 3700.0);

    // Dragging the start keeps the end where it is.
    mouseDrag(edit, true, PictureX + 1, 100);  // 4000 bytes: 0.5 beat less than 1.5
    EXPECT_EQ(deck().loopEnd.load(), 3700.0 + Beat);
    EXPECT_DOUBLE_EQ(std::fmod(length(), Beat), 0.0);
}

TEST_F(SelectionEditTest, ClickOnTheEndPlaysTheBarBeforeIt)
{
    select(17640, 2000000);
    deck().playPos = 999.0;
    mouseRelease(edit, false, PictureX + 100, 100);  // 400000 bytes
    EXPECT_EQ(deck().loopEnd.load(), 400000.0);
    EXPECT_EQ(deck().playPos.load(), 400000.0 - 4 * Beat);

    mouseRelease(edit, false, PictureX + 50, 100);  // 200000: four beats back is before the start
    EXPECT_EQ(deck().loopEnd.load(), 200000.0);
    EXPECT_EQ(deck().playPos.load(), 17640.0);

    // A drag moves the end without touching the play position.
    deck().playPos = 999.0;
    mouseDrag(edit, false, PictureX + 60, 100);
    EXPECT_EQ(deck().loopEnd.load(), 240000.0);
    EXPECT_EQ(deck().playPos.load(), 17640.0);
}

TEST_F(SelectionEditTest, MouseOutsideThePictureOrPastTheOtherEndChangesNothing)
{
    select(40000, 80000);
    mouseRelease(edit, true, PictureX + 100, 30);   // above the picture
    mouseRelease(edit, true, PictureX + 50, 100);   // start at 200000, after the end
    mouseRelease(edit, false, PictureX + 5, 100);   // end at 20000, before the start
    EXPECT_EQ(deck().loopStart.load(), 40000.0);
    EXPECT_EQ(deck().loopEnd.load(), 80000.0);
}

TEST_F(SelectionEditTest, TheEndFlagIsGrabbedWithTheLeftButton)
{
    select(40000, 400000);  // end marker at column 99
    mousePressLeft(edit, PictureX + 99 + 5, 207 + 8);
    EXPECT_TRUE(edit.endFlagGrabbed);
    mouseDrag(edit, true, PictureX + 120, 100);
    EXPECT_EQ(deck().loopEnd.load(), 480000.0);
    EXPECT_EQ(deck().loopStart.load(), 40000.0);
    mousePressLeft(edit, PictureX + 99, 100);  // not on the flag
    EXPECT_FALSE(edit.endFlagGrabbed);
}

TEST_F(SelectionEditTest, RegionsRoundTripAndClampToTheTrack)
{
    select(88200, 176400);
    saveRegion(edit, 2);
    EXPECT_EQ(deck().regions[2].start.load(), 5000000);
    EXPECT_EQ(deck().regions[2].end.load(), 10000000);
    EXPECT_EQ(regionEntryText(deck(), 2), "Region 3:     0:00 - 0:01");

    // A region ending beyond the track loads ending at endPos.
    deck().regions[4].start = 1000000;
    deck().regions[4].end = int64_t((deck().endPos.load() + 100000) * kUnitsPerByte);
    loadRegion(edit, 4);
    EXPECT_NEAR(deck().loopStart.load(), 17640.0, 1e-6);
    EXPECT_EQ(deck().loopEnd.load(), deck().endPos.load());
    EXPECT_NEAR(deck().playPos.load(), 17640.0, 1e-6);

    loadRegion(edit, 2);
    EXPECT_NEAR(deck().loopStart.load(), 88200.0, 1e-6);
    EXPECT_NEAR(deck().loopEnd.load(), 176400.0, 1e-6);
}

TEST_F(SelectionEditTest, RegionOfAPlaylistTrackGoesIntoItsEntry)
{
    // The play list is the library's: start-up binds the editor's way into it.
    const ShellServices unbound = shellServices;
    bindDeckLoaderToLibrary();
    deck().fromPlaylist = 1;
    deck().playlistIndex = 3;
    ThePlaylist.entries[3] = PlaylistEntry{};
    PlaylistModified = false;
    select(176400, 352800);
    saveRegion(edit, 0);
    EXPECT_EQ(ThePlaylist.entries[3].regions[0][0], 10000000u);
    EXPECT_EQ(ThePlaylist.entries[3].regions[0][1], 20000000u);
    EXPECT_TRUE(PlaylistModified);

    deck().fromPlaylist = 0;
    ThePlaylist.entries[3] = PlaylistEntry{};
    saveRegion(edit, 1);
    EXPECT_EQ(ThePlaylist.entries[3].regions[1][1], 0u);
    shellServices = unbound;
}

TEST_F(SelectionEditTest, ViewMapping)
{
    EXPECT_EQ(positionAtColumn(edit.view, 601), edit.view.maximum);
    EXPECT_EQ(positionAtColumn(edit.view, 900), edit.view.maximum);
    EXPECT_EQ(markerColumn(edit.view, 400000.0), 100);
    EXPECT_EQ(markerColumn(edit.view, edit.view.maximum + 1.0), -1);
    EXPECT_EQ(cursorColumn(edit.view, edit.view.maximum + 5000.0), 602);
    EXPECT_EQ(selectionFrameText(352802.0), "88201");  // frames, rounded
}

TEST(SelectionEditorDialog, ZoomInButtonDisablesItselfAndThePictureShowsTheSelection)
{
    MessageLog log;
    LoadedDeck loaded(DeckB, sine(TrackFrames));
    loaded.deck.loopStart = 400000;
    loaded.deck.loopEnd = 800000;
    SelectionEditorDialog dialog(nullptr, DeckB);
    EXPECT_EQ(dialog.windowTitle(), " Edit Selection - Deck B");
    auto* zoomInButton = controlById<QPushButton>(&dialog, 9);
    EXPECT_FALSE(controlById<QPushButton>(&dialog, 8)->isEnabled());  // the whole track shows

    dialog.redraw();
    const QImage& p = dialog.picture();
    // The start flag is white with a dark red letter, the selection is shaded red.
    EXPECT_EQ(p.pixel(100, 2) & 0xFFFFFF, 0xFFFFFFu);
    EXPECT_EQ(p.pixel(150, 20) & 0xFFFFFF, 0xA00000u);
    EXPECT_EQ(p.pixel(50, 20) & 0xFFFFFF, 0u);

    dialog.edit().view.width = 140;
    zoomInButton->click();
    EXPECT_EQ(dialog.edit().view.width, 128);
    EXPECT_FALSE(zoomInButton->isEnabled());
    EXPECT_TRUE(controlById<QPushButton>(&dialog, 8)->isEnabled());
}

// A marker at the picture's first or last column keeps its whole flag, as many white
// pixels as a flag in the middle: centred on the line it would be cut in half.
TEST(SelectionEditorDialog, FlagsAtThePictureEdgesStayWhole)
{
    LoadedDeck loaded(DeckA, sine(TrackFrames));
    auto whiteIn = [](const QImage& p, QRect r) {
        int n = 0;
        for (int y = r.top(); y <= r.bottom(); ++y)
            for (int x = r.left(); x <= r.right(); ++x)
                n += (p.pixel(x, y) & 0xFFFFFF) == 0xFFFFFFu;
        return n;
    };
    const double bytes = double(loaded.deck.pcmBytes.load());
    loaded.deck.loopStart = bytes * 0.25;
    loaded.deck.loopEnd = bytes * 0.75;
    SelectionEditorDialog middle(nullptr, DeckA);
    middle.redraw();
    const int s = int(601 * 0.25), e = int(601 * 0.75);
    const int startFlag = whiteIn(middle.picture(), QRect(s - 8, 0, 16, 16));
    const int endFlag = whiteIn(middle.picture(), QRect(e - 8, PictureHeight - 16, 16, 16));

    loaded.deck.loopStart = 4;
    loaded.deck.loopEnd = bytes - 4;
    SelectionEditorDialog edges(nullptr, DeckA);
    edges.redraw();
    EXPECT_EQ(whiteIn(edges.picture(), QRect(0, 0, 16, 16)), startFlag);
    EXPECT_EQ(whiteIn(edges.picture(), QRect(PictureWidth - 16, PictureHeight - 16, 16, 16)), endFlag);
}

TEST(SelectionEditorDialog, PlayCursorIsDrawnByInversion)
{
    LoadedDeck loaded(DeckA, sine(TrackFrames));
    loaded.deck.loopStart = 4000;
    loaded.deck.loopEnd = 8000;
    SelectionEditorDialog dialog(nullptr, DeckA);
    dialog.tick();  // the requested redraw, then the cursor at playPos
    const QImage before = dialog.picture();
    const int x = dialog.cursorX();
    loaded.deck.playPos = 1200000.0;  // column 300
    dialog.tick();
    EXPECT_EQ(dialog.cursorX(), 300);
    const QImage& after = dialog.picture();
    // The old column is back as it was, the new one inverted.
    for (int y = 0; y < PictureHeight; y += 7) {
        EXPECT_EQ(after.pixel(x, y), before.pixel(x, y) ^ 0x00FFFFFF) << y;
        EXPECT_EQ(after.pixel(300, y), before.pixel(300, y) ^ 0x00FFFFFF) << y;
    }
}

TEST(SelectionEditorDialog, NotLoadedDeckGetsTheMessage)
{
    MessageLog log;
    resetDeck(decks[DeckB], DeckB);
    openSelectionEditor(nullptr, DeckB);
    EXPECT_EQ(log.last(), " Deck 2 - Selection Edit|Either the Deck is not Loaded or the Deck is busy Loading.\n\n"
                          "Try again once the Deck has completed Loading.");
}

TEST(SelectionEditorDialog, SaveShowsTheRegionInTheList)
{
    MessageLog log;
    LoadedDeck loaded(DeckA, sine(TrackFrames));
    loaded.deck.loopStart = 44100.0 * 4 * 3;
    loaded.deck.loopEnd = 44100.0 * 4 * 7;
    SelectionEditorDialog dialog(nullptr, DeckA);
    auto* list = controlById<QComboBox>(&dialog, 1057);
    list->setCurrentIndex(1);
    controlById<QPushButton>(&dialog, 13)->click();
    EXPECT_EQ(list->currentIndex(), 1);
    EXPECT_EQ(list->itemText(1), "Region 2:     0:03 - 0:07");
    EXPECT_EQ(log.last(), " Save Region|Region Saved Successfully!");
}

TEST(SelectionEditorDialog, MouseButtonsOnThePictureSetStartAndEnd)
{
    LoadedDeck loaded(DeckA, std::vector<int16_t>(TrackFrames * 2));
    loaded.deck.loopStart = 4000;
    loaded.deck.loopEnd = 8000;
    SelectionEditorDialog dialog(nullptr, DeckA);
    dialog.show();
    QTest::mouseClick(&dialog, Qt::RightButton, {}, QPoint(PictureX + 100, PictureY + 60));
    EXPECT_EQ(loaded.deck.loopEnd.load(), 400000.0);
    QTest::mouseClick(&dialog, Qt::LeftButton, {}, QPoint(PictureX + 50, PictureY + 60));
    EXPECT_EQ(loaded.deck.loopStart.load(), 200000.0);
    EXPECT_EQ(loaded.deck.playPos.load(), 200000.0);
    EXPECT_TRUE(controlById<QRadioButton>(&dialog, 1008)->isChecked());
    EXPECT_EQ(controlById<QLabel>(&dialog, 1053)->text(), "50000");
}
