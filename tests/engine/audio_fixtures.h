#pragma once
// Fixtures made by the tests themselves: a WAV written with createWav/finishWav, an MP3 by
// the lame encoder, a WMA by our own writer; and the measures used to compare decoded audio
// with its source.
#include "engine/WavFormat.h"

#include <cstdint>
#include <string>
#include <vector>

namespace fixtures {

// A stereo sweep from 200 Hz to 3 kHz (no period, so a correlation finds one lag only),
// left and right in opposite phase; frames at the given rate.
std::vector<std::int16_t> sweep(std::size_t frames, std::uint32_t rate);

// Writes interleaved 16-bit samples as a WAV through createWav, an append and finishWav.
bool writeWav(const std::string& path, const std::vector<std::int16_t>& samples, std::uint32_t rate,
              std::uint16_t channels);

// Encodes a 44100 Hz stereo WAV into a CBR MP3 with the lame encoder, with optional tags.
bool encodeMp3(const std::string& wavPath, const std::string& mp3Path, int kbps, const std::string& title = {},
               const std::string& artist = {}, const std::string& genre = {});

// Writes 44100 Hz stereo samples through our WMA writer in 32768-byte chunks.
bool writeWma(const std::string& path, const std::vector<std::int16_t>& samples, int kbps,
              const std::string& title = {}, const std::string& artist = {}, const std::string& genre = {});

struct Decoded {
    WavFormat format;
    std::vector<std::int16_t> samples;  // interleaved, in the reader's format
    int sampleBuffers = 0;
    bool timesInOrder = true;  // each buffer's time is where the one before it ended
};

// Decodes a whole MP3 or WMA file through the media runtime; false when it cannot be opened.
bool decodeAll(const std::string& path, Decoded& out);

// The best normalised correlation of the left channels of a and b over lags -maxLag..maxLag
// (b shifted), measured over `window` frames from `from`; lag receives the best lag.
double bestCorrelation(const std::vector<std::int16_t>& a, const std::vector<std::int16_t>& b, std::size_t from,
                       std::size_t window, int maxLag, int& lag);

// Writes bytes to a file.
bool writeBytes(const std::string& path, const std::vector<std::uint8_t>& bytes);
std::vector<std::uint8_t> readBytes(const std::string& path);

}  // namespace fixtures
