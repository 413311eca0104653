#pragma once
// Disc images for the CD tests: a BIN of raw audio sectors and its CUE sheet, made here.
#include <cstdint>
#include <string>
#include <vector>

namespace cdtest {

// The 2352 bytes of sector lba: a pattern that differs from sector to sector.
std::vector<uint8_t> sectorPattern(uint32_t lba);

// Writes <folder>/<name>.bin and .cue with one audio track per entry of sectors, back to
// back from LBA 0; returns the CUE path.
std::string writeImage(const std::string& folder, const std::vector<uint32_t>& sectors,
                       const std::string& name = "disc");

// Reads a whole file.
std::vector<uint8_t> readFile(const std::string& path);

}  // namespace cdtest
