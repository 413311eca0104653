#pragma once
// CdImage: a disc image described by a CUE sheet over one or more files: BIN files of raw
// 2352-byte sectors, or WAVE files of 16-bit stereo 44100 Hz PCM, whose last part-sector
// reads as if filled with silence. Tracks are addressed by logical sector (LBA 0 =
// 00:02:00 on disc).
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

struct CdImageFile {
    std::string path;
    uint32_t firstSector = 0;  // LBA of the file's first sector
    uint32_t sectors = 0;      // sectors the file holds
    bool bigEndian = false;    // "MOTOROLA": 16-bit samples stored high byte first
    uint64_t dataOffset = 0;   // where the samples begin (a WAVE file's data chunk)
    uint64_t dataBytes = 0;    // sample bytes there; beyond them a sector reads as silence
};

struct CdImageTrack {
    int number = 0;
    bool audio = true;
    uint32_t start = 0;  // LBA of INDEX 01
};

struct CdImage {
    std::vector<CdImageFile> files;
    std::vector<CdImageTrack> tracks;
    uint32_t totalSectors = 0;  // the lead-out's LBA
};

// Reads a CUE sheet and checks it against its BIN files. On failure returns false with a
// reason in error (the image is left empty).
bool loadCdImage(const std::string& cuePath, CdImage& image, std::string& error);

// Copies count raw sectors from the LBA into buffer (count x 2352 bytes), audio samples
// little-endian. False when the range lies outside the image or a file cannot be read.
bool readCdImageSectors(const CdImage& image, uint32_t lba, uint32_t count, uint8_t* buffer);

// The track holding the LBA, or nullptr.
const CdImageTrack* cdImageTrackAt(const CdImage& image, uint32_t lba);
