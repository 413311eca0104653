/*
 * Builds the inputs of the export tests and measures their output. A test makes a sine, lends it
 * to a global deck through LoadedDeck or turns it into bytes for a WAV file, runs the export, and
 * then compares raw bytes or counts decoded frames. Deck positions and lengths are bytes here,
 * four to a stereo frame. The deck points into the vector that LoadedDeck owns, so that vector
 * must not be resized while the deck is loaded.
 */
#include "tests/export/export_fixture.h"

#include "engine/MediaRuntime.h"
#include "tests/support/wav_header.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>

namespace exporttest {

std::vector<int16_t> sine(uint32_t frames)
{
    std::vector<int16_t> s(size_t(frames) * 2);
    for (uint32_t i = 0; i < frames; ++i) {
        // 441 Hz at 44100 Hz gives a period of exactly 100 frames.
        const int16_t v = int16_t(16000.0 * std::sin(2.0 * M_PI * 441.0 * i / 44100.0));
        s[2 * i] = v;
        // The right channel is inverted and half as loud, so swapped or mixed channels show up in
        // a comparison.
        s[2 * i + 1] = int16_t(-v / 2);
    }
    return s;
}

namespace {
void put32(std::vector<uint8_t>& out, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        out.push_back(uint8_t(v >> (8 * i)));
}
void tag(std::vector<uint8_t>& out, const char* t) { out.insert(out.end(), t, t + 4); }
}  // namespace

void writeWav(const std::string& path, uint32_t rate, uint16_t bits, uint16_t channels,
              const std::vector<uint8_t>& data, const std::vector<uint8_t>& tail)
{
    auto header = wavfixture::header(1, channels, rate, bits, uint32_t(data.size()));
    if (!tail.empty()) {
        // The RIFF size leaves out its own first 8 bytes: 36 for the rest of the header, the data,
        // 8 for the LIST chunk header, then the tail.
        const uint32_t riff = uint32_t(36 + data.size() + 8 + tail.size());
        std::memcpy(header.data() + 4, &riff, 4);
    }
    std::vector<uint8_t> out(header.begin(), header.end());
    out.insert(out.end(), data.begin(), data.end());
    if (!tail.empty()) {
        tag(out, "LIST");
        put32(out, uint32_t(tail.size()));
        out.insert(out.end(), tail.begin(), tail.end());
    }
    // The temporary stream closes at the end of the statement, so the file can be read straight
    // away.
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(out.data()), std::streamsize(out.size()));
}

std::vector<uint8_t> bytesOf(const std::vector<int16_t>& samples)
{
    std::vector<uint8_t> b(samples.size() * 2);
    std::memcpy(b.data(), samples.data(), b.size());
    return b;
}

std::vector<uint8_t> readFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

LoadedDeck::LoadedDeck(DeckId id, std::vector<int16_t> samples, double bpm) : deck(decks[id]), pcm(std::move(samples))
{
    resetDeck(deck, id);
    setDeckPath(deck, "/music/Test Track.wav");
    deck.pcm.publish(pcm.data());
    deck.pcmBytes = uint32_t(pcm.size() * 2);
    deck.startPos = 0.0;
    deck.playPos = 0.0;
    deck.endPos = double(pcm.size() * 2);
    deck.bpm = bpm;
    deck.hasAudio = 1;
    deck.loadComplete = 1;
}

// The body runs before the members are destroyed, so the deck is reset while pcm still exists.
LoadedDeck::~LoadedDeck() { resetDeck(deck, DeckId(deck.deckId.load())); }

int64_t decodedFrames(const std::string& path)
{
    MediaReaderPtr reader = openMediaReader(path.c_str());
    if (!reader)
        return -1;
    const WavFormat f = mediaOutputFormat(*reader);
    int64_t bytes = 0;
    MediaSample sample;
    while (nextMediaSample(*reader, sample))
        bytes += sample.length;
    // Two bytes per sample: 4608 bytes of stereo are 1152 frames.
    return bytes / (f.channels * 2);
}

}  // namespace exporttest
