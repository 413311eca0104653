// The audio-file layer's text helpers: UTF-8 and wide text, file names, percentages.
#include "engine/PathText.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>

namespace {

TEST(PathText, WideAndNarrowRoundTrip)
{
    const char* texts[] = {"", "plain.mp3", "Caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x8E\xB5.wma"};
    for (const char* t : texts) {
        const wchar_t* w = toWide(t);
        EXPECT_STREQ(toNarrow(w), t);
    }
    const wchar_t* w = toWide("\xF0\x9F\x8E\xB5x");
    EXPECT_EQ(w[0], wchar_t(0x1F3B5));
    EXPECT_EQ(w[1], L'x');
    EXPECT_EQ(w[2], 0);
    // Bytes that are not UTF-8 (an old 8-bit tag) read as Latin-1.
    EXPECT_STREQ(toNarrow(toWide("Caf\xE9")), "Caf\xC3\xA9");
    EXPECT_STREQ(toNarrow(toWide("\xC3")), "\xC3\x83") << "a sequence cut at the end";
}

TEST(PathText, LongTextsAreCutToTheBuffer)
{
    const std::string ascii(3000, 'a');
    EXPECT_EQ(std::wcslen(toWide(ascii.c_str())), TextBufferChars - 1);
    std::string euros;
    for (int i = 0; i < 400; ++i)
        euros += "\xE2\x82\xAC";
    const char* narrow = toNarrow(toWide(euros.c_str()));
    EXPECT_EQ(std::strlen(narrow), 1023u / 3 * 3) << "cut between characters";
    EXPECT_EQ(std::strlen(fileNameOf(ascii.c_str())), TextBufferChars - 1);
}

TEST(PathText, TenRotatingBuffers)
{
    const char* results[10];
    std::string names[10];
    for (int i = 0; i < 10; ++i) {
        names[i] = "/music/track" + std::to_string(i) + ".wav";
        results[i] = fileNameOf(names[i].c_str());
    }
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(std::string(results[i]), "track" + std::to_string(i) + ".wav");
    EXPECT_EQ(fileNameOf("x"), results[0]) << "the eleventh call reuses the first buffer";
}

TEST(PathText, FileNameAndPercent)
{
    struct Case {
        const char* path;
        const char* name;
    } cases[] = {{"/home/dj/Music/song.mp3", "song.mp3"}, {"song.wav", "song.wav"}, {"/music/", ""}, {"", ""}};
    for (const Case& c : cases)
        EXPECT_STREQ(fileNameOf(c.path), c.name) << c.path;
    EXPECT_DOUBLE_EQ(percentOf(25, 200), 12.5);
    EXPECT_DOUBLE_EQ(percentOf(200, 200), 100.0);
    EXPECT_DOUBLE_EQ(percentOf(0, 200), 0.0);
    EXPECT_TRUE(std::isinf(percentOf(5, 0)));
}

}  // namespace
