// The "Record" command's dialogs: the name rule, the overwrite question in any letter
// case, the stop question and the program's own stop.
#include "engine/Recorder.h"
#include "engine/ShellServices.h"
#include "library/RecordingCommand.h"
#include "tests/support/scripted_user.h"
#include "tests/support/test_home.h"
#include "ui/FileLists.h"
#include "ui/UserDialogs.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace {

using testsupport::ScriptedUser;

// Recorder and RecordingsList are globals that outlive a test, so the fixture prepares the folder
// and list before each one and stops a running recording afterwards.
class RecordingCommand : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::filesystem::create_directories(testsupport::homePath("RECORDINGS"));
        refreshRecordings();
    }
    void TearDown() override
    {
        // A test may end while still recording, as the overwrite test does, or leave early on a
        // failed ASSERT. Without this stop, the next test's first toggleRecording would meet a
        // running recording instead of starting one.
        if (Recorder.recording)
            stopRecording();
    }
};

TEST_F(RecordingCommand, ABadNameIsAskedAgainAndTheStopAsksFirst)
{
    // Replies are queued before the call because toggleRecording runs its dialogs to the end
    // before it returns.
    ScriptedUser user;
    user.type("my.mix");
    user.answer(0);  // " ERROR"
    user.type("my/mix");
    user.answer(0);
    user.type("my mix");
    user.answer(0);  // " START RECORDING"
    toggleRecording(nullptr);
    ASSERT_TRUE(Recorder.recording.load());
    // Three name prompts, two errors and the start notice make six, so indexes 0, 1 and 5 below
    // are the first prompt, the first error and the start notice.
    ASSERT_EQ(user.asked.size(), 6u);
    EXPECT_EQ(user.asked[0].title, " New Recording");
    EXPECT_EQ(user.asked[0].text, "Enter a Name for your New Recording: ");
    EXPECT_EQ(user.asked[1].title, " ERROR");
    EXPECT_EQ(user.asked[5].title, " START RECORDING");
    EXPECT_EQ(user.asked[5].text, "PRESS 'OK' TO BEGIN RECORDING ...");
    const std::string path = testsupport::homePath("RECORDINGS/my mix.wav").string();
    EXPECT_EQ(std::string(Recorder.recordPath), path);

    std::vector<uint8_t> block(8192, 7);
    recordBlock(block.data(), block.size());
    user.answer(1);  // "Continue" keeps recording
    toggleRecording(nullptr);
    EXPECT_TRUE(Recorder.recording.load());
    EXPECT_EQ(user.asked.back().title, " Stop Recording");
    user.answer(0);  // "Cancel" stops
    user.answer(0);  // " STOP RECORDING"
    toggleRecording(nullptr);
    EXPECT_FALSE(Recorder.recording.load());
    EXPECT_EQ(user.asked.back().text, "RECORDING HAS STOPPED");
    // The 44-byte WAV header plus the one 8192-byte block gives 8236 bytes.
    EXPECT_EQ(std::filesystem::file_size(path), 44u + 8192u);
    ASSERT_EQ(RecordingsList.count, 1u);  // the list was refreshed
    EXPECT_STREQ(RecordingsList.name[0], "my mix.wav");

    user.replies.push_back({0, std::nullopt});  // cancelling the name starts nothing
    toggleRecording(nullptr);
    EXPECT_FALSE(Recorder.recording.load());
}

TEST_F(RecordingCommand, AnExistingNameInAnyCaseAsksBeforeItIsReplaced)
{
    const auto old = testsupport::homePath("RECORDINGS/My Mix.wav");
    // The temporary stream closes at the end of this statement, so the file is complete before the
    // list is read again.
    std::ofstream(old) << "old recording";
    refreshRecordings();
    ScriptedUser user;
    user.type("MY MIX");
    user.answer(0);  // keep it
    toggleRecording(nullptr);
    EXPECT_FALSE(Recorder.recording.load());
    EXPECT_EQ(user.asked.back().title, " File Exists");
    // The question shows the spelling on disk, not the "MY MIX" that was typed.
    EXPECT_EQ(user.asked.back().text, " Overwrite My Mix.wav ?");
    EXPECT_TRUE(std::filesystem::exists(old));

    user.type("my mix");
    user.answer(1);  // replace it
    user.answer(0);  // " START RECORDING"
    toggleRecording(nullptr);
    EXPECT_TRUE(Recorder.recording.load());
    // Where file names are case-sensitive, both spellings could exist side by side. Checking that
    // the old one is gone proves a replacement, not a second file.
    EXPECT_FALSE(std::filesystem::exists(old));
    EXPECT_TRUE(std::filesystem::exists(testsupport::homePath("RECORDINGS/my mix.wav")));
}

TEST_F(RecordingCommand, TheProgramsOwnStopAsksNothing)
{
    ScriptedUser user;
    user.type("auto");
    user.answer(0);
    toggleRecording(nullptr);
    ASSERT_TRUE(Recorder.recording.load());
    // Static, so the lambda can set it without a capture. It is initialised only once, hence the
    // separate reset for repeated runs.
    static bool cleared;
    cleared = false;
    shellServices.clearAutoDjListFinished = [] { cleared = true; };
    ASSERT_TRUE(recorderDiskGuard(10));
    user.answer(0);  // only " STOP RECORDING"
    toggleRecording(nullptr);
    // The hook is global, so it is removed before the checks and cannot reach later tests.
    shellServices.clearAutoDjListFinished = nullptr;
    EXPECT_FALSE(Recorder.recording.load());
    EXPECT_TRUE(cleared);
    EXPECT_FALSE(Recorder.recordStopAuto.load());
    EXPECT_FALSE(Recorder.recordStopSent.load());
    EXPECT_EQ(user.asked.back().title, " STOP RECORDING");
}

}  // namespace

// A plain TEST, because the fixture's SetUp would create the very folder that has to be absent.
TEST(RecordingCommandFolder, ARecordingThatCannotBeCreatedIsSaidAndNotStarted)
{
    std::filesystem::remove_all(testsupport::homePath("RECORDINGS"));
    refreshRecordings();
    ScriptedUser user;
    user.type("Gig");
    user.answer(0);  // " START RECORDING"
    user.answer(0);  // the error
    toggleRecording(nullptr);
    EXPECT_FALSE(Recorder.recording.load());
    // Name, start notice, error: the failure shows only after the start notice is confirmed.
    ASSERT_EQ(user.asked.size(), 3u);
    EXPECT_EQ(user.asked[2].title, " ERROR");
    EXPECT_EQ(user.asked[2].text, "The Recording could not be Created:\n\n" +
                                      testsupport::homePath("RECORDINGS/Gig.wav").string() +
                                      "\n\nThe folder does not exist");
}
