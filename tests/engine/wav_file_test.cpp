// The WAV reader and writer: round trips, the RIFF walk, the bad-input table, and read-only
// files (opened for reading only, and known to be so).
#include "engine/MediaInfo.h"
#include "engine/WavFile.h"
#include "tests/engine/audio_fixtures.h"
#include "tests/engine/open_files.h"
#include "tests/support/test_home.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using Bytes = std::vector<std::uint8_t>;
using fixtures::openFileCount;

void put16(Bytes& b, std::uint16_t v)
{
    b.push_back(std::uint8_t(v));
    b.push_back(std::uint8_t(v >> 8));
}
void put32(Bytes& b, std::uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        b.push_back(std::uint8_t(v >> (8 * i)));
}
void putId(Bytes& b, const char* id)
{
    for (int i = 0; i < 4; ++i)
        b.push_back(std::uint8_t(id[i]));
}

struct Fmt {
    std::uint16_t tag = 1, channels = 2;
    std::uint32_t rate = 44100;
    std::uint16_t bits = 16;
    int align = -1;  // -1: the consistent value
};

void putFmt(Bytes& b, const Fmt& f, std::uint32_t chunkSize = 16)
{
    putId(b, "fmt ");
    put32(b, chunkSize);
    std::uint16_t align = f.align >= 0 ? std::uint16_t(f.align) : std::uint16_t(f.channels * f.bits / 8);
    put16(b, f.tag);
    put16(b, f.channels);
    put32(b, f.rate);
    put32(b, f.rate * align);
    put16(b, align);
    put16(b, f.bits);
    for (std::uint32_t i = 16; i < chunkSize; ++i)
        b.push_back(0);
}

// A canonical file: RIFF header, fmt, data claiming `claimed` bytes of which `held` follow.
Bytes wavBytes(const Fmt& f, std::uint32_t held, std::uint32_t claimed)
{
    Bytes b;
    putId(b, "RIFF");
    put32(b, 36 + claimed);
    putId(b, "WAVE");
    putFmt(b, f);
    putId(b, "data");
    put32(b, claimed);
    for (std::uint32_t i = 0; i < held; ++i)
        b.push_back(std::uint8_t(i * 7));
    return b;
}

Bytes wavBytes(const Fmt& f, std::uint32_t bytes = 4096) { return wavBytes(f, bytes, bytes); }

std::string home(const char* name) { return testsupport::homePath(name).string(); }

TEST(WavFile, CreateAndFinishRoundTripKeepFormatAndData)
{
    struct Case {
        std::uint32_t rate;
        std::uint16_t bits, channels, align;
    } cases[] = {{44100, 16, 2, 4}, {22050, 8, 1, 1}, {8000, 16, 1, 2}, {88200, 8, 2, 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rate);
        const std::string path = home("round.wav");
        ASSERT_TRUE(createWav(path.c_str(), c.rate, c.bits, c.channels));
        Bytes header = fixtures::readBytes(path);
        ASSERT_EQ(header.size(), 44u);
        EXPECT_EQ(std::memcmp(header.data() + 4, "\0\0\0\0", 4), 0);  // sizes 0 until finished

        Bytes samples(3000 * c.align);
        for (std::size_t i = 0; i < samples.size(); ++i)
            samples[i] = std::uint8_t(i * 13 + 5);
        std::FILE* f = std::fopen(path.c_str(), "ab");
        ASSERT_TRUE(f);
        std::fwrite(samples.data(), 1, samples.size(), f);
        std::fclose(f);
        ASSERT_TRUE(finishWav(path.c_str()));

        Bytes file = fixtures::readBytes(path);
        std::uint32_t riffSize, dataSize;
        std::memcpy(&riffSize, &file[4], 4);
        std::memcpy(&dataSize, &file[40], 4);
        EXPECT_EQ(dataSize, samples.size());
        EXPECT_EQ(riffSize, samples.size() + 36);

        WavReaderPtr r = openWav(path.c_str());
        ASSERT_TRUE(r);
        EXPECT_EQ(r->format.formatTag, 1);
        EXPECT_EQ(r->format.samplesPerSec, c.rate);
        EXPECT_EQ(r->format.bitsPerSample, c.bits);
        EXPECT_EQ(r->format.channels, c.channels);
        EXPECT_EQ(r->format.blockAlign, c.align);
        EXPECT_EQ(r->format.avgBytesPerSec, c.rate * c.align);
        EXPECT_EQ(r->dataOffset, 44u);
        EXPECT_EQ(r->dataBytes, samples.size());
        Bytes back(samples.size());
        ASSERT_EQ(std::fread(back.data(), 1, back.size(), r->file), back.size());  // positioned at the data
        EXPECT_EQ(back, samples);
        closeWav(r);
        EXPECT_FALSE(r);
    }
}

TEST(WavFile, FinishOnHeaderOnlyWritesZeroDataAndRiff36)
{
    const std::string path = home("empty.wav");
    ASSERT_TRUE(createWav(path.c_str(), 44100, 16, 2));
    ASSERT_TRUE(finishWav(path.c_str()));
    Bytes file = fixtures::readBytes(path);
    std::uint32_t riffSize, dataSize;
    std::memcpy(&riffSize, &file[4], 4);
    std::memcpy(&dataSize, &file[40], 4);
    EXPECT_EQ(dataSize, 0u);
    EXPECT_EQ(riffSize, 36u);
    EXPECT_FALSE(finishWav(home("missing.wav").c_str()));
}

TEST(WavFile, WalksChunksAroundDataAndPadsOddSizes)
{
    Bytes b;
    putId(b, "RIFF");
    put32(b, 0);  // patched below
    putId(b, "WAVE");
    putId(b, "LIST");
    put32(b, 3);  // odd: one pad byte follows
    b.insert(b.end(), {'a', 'b', 'c', 0});
    putFmt(b, Fmt{1, 1, 22050, 16}, 18);  // the 18-byte form with cbSize
    putId(b, "junk");
    put32(b, 5);
    b.insert(b.end(), {1, 2, 3, 4, 5, 0});
    putId(b, "data");
    put32(b, 2500);
    const std::size_t dataAt = b.size();
    for (int i = 0; i < 2500; ++i)
        b.push_back(std::uint8_t(i));
    putId(b, "id3 ");
    put32(b, 4);
    b.insert(b.end(), {9, 9, 9, 9});
    std::uint32_t riff = std::uint32_t(b.size() - 8);
    std::memcpy(&b[4], &riff, 4);
    const std::string path = home("chunks.wav");
    ASSERT_TRUE(fixtures::writeBytes(path, b));

    WavReaderPtr r = openWav(path.c_str());
    ASSERT_TRUE(r);
    EXPECT_EQ(r->dataOffset, dataAt);
    EXPECT_EQ(r->dataBytes, 2500u);
    EXPECT_EQ(r->format.samplesPerSec, 22050u);
    EXPECT_EQ(r->format.channels, 1);
    EXPECT_EQ(std::fgetc(r->file), 0);
    EXPECT_EQ(std::fgetc(r->file), 1);
}

// One table of bad and borderline files: refused ones leave nothing open; accepted ones
// report no more data than the file holds.
TEST(WavFile, BadInputTable)
{
    Bytes random(5000);
    for (std::size_t i = 0; i < random.size(); ++i)
        random[i] = std::uint8_t((i * 2654435761u) >> 13);
    Bytes header44 = wavBytes(Fmt{}, 0);
    Bytes header45 = wavBytes(Fmt{1, 1, 8000, 8}, 1);
    Bytes hugeChunk;
    putId(hugeChunk, "RIFF");
    put32(hugeChunk, 100);
    putId(hugeChunk, "WAVE");
    putId(hugeChunk, "LIST");
    put32(hugeChunk, 0xFFFFFFF0u);
    putFmt(hugeChunk, Fmt{});
    hugeChunk.resize(200);
    Bytes noData;
    putId(noData, "RIFF");
    put32(noData, 1000);
    putId(noData, "WAVE");
    putFmt(noData, Fmt{});
    noData.resize(1000);
    Bytes shortFmt = wavBytes(Fmt{});
    std::memcpy(&shortFmt[16], "\x0e\0\0\0", 4);  // fmt claims 14 bytes
    Bytes streamed = wavBytes(Fmt{}, 6000, 0xFFFFFFFFu);
    std::memcpy(&streamed[4], "\xff\xff\xff\xff", 4);
    Bytes unpatched = wavBytes(Fmt{}, 5000, 0);  // a writer killed before its sizes
    std::memcpy(&unpatched[4], "\0\0\0\0", 4);
    Bytes emptyThenList = wavBytes(Fmt{}, 0, 0);
    putId(emptyThenList, "LIST");
    put32(emptyThenList, 4);
    emptyThenList.insert(emptyThenList.end(), {'I', 'N', 'F', 'O'});
    Bytes notRiff = wavBytes(Fmt{});
    std::memcpy(&notRiff[0], "RIFX", 4);

    struct Case {
        const char* name;
        Bytes bytes;
        bool opens;
        std::uint32_t dataBytes;  // when it opens
        bool mediaInfo;           // readMediaInfo accepts it: by the own reader when it opens,
                                  // else through the media runtime, which decodes what the own
                                  // reader does not take
    } cases[] = {
        {"empty", {}, false, 0, false},
        {"44-byte header only", header44, false, 0, false},
        {"45 bytes: opens, too little data for the media info", header45, true, 1, false},
        {"non-PCM format tag", wavBytes(Fmt{3, 2, 44100, 32}), false, 0, true},
        {"24-bit samples", wavBytes(Fmt{1, 2, 44100, 24}), false, 0, true},
        {"three channels", wavBytes(Fmt{1, 3, 44100, 16}), false, 0, true},
        {"rate 1999", wavBytes(Fmt{1, 2, 1999, 16}), false, 0, true},
        {"rate 2000", wavBytes(Fmt{1, 2, 2000, 16}), true, 4096, true},
        {"rate 88200", wavBytes(Fmt{1, 2, 88200, 16}), true, 4096, true},
        {"rate 88201", wavBytes(Fmt{1, 2, 88201, 16}), false, 0, true},
        {"block align contradicting the format", wavBytes(Fmt{1, 2, 44100, 16, 0}), false, 0, true},
        {"random bytes", random, false, 0, false},
        {"not RIFF", notRiff, false, 0, false},
        {"a chunk claiming past the end before fmt", hugeChunk, false, 0, false},
        {"no data chunk", noData, false, 0, false},
        {"fmt chunk of 14 bytes", shortFmt, false, 0, false},
        {"data chunk claims more than the file holds", wavBytes(Fmt{}, 4000, 1000000), true, 4000, true},
        {"streamed WAV with sizes 0xFFFFFFFF", streamed, true, 6000, true},
        {"sizes 0 with audio after the header: read to the end", unpatched, true, 5000, true},
        {"an empty data chunk followed by another chunk stays empty", emptyThenList, true, 0, false},
    };
    const std::string path = home("bad.wav");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(fixtures::writeBytes(path, c.bytes));
        const int before = openFileCount();
        {
            WavReaderPtr r = openWav(path.c_str());
            EXPECT_EQ(bool(r), c.opens);
            if (r) {
                EXPECT_EQ(r->dataBytes, c.dataBytes);
                EXPECT_LE(std::size_t(r->dataOffset) + r->dataBytes, c.bytes.size());
            }
        }
        MediaInfo info;
        EXPECT_EQ(readMediaInfo(path.c_str(), info), c.mediaInfo);
        if (c.mediaInfo && !c.opens) {
            EXPECT_EQ(info.format.bitsPerSample, 16) << "decoded to 16 bits";
            EXPECT_LE(info.format.channels, 2) << "mixed down to stereo";
            std::uint32_t rate = 0;
            std::uint16_t channels = 0, bits = 0;
            std::memcpy(&channels, &c.bytes[22], 2);
            std::memcpy(&rate, &c.bytes[24], 4);
            std::memcpy(&bits, &c.bytes[34], 2);
            EXPECT_NEAR(double(info.duration), 4096.0 / (channels * bits / 8) / rate * 1e7, 1e4) << "the data's length";
        }
        EXPECT_EQ(openFileCount(), before);
    }
    EXPECT_FALSE(openWav(home("missing.wav").c_str()));
    MediaInfo info;
    EXPECT_FALSE(readMediaInfo(home("missing.wav").c_str(), info));
    EXPECT_EQ(fileSize(home("missing.wav").c_str()), 0);
}

// frames x 10^7 / rate, in whole 100 ns units: a per-frame time truncated first would
// make every track 0.33 % short at 44100 Hz (66.0 s shown as 1:05).
TEST(WavFile, DurationIsTheFramesOverTheRate)
{
    struct Case {
        std::uint32_t rate, dataBytes, blockAlign;
        std::int64_t units;
    } cases[] = {
        {44100, 2910600 * 4, 4, 660000000},       // 66.0 s
        {44100, 25128180 * 4, 4, 5698000000},     // 9:29.8
        {44100, 1 * 4, 4, 226},                   // one frame: 226.757, truncated
        {22050, 3 * 2, 2, 1360},                  // 1360.54
        {48000, 48000 * 4, 4, 10000000},
        {8000, 4000, 1, 5000000},                 // 8-bit mono
        {2000, 0xFFFFFFFFu, 4, 5368709115000},    // the largest data chunk stays exact
        {0, 4096, 4, 0},                          // no rate, no time
        {44100, 4096, 0, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(wavDuration(c.rate, c.dataBytes, c.blockAlign), c.units) << c.rate << " " << c.dataBytes;
}

TEST(WavFile, MediaInfoOfWavFile)
{
    const std::string path = home("Take Five.wav");
    const std::size_t frames = 44100;
    ASSERT_TRUE(fixtures::writeWav(path, fixtures::sweep(frames, 44100), 44100, 2));
    MediaInfo info;
    std::memset(static_cast<void*>(&info), 0x55, sizeof info);  // every field must be written
    ASSERT_TRUE(readMediaInfo(path.c_str(), info));
    EXPECT_STREQ(info.path, path.c_str());
    EXPECT_STREQ(info.extension, "WAV");
    EXPECT_STREQ(info.title, "Take Five");
    EXPECT_STREQ(info.artist, "");
    EXPECT_STREQ(info.genre, "");
    EXPECT_EQ(info.duration, 10000000);  // one second, not 226 truncated units per frame
    EXPECT_EQ(info.fileSize, 44 + frames * 4);
    EXPECT_EQ(info.format.samplesPerSec, 44100u);
    EXPECT_EQ(info.format.blockAlign, 4);

    // The type comes from the extension, whatever its case.
    const std::string lower = home("lower.WaV");
    ASSERT_TRUE(fixtures::writeWav(lower, fixtures::sweep(2000, 8000), 8000, 2));
    ASSERT_TRUE(readMediaInfo(lower.c_str(), info));
    EXPECT_STREQ(info.extension, "WAV");
    EXPECT_EQ(info.duration, 1250 * 2000);
    // A type the program does not open is refused whatever it holds; a WAV named as
    // another type reads as the WAV it is, and keeps the last three characters of its name.
    const std::string other = home("song.xyz");
    ASSERT_TRUE(fixtures::writeWav(other, fixtures::sweep(2000, 8000), 8000, 2));
    EXPECT_FALSE(readMediaInfo(other.c_str(), info));
    const std::string renamed = home("song.flac");
    ASSERT_TRUE(fixtures::writeWav(renamed, fixtures::sweep(2000, 8000), 8000, 2));
    ASSERT_TRUE(readMediaInfo(renamed.c_str(), info));
    EXPECT_STREQ(info.extension, "LAC");
    EXPECT_STREQ(info.title, "song");
    EXPECT_EQ(info.duration, 2000 * std::int64_t(10000000) / 8000);
}

// Runs check as an unprivileged user (root may write into any file, so a read-only test
// needs a user that cannot) and returns its result.
bool asUnprivilegedUser(const std::function<bool()>& check)
{
    if (geteuid() != 0)
        return check();
    pid_t child = fork();
    if (child == 0) {
        if (setgid(65534) != 0 || setuid(65534) != 0)
            _exit(2);
        _exit(check() ? 0 : 1);
    }
    int status = 0;
    waitpid(child, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

TEST(WavFile, ReadOnlyFileOpensForReadingAndSaysSo)
{
    const std::string path = home("readonly.wav");
    ASSERT_TRUE(fixtures::writeWav(path, fixtures::sweep(4000, 44100), 44100, 2));
    ASSERT_EQ(chmod(testsupport::testHome().c_str(), 0755), 0);
    ASSERT_EQ(chmod(path.c_str(), 0444), 0);

    EXPECT_TRUE(asUnprivilegedUser([&] {
        WavReaderPtr r = openWav(path.c_str());
        MediaInfo info;
        char first[4];
        return r && !r->writable && r->dataBytes == 16000 && std::fread(first, 1, 4, r->file) == 4 &&
               std::fwrite(first, 1, 4, r->file) == 0 && readMediaInfo(path.c_str(), info) &&
               fileSize(path.c_str()) == 44 + 16000 && !openWavForUpdate(path.c_str());
    }));

    ASSERT_EQ(chmod(path.c_str(), 0644), 0);
    EXPECT_FALSE(openWav(path.c_str())->writable);
    WavReaderPtr writable = openWavForUpdate(path.c_str());
    ASSERT_TRUE(writable);
    EXPECT_TRUE(writable->writable);
}

}  // namespace
