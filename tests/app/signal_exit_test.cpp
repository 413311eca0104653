// A run ended by a real signal (a logout): the play list's changes are kept without a
// question, and the next start says where an unnamed list went.
#include "tests/app/shell_fixture.h"

#include "app/ExitSignals.h"
#include "library/Playlist.h"
#include "library/PlaylistFile.h"
#include "library/UnsavedPlaylist.h"
#include "ui/TextHelpers.h"

#include <QElapsedTimer>

#include <csignal>
#include <cstring>
#include <unistd.h>

namespace fs = std::filesystem;
using shelltest::ShellRun;

namespace {

struct SignalHandlers {
    SignalHandlers() { installExitSignals(); }
    ~SignalHandlers() { removeExitSignals(); }
};

void fillEntries(int count)
{
    for (int i = 0; i < count; ++i) {
        PlaylistEntry& e = ThePlaylist.entries[i];
        e.present = 1;
        copyTextField(e.path, sizeof e.path, ("/music/track" + std::to_string(i) + ".mp3").c_str());
        e.bpm = 124 + i;
    }
    ThePlaylist.count = uint32_t(count);
    PlaylistModified = true;
}

// Sends the signal to this process and pumps until the window has closed; the time it took.
qint64 endBySignal(int signal)
{
    QElapsedTimer clock;
    clock.start();
    ::kill(::getpid(), signal);
    EXPECT_TRUE(shelltest::pumpUntil([] { return TheMainWindow && TheMainWindow->closed(); }, 5000));
    return clock.elapsed();
}

std::vector<fs::path> playlistFiles()
{
    std::vector<fs::path> files;
    for (const auto& e : fs::directory_iterator(testsupport::homePath("PLAYLIST")))
        files.push_back(e.path());
    std::sort(files.begin(), files.end());
    return files;
}

std::string storedPlaylistFile()
{
    SettingsRecord stored{};
    std::FILE* f = std::fopen(testsupport::homePath("settings.dat").c_str(), "rb");
    EXPECT_NE(f, nullptr);
    if (f) {
        EXPECT_EQ(std::fread(&stored, sizeof stored, 1, f), 1u);
        std::fclose(f);
    }
    return stored.playlistFile;
}

}  // namespace

TEST_F(ShellRun, SignalSavesAnUnnamedListAndTheNextStartSaysWhere)
{
    SignalHandlers handlers;
    startRun();
    clearPlaylist();  // New: the list has no file
    fillEntries(3);
    messages.clear();

    EXPECT_LT(endBySignal(SIGTERM), 3000);
    EXPECT_TRUE(messages.empty()) << "asked: " << messages.front().title;
    ASSERT_TRUE(exitRun());

    const auto files = playlistFiles();
    ASSERT_EQ(files.size(), 2u);
    const fs::path saved = files[0].filename() == "Demo Playlist.mxp" ? files[1] : files[0];
    const std::string name = saved.stem().string();
    EXPECT_EQ(name.rfind("Unsaved ", 0), 0u) << name;
    EXPECT_TRUE(isValidName(name.c_str())) << name;
    auto list = std::make_unique<Playlist>();
    ASSERT_TRUE(readPlaylistFile(saved.string(), *list));
    EXPECT_EQ(list->count, 3u);
    EXPECT_STREQ(list->entries[2].path, "/music/track2.mp3");
    EXPECT_EQ(storedPlaylistFile(), saved.string());

    startRun();
    EXPECT_EQ(messagesTitled(UnsavedPlaylistTitle), 1);
    for (const Message& m : messages) {
        if (m.title == UnsavedPlaylistTitle) {
            EXPECT_EQ(m.text, unsavedPlaylistText(saved.string()));
        }
    }
    ASSERT_TRUE(exitRun());
    messages.clear();
    startRun();
    EXPECT_EQ(messagesTitled(UnsavedPlaylistTitle), 0) << "said once only";
}

TEST_F(ShellRun, HangUpSavesAKnownListToItsFileWithoutAsking)
{
    SignalHandlers handlers;
    startRun();  // the first run's demo list is the current file
    const std::string demo = testsupport::homePath("PLAYLIST/Demo Playlist.mxp").string();
    ASSERT_TRUE(PlaylistFileKnown);
    ThePlaylist.entries[0].bpm = 99.5;
    PlaylistModified = true;
    messages.clear();

    EXPECT_LT(endBySignal(SIGHUP), 3000);
    EXPECT_TRUE(messages.empty()) << "asked: " << messages.front().title;
    ASSERT_TRUE(exitRun());
    EXPECT_EQ(playlistFiles().size(), 1u);
    auto list = std::make_unique<Playlist>();
    ASSERT_TRUE(readPlaylistFile(demo, *list));
    EXPECT_EQ(list->entries[0].bpm, 99.5);
    EXPECT_EQ(storedPlaylistFile(), demo);
    EXPECT_FALSE(fs::exists(testsupport::homePath("unsaved-playlist.txt")));
}
