// The recordings and saved play-lists lists: filling them from their folders, selection,
// the scroll range, and their commands with the questions answered by a scripted user.
#include "app/FileListCommands.h"
#include "tests/support/scripted_user.h"
#include "tests/support/test_home.h"
#include "tests/support/wav_header.h"
#include "ui/FileLists.h"
#include "ui/UserDialogs.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <vector>

namespace {

using testsupport::ScriptedUser;

// A 16-bit stereo 44100 Hz WAV holding `frames` frames.
void makeRecording(const std::string& name, uint32_t frames)
{
    wavfixture::writeSilence(testsupport::homePath("RECORDINGS/" + name).string(), frames * 4);
}

std::vector<std::string> recordingNames()
{
    std::vector<std::string> names;
    for (uint32_t i = 0; i < RecordingsList.count; ++i)
        names.push_back(RecordingsList.name[i]);
    return names;
}

class FileLists : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::filesystem::create_directories(testsupport::homePath("RECORDINGS"));
        std::filesystem::create_directories(testsupport::homePath("PLAYLIST"));
    }
};

TEST_F(FileLists, OnlyWavFilesAreListedWithTheirDurations)
{
    makeRecording("a.wav", 44100 * 205);  // 3:25
    makeRecording("B.WAV", 441);
    std::ofstream(testsupport::homePath("RECORDINGS/c.mp3")) << "x";
    std::ofstream(testsupport::homePath("RECORDINGS/broken.wav")) << "not a wav";
    std::filesystem::create_directories(testsupport::homePath("RECORDINGS/sub"));
    makeRecording("sub/deep.wav", 441);  // the lists do not enter sub-folders
    refreshRecordings();
    EXPECT_EQ(recordingNames(), (std::vector<std::string>{"a.wav", "B.WAV", "broken.wav"}));
    EXPECT_EQ(RecordingsList.duration[0], 2050000000);
    EXPECT_EQ(RecordingsList.duration[1], 100000);
    EXPECT_EQ(RecordingsList.duration[2], 0);  // unreadable header
    EXPECT_EQ(std::string(RecordingsList.folder[0]), testsupport::homePath("RECORDINGS/").string());

    // listFolder with recursion counts accepted files only.
    std::vector<std::pair<int, std::string>> seen;
    listFolder(testsupport::homePath("RECORDINGS/").string(), "MP3 WAV ",
               [&](int item, const std::string&, const std::string&, const std::string& name, bool accepted) {
                   if (accepted)
                       seen.emplace_back(item, name);
                   return 0;
               },
               false);
    ASSERT_EQ(seen.size(), 5u);
    for (size_t i = 0; i < seen.size(); ++i)
        EXPECT_EQ(seen[i].first, int(i));
}

TEST_F(FileLists, SelectionScrollRangeAndTheCapacity)
{
    for (int i = 0; i < 12; ++i)
        makeRecording("r" + std::string(i < 10 ? "0" : "") + std::to_string(i) + ".wav", 10);
    refreshRecordings();
    EXPECT_EQ(fileListScrollMax(RecordingsList), 3u);
    EXPECT_TRUE(selectFileListRow(RecordingsList, 3, false));
    EXPECT_TRUE(selectFileListRow(RecordingsList, 5, true));
    EXPECT_EQ(selectedFileListCount(RecordingsList), 2);
    EXPECT_TRUE(selectFileListRow(RecordingsList, 7, false));
    EXPECT_EQ(selectedFileListCount(RecordingsList), 1);
    EXPECT_EQ(RecordingsList.selected[7], 1u);
    EXPECT_TRUE(selectFileListRow(RecordingsList, 5, true));
    EXPECT_TRUE(selectFileListRow(RecordingsList, 5, true));
    EXPECT_EQ(RecordingsList.selected[5], 0u);
    RecordingsList.firstVisible = 3;
    EXPECT_TRUE(selectFileListRow(RecordingsList, 8, false));  // item 11, the last
    EXPECT_EQ(RecordingsList.selected[11], 1u);
    RecordingsList.firstVisible = 4;
    EXPECT_FALSE(selectFileListRow(RecordingsList, 8, false));  // an empty row
    EXPECT_EQ(RecordingsList.selected[11], 1u);

    // More files than the list holds: the rest is not listed, and count stays in range.
    for (int i = 0; i < 1005; ++i)
        std::ofstream(testsupport::homePath("PLAYLIST/p" + std::to_string(10000 + i) + ".mxp")) << "";
    refreshPlaylistFiles();
    EXPECT_EQ(SavedPlaylistList.count, 1000u);
    EXPECT_EQ(std::string(SavedPlaylistList.name[999]), "p10999.mxp");
}

TEST_F(FileLists, RenameAsksUntilTheNameIsValidAndNeverReplacesAnotherRecording)
{
    makeRecording("take one.wav", 10);
    makeRecording("keep.wav", 20);
    refreshRecordings();
    ASSERT_EQ(recordingNames(), (std::vector<std::string>{"keep.wav", "take one.wav"}));
    RecordingsList.selected[1] = 1;
    ScriptedUser user;
    user.type("my/mix");
    user.answer(0);  // " ERROR"
    user.type("");
    user.answer(0);
    user.type("my mix");
    renameSelectedRecording(nullptr);
    EXPECT_EQ(user.asked[0].text, "Current Name: take one");
    EXPECT_EQ(user.asked[0].title, " Rename Recording");
    EXPECT_EQ(user.asked[1].title, " ERROR");
    EXPECT_EQ(recordingNames(), (std::vector<std::string>{"keep.wav", "my mix.wav"}));

    RecordingsList.selected[1] = 1;
    user.type("keep");
    renameSelectedRecording(nullptr);
    EXPECT_EQ(recordingNames(), (std::vector<std::string>{"keep.wav", "my mix.wav"}));
    EXPECT_EQ(std::filesystem::file_size(testsupport::homePath("RECORDINGS/keep.wav")), 44u + 80u);
}

TEST_F(FileLists, DeletePropertiesAndSelectAllOfTheRecordings)
{
    makeRecording("a.wav", 44100 * 205);
    makeRecording("b.wav", 10);
    makeRecording("c.wav", 10);
    refreshRecordings();
    RecordingsList.selected[0] = 1;
    ScriptedUser user;
    user.answer(0);
    showRecordingProperties(nullptr);
    EXPECT_EQ(user.asked[0].text, "NAME: a\n\nFORMAT: WAV (Uncompressed PCM)\n\nDURATION: 3:25");
    EXPECT_EQ(user.asked[0].title, " Recording Properties");

    RecordingsList.selected[1] = 1;
    std::filesystem::remove(testsupport::homePath("RECORDINGS/b.wav"));  // gone already: silent
    user.answer(0);  // decline
    deleteSelectedRecordings(nullptr);
    EXPECT_EQ(RecordingsList.count, 3u);
    user.answer(1);
    user.answer(0);
    deleteSelectedRecordings(nullptr);
    EXPECT_EQ(user.asked[user.asked.size() - 2].text, "Are you sure you want to Delete the Selected Recordings?");
    EXPECT_EQ(user.asked.back().title, "Delete Recordings");
    EXPECT_EQ(recordingNames(), (std::vector<std::string>{"c.wav"}));

    selectAllRecordings(true);
    EXPECT_EQ(RecordingsList.selected[0], 1u);
    selectAllRecordings(false);
    EXPECT_EQ(RecordingsList.selected[0], 0u);
    const size_t asked = user.asked.size();
    showRecordingProperties(nullptr);  // nothing selected: nothing shown
    EXPECT_EQ(user.asked.size(), asked);

    user.answer(1);
    user.answer(0);
    deleteAllRecordings(nullptr);
    EXPECT_EQ(user.asked.back().text, "All Recordings were Successfully Deleted");
    EXPECT_EQ(RecordingsList.count, 0u);
    deleteAllRecordings(nullptr);  // an empty list asks nothing
    EXPECT_TRUE(user.replies.empty());
}

TEST_F(FileLists, DeletingPlaylistFiles)
{
    for (const char* name : {"one.mxp", "two.mxp", "three.mxp"})
        std::ofstream(testsupport::homePath(std::string("PLAYLIST/") + name)) << "";
    refreshPlaylistFiles();
    ASSERT_EQ(SavedPlaylistList.count, 3u);
    SavedPlaylistList.selected[1] = 1;  // three.mxp
    ScriptedUser user;
    user.answer(1);
    user.answer(0);
    deleteSelectedPlaylistFiles(nullptr);
    EXPECT_EQ(user.asked[0].title, " Delete Playlists");
    EXPECT_EQ(user.asked[1].text, "The Selected Playlists were Successfully Deleted");
    EXPECT_EQ(SavedPlaylistList.count, 2u);
    EXPECT_FALSE(std::filesystem::exists(testsupport::homePath("PLAYLIST/three.mxp")));
    user.answer(1);
    user.answer(0);
    deleteAllPlaylistFiles(nullptr);
    EXPECT_EQ(user.asked[2].title, " Delete 'ALL' Playlists");
    EXPECT_EQ(SavedPlaylistList.count, 0u);
}

}  // namespace
