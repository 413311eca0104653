#include "tests/cd/cd_fixture.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace cdtest {

std::vector<uint8_t> sectorPattern(uint32_t lba)
{
    std::vector<uint8_t> bytes(2352);
    for (size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = uint8_t((lba * 131u + i * 7u + (i >> 8)) & 0xFF);
    return bytes;
}

std::string writeImage(const std::string& folder, const std::vector<uint32_t>& sectors,
                       const std::string& name)
{
    std::filesystem::create_directories(folder);
    const std::string bin = folder + "/" + name + ".bin";
    const std::string cuePath = folder + "/" + name + ".cue";
    std::ofstream data(bin, std::ios::binary);
    std::ofstream cue(cuePath);
    cue << "FILE \"" << name << ".bin\" BINARY\n";
    uint32_t lba = 0;
    for (size_t t = 0; t < sectors.size(); ++t) {
        char line[64];
        std::snprintf(line, sizeof line, "  TRACK %02zu AUDIO\n    INDEX 01 %02u:%02u:%02u\n",
                      t + 1, lba / 4500, lba / 75 % 60, lba % 75);
        cue << line;
        for (uint32_t s = 0; s < sectors[t]; ++s, ++lba) {
            const auto bytes = sectorPattern(lba);
            data.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
        }
    }
    return cuePath;
}

std::vector<uint8_t> readFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

}  // namespace cdtest
