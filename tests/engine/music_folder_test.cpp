// The music folder follows the desktop's user-dirs.dirs, then $XDG_MUSIC_DIR, then ~/Music/.
#include "engine/ProgramFolder.h"
#include "tests/support/test_home.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

namespace {

// Sets or clears one environment variable for the life of the object.
class ScopedEnv {
public:
    ScopedEnv(const char* name, const std::optional<std::string>& value) : name_(name)
    {
        if (const char* old = std::getenv(name))
            old_ = old;
        if (value)
            setenv(name, value->c_str(), 1);
        else
            unsetenv(name);
    }
    ~ScopedEnv()
    {
        if (old_)
            setenv(name_, old_->c_str(), 1);
        else
            unsetenv(name_);
    }

private:
    const char* name_;
    std::optional<std::string> old_;
};

TEST(musicFolder, UserDirsThenEnvironmentThenHomeMusic)
{
    const std::string home = testsupport::testHome() + "dj";
    const std::string config = testsupport::testHome() + "config";
    std::filesystem::create_directories(config);
    struct Case {
        const char* what;
        std::optional<std::string> userDirs;  // the file's text; none: no file
        std::optional<std::string> env;       // $XDG_MUSIC_DIR
        std::string expected;
    } cases[] = {
        {"a localised folder", "XDG_DESKTOP_DIR=\"$HOME/Schreibtisch\"\nXDG_MUSIC_DIR=\"$HOME/Musik\"\n", {},
         home + "/Musik/"},
        {"an absolute folder, with comments and spaces", "# written by xdg-user-dirs-update\n  XDG_MUSIC_DIR=\"/srv/music\"  \n",
         {}, "/srv/music/"},
        {"the file wins over the environment", "XDG_MUSIC_DIR=\"$HOME/Musique\"\n", "/elsewhere", home + "/Musique/"},
        {"the last assignment wins", "XDG_MUSIC_DIR=\"$HOME/A\"\nXDG_MUSIC_DIR=\"$HOME/B\"\n", {}, home + "/B/"},
        {"no entry: the environment", "XDG_VIDEOS_DIR=\"$HOME/Videos\"\n", "/data/tunes/", "/data/tunes/"},
        {"no file: the environment with $HOME", {}, "$HOME/Klänge", home + "/Klänge/"},
        {"no file, no environment", {}, {}, home + "/Music/"},
        {"switched off ($HOME itself)", "XDG_MUSIC_DIR=\"$HOME/\"\n", {}, home + "/Music/"},
        {"a relative path is not trusted", "XDG_MUSIC_DIR=\"Music2\"\n", {}, home + "/Music/"},
        {"a commented-out entry", "#XDG_MUSIC_DIR=\"/srv/music\"\n", {}, home + "/Music/"},
    };
    ScopedEnv homeEnv("HOME", home);
    ScopedEnv configEnv("XDG_CONFIG_HOME", config);
    for (const Case& c : cases) {
        std::filesystem::remove(config + "/user-dirs.dirs");
        if (c.userDirs)
            std::ofstream(config + "/user-dirs.dirs") << *c.userDirs;
        ScopedEnv musicEnv("XDG_MUSIC_DIR", c.env);
        EXPECT_EQ(musicFolder(), c.expected) << c.what;
    }
}

TEST(musicFolder, ConfigFolderDefaultsToDotConfig)
{
    const std::string home = testsupport::testHome() + "dj";
    std::filesystem::create_directories(home + "/.config");
    std::ofstream(home + "/.config/user-dirs.dirs") << "XDG_MUSIC_DIR=\"$HOME/Muziek\"\n";
    ScopedEnv homeEnv("HOME", home);
    ScopedEnv configEnv("XDG_CONFIG_HOME", std::nullopt);
    ScopedEnv musicEnv("XDG_MUSIC_DIR", std::nullopt);
    EXPECT_EQ(musicFolder(), home + "/Muziek/");
}

}  // namespace
