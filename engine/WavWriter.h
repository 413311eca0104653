#pragma once
// WavWriter: a PCM WAV file written as it grows (exports, ripped CD tracks). The header's
// sizes are patched after every append, as the recorder does, so a file cut short by a
// kill or a power cut is still a valid WAV of what reached it. Every write is checked;
// the first failure is kept. One thread at a time.
#include "engine/FileWrites.h"

#include <cstddef>
#include <cstdint>
#include <string>

class WavWriter {
public:
    WavWriter() = default;
    WavWriter(const WavWriter&) = delete;
    WavWriter& operator=(const WavWriter&) = delete;
    // An unfinished file is closed and kept as it stands (valid up to its last append).
    ~WavWriter();

    // Creates or truncates path with an empty data chunk.
    WriteError open(const std::string& path, std::uint32_t sampleRate, std::uint16_t bits, std::uint16_t channels);
    bool isOpen() const { return fd_ >= 0; }
    // Appends sample bytes and patches the sizes; false from the first failure on.
    bool append(const void* bytes, std::size_t size);
    // Writes the final sizes, flushes the file to the disk and closes it.
    WriteError finish();
    // Closes the file and removes it.
    void discard();
    WriteError error() const { return error_; }
    const std::string& path() const { return path_; }

private:
    void patchSizes();

    std::string path_;
    int fd_ = -1;
    std::uint64_t dataBytes_ = 0;
    std::uint32_t sampleRate_ = 0;
    std::uint16_t bits_ = 0;
    std::uint16_t channels_ = 0;
    WriteError error_ = 0;
};
