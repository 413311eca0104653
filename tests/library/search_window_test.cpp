// The " Search For Media" window: what a walk lists for each choice of types, phrase and
// tag search, search.dat and the reopened list, Stop in the middle of a walk, the header
// sort, Load, Play and the folder chooser.
#include "library/MediaSearch.h"

#include "engine/ShellServices.h"
#include "library/Import.h"
#include "library/Playlist.h"
#include "library/ReportList.h"
#include "library/SearchResults.h"
#include "tests/library/search_media_files.h"
#include "tests/support/modal_driver.h"
#include "tests/support/not_regular_files.h"
#include "tests/support/test_home.h"
#include "ui/DialogBuilder.h"
#include "ui/Settings.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QDesktopServices>
#include <QFileDialog>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTextBrowser>
#include <QTimer>
#include <QTreeWidget>

#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>

using testsupport::clickControl;
using testsupport::homePath;
using testsupport::ModalDriver;

namespace {

struct Choice {
    bool mp3 = true, wma = true, wav = true, subFolders = true, metaTags = false;
    const char* phrase = "";
};

class SearchWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        setDefaultSettings(Settings);
        std::memset(&ThePlaylist, 0, sizeof ThePlaylist);
        Settings.autoScanEnabled = 0;
        music = homePath("music");
        std::filesystem::create_directories(music);
        const std::string folder = music.string() + "/";
        std::strcpy(Settings.searchFolder, folder.c_str());
    }

    // The four songs most tests search: an MP3 whose artist is "Zephyr", a long WAV whose
    // name holds "zephyr", and in a sub-folder an untagged MP3 and a short WAV; beside
    // them a text file and an MP3 that is not one.
    void makeSongs()
    {
        searchfiles::makeMp3(music / "Alpha Beat.mp3", "Alpha Beat", "Zephyr", "Dance");
        searchfiles::makeWav(music / "zephyr dub.wav", 65.0, true);
        searchfiles::makeMp3(music / "sub" / "Gamma.mp3", "", "");
        searchfiles::makeWav(music / "sub" / "Deep.wav", 1.0);
        std::ofstream(music / "notes.txt") << "not music";
        std::ofstream(music / "sub" / "broken.mp3") << "not an mp3 at all";
    }

    // Opens the window, runs `act` on it, then closes it with Close.
    void runWindow(const std::function<void(QDialog*)>& act)
    {
        ModalDriver driver([&](QDialog* d) {
            act(d);
            if (d->isVisible())
                clickControl(d, SearchControl::Close);
        });
        openMediaSearch(nullptr);
        ASSERT_TRUE(driver.acted);
        ASSERT_FALSE(driver.strayRejected);
    }

    static void search(QDialog* d, const Choice& c)
    {
        controlById<QCheckBox>(d, SearchControl::Mp3)->setChecked(c.mp3);
        controlById<QCheckBox>(d, SearchControl::Wma)->setChecked(c.wma);
        controlById<QCheckBox>(d, SearchControl::Wav)->setChecked(c.wav);
        controlById<QCheckBox>(d, SearchControl::SubFolders)->setChecked(c.subFolders);
        controlById<QCheckBox>(d, SearchControl::MetaTags)->setChecked(c.metaTags);
        controlById<QLineEdit>(d, SearchControl::Phrase)->setText(QString::fromUtf8(c.phrase));
        clickControl(d, SearchControl::Search);  // returns when the walk has ended
    }

    static QTreeWidget* list(QDialog* d) { return controlById<QTreeWidget>(d, SearchControl::List); }

    static QStringList column(QDialog* d, int c)
    {
        QStringList texts;
        for (int row = 0; row < list(d)->topLevelItemCount(); ++row)
            texts << list(d)->topLevelItem(row)->text(c);
        return texts;
    }

    static QString status(QDialog* d) { return controlById<QLabel>(d, SearchControl::Status)->text(); }

    QString inMusic(const char* name) const { return QString::fromStdString((music / name).string()); }

    static QStringList storedPaths()
    {
        QStringList paths;
        for (const PoolRecord& r : readSearchResults())
            paths << QString::fromUtf8(r.path);
        return paths;
    }

    std::filesystem::path music;
};

TEST_F(SearchWindowTest, EmptyPhraseListsEveryFileOfTheChosenTypes)
{
    makeSongs();
    struct Case {
        Choice choice;
        QStringList names;  // in the order the walk finds them
    };
    const Case cases[] = {
        {{}, {"Alpha Beat.mp3", "sub/Deep.wav", "sub/Gamma.mp3", "zephyr dub.wav"}},
        {{true, true, false}, {"Alpha Beat.mp3", "sub/Gamma.mp3"}},
        {{false, true, true}, {"sub/Deep.wav", "zephyr dub.wav"}},
        {{true, true, true, false}, {"Alpha Beat.mp3", "zephyr dub.wav"}},
        {{false, false, false}, {}},
    };
    for (const Case& c : cases) {
        QStringList expected;
        for (const QString& name : c.names)
            expected << inMusic(name.toUtf8().constData());
        QStringList paths, numbers;
        QString found;
        runWindow([&](QDialog* d) {
            search(d, c.choice);
            paths = column(d, SearchPath);
            numbers = column(d, SearchNumber);
            found = status(d);
            EXPECT_EQ(controlById<QPushButton>(d, SearchControl::Search)->text(), "Search");
            EXPECT_EQ(d->windowTitle(), " Search For Media");
        });
        SCOPED_TRACE(c.names.join(", ").toStdString());
        EXPECT_EQ(paths, expected);
        EXPECT_EQ(found, QStringLiteral(" %1 Files Found").arg(expected.size()));
        EXPECT_EQ(storedPaths(), expected);  // search.dat, in the order found
        if (!numbers.isEmpty()) {
            EXPECT_EQ(numbers.front(), "0001");
        }
    }
}

TEST_F(SearchWindowTest, TagSearchFindsArtistTagsAndStillMatchesPaths)
{
    makeSongs();
    QStringList titles, artists, genres, types, durations;
    runWindow([&](QDialog* d) {
        EXPECT_EQ(list(d)->geometry(), controlRectInDialog(d, SearchControl::ListPlace));
        search(d, {.metaTags = true, .phrase = "zePHyr"});
        titles = column(d, SearchTitle);
        artists = column(d, SearchArtist);
        genres = column(d, SearchGenre);
        types = column(d, SearchType);
        durations = column(d, SearchDuration);
        searchfiles::screenshot(d, "search_results");
    });
    EXPECT_EQ(titles, QStringList({"Alpha Beat", "zephyr dub"}));
    EXPECT_EQ(artists, QStringList({"Zephyr", ""}));
    EXPECT_EQ(genres, QStringList({"Dance", ""}));
    EXPECT_EQ(types, QStringList({"MP3", "WAV"}));
    EXPECT_EQ(durations.at(1), "1:05");  // 65 s of frames

    // Without the tags only the path can match.
    QStringList paths;
    runWindow([&](QDialog* d) {
        search(d, {.phrase = "ZEPHYR"});
        paths = column(d, SearchPath);
    });
    EXPECT_EQ(paths, QStringList({inMusic("zephyr dub.wav")}));

    // A phrase in no tag and no path lists nothing; an untagged MP3 is titled by its name.
    runWindow([&](QDialog* d) {
        search(d, {.metaTags = true, .phrase = "gamma"});
        EXPECT_EQ(column(d, SearchTitle), QStringList({"Gamma"}));
        search(d, {.metaTags = true, .phrase = "nowhere"});
        EXPECT_EQ(list(d)->topLevelItemCount(), 0);
        EXPECT_EQ(status(d), " 0 Files Found");
    });
}

TEST_F(SearchWindowTest, WhatIsNoRegularFileIsNotListed)
{
    testsupport::HangGuard guard;
    makeSongs();
    std::vector<std::unique_ptr<testsupport::SpecialFile>> specials;
    int n = 0;
    for (testsupport::SpecialKind kind : testsupport::AllSpecialKinds)
        for (const char* extension : {".wav", ".mp3", ".wma"})
            specials.push_back(std::make_unique<testsupport::SpecialFile>(
                kind, (music / ("special " + std::to_string(++n) + extension)).string()));
    const QStringList songs = {inMusic("Alpha Beat.mp3"), inMusic("sub/Deep.wav"), inMusic("sub/Gamma.mp3"),
                               inMusic("zephyr dub.wav")};
    for (bool tags : {false, true}) {
        QStringList paths;
        runWindow([&](QDialog* d) {
            search(d, {.metaTags = tags});
            paths = column(d, SearchPath);
        });
        EXPECT_EQ(paths, songs) << (tags ? "with tags" : "without tags");
        EXPECT_EQ(storedPaths(), songs);
    }
}

TEST_F(SearchWindowTest, LinkedFoldersAreNotEntered)
{
    makeSongs();
    std::filesystem::create_directory_symlink(music, music / "sub" / "back up");
    QStringList paths;
    runWindow([&](QDialog* d) {
        search(d, {});
        paths = column(d, SearchPath);
    });
    EXPECT_EQ(paths.size(), 4);
    EXPECT_EQ(paths.filter("back up").size(), 0);
}

TEST_F(SearchWindowTest, ReopeningShowsTheLastResultsInTheRememberedOrder)
{
    makeSongs();
    runWindow([&](QDialog* d) { search(d, {}); });

    // The remembered sort: Duration, descending (texts compared byte by byte).
    Settings.searchSortColumn = SearchDuration;
    Settings.searchSortAscending = 0;
    QStringList titles, durations, numbers, types;
    runWindow([&](QDialog* d) {
        titles = column(d, SearchTitle);
        durations = column(d, SearchDuration);
        numbers = column(d, SearchNumber);
        types = column(d, SearchType);
        EXPECT_EQ(controlById<QLabel>(d, SearchControl::PathText)->text(),
                  QString::fromUtf8(Settings.searchFolder).toUpper());
    });
    // Reloaded rows are titled by the stored title, or by the file name with its extension.
    ASSERT_EQ(titles.size(), 4);
    EXPECT_EQ(titles.front(), "zephyr dub");
    EXPECT_EQ(durations.front(), "1:05");  // the WAV keeps its duration
    EXPECT_EQ(numbers, QStringList({"0001", "0002", "0003", "0004"}));
    EXPECT_EQ(types.front(), "WAV");
    for (int i = 1; i < durations.size(); ++i)
        EXPECT_GE(durations[i - 1].toUtf8(), durations[i].toUtf8());
    EXPECT_EQ(Settings.searchSortAscending, 0u);  // closing wrote the working copy back

    // A damaged search.dat: the partial record at the end is ignored.
    std::ofstream(searchResultsPath(), std::ios::binary | std::ios::app) << "half a record";
    runWindow([&](QDialog* d) { EXPECT_EQ(list(d)->topLevelItemCount(), 4); });
}

TEST_F(SearchWindowTest, HeaderClicksSortAndReverse)
{
    makeSongs();
    QStringList afterArtist, afterArtistAgain, afterTitle, afterTitleAgain;
    runWindow([&](QDialog* d) {
        search(d, {});
        QHeaderView* header = list(d)->header();
        auto click = [&](int c) { emit header->sectionClicked(c); };
        click(SearchNumber);  // "#" sorts nothing
        click(SearchArtist);
        afterArtist = column(d, SearchArtist);
        click(SearchArtist);
        afterArtistAgain = column(d, SearchArtist);
        click(SearchTitle);  // another column: ascending
        afterTitle = column(d, SearchTitle);
        click(SearchTitle);  // the same column: reversed
        afterTitleAgain = column(d, SearchTitle);
        EXPECT_EQ(column(d, SearchNumber), QStringList({"0001", "0002", "0003", "0004"}));
    });
    QStringList reversed = afterArtist;
    std::reverse(reversed.begin(), reversed.end());
    EXPECT_EQ(afterArtistAgain.front(), reversed.front());
    EXPECT_EQ(afterTitle, QStringList({"Alpha Beat", "Deep", "Gamma", "zephyr dub"}));
    EXPECT_EQ(afterTitleAgain, QStringList({"zephyr dub", "Gamma", "Deep", "Alpha Beat"}));
    EXPECT_EQ(Settings.searchSortColumn, uint32_t(SearchTitle));
    EXPECT_EQ(Settings.searchSortAscending, 0u);
}

// The pump hook of the walk: it notes the status line, and at its `stopAt`th pass it
// presses Stop, or the close box. (The list gains its rows in batches while the walk runs,
// so the passes, one per file, say how far the walk has come.)
struct StopState {
    QDialog* window = nullptr;
    int stopAt = 0;
    bool closeBox = false;
    int pumps = 0;
    bool pressed = false;
    QStringList statuses;
};
StopState stopState;

void pumpAndPressStop()
{
    ++stopState.pumps;
    QCoreApplication::processEvents();
    stopState.statuses << controlById<QLabel>(stopState.window, SearchControl::Status)->text();
    QTreeWidget* rows = controlById<QTreeWidget>(stopState.window, SearchControl::List);
    if (!stopState.pressed && stopState.pumps >= stopState.stopAt) {
        stopState.pressed = true;
        auto* button = controlById<QPushButton>(stopState.window, SearchControl::Search);
        EXPECT_EQ(button->text(), "Stop");
        EXPECT_FALSE(controlById<QWidget>(stopState.window, SearchControl::Close)->isEnabled());
        EXPECT_FALSE(rows->isEnabled());
        if (stopState.closeBox) {
            testsupport::pressCloseBox(stopState.window);
            return;
        }
        QTest::mouseClick(button, Qt::LeftButton);
        EXPECT_TRUE(controlById<QWidget>(stopState.window, SearchControl::Close)->isEnabled());
    }
}

TEST_F(SearchWindowTest, StopEndsTheWalkAfterTheCurrentFileAndSearchDatHoldsTheRowsShown)
{
    std::ofstream(music / "aaa.txt") << "walked past";
    for (int i = 0; i < 40; ++i)
        searchfiles::makeWav(music / ("take " + std::to_string(100 + i) + ".wav"), 0.01);
    const auto previous = shellServices.pumpPendingMessages;
    shellServices.pumpPendingMessages = pumpAndPressStop;
    for (bool closeBox : {false, true}) {
        SCOPED_TRACE(closeBox ? "close box" : "Stop");
        QStringList paths;
        QString found;
        runWindow([&](QDialog* d) {
            stopState = StopState{};
            stopState.window = d;
            stopState.stopAt = 7;  // the text file's pass, then six WAV files
            stopState.closeBox = closeBox;
            search(d, {});
            paths = column(d, SearchPath);
            found = status(d);
            EXPECT_EQ(controlById<QPushButton>(d, SearchControl::Search)->text(), "Search");
            EXPECT_EQ(d->isVisible(), !closeBox);
        });
        EXPECT_TRUE(stopState.pressed);
        // The file whose pass saw the click is still listed; the next one is not looked at.
        EXPECT_EQ(paths.size(), 6);
        EXPECT_EQ(stopState.pumps, 7);  // the text file's pass, then six WAV files
        EXPECT_EQ(found, " 6 Files Found");
        EXPECT_EQ(storedPaths(), paths);
        EXPECT_EQ(std::filesystem::file_size(searchResultsPath()), 6 * sizeof(PoolRecord));
        // What the status line showed while walking: the folder past the text file, then
        // each file found.
        ASSERT_GE(stopState.statuses.size(), 3);
        EXPECT_TRUE(stopState.statuses[1].startsWith(" Searching Folder : ")) << stopState.statuses[1].toStdString();
        EXPECT_TRUE(stopState.statuses[1].endsWith(" ... /aaa.txt")) << stopState.statuses[1].toStdString();
        EXPECT_EQ(stopState.statuses[2], " Found : " + paths.front());
    }
    shellServices.pumpPendingMessages = previous;
}

TEST_F(SearchWindowTest, LoadAddsTheSelectedRowsAndUnselectsTheOnesThatFail)
{
    makeSongs();
    std::ofstream(music / "empty.wav") << "RIFF";  // listed (duration 0) but cannot be added
    QStringList selectedAfter;
    bool stillOpen = false;
    runWindow([&](QDialog* d) {
        search(d, {.mp3 = false, .wma = false});
        ASSERT_EQ(list(d)->topLevelItemCount(), 3);
        clickControl(d, SearchControl::SelectAll);
        EXPECT_EQ(list(d)->selectedItems().size(), 3);
        clickControl(d, SearchControl::Load);
        for (QTreeWidgetItem* item : list(d)->selectedItems())
            selectedAfter << item->text(SearchTitle);
        stillOpen = d->isVisible();
        // Loading the same rows again: every one is a duplicate or unreadable now.
        clickControl(d, SearchControl::SelectAll);
        clickControl(d, SearchControl::Load);
        EXPECT_TRUE(list(d)->selectedItems().isEmpty());
    });
    EXPECT_TRUE(stillOpen);
    selectedAfter.sort();
    EXPECT_EQ(selectedAfter, QStringList({"Deep", "zephyr dub"}));
    ASSERT_EQ(ThePlaylist.count, 2u);
    EXPECT_EQ(NotLoadedList.size(), 1u);
}

TEST_F(SearchWindowTest, PlayOpensTheOneSelectedFile)
{
    makeSongs();
    QTextBrowser opened;  // stands for the desktop's player: it records the URL it is given
    QDesktopServices::setUrlHandler(QStringLiteral("file"), &opened, "setSource");
    runWindow([&](QDialog* d) {
        search(d, {.phrase = "deep"});
        clickControl(d, SearchControl::Play);  // nothing selected
        EXPECT_TRUE(opened.source().isEmpty());
        list(d)->topLevelItem(0)->setSelected(true);
        clickControl(d, SearchControl::Play);
    });
    QDesktopServices::unsetUrlHandler(QStringLiteral("file"));
    EXPECT_EQ(opened.source().toLocalFile(), inMusic("sub/Deep.wav"));
}

TEST_F(SearchWindowTest, ChangeTakesTheChosenFolder)
{
    std::filesystem::create_directories(music / "Chosen Folder");
    const QString chosen = inMusic("Chosen Folder");
    QString shown;
    runWindow([&](QDialog* d) {
        QTimer::singleShot(50, [&] {
            auto* chooser = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
            ASSERT_NE(chooser, nullptr);
            EXPECT_EQ(chooser->windowTitle(), "CHOOSE A FOLDER IN WHICH TO SEARCH");
            chooser->setDirectory(chosen);
            static_cast<QDialog*>(chooser)->accept();
        });
        clickControl(d, SearchControl::Change);
        shown = controlById<QLabel>(d, SearchControl::PathText)->text();
    });
    EXPECT_STREQ(Settings.searchFolder, (chosen + "/").toUtf8().constData());
    EXPECT_EQ(shown, (chosen + "/").toUpper());
}

}  // namespace
