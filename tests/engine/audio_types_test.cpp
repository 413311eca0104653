// Every audio type on a deck: one file of each, made by the ffmpeg tool with its own tags.
// Each reads with its tags and length, decodes to as many frames as the ffmpeg tool gives,
// and lands on the deck as the source it was made from (lossless types sample for sample).
// WAV the engine's own reader does not take plays at its pitch and length.
#include "tests/engine/deck_fixture.h"
#include "tests/support/audio_type_files.h"
#include "tests/support/test_home.h"

#include "engine/AudioFileTypes.h"
#include "engine/DeckLoader.h"
#include "engine/MediaInfo.h"
#include "engine/MediaRuntime.h"
#include "engine/MixerState.h"
#include "engine/Render.h"

#include <cstring>

namespace {

using audiotypes::AudioTypeCase;
using decktest::seen;

std::vector<std::int16_t> deckAudio(const Deck& d)
{
    const std::int16_t* pcm = d.pcm.load();
    return {pcm, pcm + d.pcmBytes.load() / 2};
}

class AudioTypes : public decktest::DeckTest, public ::testing::WithParamInterface<AudioTypeCase> {};

TEST_P(AudioTypes, ReadsDecodesAndLoadsAsTheSource)
{
    const AudioTypeCase& c = GetParam();
    const std::string path = audiotypes::makeFile(c, testsupport::homePath("music"));
    ASSERT_FALSE(path.empty()) << "the ffmpeg tool could not make the file with its own tags";
    constexpr double SourceSeconds = double(audiotypes::SourceFrames) / audiotypes::SourceRate;

    MediaInfo info;
    ASSERT_TRUE(readMediaInfo(path.c_str(), info));
    EXPECT_EQ(std::string(info.title), audiotypes::titleOf(c));
    EXPECT_EQ(std::string(info.artist), audiotypes::Artist);
    EXPECT_EQ(std::string(info.genre), "Techno");
    EXPECT_NEAR(double(info.duration) / 1e7, SourceSeconds, 0.05);
    std::string lastThree = path.substr(path.size() - 3);
    for (char& ch : lastThree)
        ch = char(std::toupper(static_cast<unsigned char>(ch)));
    EXPECT_STREQ(info.extension, lastThree.c_str()) << "the stored extension keeps three characters";

    // The reader gives every frame the ffmpeg tool gives: nothing lost at the start, in the
    // last packet or in the decoder's flush.
    MediaReaderPtr reader = openMediaReader(path.c_str());
    ASSERT_TRUE(reader);
    const WavFormat format = mediaOutputFormat(*reader);
    long frames = 0;
    MediaSample sample;
    while (nextMediaSample(*reader, sample))
        frames += long(sample.length / format.blockAlign);
    EXPECT_EQ(frames, audiotypes::cliFrames(path));

    loadDeck(decks[DeckA], path.c_str(), DeckA);
    const Deck& d = decks[DeckA];
    ASSERT_TRUE(d.loadComplete.load());
    EXPECT_TRUE(seen().messages.empty());
    // MP3 and WMA load whole seconds, every other type to its last frame.
    const bool wholeSeconds = audioFileTypeOf(path.c_str())->deckWholeSeconds;
    EXPECT_NEAR(d.pcmBytes.load() / 176400.0, wholeSeconds ? std::floor(SourceSeconds) : SourceSeconds, 0.05);
    const std::vector<std::int16_t> source = audiotypes::sourceSignal();
    const std::vector<std::int16_t> loaded = deckAudio(d);
    if (c.lossless) {
        ASSERT_GE(loaded.size(), source.size());
        EXPECT_TRUE(std::equal(source.begin(), source.end(), loaded.begin())) << "sample for sample";
    } else {
        const int lag = audiotypes::bestLag(source, loaded, 3000);
        EXPECT_NEAR(lag, c.lag, 2) << "the decoded audio starts where the source does";
        const std::size_t held = std::min(audiotypes::SourceFrames, loaded.size() / 2);
        EXPECT_GE(audiotypes::snrDb(source, loaded, lag, held), c.minSnrDb);
    }
}

INSTANTIATE_TEST_SUITE_P(EveryType, AudioTypes, ::testing::ValuesIn(audiotypes::audioTypeCases()),
                         [](const auto& info) {
                             std::string name = info.param.name;
                             std::erase_if(name, [](char ch) { return !std::isalnum(static_cast<unsigned char>(ch)); });
                             return name;
                         });

// The frequency of the left channel from its rising zero crossings over frames [from, to).
double leftFrequency(const std::vector<std::int16_t>& pcm, std::size_t from, std::size_t to)
{
    std::size_t first = 0, last = 0;
    int crossings = 0;
    for (std::size_t i = from + 1; i < to; ++i) {
        if (pcm[2 * (i - 1)] < 0 && pcm[2 * i] >= 0) {
            if (crossings == 0)
                first = i;
            last = i;
            ++crossings;
        }
    }
    return crossings > 1 ? double(crossings - 1) * 44100.0 / double(last - first) : 0.0;
}

class WavBeyondTheOwnReader : public decktest::DeckTest {};

TEST_F(WavBeyondTheOwnReader, PlaysAtItsPitchAndLength)
{
    struct Case {
        const char* file;
        const char* format;  // the ffmpeg tool's options for a 3.3 s, 1 kHz tone
    } cases[] = {
        {"deep.wav", "-ar 44100 -ac 2 -c:a pcm_s24le"},
        {"high.wav", "-ar 96000 -ac 2 -c:a pcm_s16le"},
        {"surround.wav", "-ar 48000 -ac 6 -c:a pcm_s32le"},  // extensible, six channels
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        const std::string path = testsupport::homePath(c.file).string();
        ASSERT_EQ(std::system(("ffmpeg -v error -y -f lavfi -i sine=frequency=1000:sample_rate=96000:duration=3.3 " +
                               std::string(c.format) + " '" + path + "'")
                                  .c_str()),
                  0);
        EXPECT_EQ(audioRouteOf(path.c_str()), AudioRoute::MediaRuntime);
        loadDeck(decks[DeckB], path.c_str(), DeckB);
        const Deck& d = decks[DeckB];
        ASSERT_TRUE(d.loadComplete.load());
        EXPECT_NEAR(d.pcmBytes.load() / 176400.0, 3.3, 0.05);
        const std::vector<std::int16_t> loaded = deckAudio(d);
        EXPECT_NEAR(leftFrequency(loaded, 44100, 3 * 44100), 1000.0, 1.0);

        // Played at speed 1 through the render, the tone stays at 1 kHz.
        mixer.auxInOn = 0;
        setCrossFader(1.0);
        decks[DeckB].playing = 1;
        decks[DeckB].speed = 1.0;
        decks[DeckB].playPos = 44100.0 * 4;
        renderState.deck[DeckB].rateSmooth = 1.0;
        std::vector<std::int16_t> played;
        std::vector<std::int16_t> block(4096);
        for (int b = 0; b < 20; ++b) {
            renderBlock(block.data(), 8192);
            played.insert(played.end(), block.begin(), block.end());
        }
        EXPECT_NEAR(leftFrequency(played, 4096, played.size() / 2), 1000.0, 2.0);
    }
}

}  // namespace
