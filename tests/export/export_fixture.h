#pragma once
// Fixtures of the export tests: WAV files written byte by byte, a deck holding synthetic
// PCM, decoding a written file back, and a message log.
#include "engine/Deck.h"
#include "tests/support/scripted_user.h"

#include <cstdint>
#include <string>
#include <vector>

namespace exporttest {

// Interleaved 16-bit stereo: a 441 Hz sine at about half scale.
std::vector<int16_t> sine(uint32_t frames);

// A PCM WAV file: a 44-byte header (or one with `tail` as a chunk after the data).
void writeWav(const std::string& path, uint32_t rate, uint16_t bits, uint16_t channels,
              const std::vector<uint8_t>& data, const std::vector<uint8_t>& tail = {});
std::vector<uint8_t> bytesOf(const std::vector<int16_t>& samples);
std::vector<uint8_t> readFile(const std::string& path);

// Puts pcm on the deck as a finished load (startPos 0, endPos its length, 120 BPM) and
// takes it off again when destroyed.
class LoadedDeck {
public:
    LoadedDeck(DeckId id, std::vector<int16_t> pcm, double bpm = 120.0);
    ~LoadedDeck();
    Deck& deck;
    std::vector<int16_t> pcm;
};

// Decodes an MP3 or WMA file with the media runtime: the 16-bit stereo frames it holds,
// or -1 when it cannot be opened.
int64_t decodedFrames(const std::string& path);

using testsupport::MessageLog;

}  // namespace exporttest
