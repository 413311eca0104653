// The way to the screen: the skin widget copies BackBuffer, marks from any thread are
// joined into queued repaints, and the play-list panel draws its rows.
#include "skin_fixture.h"

#include "app/PlaylistPanel.h"
#include "app/SkinView.h"
#include "library/Playlist.h"

#include <QEvent>
#include <QPaintEvent>
#include <QTest>

#include <cstring>
#include <thread>

namespace {

// Counts the paint events of a widget and joins their regions.
class PaintSpy : public QObject {
public:
    int paints = 0;
    QRegion painted;

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Paint) {
            ++paints;
            painted += static_cast<QPaintEvent*>(event)->region();
        }
        return false;
    }
};

TEST_F(SkinTest, SkinViewShowsBackBuffer)
{
    SkinView view;
    setControlValue(31, 0.5);
    redrawAll();
    const QImage shown = view.grab().toImage().convertToFormat(QImage::Format_RGB32);
    EXPECT_EQ(shown, BackBuffer);
}

TEST_F(SkinTest, MarksFromAnotherThreadRepaintOnTheMainThread)
{
    SkinView view;
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    QTest::qWait(50);
    PaintSpy spy;
    view.installEventFilter(&spy);

    std::thread refresh([] {
        drawPicture(BackBuffer, 1011, 330, 354);
        markForScreen(330, 354, 343, 366);
        markForScreen(891, 354, 904, 366);
    });
    refresh.join();
    EXPECT_EQ(spy.paints, 0) << "nothing is painted off the main thread";
    QTest::qWait(50);
    EXPECT_EQ(spy.paints, 1) << "marks before the repaint are joined";
    EXPECT_TRUE(spy.painted.contains(QRect(330, 354, 13, 12)));
    EXPECT_TRUE(spy.painted.contains(QRect(891, 354, 13, 12)));
    const QImage shown = view.grab(QRect(330, 354, 13, 12)).toImage().convertToFormat(QImage::Format_RGB32);
    EXPECT_EQ(shown, picturePart(1011, QRect(0, 0, 13, 12)));
}

class PlaylistPanelTest : public SkinTest {
protected:
    void SetUp() override
    {
        SkinTest::SetUp();
        ThePlaylist = Playlist{};
        for (int i = 0; i < 12; ++i) {
            PlaylistEntry& e = ThePlaylist.entries[i];
            e.present = 1;
            std::snprintf(e.title, sizeof e.title, "Track %d", i + 1);
            std::snprintf(e.artist, sizeof e.artist, "Artist");
            e.duration = uint64_t(i + 1) * 600000000ull;
            e.bpm = 120.0 + i;
            e.bpmKnown = 1;
        }
        ThePlaylist.count = 12;
    }
    void TearDown() override
    {
        ThePlaylist = Playlist{};
        SkinTest::TearDown();
    }
    static int rowTop(int row) { return 410 + 16 * row; }
};

TEST_F(PlaylistPanelTest, ScrollRangeAndFirstVisibleEntry)
{
    ThePlaylist.topRow = 10;
    redrawPlaylistPanel();
    EXPECT_EQ(SkinControls[30].maxValue, 3.0);
    EXPECT_EQ(ThePlaylist.topRow, 3u) << "lowered to count - 9";
    EXPECT_EQ(SkinControls[30].value, 3.0);
    EXPECT_EQ(SkinControls[30].bottom, 546) << "the thumb at the end of its track";

    ThePlaylist.count = 5;
    ThePlaylist.topRow = 2;
    redrawPlaylistPanel();
    EXPECT_EQ(SkinControls[30].maxValue, 0.0);
    EXPECT_EQ(ThePlaylist.topRow, 2u) << "short lists keep their first row";
}

TEST_F(PlaylistPanelTest, RowPicturesForSelectionAndHover)
{
    ThePlaylist.entries[0].selected = 1;
    ThePlaylist.entries[2].selected = 1;
    HoveredControl = 19 + 2;
    redrawPlaylistPanel();
    // The left edge of each highlight picture carries no text.
    auto edge = [](int row) { return backBufferPart(QRect(236, rowTop(row), 2, 16)); };
    EXPECT_EQ(edge(0), picturePart(1003, QRect(0, 0, 2, 16)));
    EXPECT_EQ(edge(1), picturePart(1000, QRect(236, rowTop(1), 2, 16)));
    EXPECT_EQ(edge(2), picturePart(1004, QRect(0, 0, 2, 16)));

    HoveredControl = 19 + 1;
    drawPlaylistRow(1);
    EXPECT_EQ(edge(1), picturePart(1005, QRect(0, 0, 2, 16)));

    // Dragging a row: only the first and the last row show the hover.
    SkinPointer.pressing = 1;
    SkinPointer.pressedControl = 19;
    drawPlaylistRow(1);
    EXPECT_EQ(edge(1), picturePart(1000, QRect(236, rowTop(1), 2, 16)));
    HoveredControl = 19;
    drawPlaylistRow(0);
    EXPECT_EQ(edge(0), picturePart(1004, QRect(0, 0, 2, 16)));
}

TEST_F(PlaylistPanelTest, EmptyRowsShowTheSkin)
{
    ThePlaylist.count = 3;
    for (int i = 3; i < 12; ++i)
        ThePlaylist.entries[i] = PlaylistEntry{};
    ThePlaylist.entries[4].selected = 1;  // a stray mark on a free slot
    redrawPlaylistPanel();
    for (int row = 3; row < 9; ++row) {
        const QRect r(236, rowTop(row), 441, 16);
        EXPECT_EQ(backBufferPart(r), picturePart(1000, r)) << "row " << row;
    }
    const QRect filled(236, rowTop(0), 441, 16);
    EXPECT_NE(backBufferPart(filled), picturePart(1000, filled));
}

TEST_F(PlaylistPanelTest, ScanProgressBarReplacesTheTempo)
{
    ThePlaylist.entries[1].scanning = 1;
    ThePlaylist.entries[1].scanProgress = 50.0;
    redrawPlaylistPanel();
    // 50 % of 43 pixels from x 635, filled with the scan brush inside its outline.
    EXPECT_EQ(BackBuffer.pixelColor(637, rowTop(1) + 7), QColor(160, 60, 80));
    EXPECT_EQ(BackBuffer.pixelColor(635, rowTop(1) + 7), QColor(255, 60, 80));
    EXPECT_NE(BackBuffer.pixelColor(636 + 24, rowTop(1) + 3), QColor(160, 60, 80));
    EXPECT_NE(BackBuffer.pixelColor(637, rowTop(0) + 7), QColor(160, 60, 80));
}

}  // namespace

namespace {

TEST_F(SkinTest, PicturesDrawWhileATextPainterIsOpen)
{
    {
        BlitPainter p;
        p->drawText(QRect(26, 355, 49, 12), Qt::AlignRight, QStringLiteral("140.00"));
        drawPicture(BackBuffer, 1011, 330, 354);
        drawPicturePart(BackBuffer, 1171, 0, 40, 41, 7, 356, 265);
    }
    EXPECT_EQ(backBufferPart(QRect(330, 354, 13, 12)), picturePart(1011, QRect(0, 0, 13, 12)));
    EXPECT_EQ(backBufferPart(QRect(356, 265, 7, 41)), picturePart(1171, QRect(0, 40, 7, 41)));
}

}  // namespace
