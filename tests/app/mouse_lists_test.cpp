// Rows on the skin with the mouse: selecting, dragging one play-list entry onto another or
// onto a turntable, files dropped from a file manager, and the header's sort.
#include "tests/app/commands_fixture.h"

#include "app/AutoDj.h"
#include "app/PlaylistPanel.h"
#include "app/SkinMouse.h"
#include "app/SkinPointer.h"
#include "library/Playlist.h"
#include "tests/support/not_regular_files.h"
#include "ui/UserDialogs.h"

#include <QDropEvent>
#include <QDialog>
#include <QMimeData>
#include <QTimer>
#include <QUrl>

namespace commandstest {
namespace {

class MouseListsTest : public MainWindowTest {
protected:
    // Entries numbered 1 to n on the panel, each with its own title and path.
    void fillPlaylist(int n)
    {
        for (int i = 0; i < n; ++i) {
            PlaylistEntry& e = ThePlaylist.entries[i];
            e.present = 1;
            copyTextField(e.title, sizeof e.title, ("Song " + std::to_string(i + 1)).c_str());
            copyTextField(e.path, sizeof e.path, ("/music/song" + std::to_string(i + 1) + ".wav").c_str());
            e.bpm = 120.0;
            e.bpmKnown = 1;
        }
        ThePlaylist.count = uint32_t(n);
        PlaylistModified = false;
        redrawPlaylistPanel();
    }

    static int rowY(int row) { return 410 + 16 * row + 8; }
    static std::string title(int i) { return ThePlaylist.entries[i].title; }

    void dropFiles(QPoint at, const std::vector<std::string>& paths)
    {
        QMimeData data;
        QList<QUrl> urls;
        for (const std::string& p : paths)
            urls << QUrl::fromLocalFile(QString::fromStdString(p));
        data.setUrls(urls);
        const QPoint inWindow = skin->mapTo(TheMainWindow, at);
        QDragEnterEvent enter(inWindow, Qt::CopyAction, &data, Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(TheMainWindow, &enter);
        QDropEvent drop(QPointF(inWindow), Qt::CopyAction, &data, Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(TheMainWindow, &drop);
        // The drop is handled once the event has been answered.
        QApplication::processEvents();
        for (int i = 0; i < 50 && (decks[0].loading || decks[1].loading); ++i)
            QApplication::processEvents();
    }
};

TEST_F(MouseListsTest, DraggingEntryFourOntoSevenSwapsThem)
{
    fillPlaylist(8);
    move(300, rowY(3));
    press(300, rowY(3));
    dragTo(300, rowY(3), 300, rowY(6), 3);
    release(300, rowY(6));
    EXPECT_EQ(title(3), "Song 7");
    EXPECT_EQ(title(6), "Song 4");
    EXPECT_EQ(title(4), "Song 5");
    EXPECT_EQ(title(5), "Song 6");
    EXPECT_TRUE(PlaylistModified);
    EXPECT_EQ(SkinMouse.dropTarget, 25);

    // A row dropped on itself, or onto a row without an entry, changes nothing.
    PlaylistModified = false;
    move(300, rowY(2));
    press(300, rowY(2));
    dragTo(300, rowY(2), 300, rowY(8), 3);
    release(300, rowY(8));
    EXPECT_EQ(title(2), "Song 3");
    EXPECT_FALSE(PlaylistModified);
}

TEST_F(MouseListsTest, PressSelectsRowsAndCtrlAddsToTheSelection)
{
    fillPlaylist(8);
    move(300, rowY(2));
    press(300, rowY(2));
    release(300, rowY(2));
    move(300, rowY(4));
    press(300, rowY(4), Qt::LeftButton, Qt::ControlModifier);
    release(300, rowY(4));
    EXPECT_EQ(selectedPresentCount(), 2);
    EXPECT_TRUE(ThePlaylist.entries[2].selected && ThePlaylist.entries[4].selected);
    // Ctrl leaves Auto DJ's entry alone; a plain press on the last entry moves it there
    // and marks the list finished.
    EXPECT_EQ(AutoDjState.currentIndex, 2u);
    move(300, rowY(7));
    press(300, rowY(7));
    release(300, rowY(7));
    EXPECT_EQ(selectedPresentCount(), 1);
    EXPECT_TRUE(ThePlaylist.entries[7].selected);
    EXPECT_EQ(AutoDjState.currentIndex, 7u);
    EXPECT_EQ(AutoDjState.listFinished, 1u);
}

TEST_F(MouseListsTest, RowDroppedOnATurntableLoadsItsEntry)
{
    fillPlaylist(3);
    const std::string path = writeWav("dropped.wav", 3.0);
    copyTextField(ThePlaylist.entries[1].path, sizeof ThePlaylist.entries[1].path, path.c_str());
    move(300, rowY(1));
    press(300, rowY(1));
    dragTo(300, rowY(1), 716, 300, 6);
    release(716, 300);
    ASSERT_TRUE(decks[1].hasAudio);
    char loaded[kDeckPathBytes];
    readDeckPath(decks[1], loaded);
    EXPECT_EQ(std::string(loaded), path);
    EXPECT_EQ(decks[1].playlistIndex, 1u);
    EXPECT_EQ(AutoDjState.deckBEnding, 0u);
    EXPECT_EQ(AutoDjState.deckAEnding, 1u);
    EXPECT_EQ(AutoDjState.deckAHandled, 1u);
}

TEST_F(MouseListsTest, FilesDroppedOnADeckOrTheList)
{
    const std::string one = writeWav("one.wav", 2.0), two = writeWav("two.wav", 2.0);
    // Two files on a turntable: nothing is loaded.
    dropFiles({155, 150}, {one, two});
    EXPECT_FALSE(decks[0].hasAudio);
    EXPECT_FALSE(decks[0].loading);
    // Two files on the play list: both are imported, in order.
    dropFiles({300, rowY(0)}, {one, two});
    ASSERT_EQ(ThePlaylist.count, 2u);
    EXPECT_EQ(std::string(ThePlaylist.entries[0].path), one);
    EXPECT_EQ(std::string(ThePlaylist.entries[1].path), two);
    EXPECT_TRUE(TheMainWindow->isEnabled());
    // One file on Deck B's strip loads it there, not as a play-list entry.
    decks[1].fromPlaylist = 1;
    dropFiles({700, 60}, {two});
    ASSERT_TRUE(decks[1].hasAudio);
    EXPECT_EQ(decks[1].fromPlaylist, 0u);
    // Anywhere else a drop is ignored.
    dropFiles({460, 500}, {one});
    EXPECT_EQ(ThePlaylist.count, 2u);
}

TEST_F(MouseListsTest, UnreadableDroppedFileIsReported)
{
    const std::string good = writeWav("good.wav", 2.0);
    const std::string bad = testsupport::homePath("broken.wav").string();
    std::ofstream(bad) << "not a sound file";
    bool reported = false;
    QTimer closer;
    QObject::connect(&closer, &QTimer::timeout, [&reported] {
        if (auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
            reported = dialog->property("templateId").toInt() == 346;
            dialog->reject();
        }
    });
    closer.start(20);
    dropFiles({300, rowY(0)}, {bad, good});
    EXPECT_TRUE(reported);
    ASSERT_EQ(ThePlaylist.count, 1u);
    EXPECT_EQ(std::string(ThePlaylist.entries[0].path), good);
}

TEST_F(MouseListsTest, ANamedPipeDroppedOnADeckIsNotLoadedAndTheWindowGoesOn)
{
    testsupport::HangGuard guard;
    std::vector<std::string> said;
    ScopedUserDialogResponder responder([&said](const UserDialogRequest& r) {
        said.push_back(r.title);
        return UserDialogReply{};
    });
    testsupport::SpecialFile pipe(testsupport::SpecialKind::Pipe, testsupport::homePath("pipe.wav").string());
    ASSERT_TRUE(pipe.made());
    dropFiles({155, 150}, {pipe.path()});
    EXPECT_EQ(said, std::vector<std::string>{" Track Not Loaded"});
    EXPECT_FALSE(decks[0].hasAudio);
    // The window takes the next drop as ever.
    dropFiles({155, 150}, {writeWav("good.wav", 2.0)});
    EXPECT_TRUE(decks[0].hasAudio);
}

TEST_F(MouseListsTest, HeaderDoubleClickSortsAfterTheQuestion)
{
    fillPlaylist(3);
    copyTextField(ThePlaylist.entries[0].title, 256, "Charlie");
    copyTextField(ThePlaylist.entries[1].title, 256, "alpha");
    copyTextField(ThePlaylist.entries[2].title, 256, "Bravo");
    Settings.sortColumn = 1;
    const QPoint header = centreOf(88);
    move(header.x(), header.y());
    QMouseEvent dbl(QEvent::MouseButtonDblClick, QPointF(header), QPointF(skin->mapToGlobal(header)), Qt::LeftButton,
                    Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(skin, &dbl);
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].title, " Sort Playlist");
    EXPECT_EQ(title(0), "alpha");
    EXPECT_EQ(title(2), "Charlie");
    // The same column again sorts the other way.
    QApplication::sendEvent(skin, &dbl);
    EXPECT_EQ(title(0), "Charlie");
    EXPECT_EQ(Settings.sortDescending, 1u);
}

}  // namespace
}  // namespace commandstest
