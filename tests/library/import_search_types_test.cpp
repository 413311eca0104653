// Every audio type in the music library: a file of each, made by the ffmpeg tool with its own
// tags, is added to the play list with its title, artist, genre and length, and the search
// finds it by a word of its title tag. A file nobody decodes, chosen under "All Files", is
// named in the " File Load" report.
#include "library/Import.h"
#include "library/ImportReport.h"
#include "library/MediaSearch.h"
#include "library/Playlist.h"
#include "library/PlaylistCommands.h"
#include "tests/library/search_media_files.h"
#include "tests/support/audio_type_files.h"
#include "tests/support/modal_driver.h"
#include "tests/support/test_home.h"
#include "ui/DialogBuilder.h"
#include "ui/Settings.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QFileDialog>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTreeWidget>

#include <cstring>
#include <map>

using testsupport::ModalDriver;

namespace {

class TypesInTheLibrary : public ::testing::Test {
protected:
    // The defaults are set first, because they would otherwise overwrite the scan switch turned
    // off below. Each test makes its own full set of files, and one that can't be made fails the
    // setup.
    void SetUp() override
    {
        setDefaultSettings(Settings);
        std::memset(&ThePlaylist, 0, sizeof ThePlaylist);
        NotLoadedList.clear();
        Settings.autoScanEnabled = 0;
        music = testsupport::homePath("music");
        for (const audiotypes::AudioTypeCase& c : audiotypes::audioTypeCases()) {
            const std::string path = audiotypes::makeFile(c, music);
            ASSERT_FALSE(path.empty()) << c.name;
            // The map holds pointers into the case table and doesn't copy the cases, so the table
            // must outlive the fixture.
            made[path] = &c;
        }
    }

    std::filesystem::path music;
    std::map<std::string, const audiotypes::AudioTypeCase*> made;
};

TEST_F(TypesInTheLibrary, EachIsAddedWithItsTagsAndFoundByTheSearch)
{
    // The map goes through the files sorted by path, not in the order of the case table, so each
    // entry is checked against the case stored with its path.
    for (const auto& [path, c] : made) {
        SCOPED_TRACE(c->name);
        ASSERT_EQ(importFile(path.c_str(), 0), ImportAdded);
        const PlaylistEntry& e = ThePlaylist.entries[ThePlaylist.count - 1];
        EXPECT_EQ(std::string(e.title), audiotypes::titleOf(*c));
        EXPECT_EQ(std::string(e.artist), audiotypes::Artist);
        EXPECT_EQ(std::string(e.genre), "Techno") << "spelled as the genre list spells it";
        // Durations are in units of 100 ns, so dividing by 1e7 gives seconds. The allowance of
        // 0.05 s leaves room for formats that don't keep the exact frame count.
        EXPECT_NEAR(double(e.duration) / 1e7, double(audiotypes::SourceFrames) / audiotypes::SourceRate, 0.05);
    }
    EXPECT_TRUE(NotLoadedList.empty());

    // The phrase is in the title tags only: every file is found through its tags.
    std::strcpy(Settings.searchFolder, (music.string() + "/").c_str());
    // Keyed by path, so the test doesn't depend on the order in which the search lists its rows.
    std::map<QString, QStringList> rows;  // path -> title, artist, type
    // The handler does the whole search while openMediaSearch is waiting: it must copy the rows
    // before it clicks Close, because they belong to the dialog.
    ModalDriver driver([&](QDialog* d) {
        controlById<QCheckBox>(d, SearchControl::MetaTags)->setChecked(true);
        controlById<QLineEdit>(d, SearchControl::Phrase)->setText(QStringLiteral("東京"));
        testsupport::clickControl(d, SearchControl::Search);
        // The rows are read straight after the click, so the search has to be complete by the time
        // clickControl returns.
        auto* list = controlById<QTreeWidget>(d, SearchControl::List);
        for (int r = 0; r < list->topLevelItemCount(); ++r) {
            const QTreeWidgetItem* row = list->topLevelItem(r);
            rows[row->text(SearchPath)] = {row->text(SearchTitle), row->text(SearchArtist), row->text(SearchType)};
        }
        searchfiles::screenshot(d, "search_every_type");
        testsupport::clickControl(d, SearchControl::Close);
    });
    openMediaSearch(nullptr);
    ASSERT_TRUE(driver.acted);
    // The sizes must be compared before the loop below: rows[...] adds an empty entry for a path
    // it doesn't hold, which would change the count.
    EXPECT_EQ(rows.size(), made.size());
    for (const auto& [path, c] : made) {
        SCOPED_TRACE(c->name);
        // The type column shows the part after the last dot in capitals: "song.flac" gives "FLAC".
        const QString extension = QString::fromStdString(path).section(QLatin1Char('.'), -1).toUpper();
        EXPECT_EQ(rows[QString::fromStdString(path)],
                  (QStringList{QString::fromStdString(audiotypes::titleOf(*c)),
                               QString::fromStdString(audiotypes::Artist), extension}));
    }
}

TEST_F(TypesInTheLibrary, AnyFileCanBeChosenAndOneNobodyDecodesIsReported)
{
    QStringList filters;
    QString startFilter;
    {
        // The dialog is only looked at and then rejected, so no file is chosen and the play list
        // stays as it was.
        ModalDriver driver([&](QDialog* d) {
            auto* files = qobject_cast<QFileDialog*>(d);
            ASSERT_NE(files, nullptr);
            filters = files->nameFilters();
            startFilter = files->selectedNameFilter();
            d->reject();
        });
        addFilesToPlaylist(nullptr);
        ASSERT_TRUE(driver.acted);
    }
    ASSERT_FALSE(filters.isEmpty());
    // The dialog opens with its first filter selected, and that one has to name the extension of
    // each type the fixture made.
    EXPECT_EQ(startFilter, filters.front());
    EXPECT_TRUE(startFilter.startsWith(QStringLiteral("All Supported Audio Files (")));
    for (const auto& [path, c] : made) {
        const QString pattern = QStringLiteral("*.") + QString::fromStdString(path).section(QLatin1Char('.'), -1);
        EXPECT_TRUE(startFilter.contains(pattern)) << pattern.toStdString();
    }
    EXPECT_TRUE(filters.contains(QStringLiteral("FLAC Files (*.flac)")));
    EXPECT_EQ(filters.back(), QStringLiteral("All Files (*)"));

    // What "All Files" lets through: a picture, and a file named FLAC that is none.
    const std::string cover = (music / "cover.jpg").string(), broken = (music / "broken.flac").string();
    std::ofstream(cover) << "not a sound";
    std::ofstream(broken) << "not a FLAC stream either";
    EXPECT_EQ(importFile(cover.c_str(), 0), ImportUnreadable);
    EXPECT_EQ(importFile(broken.c_str(), 1), ImportUnreadable);
    // A good file after two failures still goes in, and it must not appear in the report.
    EXPECT_EQ(importFile((music / "song.flac").string().c_str(), 2), ImportAdded);

    QStringList reported;
    ModalDriver driver([&](QDialog* d) {
        auto* list = controlById<QListWidget>(d, 1001);
        for (int i = 0; list && i < list->count(); ++i)
            reported << list->item(i)->text();
        controlById<QPushButton>(d, 1)->click();
    });
    showImportReport(nullptr);
    // The names come out sorted, with "broken.flac" first although it was imported after
    // "cover.jpg".
    EXPECT_EQ(reported, (QStringList{"broken.flac", "cover.jpg"}));
}

}  // namespace
