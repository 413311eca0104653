// The command line: --help and --version, and the files it names, made absolute from the
// working folder so that a running copy (in another folder) finds them.
#include "app/CommandLine.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

TEST(CommandLine, OptionsAndFiles)
{
    using Args = std::vector<std::string>;
    struct Case {
        const char* what;
        Args args;
        bool help, version;
        Args files;
        std::string badOption;
    } cases[] = {
        {"nothing", {}, false, false, {}, ""},
        {"help", {"--help"}, true, false, {}, ""},
        {"short help and version", {"-h", "-v"}, true, true, {}, ""},
        {"version", {"--version"}, false, true, {}, ""},
        {"a relative and an absolute file", {"a.mp3", "/music/b c.wma"}, false, false,
         {"/home/dj/sets/a.mp3", "/music/b c.wma"}, ""},
        {"dots are resolved", {"../x.wav", "./y.wav"}, false, false, {"/home/dj/x.wav", "/home/dj/sets/y.wav"}, ""},
        {"a file URL of the file manager", {"file:///music/caf%C3%A9%20mix.flac"}, false, false,
         {"/music/caf\xC3\xA9 mix.flac"}, ""},
        {"after -- a dash is a file", {"--", "-odd.wav", "--help"}, false, false,
         {"/home/dj/sets/-odd.wav", "/home/dj/sets/--help"}, ""},
        {"an unknown option is named, the files kept", {"--bogus", "a.wav", "-x"}, false, false,
         {"/home/dj/sets/a.wav"}, "--bogus"},
        {"a lone dash is no file", {"-"}, false, false, {}, "-"},
        {"empty arguments are skipped", {"", "a.wav"}, false, false, {"/home/dj/sets/a.wav"}, ""},
    };
    for (const Case& c : cases) {
        const CommandLine line = parseCommandLine(c.args, "/home/dj/sets");
        EXPECT_EQ(line.help, c.help) << c.what;
        EXPECT_EQ(line.version, c.version) << c.what;
        EXPECT_EQ(line.files, c.files) << c.what;
        EXPECT_EQ(line.badOption, c.badOption) << c.what;
    }
}
