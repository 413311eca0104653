// importFile: its four results, what a new entry takes from a WAV, a WMA and the pool, and
// the genre rule.
#include "engine/MediaRuntime.h"
#include "engine/WavFile.h"
#include "library/GenreList.h"
#include "library/Import.h"
#include "library/MediaPool.h"
#include "library/Playlist.h"
#include "tests/support/test_home.h"
#include "tests/support/wav_header.h"
#include "ui/Settings.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <vector>

#include <unistd.h>

namespace {

// A WAV file with the given format whose data chunk claims `dataBytes`; the samples are a
// quiet tone, or a hole in the file (sparse) when `sparse` is set.
std::string makeWav(const std::string& name, uint16_t tag, uint16_t channels, uint32_t rate, uint16_t bits,
                    uint32_t dataBytes, bool sparse = false)
{
    const std::string path = testsupport::homePath(name).string();
    const auto h = wavfixture::header(tag, channels, rate, bits, dataBytes);
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(h.data()), std::streamsize(h.size()));
    if (!sparse) {
        // The tone is made byte by byte, not sample by sample, so one loop fills data of any bit
        // depth and length.
        std::vector<char> data(dataBytes);
        for (size_t i = 0; i < data.size(); ++i)
            data[i] = char(std::lround(20 * std::sin(i * 0.05)));
        out.write(data.data(), std::streamsize(data.size()));
    }
    // The header must be written out and the file closed before resize_file extends it; the file
    // then has the length its header claims.
    out.close();
    if (sparse)
        std::filesystem::resize_file(path, 44 + uint64_t(dataBytes));
    return path;
}

std::string makeWma(const std::string& name, const MediaTags& tags)
{
    const std::string path = testsupport::homePath(name).string();
    WmaWriterPtr writer = beginWmaWriting(path.c_str(), WmaProfile::Stereo128, tags);
    // EXPECT and not ASSERT, because an ASSERT can't be used in a function that returns a value.
    EXPECT_TRUE(writer);
    std::vector<uint8_t> pcm(176400);  // one second per chunk
    for (size_t f = 0; f < pcm.size() / 4; ++f) {
        const int16_t v = int16_t(8000 * std::sin(f * 2 * M_PI * 440 / 44100));
        std::memcpy(&pcm[f * 4], &v, 2);
        std::memcpy(&pcm[f * 4 + 2], &v, 2);
    }
    // Sample times count in units of 100 ns, so the second chunk starts at 10000000. Both chunks
    // hold the same tone, two seconds in all.
    for (int s = 0; s < 2; ++s)
        writeWmaSample(*writer, int64_t(s) * 10000000, pcm.data(), uint32_t(pcm.size()));
    EXPECT_TRUE(endWmaWriting(writer));
    return path;
}

class Import : public ::testing::Test {
protected:
    // importFile works on globals, so each test starts from an empty list and an empty report. The
    // genre list is loaded here because the genres of imported files are spelled by it.
    void SetUp() override
    {
        std::memset(&ThePlaylist, 0, sizeof ThePlaylist);
        PlaylistModified = false;
        NotLoadedList.clear();
        Settings.autoScanEnabled = 0;
        writeGenreFileIfMissing();
        readGenreList();
    }
};

TEST_F(Import, ResultsForEveryKindOfFile)
{
    const std::string good = makeWav("good.wav", 1, 2, 44100, 16, 8192);
    const std::string small = makeWav("small.wav", 1, 2, 44100, 16, 1024);
    const std::string deep = makeWav("deep.wav", 1, 2, 44100, 24, 8192);
    const std::string adpcm = makeWav("adpcm.wav", 2, 2, 44100, 16, 8192);
    const std::string other = makeWav("sound.xyz", 1, 2, 44100, 16, 8192);
    const std::string fakeMp3 = testsupport::homePath("noise.mp3").string();
    std::ofstream(fakeMp3) << "this is not an mp3 file at all";

    struct Case {
        std::string path;
        int result;
        uint32_t countAfter;
    };
    // The cases build on each other and must stay in this order: the second import of a file is
    // only a repeat because the first one succeeded, and countAfter is the running total.
    const std::vector<Case> cases = {
        {good, ImportAdded, 1},
        {good, ImportAlreadyListed, 1},
        // Another spelling is another entry; the pool, which ignores case, supplies it.
        {testsupport::homePath("GOOD.wav").string(), ImportAdded, 2},
        {small, ImportUnreadable, 2},
        // 24 bits and ADPCM are not the own reader's, so the media runtime reads them.
        {deep, ImportAdded, 3},
        {adpcm, ImportAdded, 4},
        {other, ImportUnreadable, 4},
        {fakeMp3, ImportUnreadable, 4},
        {testsupport::homePath("missing.wav").string(), ImportUnreadable, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(importFile(c.path.c_str(), 0), c.result);
        EXPECT_EQ(ThePlaylist.count, c.countAfter);
    }
    // The report list is kept in order as names are added. The four names in it are the four
    // unreadable cases; the file that was already listed is not one of them.
    EXPECT_TRUE(std::is_sorted(NotLoadedList.begin(), NotLoadedList.end()));
    EXPECT_EQ(NotLoadedList.size(), 4u);
    // A file without a title tag is titled by its name without the extension.
    EXPECT_EQ(std::string(ThePlaylist.entries[2].title), "deep");
    // 24-bit stereo has 6 bytes a frame, so 8192 bytes are about 1365 frames or 309600 units of
    // 100 ns. The tolerance is 1 ms.
    EXPECT_NEAR(double(ThePlaylist.entries[2].duration), 8192.0 / 6 / 44100 * 1e7, 1e4);

    const PlaylistEntry& e = ThePlaylist.entries[0];
    EXPECT_EQ(std::string(e.path), good);
    EXPECT_EQ(std::string(e.title), "good");
    EXPECT_EQ(e.selected, 1u);
    EXPECT_EQ(e.present, 1u);
    EXPECT_EQ(e.bpmKnown, 0u);
    // 8192 bytes are 2048 frames, which gives 464399 units of 100 ns after integer division. The
    // ull suffix is needed: 2048 * 10000000 doesn't fit in 32 bits.
    EXPECT_EQ(e.duration, 2048ull * 10000000 / 44100);
    // Each region of a new entry spans the whole file, from 0 to its duration.
    for (const auto& region : e.regions) {
        EXPECT_EQ(region[0], 0u);
        EXPECT_EQ(region[1], e.duration);
    }
    EXPECT_TRUE(PlaylistModified);
}

TEST_F(Import, TheSameNameInAnotherCaseIsAnotherEntry)
{
    const std::string lower = makeWav("mix.wav", 1, 2, 44100, 16, 4096);
    const std::string upper = makeWav("MIX.wav", 1, 2, 44100, 16, 4096);
    EXPECT_EQ(importFile(lower.c_str(), 0), ImportAdded);
    EXPECT_EQ(importFile(upper.c_str(), 1), ImportAdded);
    EXPECT_EQ(ThePlaylist.count, 2u);
}

TEST_F(Import, AFullListAddsNothing)
{
    const std::string good = makeWav("good.wav", 1, 2, 44100, 16, 4096);
    // Setting the count is enough to make the list look full. The result is its own code, and the
    // file is not put in the report, because nothing is wrong with it.
    ThePlaylist.count = 256;
    EXPECT_EQ(importFile(good.c_str(), 0), ImportListFull);
    EXPECT_EQ(ThePlaylist.count, 256u);
    EXPECT_TRUE(NotLoadedList.empty());
}

TEST_F(Import, ThreeMinutesOfWavGetTheirDurationFromTheHeader)
{
    // 7938000 frames of 16-bit stereo, as a sparse file.
    const std::string path = makeWav("long.wav", 1, 2, 44100, 16, 7938000u * 4, true);
    ASSERT_EQ(importFile(path.c_str(), 0), ImportAdded);
    // 7938000 frames at 44100 Hz are 180 seconds. The samples are only a hole in the file, so the
    // length comes from the sizes and not from the sound.
    EXPECT_EQ(ThePlaylist.entries[0].duration, 1800000000u);
    EXPECT_EQ(ThePlaylist.entries[0].regions[4][1], 1800000000u);
}

TEST_F(Import, AFileKnownToThePoolTakesItsTempoWithoutASecondRecord)
{
    const std::string path = makeWav("known.wav", 1, 2, 44100, 16, 8192);
    PoolRecord known{};
    // The pool compares without regard to case, so the upper-cased spelling finds it.
    std::snprintf(known.path, sizeof known.path, "%s", testsupport::homePath("KNOWN.WAV").c_str());
    std::strcpy(known.title, "Pool Title");
    std::strcpy(known.artist, "Pool Artist");
    std::strcpy(known.genre, "House");
    known.duration = 1234567;
    known.bpm = 126.5;
    known.bpmKnown = 1;
    // The record must be in the pool before the import, which looks the file up there.
    ASSERT_TRUE(appendPoolRecord(known));

    ASSERT_EQ(importFile(path.c_str(), 0), ImportAdded);
    const PlaylistEntry& e = ThePlaylist.entries[0];
    EXPECT_EQ(e.bpm, 126.5);
    EXPECT_EQ(e.detectedBpm, 126.5);
    EXPECT_EQ(e.bpmKnown, 1u);
    EXPECT_EQ(std::string(e.title), "Pool Title");
    EXPECT_EQ(std::string(e.artist), "Pool Artist");
    // The pool's made-up length wins over the 464399 units the file itself would give, which shows
    // that the whole entry comes from the record. The regions follow the same length.
    EXPECT_EQ(e.duration, 1234567u);
    EXPECT_EQ(e.regions[2][1], 1234567u);
    EXPECT_EQ(readPool().size(), 1u);

    // A new file is recorded in the pool, with its tempo unknown.
    const std::string fresh = makeWav("fresh.wav", 1, 2, 44100, 16, 8192);
    // The index 1 is only the file's place in a batch; the entry itself goes to the end of the
    // list.
    ASSERT_EQ(importFile(fresh.c_str(), 1), ImportAdded);
    const std::vector<PoolRecord> pool = readPool();
    ASSERT_EQ(pool.size(), 2u);
    EXPECT_EQ(std::string(pool[1].path), fresh);
    EXPECT_EQ(pool[1].bpmKnown, 0u);
    EXPECT_EQ(uint64_t(pool[1].duration), uint64_t(ThePlaylist.entries[1].duration));
    EXPECT_EQ(ThePlaylist.topRow, 0u);
}

TEST_F(Import, CompressedFilesTakeTheirTagsAndTheGenreRule)
{
    struct Case {
        const char* file;
        MediaTags tags;
        const char* title;
        const char* genre;
    };
    // The three rows cover a known genre in another case, empty tags, and an unknown genre. An
    // empty title falls back to the file name "b", and an empty genre to the first in the list.
    const std::vector<Case> cases = {
        {"a.wma", {"Song A", "Artist A", "trance"}, "Song A", "Trance"},
        {"b.wma", {"", "Artist B", ""}, "b", "<None>"},
        {"c.wma", {"Song C", "", "Nu Skool"}, "Song C", "Nu Skool"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        const std::string path = makeWma(c.file, c.tags);
        ASSERT_EQ(importFile(path.c_str(), 0), ImportAdded);
        // Entries are appended, so the newest is the last one.
        const PlaylistEntry& e = ThePlaylist.entries[ThePlaylist.count - 1];
        EXPECT_EQ(std::string(e.title), c.title);
        EXPECT_EQ(std::string(e.artist), c.tags.author);
        EXPECT_EQ(std::string(e.genre), c.genre);
        // Two seconds within ten percent, since encoded audio need not keep the exact length of
        // its source.
        EXPECT_NEAR(double(e.duration), 2e7, 0.2e7);
        EXPECT_EQ(e.regions[0][1], e.duration);
    }
    // The unknown genre was added to genres.txt and the list read again.
    std::ifstream in(genreFilePath(), std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(in)), {});
    // The line ends on both sides make this match a whole line and not part of a longer name.
    EXPECT_NE(text.find("\r\nNu Skool\r\n"), std::string::npos);
    EXPECT_EQ(std::string(genreAt(*genres().count - 1)), "Nu Skool");
}

}  // namespace
