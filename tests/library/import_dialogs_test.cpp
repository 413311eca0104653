// The import's windows driven for real: the file chooser's batch order and Cancel, the
// progress window's bars and buttons, and the import report's sorted names.
#include "library/Import.h"
#include "library/ImportReport.h"
#include "library/Playlist.h"
#include "tests/support/modal_driver.h"
#include "tests/support/test_home.h"
#include "tests/support/wav_header.h"
#include "ui/ChooseFiles.h"
#include "ui/ImportProgressWindow.h"

#include <gtest/gtest.h>

#include <QFileDialog>
#include <QLabel>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>

#include <cstring>
#include <fstream>

namespace {

// Chooses the named files of the test home in the open file dialog.
void choose(QDialog* dialog, const QString& names)
{
    // The cast gives null if another dialog is open, and the ASSERT then leaves this helper before
    // the pointer is used.
    auto* files = qobject_cast<QFileDialog*>(dialog);
    ASSERT_NE(files, nullptr);
    // Several names go in as one string with each name in quotes, as a user would type them in the
    // name field.
    files->selectFile(names);
    // QFileDialog declares accept() protected, while in QDialog it is public. The call through the
    // base is virtual, so the file dialog's own version still runs.
    static_cast<QDialog*>(files)->accept();
}

TEST(ImportDialogs, TheChooserFeedsTheBatchInOrderAndStopsAtCancel)
{
    for (const char* n : {"one.wav", "two.wav", "three.wav"})
        wavfixture::writeSilence(testsupport::homePath(n).string(), 4096);
    std::vector<std::pair<std::string, int>> seen;
    QString title;
    {
        // The driver must exist before chooseFiles is called, because that call does not return
        // until the dialog is closed. The inner block ends the driver's life before the results
        // are checked.
        testsupport::ModalDriver driver([&](QDialog* d) {
            title = d->windowTitle();
            choose(d, "\"one.wav\" \"two.wav\" \"three.wav\"");
        });
        const std::string first = chooseFiles(nullptr, true, "Add Songs to the Playlist", testsupport::testHome().c_str(),
                                              [&](const char* path, int i) { seen.emplace_back(path, i); });
        // The return value is the first chosen path, while the callback gets every path with its
        // index counted from 0.
        EXPECT_EQ(first, testsupport::homePath("one.wav").string());
        EXPECT_FALSE(driver.strayRejected);
    }
    EXPECT_EQ(title, "Add Songs to the Playlist");
    ASSERT_EQ(seen.size(), 3u);
    EXPECT_EQ(seen[1], (std::pair<std::string, int>{testsupport::homePath("two.wav").string(), 1}));
    EXPECT_EQ(importTotal(), 3);

    // Cancel in the progress window ends the batch before the next file.
    ImportProgressWindow* window = openImportProgress(nullptr, 1);
    seen.clear();
    {
        testsupport::ModalDriver driver([&](QDialog* d) { choose(d, "\"one.wav\" \"two.wav\" \"three.wav\""); });
        chooseFiles(nullptr, true, "Insert Songs into the Playlist", testsupport::testHome().c_str(),
                    [&](const char* path, int i) {
                        seen.emplace_back(path, i);
                        // The click comes while the first file is being handled. That file is
                        // still finished, and the batch ends before index 1, so one call is
                        // recorded out of three.
                        controlById<QPushButton>(window, 2)->click();
                    });
    }
    EXPECT_EQ(seen.size(), 1u);
    closeImportProgress();

    // A cancelled chooser returns nothing and calls nothing.
    seen.clear();
    {
        testsupport::ModalDriver driver([&](QDialog* d) { d->reject(); });
        // The empty string is the sign of a cancelled chooser; callers can tell it from a choice
        // without a separate flag.
        EXPECT_EQ(chooseFiles(nullptr, false, "Load", testsupport::testHome().c_str(),
                              [&](const char* path, int i) { seen.emplace_back(path, i); }),
                  "");
    }
    EXPECT_TRUE(seen.empty());
}

TEST(ImportDialogs, TheProgressWindowFollowsTheImport)
{
    std::memset(&ThePlaylist, 0, sizeof ThePlaylist);
    ImportProgressWindow* window = openImportProgress(nullptr, 3);
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->property("templateId").toInt(), 347);
    const std::string path = testsupport::homePath("song.wav").string();
    wavfixture::writeSilence(path, 4096);
    // Importing index 0 updates the open window by itself: the name without its folder, bar value
    // 1 of 3, and 100 / 3 cut to 33 percent.
    ASSERT_EQ(importFile(path.c_str(), 0), ImportAdded);
    EXPECT_EQ(window->windowTitle(), " Adding File To Playlist ...");
    EXPECT_EQ(controlById<QLabel>(window, 1001)->text(), "song.wav");
    EXPECT_EQ(controlById<QProgressBar>(window, 1002)->value(), 1);
    EXPECT_EQ(controlById<QProgressBar>(window, 1002)->maximum(), 3);
    EXPECT_EQ(controlById<QLabel>(window, 1003)->text(), "33 %");

    // Skip and cancel are separate requests, so this button may set only the first.
    controlById<QPushButton>(window, 1006)->click();
    EXPECT_TRUE(window->skipRequested);
    EXPECT_FALSE(window->cancelRequested);
    // The pointer is taken again from the call, so the checks that follow look at the window now
    // in use.
    window = openImportProgress(nullptr, 1);  // opening again clears both flags
    EXPECT_FALSE(window->skipRequested);
    window->close();  // the close box asks to skip
    EXPECT_TRUE(window->skipRequested);
    closeImportProgress();
    EXPECT_EQ(importProgressWindow(), nullptr);
}

TEST(ImportDialogs, TheReportListsTheFileNamesSorted)
{
    // The names are out of order and in different folders on purpose. The report drops the folders
    // and sorts without regard to case; in plain byte order "Mid.wma" would come first.
    NotLoadedList = {"/a/zeta.wav", "/b/alpha.mp3", "/c/Mid.wma"};
    QStringList shown;
    QString title;
    {
        testsupport::ModalDriver driver([&](QDialog* d) {
            title = d->windowTitle();
            // A missing list gives null here. The loop condition then skips it, and the comparison
            // at the end fails instead of the test crashing.
            auto* list = controlById<QListWidget>(d, 1001);
            for (int i = 0; list && i < list->count(); ++i)
                shown << list->item(i)->text();
            // The names must be read before this click, which closes the dialog and lets
            // showImportReport return.
            controlById<QPushButton>(d, 1)->click();
        });
        showImportReport(nullptr);
        EXPECT_TRUE(driver.acted);
        EXPECT_FALSE(driver.strayRejected);
    }
    EXPECT_EQ(title, " File Load");
    EXPECT_EQ(shown, (QStringList{"alpha.mp3", "Mid.wma", "zeta.wav"}));
}

}  // namespace
