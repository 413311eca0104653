// The genre list: the first-run file, reading genres.txt into its area, and the genre rule
// (also as readMediaInfo applies it to a tagged MP3).
#include "engine/MediaInfo.h"
#include "engine/WavFile.h"
#include "library/GenreList.h"
#include "tests/support/test_home.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>

namespace {

// Binary mode matters here: the tests compare the \r\n line ends byte for byte. A file that can't
// be opened gives an empty string.
std::string fileText(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

void writeText(const std::string& path, const std::string& text)
{
    std::ofstream out(path, std::ios::binary);
    out << text;
}

std::string spelled(const char* tag)
{
    // The buffer's size goes along with it, and the terminated text is copied into a string so
    // that tests can compare by value.
    char out[256];
    spellGenre(tag, out, sizeof out);
    return out;
}

TEST(GenreList, FirstRunFileHoldsTheBuiltInListInOrder)
{
    ASSERT_TRUE(writeGenreFileIfMissing());
    const std::string text = fileText(genreFilePath());
    // 23 characters cover three whole lines and the start of a fourth: 8 for "<None>" with its
    // line end, 6 each for "30's" and "40's", then "50'".
    EXPECT_EQ(text.substr(0, 23), "<None>\r\n30's\r\n40's\r\n50'");
    EXPECT_EQ(text.substr(text.size() - 24), "World Fusion\r\nYodeling\r\n");
    EXPECT_EQ(BuiltInGenreCount, 161u);
    EXPECT_EQ(readGenreList(), 161u);
    EXPECT_STREQ(genreAt(0), "<None>");
    // Names are UTF-8: the e with a grave accent takes the two bytes C3 A8.
    EXPECT_STREQ(genreAt(103), "Musique Concr\xC3\xA8te");
    EXPECT_STREQ(genreAt(160), "Yodeling");
    EXPECT_EQ(genreAt(161), nullptr);

    // An existing file is left as it is.
    writeText(genreFilePath(), "Mine\r\n");
    ASSERT_TRUE(writeGenreFileIfMissing());
    EXPECT_EQ(fileText(genreFilePath()), "Mine\r\n");
}

TEST(GenreList, ReadingStopsWhereTheAreaIsFullAndToleratesLineEnds)
{
    std::string text = "Only LF\nNo end";
    // This makes three lines with three endings: CR LF, a bare LF, and none at all. Neither the
    // missing CR nor the missing final line end may lose or alter a name.
    writeText(genreFilePath(), "A\r\n" + text);
    EXPECT_EQ(readGenreList(), 3u);
    EXPECT_STREQ(genreAt(1), "Only LF");
    EXPECT_STREQ(genreAt(2), "No end");

    // 100-character names: 162 of them (101 bytes each with the NUL) fill 16362 of 16384
    // bytes; the 163rd would not fit.
    std::string many;
    // 100 + i runs from 100 to 299, always three digits, so each name is exactly 97 + 3
    // characters. The name at index 161 therefore ends in 261, which shows below that the last
    // stored name is whole.
    for (int i = 0; i < 200; ++i)
        many += std::string(97, 'g') + std::to_string(100 + i) + "\r\n";
    writeText(genreFilePath(), many);
    EXPECT_EQ(readGenreList(), 162u);
    EXPECT_EQ(std::string(genreAt(161)).substr(97), "261");

    std::remove(genreFilePath().c_str());
    EXPECT_EQ(readGenreList(), 0u) << "a missing file is an empty list";
    EXPECT_EQ(spelled(""), "") << "and an empty list has no first genre";
}

TEST(GenreList, GenreRule)
{
    ASSERT_TRUE(writeGenreFileIfMissing());
    readGenreList();
    // The snapshot lets the later checks prove both that known genres write nothing and that an
    // unknown one adds exactly one line.
    const std::string before = fileText(genreFilePath());
    EXPECT_EQ(spelled("trance"), "Trance");
    EXPECT_EQ(spelled("ROCK & ROLL"), "Rock & Roll");
    EXPECT_EQ(spelled("musique concr\xC3\xA8te"), "Musique Concr\xC3\xA8te") << "case folds beyond ASCII";
    EXPECT_EQ(spelled(""), "<None>");
    EXPECT_EQ(fileText(genreFilePath()), before) << "known genres leave the file alone";

    EXPECT_EQ(spelled("Nu Skool"), "Nu Skool");
    EXPECT_EQ(fileText(genreFilePath()), before + "Nu Skool\r\n");
    // The count goes from 161 to 162 without the test calling readGenreList, so spellGenre itself
    // refreshes the list after appending. That is why "nu skool" is recognised on the next line.
    EXPECT_EQ(*genres().count, 162u) << "the list is read again";
    EXPECT_EQ(spelled("nu skool"), "Nu Skool");

    // No genres.txt yet: the append creates it.
    std::remove(genreFilePath().c_str());
    // Reading the missing file empties the list in memory too, so the next genre is looked up in
    // an empty list and starts a new file.
    readGenreList();
    EXPECT_EQ(spelled("Gabber"), "Gabber");
    EXPECT_EQ(fileText(genreFilePath()), "Gabber\r\n");
}

TEST(GenreList, BindsToAnotherAreaAndSpellsMediaInfoGenres)
{
    char area[GenreAreaBytes];
    std::uint32_t count = 0;
    // Keeps the current binding so that the end of the test can put it back. The area and count
    // bound next are locals and must not stay bound once the test returns.
    GenreList own = genres();
    bindGenreList(area, &count);
    ASSERT_TRUE(writeGenreFileIfMissing());
    EXPECT_EQ(readGenreList(), 161u);
    EXPECT_EQ(count, 161u);
    EXPECT_STREQ(area, "<None>");

    // An MP3 tagged "rock" while the list holds "Rock" stores "Rock" and leaves the file.
    const std::string wav = testsupport::homePath("s.wav").string(), mp3 = testsupport::homePath("s.mp3").string();
    ASSERT_TRUE(createWav(wav.c_str(), 44100, 16, 2));
    {
        // Append mode keeps what createWav has written; opening for output alone would truncate
        // it. The loop adds one second: 44100 frames of two equal 16-bit samples.
        std::ofstream out(wav, std::ios::binary | std::ios::app);
        for (int i = 0; i < 44100; ++i) {
            auto s = static_cast<int16_t>(8000 * std::sin(i * 0.06));
            out.write(reinterpret_cast<const char*>(&s), 2).write(reinterpret_cast<const char*>(&s), 2);
        }
    }
    ASSERT_TRUE(finishWav(wav.c_str()));
    // The lame tool must be on the path. It writes the lower-case tag, and reading the file back
    // has to turn it into the list's spelling.
    ASSERT_EQ(std::system(("lame --quiet -b 128 --tg rock '" + wav + "' '" + mp3 + "'").c_str()), 0);
    const std::string before = fileText(genreFilePath());
    MediaInfo info;
    ASSERT_TRUE(readMediaInfo(mp3.c_str(), info));
    EXPECT_STREQ(info.genre, "Rock");
    EXPECT_EQ(fileText(genreFilePath()), before);
    bindGenreList(own.names, own.count);
}

}  // namespace
