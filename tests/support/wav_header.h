#pragma once
// Hand-made WAV files for the tests: the 44-byte header is written field by field, so a
// test controls every value the reader checks.
#include <array>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <string>

namespace wavfixture {

// The header of a WAV whose fmt chunk holds `tag` and the layout given and whose data
// chunk claims `dataBytes`.
inline std::array<uint8_t, 44> header(uint16_t tag, uint16_t channels, uint32_t rate, uint16_t bits,
                                      uint32_t dataBytes)
{
    std::array<uint8_t, 44> h{};
    auto put32 = [&](int at, uint32_t v) { std::memcpy(h.data() + at, &v, 4); };
    auto put16 = [&](int at, uint16_t v) { std::memcpy(h.data() + at, &v, 2); };
    const uint16_t align = uint16_t(channels * bits / 8);
    std::memcpy(h.data(), "RIFF", 4);
    put32(4, 36 + dataBytes);
    std::memcpy(h.data() + 8, "WAVEfmt ", 8);
    put32(16, 16);
    put16(20, tag);
    put16(22, channels);
    put32(24, rate);
    put32(28, rate * align);
    put16(32, align);
    put16(34, bits);
    std::memcpy(h.data() + 36, "data", 4);
    put32(40, dataBytes);
    return h;
}

// A 16-bit stereo 44100 Hz WAV of `dataBytes` bytes of silence.
inline void writeSilence(const std::string& path, uint32_t dataBytes)
{
    const auto h = header(1, 2, 44100, 16, dataBytes);
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(h.data()), std::streamsize(h.size()));
    out.write(std::string(dataBytes, '\0').data(), dataBytes);
}

}  // namespace wavfixture
