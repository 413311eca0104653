#pragma once
// Reading and writing RIFF WAV files.
// The reader walks the RIFF chunks itself: chunks may come before and after "data", and
// odd-sized chunks are padded to an even size. A "data" chunk that claims more than the
// file holds (a recording cut short, a streamed WAV with size 0xFFFFFFFF) counts as the
// bytes that are really there, so no caller reads or allocates past the end. A size of 0
// with audio after it (a writer killed before it filled in its sizes) also reads to the end
// of the file.
#include "engine/WavFormat.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <optional>

struct WavReader {
    WavFormat format;
    std::uint32_t dataOffset = 0;  // file offset of the first sample byte
    std::uint32_t dataBytes = 0;   // size of the "data" chunk, cut to what the file holds
    std::FILE* file = nullptr;     // positioned at dataOffset by openWav
    bool writable = false;         // opened by openWavForUpdate


    WavReader() = default;
    WavReader(const WavReader&) = delete;
    WavReader& operator=(const WavReader&) = delete;
    ~WavReader();
};

using WavReaderPtr = std::unique_ptr<WavReader>;

// The file's length in bytes, or 0 when it cannot be opened. Lengths beyond the i32 range
// read as INT32_MAX.
std::int32_t fileSize(const char* path);

// Opens a PCM WAV file for reading: 8 or 16 bits, 1 or 2 channels, 2000 .. 88200 Hz, at
// least 45 bytes long, a regular file. Nothing for anything else; no file stays open on
// failure. A file named by a play list, a bank or a search is only ever read, so this is
// the opening every reader of media uses.
WavReaderPtr openWav(const char* path);

// The same for reading and writing, for the one caller that rewrites its own recording in
// place; nothing when the file cannot be written.
WavReaderPtr openWavForUpdate(const char* path);

// True for the formats openWav takes.
bool ownReaderTakes(const WavFormat& format);

// The "fmt " chunk of a RIFF WAVE file as it stands, whatever its format; nothing when the
// file is no RIFF WAVE or has no such chunk. Decides which reader a WAV file goes to.
std::optional<WavFormat> readWavFormat(const char* path);

// Closes the file and frees the reader (the pointer is left empty).
void closeWav(WavReaderPtr& reader);

inline constexpr std::size_t WavHeaderBytes = 44;

// The 44-byte header of a PCM WAV file whose data chunk holds dataBytes (both sizes 0
// for an empty file, as createWav writes it).
void makeWavHeader(unsigned char (&header)[WavHeaderBytes], std::uint32_t sampleRate, std::uint16_t bits,
                   std::uint16_t channels, std::uint32_t dataBytes);

// Creates or truncates path and writes the 44-byte header with both sizes 0.
bool createWav(const char* path, std::uint32_t sampleRate, std::uint16_t bits, std::uint16_t channels);

// Writes the data and RIFF sizes from the file's length. Every writer of WAV files calls
// it after the last sample byte.
bool finishWav(const char* path);
