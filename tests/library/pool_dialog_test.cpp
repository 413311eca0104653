/*
 * Drives the media pool dialog through its own controls and checks both what it shows and what it
 * leaves in the pool file, the settings and the play list. The fixture appends four records before
 * each test, and a modal driver then acts on the dialog from inside the blocking call. Tests copy
 * the shown texts out while the dialog is open and compare them afterwards. Rows are found by
 * their shown title, while deleting works on positions in the file, so several tests check that
 * the two stay matched after sorting and deleting.
 */
#include "library/MediaPoolDialog.h"

#include "library/MediaPool.h"
#include "library/Playlist.h"
#include "tests/support/modal_driver.h"
#include "tests/support/test_home.h"
#include "ui/Settings.h"
#include "ui/UserDialogs.h"

#include <gtest/gtest.h>

#include <QHeaderView>
#include <QLineEdit>
#include <QTreeWidget>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

using testsupport::clickControl;
using testsupport::ModalDriver;

namespace {

// One pool record in short form. An empty title is allowed and makes the dialog show the file name
// instead.
struct Song {
    const char* path;
    const char* title;
    const char* artist;
    double bpm;
    int64_t seconds;
};

// The array order is the order in the file, so Night Drive has index 0 and Sunrise 3. File order,
// title order and tempo order all differ, so a sort that did nothing would be noticed.
const Song Songs[] = {
    {"/music/house/Night Drive.mp3", "Night Drive", "Kara", 124.0, 245},
    {"/music/techno/pulse.wav", "", "Orbit", 138.5, 3725},
    {"/music/disco/Boogie.wma", "Boogie", "alpha", 118.25, 59},
    {"/music/house/Sunrise.mp3", "Sunrise", "Kara", 122.0, 300},
};

class PoolDialogTest : public ::testing::Test {
protected:
    // The row counts in the tests rely on a pool that holds nothing before these four appends.
    void SetUp() override
    {
        setDefaultSettings(Settings);
        for (const Song& song : Songs) {
            PoolRecord r{};
            std::strcpy(r.path, song.path);
            std::strcpy(r.title, song.title);
            std::strcpy(r.artist, song.artist);
            std::strcpy(r.genre, "Dance");
            r.bpm = song.bpm;
            r.bpmKnown = 1;
            // Seconds become units of which 10,000,000 make a second, so 245 is stored as
            // 2450000000 and shown as 4:05. The widening to 64 bits comes before the
            // multiplication, as the 3725 seconds of pulse.wav would overflow 32 bits.
            r.duration = uint64_t(song.seconds) * 10000000;
            appendPoolRecord(r);
        }
    }

    // Opens the dialog, runs `act`, then closes it with Close.
    void runDialog(const std::function<void(QDialog*, QTreeWidget*)>& act)
    {
        // The driver must be in place before mediaPoolDialog is called, since that call returns
        // after the dialog has closed. `act` may close the dialog itself, which is why visibility
        // is checked before Close is clicked.
        ModalDriver driver([&](QDialog* d) {
            act(d, controlById<QTreeWidget>(d, PoolControl::List));
            if (d->isVisible())
                clickControl(d, PoolControl::Close);
        });
        mediaPoolDialog(nullptr);
        ASSERT_TRUE(driver.acted);
        ASSERT_FALSE(driver.strayRejected);
    }

    static QStringList column(QTreeWidget* list, int c)
    {
        QStringList texts;
        for (int row = 0; row < list->topLevelItemCount(); ++row)
            texts << list->topLevelItem(row)->text(c);
        return texts;
    }

    // Gives the titles in row order, whatever the order in which the rows were selected.
    static QStringList selectedTitles(QTreeWidget* list)
    {
        QStringList titles;
        for (int row = 0; row < list->topLevelItemCount(); ++row)
            if (list->topLevelItem(row)->isSelected())
                titles << list->topLevelItem(row)->text(PoolTitle);
        return titles;
    }

    // Replaces the selection instead of adding to it. The shown text is compared, so the untitled
    // song is chosen as "pulse.wav", and rows that share a title would be selected together.
    static void selectTitles(QTreeWidget* list, const QStringList& titles)
    {
        list->clearSelection();
        for (int row = 0; row < list->topLevelItemCount(); ++row)
            if (titles.contains(list->topLevelItem(row)->text(PoolTitle)))
                list->topLevelItem(row)->setSelected(true);
    }

    // `button` is the control id of FindNext or FindAll; both read the same text box, so the text
    // is set first.
    static void find(QDialog* d, const char* text, int button)
    {
        controlById<QLineEdit>(d, PoolControl::FindBox)->setText(QString::fromUtf8(text));
        clickControl(d, button);
    }
};

TEST_F(PoolDialogTest, ShowsEveryColumnInItsFormatSortedByTitle)
{
    QStringList numbers, titles, types, durations, bpms, indexes;
    runDialog([&](QDialog*, QTreeWidget* list) {
        numbers = column(list, PoolNumber);
        titles = column(list, PoolTitle);
        types = column(list, PoolType);
        durations = column(list, PoolDuration);
        bpms = column(list, PoolBpm);
        indexes = column(list, PoolIndex);
        EXPECT_EQ(list->headerItem()->text(PoolDuration), "Duration");
        EXPECT_EQ(list->columnWidth(PoolPath), 1000);
    });
    // The remembered sort of a fresh file: Title, ascending, byte order (upper case first).
    EXPECT_EQ(titles, QStringList({"Boogie", "Night Drive", "Sunrise", "pulse.wav"}));
    // The number counts rows from one and follows the sort, while the index counts from zero and
    // keeps the position in the file. Boogie is in the first row but was appended third, so it has
    // 0001 and 000002.
    EXPECT_EQ(numbers, QStringList({"0001", "0002", "0003", "0004"}));
    EXPECT_EQ(types, QStringList({"WMA", "MP3", "MP3", "WAV"}));
    EXPECT_EQ(durations, QStringList({"0:59", "4:05", "5:00", "1:02:05"}));
    EXPECT_EQ(bpms, QStringList({"118.25", "124.00", "122.00", "138.50"}));
    EXPECT_EQ(indexes, QStringList({"000002", "000000", "000003", "000001"}));
}

TEST_F(PoolDialogTest, TypesShowTheirWholeExtension)
{
    // The two records have nothing but a path, and their folder /music/a/ is used by none of the
    // fixture's songs, so the rows can be picked out by it.
    for (const char* path : {"/music/a/Dawn.flac", "/music/a/Dusk.opus"}) {
        PoolRecord r{};
        std::strcpy(r.path, path);
        appendPoolRecord(r);
    }
    QStringList types;
    runDialog([&](QDialog*, QTreeWidget* list) {
        for (int row = 0; row < list->topLevelItemCount(); ++row)
            if (list->topLevelItem(row)->text(PoolPath).startsWith(QStringLiteral("/music/a/")))
                types << list->topLevelItem(row)->text(PoolType);
    });
    // Sorted here because the row order is not what this test is about.
    types.sort();
    EXPECT_EQ(types, QStringList({"FLAC", "OPUS"}));
}

TEST_F(PoolDialogTest, HeaderSortingIsRememberedAcrossOpenings)
{
    QStringList first, second, third;
    runDialog([&](QDialog* d, QTreeWidget* list) {
        auto* header = list->header();
        // The click goes to the header's viewport, five pixels inside the tempo column at half
        // height. The first click on the column sorts upwards, the second turns the order round.
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                          QPoint(header->sectionViewportPosition(PoolBpm) + 5, header->height() / 2));
        first = column(list, PoolBpm);
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                          QPoint(header->sectionViewportPosition(PoolBpm) + 5, header->height() / 2));
        second = column(list, PoolBpm);
        EXPECT_EQ(column(list, PoolNumber).first(), "0001") << "# is renumbered after the sort";
        testsupport::pressCloseBox(d);  // the close box keeps the sort state too
    });
    EXPECT_EQ(first, QStringList({"118.25", "122.00", "124.00", "138.50"}));
    EXPECT_EQ(second, QStringList({"138.50", "124.00", "122.00", "118.25"}));
    EXPECT_EQ(Settings.poolSortColumn, uint32_t(PoolBpm));
    // A direction of 0 stands for descending here, as the second click left the tempos falling
    // from 138.50.
    EXPECT_EQ(Settings.poolSortDirection, 0u);
    // A new dialog must open in the remembered order without any click.
    runDialog([&](QDialog*, QTreeWidget* list) { third = column(list, PoolBpm); });
    EXPECT_EQ(third, second);
}

TEST_F(PoolDialogTest, FindNextWalksTheMatchesAndWraps)
{
    std::vector<QStringList> picks;
    runDialog([&](QDialog* d, QTreeWidget* list) {
        // The rows are Boogie, Night Drive, Sunrise, pulse.wav, and "kara" matches the artist of
        // the middle two in spite of the capital K. The third search passes the last row and
        // starts again from the top.
        for (int i = 0; i < 3; ++i) {
            find(d, "kara", PoolControl::FindNext);
            picks.push_back(selectedTitles(list));
        }
        find(d, "nothing like this", PoolControl::FindNext);
        picks.push_back(selectedTitles(list));
    });
    ASSERT_EQ(picks.size(), 4u);
    EXPECT_EQ(picks[0], QStringList({"Night Drive"}));
    EXPECT_EQ(picks[1], QStringList({"Sunrise"}));
    EXPECT_EQ(picks[2], QStringList({"Night Drive"})) << "wraps at the end";
    EXPECT_TRUE(picks[3].isEmpty()) << "no match leaves nothing selected";
}

TEST_F(PoolDialogTest, FindAllAndSelectAll)
{
    QStringList found, all, apart;
    runDialog([&](QDialog* d, QTreeWidget* list) {
        // The text is found in the path, ignoring case, and picks the two songs from the house
        // folder.
        find(d, "/HOUSE/", PoolControl::FindAll);
        found = selectedTitles(list);
        // Selecting everything first gives the next search rows that it has to deselect.
        clickControl(d, PoolControl::SelectAll);
        all = selectedTitles(list);
        // The first and the last row match (WMA, WAV), the two between do not: the whole
        // selection before is replaced by exactly these.
        find(d, "w", PoolControl::FindAll);
        apart = selectedTitles(list);
    });
    EXPECT_EQ(found, QStringList({"Night Drive", "Sunrise"}));
    EXPECT_EQ(all.size(), 4);
    EXPECT_EQ(apart, QStringList({"Boogie", "pulse.wav"}));
}

TEST_F(PoolDialogTest, DeletingTwiceRemovesExactlyTheChosenRows)
{
    std::vector<UserDialogRequest> asked;
    // Stands in for the user: a reply of 1 means yes. The requests are kept so that their number
    // and wording can be checked.
    ScopedUserDialogResponder yes([&](const UserDialogRequest& r) {
        asked.push_back(r);
        return UserDialogReply{1, {}};
    });
    QStringList afterFirst, indexesAfterFirst, afterSecond;
    runDialog([&](QDialog* d, QTreeWidget* list) {
        selectTitles(list, {"Night Drive"});
        clickControl(d, PoolControl::Delete);
        afterFirst = column(list, PoolTitle);
        indexesAfterFirst = column(list, PoolIndex);
        // The second delete must use the new positions. After the first, the file holds pulse.wav,
        // Boogie and Sunrise as 0, 1 and 2. With the old indexes, 2 for Boogie and 1 for
        // pulse.wav, Sunrise and Boogie would go and pulse.wav would stay.
        selectTitles(list, {"Boogie", "pulse.wav"});
        clickControl(d, PoolControl::Delete);
        afterSecond = column(list, PoolTitle);
    });
    EXPECT_EQ(afterFirst, QStringList({"Boogie", "Sunrise", "pulse.wav"}));
    EXPECT_EQ(indexesAfterFirst, QStringList({"000001", "000002", "000000"})) << "rows take their new positions";
    EXPECT_EQ(afterSecond, QStringList({"Sunrise"}));
    auto records = readPool();
    ASSERT_EQ(records.size(), 1u);
    EXPECT_STREQ(records[0].path, "/music/house/Sunrise.mp3");
    // The shortened pool is built in a temporary file, which must be gone after a successful
    // delete.
    EXPECT_FALSE(std::filesystem::exists(poolTemporaryPath()));
    ASSERT_EQ(asked.size(), 2u);
    EXPECT_EQ(asked[0].title, " Delete Selected");
    EXPECT_EQ(asked[0].kind, UserDialogKind::Question);
}

TEST_F(PoolDialogTest, DeleteNeedsASelectionAndAYes)
{
    int questions = 0;
    // A reply of 0 means no, so the one question asked must leave the rows and the file as they
    // are.
    ScopedUserDialogResponder no([&](const UserDialogRequest&) {
        ++questions;
        return UserDialogReply{0, {}};
    });
    runDialog([&](QDialog* d, QTreeWidget* list) {
        list->clearSelection();
        clickControl(d, PoolControl::Delete);
        selectTitles(list, {"Boogie"});
        clickControl(d, PoolControl::Delete);
        EXPECT_EQ(list->topLevelItemCount(), 4);
    });
    EXPECT_EQ(questions, 1) << "no question without a selection";
    EXPECT_EQ(readPool().size(), 4u);
}

TEST_F(PoolDialogTest, FailedDeleteKeepsEveryRecordAndRow)
{
    ScopedUserDialogResponder yes([](const UserDialogRequest&) { return UserDialogReply{1, {}}; });
    // A directory under the temporary file's name keeps that file from being created, so the
    // rewrite fails before pool.dat is replaced. The rows must then stay too, or the dialog would
    // no longer match the file.
    std::filesystem::create_directory(poolTemporaryPath());
    int rows = 0;
    runDialog([&](QDialog* d, QTreeWidget* list) {
        selectTitles(list, {"Boogie", "Sunrise"});
        clickControl(d, PoolControl::Delete);
        rows = list->topLevelItemCount();
    });
    EXPECT_EQ(rows, 4);
    EXPECT_EQ(readPool().size(), 4u);
}

TEST_F(PoolDialogTest, LoadImportsTheSelectedRowsIntoThePlaylist)
{
    clearPlaylist();
    // Set to a value other than the expected 1, so that the check below proves that Load changes
    // it.
    Settings.autoScanSpeed = 10;
    bool closed = false;
    // Has its own driver instead of runDialog, as Load itself has to close the dialog and this is
    // read right after the click. Sunrise is named first on purpose: the rows are loaded from top
    // to bottom, so Boogie still comes first.
    ModalDriver driver([&](QDialog* d) {
        auto* list = controlById<QTreeWidget>(d, PoolControl::List);
        selectTitles(list, {"Sunrise", "Boogie"});
        clickControl(d, PoolControl::Load);
        closed = !d->isVisible();
    });
    mediaPoolDialog(nullptr);
    EXPECT_TRUE(closed) << "Load closes the dialog";
    EXPECT_EQ(Settings.autoScanSpeed, 1u);
    ASSERT_EQ(ThePlaylist.count, 2u);
    EXPECT_STREQ(ThePlaylist.entries[0].path, "/music/disco/Boogie.wma") << "in row order";
    EXPECT_STREQ(ThePlaylist.entries[1].path, "/music/house/Sunrise.mp3");
    EXPECT_EQ(ThePlaylist.entries[1].bpm, 122.0) << "the tempo comes from the pool";
}

}  // namespace
