// The Import Audio CD dialog over the disc-image drive: the drive and track lists, the
// summaries, the messages, an import with its files, and Stop.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTimer>

#include <cstdlib>
#include <filesystem>

#include "cd/CdDrive.h"
#include "cd/CdRip.h"
#include "cd/ImportCdDialog.h"
#include "tests/cd/cd_fixture.h"
#include "tests/support/export_folder.h"
#include "tests/support/scripted_user.h"
#include "tests/support/test_home.h"
#include "ui/Settings.h"

namespace fs = std::filesystem;

namespace {

class ImportCdDialogTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        setDefaultSettings(Settings);
        folder = testsupport::useExportFolder(Settings, "out");
        CdImport = CdImportRun{};
        cue = cdtest::writeImage(testsupport::testHome() + "img", {20, 30, 40});
        setenv("MIXORA_CD_IMAGE", cue.c_str(), 1);
    }
    void TearDown() override { unsetenv("MIXORA_CD_IMAGE"); }

    std::vector<std::string> files() const
    {
        std::vector<std::string> names;
        for (const auto& e : fs::directory_iterator(folder))
            names.push_back(e.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }

    testsupport::MessageLog messages;
    std::string folder;
    std::string cue;
};

TEST_F(ImportCdDialogTest, ListsTheVirtualDriveAndItsTracks)
{
    ImportCdDialog dialog(nullptr);
    EXPECT_TRUE(messages.heard.empty());
    const auto* drives = controlById<QComboBox>(&dialog, 1079);
    ASSERT_EQ(drives->count(), 1);
    EXPECT_EQ(drives->itemText(0), "CD IMAGE DRIVE   1.0  VIRTUAL ");
    const auto* tracks = controlById<QListWidget>(&dialog, 1083);
    ASSERT_EQ(tracks->count(), 3);
    EXPECT_EQ(tracks->item(2)->text(), "Track 3");
    EXPECT_EQ(controlById<QLineEdit>(&dialog, 1066)->text().toStdString(), folder);

    // The disc taken out empties the list; put back, it fills again.
    fs::rename(cue, cue + ".away");
    dialog.refreshTracks();
    EXPECT_EQ(tracks->count(), 0);
    fs::rename(cue + ".away", cue);
    dialog.refreshTracks();
    EXPECT_EQ(tracks->count(), 3);
}

TEST_F(ImportCdDialogTest, SummaryFollowsTheFormat)
{
    Settings.wavSampleRate = 22050;
    Settings.wavBitDepthIndex = 0;
    Settings.wavChannelIndex = 0;
    Settings.mp3BitrateIndex = 3;
    Settings.wmaBitrateIndex = 0;
    ImportCdDialog dialog(nullptr);
    auto* format = controlById<QComboBox>(&dialog, 1018);
    const auto* status = controlById<QLabel>(&dialog, 1038);
    const std::pair<int, const char*> cases[] = {
        {0, " Summary:  WAV  /  22050Hz  /  8-Bit  /  MONO  "},
        {1, " Summary:  192 kBps"},
        {2, " Summary:  64 kBps"},
    };
    for (const auto& [index, summary] : cases) {
        format->setCurrentIndex(index);
        EXPECT_EQ(status->text().toStdString(), summary);
    }
    Settings.wavChannelIndex = 1;
    Settings.wavBitDepthIndex = 1;
    Settings.wmaBitrateIndex = 1;
    EXPECT_EQ(cdImportSummary(0, Settings), " Summary:  WAV  /  22050Hz  /  16-Bit  /  STEREO");
    EXPECT_EQ(cdImportSummary(2, Settings), " Summary:  128 kBps");

    // Close keeps the format choice; the close box does not.
    format->setCurrentIndex(2);
    dialog.close();
    EXPECT_EQ(Settings.exportFormatIndex, 0u);
    ImportCdDialog again(nullptr);
    controlById<QComboBox>(&again, 1018)->setCurrentIndex(2);
    controlById<QPushButton>(&again, 1)->click();
    EXPECT_EQ(Settings.exportFormatIndex, 2u);
}

TEST_F(ImportCdDialogTest, ImportsTheChosenTracks)
{
    ImportCdDialog dialog(nullptr);
    auto* importButton = controlById<QPushButton>(&dialog, 1085);
    importButton->click();
    ASSERT_EQ(messages.heard.size(), 1u);
    EXPECT_EQ(messages.heard[0].title, " NO TRACKS SELECTED");
    EXPECT_EQ(messages.heard[0].text, "Please Select One or more tracks first");
    messages.heard.clear();

    auto* tracks = controlById<QListWidget>(&dialog, 1083);
    tracks->item(1)->setSelected(true);
    tracks->item(2)->setSelected(true);
    const QString summary = controlById<QLabel>(&dialog, 1038)->text();
    importButton->click();
    ASSERT_EQ(messages.heard.size(), 1u);
    EXPECT_EQ(messages.heard[0].title, " IMPORT COMPLETE");
    EXPECT_EQ(messages.heard[0].text, "CD Import Complete\n\nClick on 'Explore' to view\nthe imported tracks");
    const auto names = files();
    ASSERT_EQ(names.size(), 2u);
    EXPECT_EQ(names[0].rfind("CD_TRACK_02_", 0), 0u);
    EXPECT_EQ(names[1].rfind("CD_TRACK_03_", 0), 0u);
    EXPECT_EQ(fs::file_size(folder + names[1]), 44u + 40 * 2352);
    EXPECT_TRUE(tracks->selectedItems().isEmpty()) << "each imported row is unselected";
    EXPECT_EQ(importButton->text(), "Import");
    EXPECT_EQ(controlById<QLabel>(&dialog, 1038)->text(), summary);
    EXPECT_TRUE(controlById<QPushButton>(&dialog, 1)->isEnabled());
}

TEST_F(ImportCdDialogTest, StopEndsTheImportWithoutTheCompletionMessage)
{
    ImportCdDialog dialog(nullptr);
    auto* importButton = controlById<QPushButton>(&dialog, 1085);
    controlById<QPushButton>(&dialog, 4)->click();  // Select All
    bool stopShown = false, closeDisabled = false;
    QTimer::singleShot(0, &dialog, [&] {
        stopShown = importButton->text() == "Stop";
        closeDisabled = !controlById<QPushButton>(&dialog, 1)->isEnabled();
        importButton->click();
    });
    importButton->click();
    EXPECT_TRUE(stopShown);
    EXPECT_TRUE(closeDisabled);
    EXPECT_TRUE(messages.heard.empty());
    EXPECT_FALSE(CdImport.running);
    EXPECT_FALSE(CdImport.abortRequested);
    const auto names = files();
    ASSERT_EQ(names.size(), 1u) << "track 1 was under way; 2 and 3 never started";
    EXPECT_EQ(names[0].rfind("CD_TRACK_01_", 0), 0u);
}

TEST_F(ImportCdDialogTest, SettingsOpensTheFormatsSettingsDialog)
{
    ImportCdDialog dialog(nullptr);
    controlById<QComboBox>(&dialog, 1018)->setCurrentIndex(1);
    int shown = 0;
    QTimer::singleShot(0, [&] {
        QWidget* modal = QApplication::activeModalWidget();
        ASSERT_TRUE(modal);
        shown = modal->property("templateId").toInt();
        controlById<QComboBox>(modal, 1076)->setCurrentIndex(0);
        controlById<QPushButton>(modal, 1)->click();
    });
    QTimer fallback;
    QObject::connect(&fallback, &QTimer::timeout, [] {
        if (QWidget* stray = QApplication::activeModalWidget(); stray && stray->property("templateId").toInt() != 368)
            static_cast<QDialog*>(stray)->reject();
    });
    fallback.start(3000);
    controlById<QPushButton>(&dialog, 3)->click();
    EXPECT_EQ(shown, 366);
    EXPECT_EQ(Settings.mp3BitrateIndex, 0u);
    EXPECT_EQ(dialog.summaryText(), " Summary:  32 kBps");
}

TEST(ImportCdDialogAlone, NoDriveStillOpensTheDialog)
{
    if (fs::exists("/dev/sr0"))
        GTEST_SKIP() << "this machine has a CD drive";
    testsupport::MessageLog messages;
    unsetenv("MIXORA_CD_IMAGE");
    ImportCdDialog dialog(nullptr);
    ASSERT_EQ(messages.heard.size(), 1u);
    EXPECT_EQ(messages.heard[0].title, "ERROR");
    EXPECT_EQ(messages.heard[0].text, "No SCSI or CD Devices Found");
    EXPECT_EQ(controlById<QComboBox>(&dialog, 1079)->count(), 0);
    EXPECT_EQ(controlById<QListWidget>(&dialog, 1083)->count(), 0);
}

}  // namespace
