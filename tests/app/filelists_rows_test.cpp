// The file-list rows on the skin: names without their extension in white, the selected
// picture, nothing over the recording display while recording, and selectRow.
#include "app/BackBuffer.h"
#include "app/FileListRows.h"
#include "app/SkinBitmaps.h"
#include "app/SkinControl.h"
#include "engine/Recorder.h"
#include "tests/support/test_home.h"
#include "ui/FileLists.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace {

int whitePixels(const QImage& image, QRect area)
{
    int n = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            n += image.pixelColor(x, y).lightness() > 128;
    return n;
}

class FileListRows : public ::testing::Test {
protected:
    void SetUp() override
    {
        static bool skin = false;
        if (!skin) {
            loadSkinBitmaps();
            skin = true;
        }
        createBackBuffer();
        std::filesystem::create_directories(testsupport::homePath("RECORDINGS"));
        std::filesystem::create_directories(testsupport::homePath("PLAYLIST"));
        for (const char* name : {"RECORDINGS/alpha.wav", "RECORDINGS/beta.wav", "PLAYLIST/set one.mxp"})
            std::ofstream(testsupport::homePath(name)) << "";
        refreshRecordings();
        refreshPlaylistFiles();
        layoutControls(int(RecordingsList.count), int(SavedPlaylistList.count));
    }
};

TEST_F(FileListRows, RowsShowTheNamesAndTheSelection)
{
    drawRecordingsRows();
    drawPlaylistFileRows();
    if (std::getenv("MIXORA_SAVE_ROWS"))
        BackBuffer.save(std::getenv("MIXORA_SAVE_ROWS"));
    const QRect row0(20, 410, 180, 16), row1(20, 426, 180, 16), row2(20, 442, 180, 16);
    EXPECT_GT(whitePixels(BackBuffer, row0), 20);
    EXPECT_GT(whitePixels(BackBuffer, row1), 20);
    EXPECT_EQ(whitePixels(BackBuffer, row2), whitePixels(skinPicture(1000), row2));  // no item
    EXPECT_GT(whitePixels(BackBuffer, QRect(713, 410, 180, 16)), 20);

    const QImage before = BackBuffer.copy(13, 426, 194, 16);
    selectRow(FileListId::Recordings, 1, false);
    EXPECT_EQ(RecordingsList.selected[1], 1u);
    EXPECT_NE(BackBuffer.copy(13, 426, 194, 16), before);
    selectRow(FileListId::Recordings, 0, true);
    EXPECT_EQ(RecordingsList.selected[0], 1u);
    EXPECT_EQ(RecordingsList.selected[1], 1u);
    selectRow(FileListId::Recordings, 5, false);  // empty row: nothing changes
    EXPECT_EQ(RecordingsList.selected[1], 1u);
    EXPECT_EQ(fileListRowOf(FileListId::PlaylistFiles, 85), 8);
    EXPECT_EQ(fileListRowControl(FileListId::Recordings, 3), 69);
}

TEST_F(FileListRows, NothingIsDrawnOverTheRecordingDisplay)
{
    createBackBuffer();
    const QImage blank = BackBuffer.copy(13, 410, 194, 144);
    startRecording(testsupport::homePath("RECORDINGS/live.wav").c_str());
    drawRecordingsRows();
    EXPECT_EQ(BackBuffer.copy(13, 410, 194, 144), blank);
    stopRecording();
    drawRecordingsRows();
    EXPECT_NE(BackBuffer.copy(13, 410, 194, 144), blank);
}

}  // namespace
