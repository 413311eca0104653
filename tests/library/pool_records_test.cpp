/*
 * Checks the pool file, pool.dat, as a plain row of records of 1812 bytes each, without a header.
 * Some tests go through the pool's own functions; others write or resize the file directly to
 * produce torn tails, unterminated text and outside changes. The rules under test are that the
 * first matching path wins, that letter case is ignored, that an incomplete last record does not
 * count, and that a failed write leaves the whole records as they were. A slow scan of the file
 * serves as the reference for the lookups.
 */
#include "library/MediaPool.h"

#include "library/Playlist.h"
#include "tests/support/file_size_limit.h"
#include "tests/support/scripted_user.h"
#include "tests/support/test_home.h"

#include <gtest/gtest.h>

#include <QString>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

namespace {

// Builds a zeroed record and copies at most one byte less than each field holds, so longer text is
// cut and a terminator remains. The duration is 180 seconds in units of which 10,000,000 make a
// second.
PoolRecord makeRecord(const char* path, double bpm, const char* title = "")
{
    PoolRecord r{};
    std::strncpy(r.path, path, sizeof r.path - 1);
    std::strncpy(r.title, title, sizeof r.title - 1);
    r.bpm = bpm;
    r.bpmKnown = 1;
    r.duration = 1800000000;
    return r;
}

// The file must exist: this form of file_size throws when it does not.
uintmax_t poolSize() { return std::filesystem::file_size(poolPath()); }

TEST(MediaPool, MissingPoolFindsAndUpdatesNothing)
{
    EXPECT_FALSE(findPoolRecord("/music/a.mp3"));
    PlaylistEntry entry{};
    std::strcpy(entry.path, "/music/a.mp3");
    // An update changes an existing record and never adds one, so it reports false and must not
    // create the file either.
    EXPECT_FALSE(updatePoolFromEntry(entry));
    EXPECT_FALSE(std::filesystem::exists(poolPath()));
    EXPECT_TRUE(readPool().empty());
    ASSERT_TRUE(appendPoolRecord(makeRecord("/music/a.mp3", 120)));
    EXPECT_EQ(poolSize(), 1812u) << "the first append creates pool.dat";
}

TEST(MediaPool, DuplicatePathsUseTheFirstRecord)
{
    appendPoolRecord(makeRecord("/music/other.wav", 90));
    appendPoolRecord(makeRecord("/music/Track.mp3", 128.0, "first"));
    appendPoolRecord(makeRecord("/music/Track.mp3", 64.0, "second"));

    long index = -1;
    // The index counts from zero: the other song is 0, so the first of the two equal paths is 1.
    auto found = findPoolRecord("/music/Track.mp3", &index);
    ASSERT_TRUE(found);
    EXPECT_EQ(index, 1);
    EXPECT_STREQ(found->title, "first");

    PlaylistEntry entry{};
    std::strcpy(entry.path, "/music/Track.mp3");
    std::strcpy(entry.title, "updated");
    std::strcpy(entry.artist, "DJ");
    entry.bpm = 140.0;
    entry.bpmKnown = 1;
    // The update looks the record up by path and rewrites it in place. The count stays at 3 and
    // the neighbours on both sides keep their content.
    ASSERT_TRUE(updatePoolFromEntry(entry));

    auto records = readPool();
    ASSERT_EQ(records.size(), 3u);
    EXPECT_STREQ(records[1].title, "updated");
    EXPECT_STREQ(records[1].artist, "DJ");
    EXPECT_EQ(double(records[1].bpm), 140.0);
    EXPECT_STREQ(records[2].title, "second") << "the second record is never touched";
    EXPECT_EQ(double(records[2].bpm), 64.0);
    EXPECT_STREQ(records[0].path, "/music/other.wav");
}

TEST(MediaPool, FindIgnoresLetterCase)
{
    appendPoolRecord(makeRecord("/Music/Ünder Ground.MP3", 133.0));
    // The Ü shows that case is ignored for letters outside ASCII too, which a comparison byte by
    // byte would miss. The accent itself still counts, so "Under" finds nothing.
    for (const char* asked : {"/music/ünder ground.mp3", "/MUSIC/ÜNDER GROUND.MP3", "/Music/Ünder Ground.MP3"}) {
        auto found = findPoolRecord(asked);
        ASSERT_TRUE(found) << asked;
        EXPECT_EQ(double(found->bpm), 133.0);
    }
    EXPECT_FALSE(findPoolRecord("/Music/Under Ground.MP3"));
    PlaylistEntry entry{};
    std::strcpy(entry.path, "/MUSIC/ÜNDER GROUND.MP3");
    entry.bpm = 99.0;
    EXPECT_TRUE(updatePoolFromEntry(entry)) << "the update finds the record the same way";
}

TEST(MediaPool, TrailingPartialRecordIsIgnored)
{
    appendPoolRecord(makeRecord("/music/a.wav", 100));
    appendPoolRecord(makeRecord("/music/b.wav", 101));
    PoolRecord partial = makeRecord("/music/c.wav", 102);
    {
        // The inner block closes the stream, so the bytes are in the file before the pool is read.
        std::ofstream out(poolPath(), std::ios::binary | std::ios::app);
        // 1000 of 1812 bytes hold the start of the path, so a reader that accepted the fragment
        // would find c.wav.
        out.write(reinterpret_cast<const char*>(&partial), 1000);
    }
    EXPECT_EQ(readPool().size(), 2u);
    EXPECT_FALSE(findPoolRecord("/music/c.wav"));
    EXPECT_TRUE(findPoolRecord("/music/b.wav"));
}

TEST(MediaPool, RecordWithoutTerminatorIsReadSafely)
{
    PoolRecord r = makeRecord("", 100);
    // Fills the whole path field and leaves no zero byte, so reading up to a terminator would run
    // on into the fields behind it.
    std::memset(r.path, 'x', sizeof r.path);
    {
        std::ofstream out(poolPath(), std::ios::binary);
        out.write(reinterpret_cast<const char*>(&r), sizeof r);
    }
    EXPECT_FALSE(findPoolRecord("/music/a.wav"));
    // The field is 1024 bytes long, and all of them belong to the path when no terminator is
    // found.
    EXPECT_TRUE(findPoolRecord(std::string(1024, 'x').c_str()));
}

TEST(MediaPool, RewriteKeepsExactlyTheChosenRecords)
{
    for (int i = 0; i < 5; ++i)
        appendPoolRecord(makeRecord(("/music/" + std::to_string(i) + ".wav").c_str(), 100 + i));
    // The list names the positions to keep, not those to delete. The kept records close up in
    // their old order, so position 4 becomes 2.
    ASSERT_TRUE(rewritePoolKeeping({0, 2, 4}));
    auto records = readPool();
    ASSERT_EQ(records.size(), 3u);
    EXPECT_STREQ(records[0].path, "/music/0.wav");
    EXPECT_STREQ(records[1].path, "/music/2.wav");
    EXPECT_STREQ(records[2].path, "/music/4.wav");
    EXPECT_FALSE(std::filesystem::exists(poolTemporaryPath()));
}

TEST(MediaPool, UnwritableTemporaryFileLosesNothing)
{
    for (int i = 0; i < 3; ++i)
        appendPoolRecord(makeRecord(("/music/" + std::to_string(i) + ".wav").c_str(), 100 + i));
    std::filesystem::create_directory(poolTemporaryPath());  // pool2.dat cannot be created
    // Catches the messages to the user; the failure must be told once and name pool.dat, the file
    // the user knows.
    testsupport::MessageLog log;
    EXPECT_FALSE(rewritePoolKeeping({1}));
    EXPECT_EQ(readPool().size(), 3u);
    EXPECT_EQ(poolSize(), 3u * 1812u);
    ASSERT_EQ(log.heard.size(), 1u);
    EXPECT_EQ(log.heard[0].title, " ERROR");
    EXPECT_NE(log.heard[0].text.find(poolPath()), std::string::npos) << log.heard[0].text;
}

// A pool.dat ending in a torn record: the next appends start at the last whole record, and
// both read back.
TEST(MediaPool, TornTailIsOverwrittenByTheNextAppends)
{
    appendPoolRecord(makeRecord("/music/a.wav", 100));
    appendPoolRecord(makeRecord("/music/b.wav", 110));
    // Two records take 3624 bytes, so this lengthens the file by 700 zero bytes. The next append
    // has to start at 3624 and not at the end, or it and those after it would be out of step with
    // the record size.
    std::filesystem::resize_file(poolPath(), 2 * 1812 + 700);
    ASSERT_TRUE(appendPoolRecord(makeRecord("/music/c.wav", 120)));
    ASSERT_TRUE(appendPoolRecord(makeRecord("/music/d.wav", 130)));
    // 7248 bytes: the tail was overwritten and added nothing to the length.
    EXPECT_EQ(poolSize(), 4u * 1812u);
    const auto records = readPool();
    ASSERT_EQ(records.size(), 4u);
    EXPECT_STREQ(records[2].path, "/music/c.wav");
    EXPECT_STREQ(records[3].path, "/music/d.wav");
    long index = -1;
    ASSERT_TRUE(findPoolRecord("/MUSIC/D.WAV", &index));
    EXPECT_EQ(index, 3);
    EXPECT_EQ(findPoolRecord("/music/c.wav")->bpm, 120.0);
}

// Appends and updates on a full disk: told once, and pool.dat keeps exactly its records.
TEST(MediaPool, FullDiskIsToldOnceAndTearsNoRecord)
{
    for (int i = 0; i < 3; ++i)
        appendPoolRecord(makeRecord(("/music/" + std::to_string(i) + ".wav").c_str(), 100 + i));
    const auto before = readPool();
    testsupport::MessageLog log;
    {
        // Three records take 5436 bytes and the limit is 6436, so 1000 bytes of a fourth would
        // still fit. The size check below shows that such a part does not stay behind.
        testsupport::FileSizeLimit full(3 * 1812 + 1000);
        EXPECT_FALSE(appendPoolRecord(makeRecord("/music/new.wav", 90)));
        EXPECT_FALSE(appendPoolRecord(makeRecord("/music/newer.wav", 91)));
    }
    EXPECT_EQ(poolSize(), 3u * 1812u);
    ASSERT_EQ(log.heard.size(), 1u);
    EXPECT_EQ(log.heard[0].title, " ERROR");
    EXPECT_EQ(log.heard[0].text, std::string(PoolWriteFailure) + "\n\n" + poolPath() +
                                     "\n\nThe file is larger than the system allows");
    // Writing works again: the next failure is told again.
    ASSERT_TRUE(appendPoolRecord(makeRecord("/music/new.wav", 90)));
    {
        // Now the limit equals the file's size, so not even one byte can be added. The successful
        // append before it is what allows a second message.
        testsupport::FileSizeLimit full(4 * 1812);
        EXPECT_FALSE(appendPoolRecord(makeRecord("/music/newer.wav", 91)));
    }
    EXPECT_EQ(log.heard.size(), 2u);
    EXPECT_EQ(readPool().size(), 4u);
}

// What a lookup must answer, found the slow way: the first whole record whose path
// matches upper-cased.
std::optional<long> scanForPath(const std::string& path)
{
    // Reads the file itself and uses no pool function, so a mistake in the lookup cannot repeat
    // itself here. The loop ends at the first short read, which leaves a torn tail out.
    std::ifstream in(poolPath(), std::ios::binary);
    PoolRecord r;
    const QString key = QString::fromUtf8(path.c_str()).toUpper();
    for (long n = 0; in.read(reinterpret_cast<char*>(&r), sizeof r); ++n)
        if (QString::fromUtf8(r.path, qsizetype(strnlen(r.path, sizeof r.path))).toUpper() == key)
            return n;
    return std::nullopt;
}

// Replaces the file without the pool's knowledge. `tornBytes` adds the first bytes of one more
// record; 0 adds none, and it must not exceed the size of a record.
void writePoolFile(const std::vector<PoolRecord>& records, size_t tornBytes = 0)
{
    std::ofstream out(poolPath(), std::ios::binary | std::ios::trunc);
    for (const PoolRecord& r : records)
        out.write(reinterpret_cast<const char*>(&r), sizeof r);
    PoolRecord torn = makeRecord("/music/torn.mp3", 1);
    out.write(reinterpret_cast<const char*>(&torn), std::streamsize(tornBytes));
}

TEST(MediaPool, LookupsAnswerAsTheLinearScanDoes)
{
    // The positions run from 0 to 5, followed by 900 torn bytes. The three spellings of dup.mp3
    // must all lead to position 1, a.mp3 to 0 and not 4, and the torn path to nothing.
    writePoolFile({makeRecord("/music/a.mp3", 1), makeRecord("/Music/Dup.MP3", 2), makeRecord("/music/dup.mp3", 3),
                   makeRecord("/music/ÄÖÜ.wav", 4), makeRecord("/music/a.mp3", 5), makeRecord("/music/b.mp3", 6)},
                  900);
    const char* asked[] = {"/music/a.mp3", "/MUSIC/DUP.MP3", "/music/Dup.mp3", "/music/äöü.WAV", "/music/b.mp3",
                           "/music/torn.mp3", "/music/none.mp3", ""};
    // Compares both the hit or miss and the position with the scan. A failed ASSERT leaves the
    // lambda only, so `when` tells which stage went wrong.
    auto compareAll = [&](const char* when) {
        for (const char* path : asked) {
            long index = -1;
            const auto found = findPoolRecord(path, &index);
            const auto expected = scanForPath(path);
            ASSERT_EQ(found.has_value(), expected.has_value()) << when << ": " << path;
            if (expected) {
                EXPECT_EQ(index, *expected) << when << ": " << path;
                EXPECT_EQ(QString::fromUtf8(found->path).toUpper(), QString::fromUtf8(path).toUpper());
            }
        }
    };
    compareAll("as written");

    // Two appends over the torn tail: both land on whole-record boundaries and are found.
    ASSERT_TRUE(appendPoolRecord(makeRecord("/music/new1.mp3", 7)));
    ASSERT_TRUE(appendPoolRecord(makeRecord("/music/A.MP3", 8)));
    ASSERT_TRUE(appendPoolRecord(makeRecord("/music/new2.mp3", 9)));
    // Six records and three new ones make 16308 bytes. The first new one starts at 10872, over the
    // torn bytes, and becomes position 6.
    EXPECT_EQ(poolSize(), 9u * 1812u);
    const auto records = readPool();
    ASSERT_EQ(records.size(), 9u);
    EXPECT_STREQ(records[6].path, "/music/new1.mp3");
    EXPECT_STREQ(records[8].path, "/music/new2.mp3");
    EXPECT_EQ(findPoolRecord("/music/new2.mp3")->bpm, 9.0);
    EXPECT_EQ(findPoolRecord("/music/a.mp3")->bpm, 1.0) << "an appended duplicate never wins";
    compareAll("after appends");

    // A pool.dat changed outside the program is read again.
    writePoolFile({makeRecord("/music/b.mp3", 60), makeRecord("/music/c.mp3", 61)});
    // The file went from nine records to two, so an answer remembered from before would still find
    // a.mp3.
    EXPECT_FALSE(findPoolRecord("/music/a.mp3"));
    EXPECT_EQ(findPoolRecord("/music/c.mp3")->bpm, 61.0);
    compareAll("after an outside change");

    // Deleting and updating through the pool keep the answers right.
    ASSERT_TRUE(rewritePoolKeeping({1}));
    // Keeping position 1 drops b.mp3 and moves c.mp3 from 1 to 0. The update that follows must
    // write to the new position.
    EXPECT_FALSE(findPoolRecord("/music/b.mp3"));
    PlaylistEntry entry{};
    std::strcpy(entry.path, "/MUSIC/C.MP3");
    entry.bpm = 62.0;
    ASSERT_TRUE(updatePoolFromEntry(entry));
    EXPECT_EQ(findPoolRecord("/music/c.mp3")->bpm, 62.0);
    compareAll("after a delete and an update");
}

}  // namespace
