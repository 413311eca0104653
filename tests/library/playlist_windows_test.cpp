// The play-list windows: the entry properties editor (tempo arrows, OK, Reset, Restore,
// genre preselection), a saved list's properties, and the sort window.
#include "library/PlaylistWindows.h"

#include "library/GenreList.h"
#include "library/MediaPool.h"
#include "library/Playlist.h"
#include "library/PlaylistFile.h"
#include "tests/library/search_media_files.h"
#include "tests/support/modal_driver.h"
#include "tests/support/test_home.h"
#include "ui/DialogBuilder.h"
#include "ui/Settings.h"
#include "ui/TextHelpers.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QRadioButton>
#include <QToolButton>
#include <QTreeWidget>

#include <cstring>
#include <filesystem>
#include <functional>

using testsupport::clickControl;
using testsupport::homePath;
using testsupport::ModalDriver;

namespace {

// Rebuilds one slot of the global play list from nothing. The memset drops whatever an earlier
// case left in the slot, so a field that is not set here is zero. Times count 10,000,000 units to
// the second: 60 seconds are stored as 600000000. The artist is fixed to Kara and the detected
// tempo to 128.4, and tests below check for both values.
void setEntry(int slot, const std::string& path, const char* title, double bpm, uint32_t bpmKnown,
              int64_t seconds, const char* genre = "")
{
    PlaylistEntry& e = ThePlaylist.entries[slot];
    std::memset(&e, 0, sizeof e);
    e.present = 1;
    copyTextField(e.path, sizeof e.path, path.c_str());
    copyTextField(e.title, sizeof e.title, title);
    copyTextField(e.artist, sizeof e.artist, "Kara");
    copyTextField(e.genre, sizeof e.genre, genre);
    e.bpm = bpm;
    e.detectedBpm = 128.4;
    e.bpmKnown = bpmKnown;
    e.duration = uint64_t(seconds) * 10000000;
    // Region n starts at n seconds and ends with the song, so the five regions differ and a window
    // that mixes them up is caught. With 3725 seconds, region 4 reads 0:04 - 1:02:05.
    for (int n = 0; n < 5; ++n) {
        e.regions[n][0] = uint64_t(n) * 10000000;
        e.regions[n][1] = e.duration;
    }
    // The count grows to cover the slot and never shrinks here. Filling slot 2 of an empty list
    // gives a count of 3, with slots 0 and 1 left zeroed.
    ThePlaylist.count = std::max<uint32_t>(ThePlaylist.count, uint32_t(slot + 1));
}

class PlaylistWindowsTest : public ::testing::Test {
protected:
    // The settings, the play list, the modified flag and the undo depth are globals that outlive a
    // test, so they are put back to a known start. The UNDO folder is where the OK test looks for
    // its snapshot.
    void SetUp() override
    {
        setDefaultSettings(Settings);
        std::memset(&ThePlaylist, 0, sizeof ThePlaylist);
        PlaylistModified = false;
        UndoDepth = 0;
        std::filesystem::create_directories(homePath("UNDO"));
        // The genre file has to be there before readGenreList loads it. The genre test relies on
        // the list holding Rock and Classical.
        ASSERT_TRUE(writeGenreFileIfMissing());
        readGenreList();
        // A real file is needed because the window shows its size. Its three seconds need not
        // agree with the duration that a test gives the entry.
        song = searchfiles::makeWav(homePath("music/Night Drive.wav"), 3.0);
    }

    // Opens entry `index`'s window, runs `act`, and closes it with `closeWith` unless
    // `act` closed it.
    void runEntry(int index, const std::function<void(QDialog*)>& act, int closeWith = EntryControl::Cancel)
    {
        // The driver has to exist before the window opens: showEntryProperties returns when the
        // window is closed, so `act` and the closing click both run from inside that call.
        ModalDriver driver([&](QDialog* d) {
            act(d);
            if (d->isVisible())
                clickControl(d, closeWith);
        });
        showEntryProperties(nullptr, index);
        // A failed ASSERT leaves runEntry, not the test that called it, so the test goes on with
        // its next statement.
        ASSERT_TRUE(driver.acted);
        ASSERT_FALSE(driver.strayRejected);
    }

    // Returns the raw text of the field, so input such as 254.5 comes back as typed and not with
    // two decimals.
    static QString tempoText(QDialog* d) { return controlById<QLineEdit>(d, EntryControl::Tempo)->text(); }

    static void arrow(QDialog* d, const char* which)
    {
        // The two buttons are found by object name, "up" or "down", inside the up-down control, so
        // renaming them in the window breaks this helper.
        auto* button = controlById<QWidget>(d, EntryControl::UpDown)->findChild<QToolButton*>(which);
        ASSERT_NE(button, nullptr);
        QTest::mouseClick(button, Qt::LeftButton);
    }

    std::string song;
};

TEST_F(PlaylistWindowsTest, EntryShowsTheFileAndItsRegions)
{
    // Slot 2 and a song of over an hour make the formats visible: the title counts from one with
    // three digits (003), and 3725 seconds become 1:02:05. The duration comes from the entry, as
    // the file lasts three seconds, while the size comes from the file.
    setEntry(2, song, "Night Drive", 124.0, 1, 3725, "Dance");
    runEntry(2, [](QDialog* d) {
        auto text = [d](int id) { return controlById<QLabel>(d, id)->text(); };
        EXPECT_EQ(d->windowTitle(), " Playlist Properties # 003");
        EXPECT_EQ(text(EntryControl::Filename), "Night Drive");
        EXPECT_EQ(text(EntryControl::Origin), QString::fromStdString(homePath("music").string()));
        EXPECT_EQ(text(EntryControl::Size), "516 kb");  // 44 + 3 s x 176400 bytes, >> 10
        EXPECT_EQ(text(EntryControl::Format), "WAV");
        EXPECT_EQ(text(EntryControl::Duration), "1:02:05");
        EXPECT_EQ(text(EntryControl::Regions[0]), "0:00 - 1:02:05");
        EXPECT_EQ(text(EntryControl::Regions[4]), "0:04 - 1:02:05");
        EXPECT_EQ(controlById<QLineEdit>(d, EntryControl::Title)->text(), "Night Drive");
        EXPECT_EQ(controlById<QLineEdit>(d, EntryControl::Artist)->text(), "Kara");
        EXPECT_EQ(tempoText(d), "124.00");
        // With the focus on OK when the window opens, Enter confirms the window instead of acting
        // on a text field.
        EXPECT_EQ(d->focusWidget(), controlById<QWidget>(d, EntryControl::Ok));
        searchfiles::screenshot(d, "entry_properties");
    });
}

TEST_F(PlaylistWindowsTest, EntryNamesTheFileWithoutAnExtensionOfAnyLength)
{
    const struct {
        const char* file;
        const char* format;
    } cases[] = {{"Night Drive.flac", "FLAC"}, {"Night Drive.opus", "OPUS"}, {"Night Drive.wv", "WV"}};
    // Each file is a copy of the same WAV under another name, so the expected format can come from
    // the extension alone. The extensions have four, four and two letters; cutting a fixed three
    // would leave a wrong name or format.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        const std::filesystem::path path = homePath("music") / c.file;
        std::filesystem::copy_file(song, path, std::filesystem::copy_options::overwrite_existing);
        setEntry(0, path.string(), "Night Drive", 124.0, 1, 180, "Dance");
        runEntry(0, [&](QDialog* d) {
            EXPECT_EQ(controlById<QLabel>(d, EntryControl::Filename)->text(), "Night Drive");
            EXPECT_EQ(controlById<QLabel>(d, EntryControl::Format)->text(), c.format);
        });
    }
}

TEST_F(PlaylistWindowsTest, TempoArrowsStepWithinTheirRange)
{
    struct Case {
        double bpm;
        const char* typed;  // nullptr: as shown
        const char* arrow;
        const char* shownBefore;
        const char* shownAfter;
    };
    // The range is 20 to 255 and a step is 1, with the result pulled back to the nearer end. 254.5
    // up would be 255.5 and becomes 255.00; 20.4 down would be 19.4 and becomes 20.00. A tempo of
    // 0 goes to 20.00 in both directions, and so do the text "fast" with up and an empty field
    // with down.
    const Case cases[] = {
        {0.0, nullptr, "up", "0.00", "20.00"},
        {0.0, nullptr, "down", "0.00", "20.00"},
        {120.5, nullptr, "up", "120.50", "121.50"},
        {120.5, nullptr, "down", "120.50", "119.50"},
        {0.0, "254.5", "up", "254.5", "255.00"},
        {0.0, "20.4", "down", "20.4", "20.00"},
        {0.0, "fast", "up", "fast", "20.00"},
        {0.0, "", "down", "", "20.00"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.arrow) + " from " + c.shownBefore);
        setEntry(0, song, "Night Drive", c.bpm, 0, 60);
        runEntry(0, [&](QDialog* d) {
            if (c.typed)
                controlById<QLineEdit>(d, EntryControl::Tempo)->setText(c.typed);
            // Checked before the click to show that typed text stays as it is until an arrow is
            // pressed; the arrow then writes two decimals.
            EXPECT_EQ(tempoText(d), c.shownBefore);
            arrow(d, c.arrow);
            EXPECT_EQ(tempoText(d), c.shownAfter);
        });
        // Cancel keeps the entry as it was.
        EXPECT_EQ(ThePlaylist.entries[0].bpm, c.bpm);
        // The flag was cleared in SetUp and setEntry does not touch it, so a true value here could
        // only come from the window.
        EXPECT_FALSE(PlaylistModified);
    }
}

TEST_F(PlaylistWindowsTest, OkStoresTheTempoOnlyInRangeAndMarksItKnownWhenChanged)
{
    struct Case {
        double bpm;
        uint32_t known;
        const char* typed;  // nullptr: the shown value untouched
        double storedBpm;
        uint32_t storedKnown;
    };
    // Both ends of the range, 20 and 255, are stored; 19.99 and 300 are not. Whether the tempo
    // becomes known is decided apart from that, by comparing numbers and not text: 300 differs
    // from 120 and sets the mark though it is not stored, while "120" equals the shown "120.00"
    // and leaves the mark at 0.
    const Case cases[] = {
        {120.0, 0, "300", 120.0, 1},     // out of range: not stored, but typed in
        {120.0, 0, nullptr, 120.0, 0},   // unchanged: still to be scanned
        {120.0, 0, "120", 120.0, 0},     // the same value typed again
        {120.0, 0, "128.5", 128.5, 1},
        {0.0, 0, nullptr, 0.0, 0},
        {0.0, 0, "20", 20.0, 1},
        {120.0, 1, "19.99", 120.0, 1},
        {120.0, 1, "255", 255.0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed ? c.typed : "as shown");
        // Each case starts from an empty list and without a pool file, so the record appended
        // below is the single one for this song.
        std::memset(&ThePlaylist, 0, sizeof ThePlaylist);
        std::filesystem::remove(poolPath());
        setEntry(0, song, "Night Drive", c.bpm, c.known, 60);
        // The record is taken from the entry before the edit. The lookup after OK therefore finds
        // the new title and tempo only if OK carried them on into the pool.
        appendPoolRecord(poolRecordFromEntry(ThePlaylist.entries[0]));
        PlaylistModified = false;
        // The undo depth is not reset between the cases, so it is compared with its value before
        // OK. It starts at 0 for the first case, and each OK is expected to add one step.
        const unsigned depth = UndoDepth;
        runEntry(
            0,
            [&](QDialog* d) {
                if (c.typed)
                    controlById<QLineEdit>(d, EntryControl::Tempo)->setText(c.typed);
                // The title changes in every case, so there is something to store even where the
                // tempo is refused or untouched. A refused tempo must not hold back the other
                // fields.
                controlById<QLineEdit>(d, EntryControl::Title)->setText("Night Drive (Edit)");
            },
            EntryControl::Ok);
        const PlaylistEntry& e = ThePlaylist.entries[0];
        EXPECT_EQ(e.bpm, c.storedBpm);
        EXPECT_EQ(e.bpmKnown, c.storedKnown);
        EXPECT_STREQ(e.title, "Night Drive (Edit)");
        EXPECT_TRUE(PlaylistModified);
        EXPECT_EQ(UndoDepth, depth + 1);
        // The snapshot holds the entry as it was before OK.
        Playlist before{};
        // The snapshot is numbered by the depth before OK, not by the raised one, so `depth` must
        // be read before the window opens.
        ASSERT_TRUE(readPlaylistFile(homePath("UNDO/undo" + std::string(paddedIntText(depth, 3)) + ".mxp"), before));
        EXPECT_STREQ(before.entries[0].title, "Night Drive");
        const auto record = findPoolRecord(song.c_str());
        ASSERT_TRUE(record);
        EXPECT_EQ(record->bpm, c.storedBpm);
        EXPECT_EQ(record->bpmKnown, c.storedKnown);
        EXPECT_STREQ(record->title, "Night Drive (Edit)");
    }
}

TEST_F(PlaylistWindowsTest, GenreIsPreselectedIgnoringCaseAndAnUnknownOneIsDropped)
{
    // The entry says "rock" and the list says "Rock". The match ignores case, and OK then writes
    // the list's spelling back into the entry.
    setEntry(0, song, "Night Drive", 124.0, 1, 60, "rock");
    runEntry(
        0,
        [](QDialog* d) {
            auto* genre = controlById<QComboBox>(d, EntryControl::Genre);
            EXPECT_EQ(genre->currentText(), "Rock");
            EXPECT_FALSE(genre->isEditable());
            // The list is sorted.
            EXPECT_LT(genre->findText("Classical"), genre->findText("Rock"));
        },
        EntryControl::Ok);
    EXPECT_STREQ(ThePlaylist.entries[0].genre, "Rock");

    // A genre that the list does not have selects no row, which Qt reports as index -1. OK then
    // stores an empty text, so the old genre is lost even if the user changed nothing.
    setEntry(0, song, "Night Drive", 124.0, 1, 60, "Zydeco Polka Fusion");
    runEntry(
        0, [](QDialog* d) { EXPECT_EQ(controlById<QComboBox>(d, EntryControl::Genre)->currentIndex(), -1); },
        EntryControl::Ok);
    EXPECT_STREQ(ThePlaylist.entries[0].genre, "");
}

TEST_F(PlaylistWindowsTest, ResetClearsTheTempoOnlyAndRestoreShowsTheDetectedOne)
{
    setEntry(0, song, "Night Drive", 124.0, 1, 60, "Dance");
    // Restore only fills the field with the detected 128.4, while Reset writes to the entry
    // itself. The order matters: Reset comes last, with a restored tempo and an edited title still
    // in the window, and neither may reach the entry.
    runEntry(0, [](QDialog* d) {
        clickControl(d, EntryControl::Restore);
        EXPECT_EQ(tempoText(d), "128.40");
        controlById<QLineEdit>(d, EntryControl::Title)->setText("changed");
        clickControl(d, EntryControl::Reset);
    });
    const PlaylistEntry& e = ThePlaylist.entries[0];
    // The entry had a known tempo of 124 and now has 0 and unknown, although the window was not
    // closed with OK. Reset takes no undo step, so the depth is still 0.
    EXPECT_EQ(e.bpm, 0.0);
    EXPECT_EQ(e.bpmKnown, 0u);
    EXPECT_STREQ(e.title, "Night Drive");
    EXPECT_EQ(UndoDepth, 0u);

    // An index without an entry opens nothing.
    ModalDriver driver([](QDialog* d) { d->reject(); });
    // The list has one entry, so 5 lies past its end and -1 before its start. Should a window open
    // after all, the driver rejects it, and the test fails instead of waiting for a user.
    showEntryProperties(nullptr, 5);
    showEntryProperties(nullptr, -1);
    EXPECT_FALSE(driver.acted);
}

// The saved list's window over `path`; `act` sees it before OK closes it.
void runSavedList(const std::string& path, const std::function<void(QDialog*, QTreeWidget*)>& act)
{
    // The window is modal like the entry window, so the driver is set up first and OK is clicked
    // from inside the call. `act` must leave the window open, as OK is clicked without a check.
    ModalDriver driver([&](QDialog* d) {
        act(d, controlById<QTreeWidget>(d, SavedListControl::List));
        clickControl(d, SavedListControl::Ok);
    });
    showSavedPlaylistProperties(nullptr, path.c_str());
    ASSERT_TRUE(driver.acted);
    ASSERT_FALSE(driver.strayRejected);
}

// Reads one column from top to bottom as shown, so the result also tells the order of the rows.
QStringList column(QTreeWidget* list, int c)
{
    QStringList texts;
    for (int row = 0; row < list->topLevelItemCount(); ++row)
        texts << list->topLevelItem(row)->text(c);
    return texts;
}

TEST_F(PlaylistWindowsTest, SavedListShowsEveryEntryAndTheTotals)
{
    Playlist saved{};
    // setEntry can only write to the global list, so that list is lent out to build the file and
    // swapped back afterwards.
    std::swap(saved, ThePlaylist);
    int64_t seconds = 0;
    for (int i = 0; i < 12; ++i) {
        // The values differ per row to catch mixed-up rows: entry 11 has tempo 111 and lasts 211
        // seconds. Entry 3 has no title. The twelve lengths, 200 to 211, add up to 2466 seconds.
        setEntry(i, "/music/track " + std::to_string(i) + ".mp3", i == 3 ? "" : "Track", 100 + i, 1, 200 + i);
        seconds += 200 + i;
    }
    const std::string path = homePath("PLAYLIST/Friday Set.mxp").string();
    std::filesystem::create_directories(homePath("PLAYLIST"));
    ASSERT_EQ(writePlaylistFile(path, ThePlaylist), 0);
    std::swap(saved, ThePlaylist);  // the live list stays as it was

    QStringList numbers, indexes, titles, bpms, types;
    // The columns are copied out while the window is open, because the list widget must not be
    // used once the call has returned.
    runSavedList(path, [&](QDialog* d, QTreeWidget* list) {
        EXPECT_EQ(d->windowTitle(), " Playlist Properties - Friday Set");
        numbers = column(list, SavedNumber);
        indexes = column(list, SavedIndex);
        titles = column(list, SavedTitle);
        bpms = column(list, SavedBpm);
        types = column(list, SavedType);
        EXPECT_EQ(controlById<QLabel>(d, SavedListControl::TotalEntries)->text(), "12");
        EXPECT_EQ(controlById<QLabel>(d, SavedListControl::TotalTime)->text(),
                  QString::fromUtf8(durationText(seconds * 10000000)));
        EXPECT_EQ(list->columnWidth(SavedPath), 1000);
        EXPECT_EQ(list->selectionMode(), QAbstractItemView::SingleSelection);
        searchfiles::screenshot(d, "saved_playlist_properties");
    });
    // Checked with ASSERT because front, back and at need the rows to exist.
    ASSERT_EQ(numbers.size(), 12);
    EXPECT_EQ(numbers.front(), "0001");
    EXPECT_EQ(numbers.back(), "0012");
    EXPECT_EQ(indexes.front(), "000000");
    EXPECT_EQ(indexes.back(), "000011");
    EXPECT_EQ(titles.at(3), "track 3.mp3");  // an empty title shows the file name
    EXPECT_EQ(bpms.at(11), "111.00");
    EXPECT_EQ(types.at(0), "MP3");
    // The window reads the file by itself; the live list was empty before and must not be filled
    // by it.
    EXPECT_EQ(ThePlaylist.count, 0u);

    // A short file shows what it holds: the paths, but no titles or durations.
    std::filesystem::resize_file(path, mxp::Title);
    // The file now ends at mxp::Title. The rows still come up from the paths, each title falls
    // back to the file name, and the missing durations count as zero.
    runSavedList(path, [&](QDialog* d, QTreeWidget* list) {
        EXPECT_EQ(column(list, SavedTitle).at(0), "track 0.mp3");
        EXPECT_EQ(controlById<QLabel>(d, SavedListControl::TotalTime)->text(), "0:00");
    });
    // A missing file: nothing.
    runSavedList(homePath("PLAYLIST/gone.mxp").string(), [&](QDialog* d, QTreeWidget* list) {
        EXPECT_EQ(list->topLevelItemCount(), 0);
        EXPECT_EQ(controlById<QLabel>(d, SavedListControl::TotalEntries)->text(), "0");
    });
}

// The play list's titles, slot by slot.
QStringList playlistTitles()
{
    QStringList titles;
    for (uint32_t i = 0; i < ThePlaylist.count; ++i)
        titles << QString::fromUtf8(ThePlaylist.entries[i].title);
    return titles;
}

void sortThroughWindow(int column, bool descending)
{
    // This window is not modal: openSortWindow returns while it is open, so the controls are used
    // directly and no driver is needed.
    openSortWindow(nullptr);
    QWidget* window = sortWindow();
    ASSERT_NE(window, nullptr);
    controlById<QListWidget>(window, SortControl::Columns)->setCurrentRow(column);
    controlById<QRadioButton>(window, descending ? SortControl::Descending : SortControl::Ascending)->setChecked(true);
    clickControl(window, SortControl::Ok);
    EXPECT_EQ(sortWindow(), nullptr);
    // Qt carries out a deferred delete from an event loop, and none runs here. Sending the event
    // by hand removes the closed window before the next one is opened.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

TEST_F(PlaylistWindowsTest, SortWindowIsSingleTopmostAndRemembersItsChoice)
{
    // The settings are given values first, so the checks below prove that the window takes its row
    // and direction from them.
    Settings.sortColumn = 1;
    Settings.sortDescending = 1;
    openSortWindow(nullptr);
    QWidget* window = sortWindow();
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(window->isVisible());
    EXPECT_FALSE(window->isModal());
    EXPECT_TRUE(window->windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_EQ(window->windowTitle(), " Sort Playlist");
    EXPECT_EQ(controlById<QListWidget>(window, SortControl::Columns)->currentRow(), 1);
    EXPECT_TRUE(controlById<QRadioButton>(window, SortControl::Descending)->isChecked());
    EXPECT_FALSE(controlById<QRadioButton>(window, SortControl::Ascending)->isChecked());
    searchfiles::screenshot(window, "sort_playlist");
    openSortWindow(nullptr);  // a second command brings the same window forward
    EXPECT_EQ(sortWindow(), window);
    int open = 0;
    // Asking sortWindow alone would not reveal a second window left open, so the visible top-level
    // windows with this title are counted.
    for (QWidget* top : QApplication::topLevelWidgets())
        open += top->isVisible() && top->windowTitle() == " Sort Playlist";
    EXPECT_EQ(open, 1);
    clickControl(window, SortControl::Cancel);
    EXPECT_EQ(sortWindow(), nullptr);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(Settings.sortColumn, 1u);  // Cancel changes nothing

    // The close box ends it too.
    openSortWindow(nullptr);
    testsupport::pressCloseBox(sortWindow());
    EXPECT_EQ(sortWindow(), nullptr);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

TEST_F(PlaylistWindowsTest, SortingTwiceByTimeDescendingEqualsSortingOnce)
{
    // Durations with ties, so the order among equal keys shows.
    const int seconds[] = {180, 240, 180, 300, 240, 180};
    for (int i = 0; i < 6; ++i)
        setEntry(i, "/music/" + std::to_string(i) + ".wav", ("T" + std::to_string(i)).c_str(), 120, 1, seconds[i]);
    sortThroughWindow(2, true);
    const QStringList once = playlistTitles();
    EXPECT_EQ(once.front(), "T3");
    EXPECT_EQ(Settings.sortColumn, 2u);
    EXPECT_EQ(Settings.sortDescending, 1u);
    sortThroughWindow(2, true);
    EXPECT_EQ(playlistTitles(), once);

    // Sorting by column 0 ascending ends the tie question, since no two entries share a title or a
    // path.
    sortThroughWindow(0, false);
    EXPECT_EQ(playlistTitles(), QStringList({"T0", "T1", "T2", "T3", "T4", "T5"}));
    EXPECT_EQ(Settings.sortDescending, 0u);
}

}  // namespace
