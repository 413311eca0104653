// The play-list commands with their questions answered by a scripted user.
#include "library/MediaPool.h"
#include "library/Playlist.h"
#include "library/PlaylistCommands.h"
#include "library/PlaylistFile.h"
#include "ui/Settings.h"
#include "tests/support/file_size_limit.h"
#include "tests/support/scripted_user.h"
#include "tests/support/test_home.h"
#include "ui/FileLists.h"
#include "ui/UserDialogs.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>

namespace {

using testsupport::ScriptedUser;

void fillList(int count)
{
    std::memset(&ThePlaylist, 0, sizeof ThePlaylist);
    for (int i = 0; i < count; ++i) {
        PlaylistEntry& e = ThePlaylist.entries[i];
        e.present = 1;
        e.reservedA = 1000 + i;
        copyTextField(e.path, sizeof e.path, ("/music/song" + std::to_string(i) + ".mp3").c_str());
        copyTextField(e.title, sizeof e.title, ("Song " + std::to_string(i)).c_str());
        e.bpm = 120 + i;
        e.bpmKnown = 1;
    }
    ThePlaylist.count = count;
}

std::string fileBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

std::unique_ptr<Playlist> fileImage(const std::string& name)
{
    auto list = std::make_unique<Playlist>();
    std::memset(list.get(), 0, sizeof(Playlist));
    EXPECT_TRUE(readPlaylistFile(testsupport::homePath("PLAYLIST/" + name).string(), *list));
    return list;
}

void selectSaved(const char* name)
{
    refreshPlaylistFiles();
    for (uint32_t i = 0; i < SavedPlaylistList.count; ++i)
        SavedPlaylistList.selected[i] = std::strcmp(SavedPlaylistList.name[i], name) == 0;
}

class PlaylistCommands : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::filesystem::create_directories(testsupport::homePath("PLAYLIST"));
        std::filesystem::create_directories(testsupport::homePath("UNDO"));
        UndoDepth = 0;
        PlaylistModified = false;
        forgetCurrentPlaylistFile();
        refreshPlaylistFiles();
    }
};

TEST_F(PlaylistCommands, SaveAsAnotherNameKeepsTheLoadedFileForTheNextSave)
{
    fillList(3);
    ScriptedUser user;
    user.type("bad.name");  // refused without a message, asked again
    user.type("a");
    user.ok();              // "Playlist Saved Successful"
    savePlaylistCommand(nullptr);
    ASSERT_TRUE(std::filesystem::exists(testsupport::homePath("PLAYLIST/a.mxp")));
    EXPECT_FALSE(PlaylistModified);
    EXPECT_EQ(user.asked[0].title, " Save Playlist");
    EXPECT_EQ(user.asked[0].text, "Enter A New Name For Your Playlist:");
    EXPECT_EQ(user.asked[2].text, "\n\n      Playlist Saved Successful");

    selectSaved("a.mxp");
    ASSERT_TRUE(loadPlaylistCommand(nullptr));
    EXPECT_TRUE(PlaylistFileKnown);

    ThePlaylist.entries[0].bpm = 99.0;
    PlaylistModified = true;
    user.type("b");
    user.ok();
    savePlaylistAsCommand(nullptr);
    EXPECT_EQ(fileImage("b.mxp")->entries[0].bpm, 99.0);
    EXPECT_EQ(fileImage("a.mxp")->entries[0].bpm, 120.0);
    EXPECT_TRUE(PlaylistFileKnown);

    ThePlaylist.entries[0].bpm = 77.0;
    PlaylistModified = true;
    user.yes();  // "Save Changes?"
    user.ok();
    savePlaylistCommand(nullptr);
    EXPECT_EQ(user.asked[user.asked.size() - 2].title, " Confirm Save");
    EXPECT_EQ(fileImage("a.mxp")->entries[0].bpm, 77.0);
    EXPECT_EQ(fileImage("b.mxp")->entries[0].bpm, 99.0);
    // The saved list is marked as the current file again.
    EXPECT_EQ(SavedPlaylistList.count, 2u);
    EXPECT_EQ(SavedPlaylistList.selected[0], 1u);
    EXPECT_EQ(SavedPlaylistList.selected[1], 0u);
}

// Saves onto a full disk: the message names the file and the reason, no success is
// claimed, the list stays modified, the old file stays whole and nothing else is left.
TEST_F(PlaylistCommands, SaveOnAFullDiskKeepsTheOldFileAndSaysWhy)
{
    fillList(4);
    ScriptedUser user;
    user.type("Set");
    user.ok();
    savePlaylistCommand(nullptr);
    const std::string path = testsupport::homePath("PLAYLIST/Set.mxp").string();
    const auto before = fileBytes(path);
    selectSaved("Set.mxp");
    ASSERT_TRUE(loadPlaylistCommand(nullptr));

    fillList(9);
    PlaylistModified = true;
    user.yes();  // "Save Changes?"
    user.ok();   // the error
    user.type("Other");
    user.ok();
    {
        testsupport::FileSizeLimit full(100000);
        savePlaylistCommand(nullptr);
        savePlaylistAsCommand(nullptr);
    }
    ASSERT_EQ(user.asked.size(), 6u);
    const std::string reason = "\n\nThe file is larger than the system allows";
    EXPECT_EQ(user.asked[3].title, " ERROR");
    EXPECT_EQ(user.asked[3].text, std::string(PlaylistSaveFailure) + "\n\n" + path + reason);
    EXPECT_EQ(user.asked[5].text, std::string(PlaylistSaveFailure) + "\n\n" +
                                      testsupport::homePath("PLAYLIST/Other.mxp").string() + reason);
    EXPECT_TRUE(PlaylistModified);
    EXPECT_EQ(fileBytes(path), before);
    int files = 0;
    for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(testsupport::homePath("PLAYLIST")))
        ++files;
    EXPECT_EQ(files, 1);
}

// An undo step that cannot be written: the change is made, the failure is told once, and
// no step is counted that could not be taken back.
TEST_F(PlaylistCommands, UndoStepOnAFullDiskIsToldOnceAndNotCounted)
{
    fillList(5);
    ThePlaylist.entries[3].selected = 1;
    testsupport::MessageLog log;
    {
        testsupport::FileSizeLimit full(100000);
        moveSelectedTo(0);
        moveSelectedTo(4);
    }
    EXPECT_EQ(UndoDepth, 0u);
    EXPECT_STREQ(ThePlaylist.entries[4].path, "/music/song3.mp3");
    ASSERT_EQ(log.heard.size(), 1u);
    const std::string path = testsupport::homePath("UNDO/undo000.mxp").string();
    EXPECT_EQ(log.heard[0].text, "The Undo Step could not be Saved to\n\n" + path +
                                     "\n\nThe file is larger than the system allows");
    EXPECT_TRUE(std::filesystem::is_empty(testsupport::homePath("UNDO")));
}

// The settings keep the current play-list file: Load sets it, New clears it, Save As
// leaves it.
TEST_F(PlaylistCommands, SettingsKeepTheCurrentPlaylistFile)
{
    fillList(2);
    ScriptedUser user;
    user.type("Keep");
    user.ok();
    savePlaylistCommand(nullptr);
    EXPECT_STREQ(Settings.playlistFile, "");
    selectSaved("Keep.mxp");
    ASSERT_TRUE(loadPlaylistCommand(nullptr));
    const std::string path = testsupport::homePath("PLAYLIST/Keep.mxp").string();
    EXPECT_EQ(std::string(Settings.playlistFile), path);
    PlaylistModified = true;
    user.type("Copy");
    user.ok();
    savePlaylistAsCommand(nullptr);
    EXPECT_EQ(std::string(Settings.playlistFile), path);
    user.yes();  // the changes will be lost
    newPlaylistCommand(nullptr);
    EXPECT_STREQ(Settings.playlistFile, "");
    EXPECT_FALSE(PlaylistFileKnown);
}

TEST_F(PlaylistCommands, AnExistingNameInAnyCaseAsksBeforeOverwriting)
{
    fillList(2);
    ScriptedUser user;
    user.type("Party");
    user.ok();
    savePlaylistCommand(nullptr);
    fillList(5);
    user.type("PARTY");
    user.no();  // keep the old file
    savePlaylistCommand(nullptr);
    EXPECT_EQ(user.asked.back().title, " Confirm Overwrite");
    EXPECT_EQ(user.asked.back().text, "PARTY.mxp\n\nAlready Exists.\n\nDo You Wish To Overwrite?");
    EXPECT_EQ(fileImage("Party.mxp")->count, 2u);
    EXPECT_TRUE(user.replies.empty());

    user.cancel();  // cancelling the name ends the save
    savePlaylistCommand(nullptr);
    EXPECT_EQ(SavedPlaylistList.count, 1u);
}

TEST_F(PlaylistCommands, LoadAsksOverChangesClearsSelectionAndFillsThePool)
{
    fillList(12);
    ThePlaylist.topRow = 9;
    ThePlaylist.entries[4].selected = 1;
    ASSERT_EQ(writePlaylistFile(testsupport::homePath("PLAYLIST/set.mxp").string(), ThePlaylist), 0);
    // One of the list's files is known to the pool already (in another letter case).
    PoolRecord known{};
    std::strcpy(known.path, "/MUSIC/SONG3.MP3");
    known.bpm = 1.0;
    ASSERT_TRUE(appendPoolRecord(known));

    fillList(1);
    PlaylistModified = true;
    selectSaved("set.mxp");
    ScriptedUser user;
    user.no();
    EXPECT_FALSE(loadPlaylistCommand(nullptr));
    EXPECT_EQ(user.asked[0].title, " Load Playlist");
    EXPECT_EQ(ThePlaylist.count, 1u);

    user.yes();
    ASSERT_TRUE(loadPlaylistCommand(nullptr));
    EXPECT_EQ(ThePlaylist.count, 12u);
    EXPECT_EQ(ThePlaylist.topRow, 0u);
    EXPECT_EQ(ThePlaylist.entries[4].selected, 0u);
    EXPECT_FALSE(PlaylistModified);
    EXPECT_EQ(PlaylistFilePath, testsupport::homePath("PLAYLIST/set.mxp").string());
    const std::vector<PoolRecord> pool = readPool();
    ASSERT_EQ(pool.size(), 12u);  // the known one plus the eleven others
    EXPECT_EQ(std::string(pool[1].path), "/music/song0.mp3");
    EXPECT_EQ(double(pool[1].bpm), 120.0);
    EXPECT_EQ(pool[1].bpmKnown, 1u);

    // Nothing selected in the files list: nothing loads.
    SavedPlaylistList.selected[0] = 0;
    EXPECT_FALSE(loadPlaylistCommand(nullptr));
}

TEST_F(PlaylistCommands, NewMoveToPositionAndDeleteAllAskFirst)
{
    fillList(10);
    ThePlaylist.entries[9].selected = 1;
    ScriptedUser user;
    user.type("0");
    user.type("257");
    user.type("x");
    user.type("1");
    moveSelectedToPositionCommand(nullptr);
    EXPECT_EQ(user.asked.size(), 4u);
    EXPECT_EQ(user.asked[0].title, " Move Selected Items To Position");
    EXPECT_EQ(ThePlaylist.entries[0].reservedA, 1009u);

    user.cancel();
    moveSelectedToPositionCommand(nullptr);
    EXPECT_EQ(ThePlaylist.entries[0].reservedA, 1009u);

    user.no();
    deleteAllCommand(nullptr);
    EXPECT_EQ(user.asked.back().text, "Do you wish to Delete the\nSelected Items from the Playlist?");
    EXPECT_EQ(ThePlaylist.count, 10u);
    user.yes();
    deleteAllCommand(nullptr);
    EXPECT_EQ(ThePlaylist.count, 0u);
    EXPECT_EQ(ThePlaylist.topRow, 0u);

    fillList(3);
    PlaylistModified = true;
    user.no();
    newPlaylistCommand(nullptr);
    EXPECT_EQ(ThePlaylist.count, 3u);
    EXPECT_EQ(user.asked.back().title, " New Playlist");
    user.yes();
    newPlaylistCommand(nullptr);
    EXPECT_EQ(ThePlaylist.count, 0u);
    EXPECT_FALSE(PlaylistModified);
    const size_t asked = user.asked.size();
    newPlaylistCommand(nullptr);  // an unchanged list is cleared without a question
    EXPECT_EQ(user.asked.size(), asked);
}

}  // namespace
