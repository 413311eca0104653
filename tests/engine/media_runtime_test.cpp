// The media runtime: MP3 (lame) and WMA (our writer) round trips, tags, the attribute
// reader, and files that are damaged, cut short or misnamed.
#include "engine/MediaInfo.h"
#include "engine/MediaRuntime.h"
#include "engine/PcmConvert.h"
#include "engine/ShellServices.h"
#include "engine/WavFile.h"
#include "tests/engine/audio_fixtures.h"
#include "tests/engine/open_files.h"
#include "tests/support/test_home.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>

namespace {

using fixtures::Decoded;

std::string home(const char* name) { return testsupport::homePath(name).string(); }

constexpr std::size_t SourceFrames = 3 * 44100;

std::string makeMp3(const char* name, int kbps = 128, const std::string& title = {}, const std::string& artist = {},
                    const std::string& genre = {})
{
    const std::string wav = home("source.wav"), mp3 = home(name);
    if (!fixtures::writeWav(wav, fixtures::sweep(SourceFrames, 44100), 44100, 2) ||
        !fixtures::encodeMp3(wav, mp3, kbps, title, artist, genre))
        return {};
    return mp3;
}

std::string makeWma(const char* name, int kbps = 128, const std::string& title = {}, const std::string& artist = {},
                    const std::string& genre = {})
{
    const std::string wma = home(name);
    return fixtures::writeWma(wma, fixtures::sweep(SourceFrames, 44100), kbps, title, artist, genre) ? wma
                                                                                                    : std::string();
}

std::int64_t durationOf(const std::string& path)
{
    std::optional<MediaAttributeText> d = readMediaAttribute(path.c_str(), "Duration");
    return d && d->length == 8 ? d->asInt64() : -1;
}

struct RoundTrip {
    const char* name;
    std::string (*make)(const char*, int, const std::string&, const std::string&, const std::string&);
    int frame;       // the codec's frame length in samples
    int droppedLead;  // samples the codec loses at the start of a round trip
};

class MediaRoundTrip : public ::testing::TestWithParam<RoundTrip> {};

TEST_P(MediaRoundTrip, DecodesToTheSourceLengthAndShape)
{
    const RoundTrip& rt = GetParam();
    const std::string path = rt.make(rt.name, 128, {}, {}, {});
    ASSERT_FALSE(path.empty());
    Decoded d;
    ASSERT_TRUE(fixtures::decodeAll(path, d));
    EXPECT_EQ(d.format.formatTag, 1);
    EXPECT_EQ(d.format.channels, 2);
    EXPECT_EQ(d.format.samplesPerSec, 44100u);
    EXPECT_EQ(d.format.bitsPerSample, 16);
    EXPECT_EQ(d.format.blockAlign, 4);
    EXPECT_GT(d.sampleBuffers, 10);
    EXPECT_TRUE(d.timesInOrder);

    const long frames = long(d.samples.size() / 2);
    const long expected = long(SourceFrames) - rt.droppedLead;
    EXPECT_NEAR(frames, expected, rt.frame) << "decoded frames";
    const std::int64_t duration = durationOf(path);
    EXPECT_NEAR(double(duration), double(SourceFrames) * 1e7 / 44100, double(rt.frame) * 1e7 / 44100)
        << "Duration attribute";

    int lag = 0;
    const std::vector<std::int16_t> source = fixtures::sweep(SourceFrames, 44100);
    double c = fixtures::bestCorrelation(source, d.samples, 30000, 4096, 2 * rt.frame, lag);
    EXPECT_GT(c, 0.95) << "lag " << lag;
    EXPECT_NEAR(lag, -rt.droppedLead, 2) << "the decoded audio starts where the source does";

    MediaInfo info;
    ASSERT_TRUE(readMediaInfo(path.c_str(), info));
    EXPECT_EQ(info.duration, duration);
    EXPECT_EQ(std::int64_t(info.fileSize), std::int64_t(std::filesystem::file_size(path)));
    EXPECT_EQ(std::memcmp(&info.format, &d.format, sizeof d.format), 0);
}

INSTANTIATE_TEST_SUITE_P(Codecs, MediaRoundTrip,
                         ::testing::Values(RoundTrip{"sweep.mp3", &makeMp3, 1152, 0},
                                           RoundTrip{"sweep.wma", &makeWma, 2048, 2048}),
                         [](const auto& info) { return std::string(info.param.name).substr(6); });

TEST(MediaRuntime, WmaWriterProfilesGiveTheirBitRates)
{
    const std::string low = makeWma("low.wma", 64), high = makeWma("high.wma", 128);
    ASSERT_FALSE(low.empty());
    ASSERT_FALSE(high.empty());
    // The header is the same size in both: the difference is the 64 kbps between them.
    const double seconds = double(SourceFrames) / 44100;
    const double extra = double(std::filesystem::file_size(high)) - double(std::filesystem::file_size(low));
    EXPECT_NEAR(extra * 8 / seconds / 1000, 64, 8);
}

TEST(MediaRuntime, MonoAndOtherRatesComeOutInTheirOwnFormat)
{
    const std::string wav = home("mono.wav"), mp3 = home("mono.mp3");
    std::vector<std::int16_t> mono(22050 * 2);
    for (std::size_t i = 0; i < mono.size(); ++i)
        mono[i] = std::int16_t(8000 * std::sin(double(i) * 0.05));
    ASSERT_TRUE(fixtures::writeWav(wav, mono, 22050, 1));
    ASSERT_EQ(std::system(("lame --quiet -m m -b 64 '" + wav + "' '" + mp3 + "'").c_str()), 0);
    Decoded d;
    ASSERT_TRUE(fixtures::decodeAll(mp3, d));
    EXPECT_EQ(d.format.channels, 1);
    EXPECT_EQ(d.format.samplesPerSec, 22050u);
    EXPECT_EQ(d.format.blockAlign, 2);
    // Through convertAudio it becomes the engine's 44100 Hz stereo: twice the frames.
    ResamplerState state;
    PcmBytes engine = convertAudio({reinterpret_cast<const std::uint8_t*>(d.samples.data()), d.samples.size() * 2},
                                   d.format, EngineFormat, 1.0, 1.0, state);
    EXPECT_NEAR(double(engine.size() / 4), 2.0 * double(d.samples.size()), 2.0);

    // wmav1, the older WMA form, made by the ffmpeg tool.
    const std::string wma1 = home("old.wma");
    ASSERT_EQ(std::system(("ffmpeg -v error -y -i '" + wav + "' -c:a wmav1 -b:a 64k '" + wma1 + "'").c_str()), 0);
    ASSERT_TRUE(fixtures::decodeAll(wma1, d));
    EXPECT_EQ(d.format.samplesPerSec, 22050u);
    EXPECT_NEAR(double(d.samples.size()), 44100.0, 2 * 2048.0);
}

TEST(MediaRuntime, TagsSurviveTheRoundTrip)
{
    const std::string title = "Caf\xC3\xA9 Z\xC3\xBCrich", artist = "The Testers";
    const std::string files[] = {makeMp3("tagged.mp3", 128, title, artist, "House"),
                                 makeWma("tagged.wma", 128, title, artist, "House")};
    const auto spelled = shellServices.spellGenre;
    shellServices.spellGenre = [](const char* tag, char* out, std::size_t bytes) { std::snprintf(out, bytes, "<%s>", tag); };
    for (const std::string& path : files) {
        SCOPED_TRACE(path);
        ASSERT_FALSE(path.empty());
        MediaInfo info;
        ASSERT_TRUE(readMediaInfo(path.c_str(), info));
        EXPECT_EQ(std::string(info.title), title);
        EXPECT_EQ(std::string(info.artist), artist);
        EXPECT_EQ(std::string(info.genre), "<House>") << "the genre goes through the genre list's spelling";
        EXPECT_EQ(std::string(info.extension), path.substr(path.size() - 3) == "mp3" ? "MP3" : "WMA");

        std::optional<MediaAttributeText> a = readMediaAttribute(path.c_str(), "Author");
        ASSERT_TRUE(a);
        EXPECT_EQ(a->type, 1u);
        EXPECT_STREQ(a->bytes, artist.c_str());
        std::optional<MediaAttributeText> missing = readMediaAttribute(path.c_str(), "WM/AlbumTitle");
        ASSERT_TRUE(missing) << "a missing attribute is an empty result, not a failure";
        EXPECT_EQ(missing->length, 0u);
        EXPECT_STREQ(missing->bytes, "");
        std::optional<MediaAttributeText> d = readMediaAttribute(path.c_str(), "Duration");
        ASSERT_TRUE(d);
        EXPECT_EQ(d->length, 8u);
        EXPECT_EQ(d->type, 4u);
    }
    // No title tag: the file name without its extension; no genre tag: the empty tag spelled.
    const std::string plain = makeWma("Plain Song.wma");
    MediaInfo info;
    ASSERT_TRUE(readMediaInfo(plain.c_str(), info));
    EXPECT_STREQ(info.title, "Plain Song");
    EXPECT_STREQ(info.artist, "");
    EXPECT_STREQ(info.genre, "<>");
    shellServices.spellGenre = spelled;
}

// Bad media files: each has a defined outcome, and nothing stays open.
TEST(MediaRuntime, BadInputTable)
{
    const std::string mp3 = makeMp3("good.mp3"), wma = makeWma("good.wma");
    ASSERT_FALSE(mp3.empty());
    ASSERT_FALSE(wma.empty());
    const std::vector<std::uint8_t> mp3Bytes = fixtures::readBytes(mp3), wmaBytes = fixtures::readBytes(wma);
    std::vector<std::uint8_t> random(100000);
    for (std::size_t i = 0; i < random.size(); ++i)
        random[i] = std::uint8_t((i * 2654435761u) >> 11);
    const std::vector<std::uint8_t> wavBytes = [] {
        fixtures::writeWav(home("x.wav"), fixtures::sweep(44100, 44100), 44100, 2);
        return fixtures::readBytes(home("x.wav"));
    }();
    auto half = [](std::vector<std::uint8_t> b) {
        b.resize(b.size() / 2);
        return b;
    };

    struct Case {
        const char* name;
        const char* file;
        std::vector<std::uint8_t> bytes;
        bool reads;           // readMediaInfo succeeds
        double decodedShare;  // share of the whole file's audio that decodes
    } cases[] = {
        {"empty .mp3", "empty.mp3", {}, false, 0},
        {"empty .wma", "empty.wma", {}, false, 0},
        {"random bytes named .mp3", "random.mp3", random, false, 0},
        {"random bytes named .wma", "random.wma", random, false, 0},
        {"an MP3 cut in half", "half.mp3", half(mp3Bytes), true, 0.5},
        {"a WMA cut in half", "half.wma", half(wmaBytes), true, 0.5},
        // The content decides: a WMA named .mp3 reads and decodes as the WMA it is, a WAV
        // (one second, a third of the WMA) as the WAV.
        {"a WAV named .mp3", "wave.mp3", wavBytes, true, 1.0 / 3},
        {"a WMA renamed .mp3", "renamed.mp3", wmaBytes, true, 1.0},
        {"an MP3 renamed .wma", "renamed.wma", mp3Bytes, true, 1.0},
    };
    Decoded whole;
    ASSERT_TRUE(fixtures::decodeAll(wma, whole));
    const double wholeFrames = double(whole.samples.size() / 2);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = home(c.file);
        ASSERT_TRUE(fixtures::writeBytes(path, c.bytes));
        const int before = fixtures::openFileCount();
        MediaInfo info;
        EXPECT_EQ(readMediaInfo(path.c_str(), info), c.reads);
        EXPECT_EQ(readMediaAttribute(path.c_str(), "Title").has_value(), c.reads);
        Decoded d;
        EXPECT_EQ(fixtures::decodeAll(path, d), c.reads);
        if (c.reads) {
            EXPECT_NEAR(double(d.samples.size() / 2) / wholeFrames, c.decodedShare, 0.05);
        }
        EXPECT_EQ(fixtures::openFileCount(), before);
    }
    MediaInfo info;
    EXPECT_FALSE(readMediaInfo(home("missing.mp3").c_str(), info));
    EXPECT_FALSE(readMediaAttribute(home("missing.wma").c_str(), "Title"));
    EXPECT_FALSE(openMediaReader(home("missing.wma").c_str()));
    EXPECT_FALSE(beginWmaWriting(home("no/such/folder/out.wma").c_str(), WmaProfile::Stereo64));
}

}  // namespace
