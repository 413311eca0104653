#pragma once
// MediaInfo: one audio file's description (path, tags, duration, size, decoded format), as
// the play list and the media pool keep it, and the readers that fill it.
#include "engine/WavFormat.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

// Not a stored layout: the play list and the pool copy its fields into their own records,
// so the fields keep their natural alignment.
struct MediaInfo {
    char path[1024];
    char extension[4];  // the last three characters of the path, upper-cased
    char title[256];
    char artist[256];
    char genre[256];
    std::int64_t duration;  // 100 ns units
    std::uint32_t fileSize;
    WavFormat format;  // what decoding yields; for WAV files the file's own format
};

// A WAV's duration in 100 ns units: frames x 10^7 / rate in 64-bit integers, truncated
// once (the frames are dataBytes / blockAlign). 0 without a rate or a frame size.
std::int64_t wavDuration(std::uint32_t samplesPerSec, std::uint32_t dataBytes, std::uint32_t blockAlign);

// Fills info from a file of one of the types of AudioFileTypes.h, read as audioRouteOf
// decides. extension keeps the last three characters of the path, upper-cased ("LAC" for
// FLAC), as the stored records always held it. False when the file cannot be read,
// leaving nothing open.
bool readMediaInfo(const char* path, MediaInfo& info);

// The tags the library keeps of a file the media runtime decodes, read through one reader:
// empty texts for missing tags, duration 0 when it is unknown.
struct MediaTagSet {
    std::string title;
    std::string artist;
    std::string genre;  // as tagged, not yet spelled by the genre list
    std::int64_t duration = 0;  // 100 ns units
};

// Nothing when the media runtime cannot open the file.
std::optional<MediaTagSet> readMediaTags(const char* path);

// The result of readMediaAttribute: a cleared 2048-byte area holding the attribute, text
// for strings (NUL-terminated UTF-8), raw bytes otherwise ("Duration": 8 bytes of 100 ns).
struct MediaAttributeText {
    char bytes[2048] = {};
    std::uint32_t type = 0;    // the media runtime's attribute type; 1 = string
    std::uint32_t length = 0;  // bytes stored (0: the file has no such attribute)

    std::int64_t asInt64() const;
};

// One attribute ("Title", "Author", "WM/Genre", "Duration") of a file the media runtime
// decodes; empty when the file has none, nothing when the media runtime cannot open it.
std::optional<MediaAttributeText> readMediaAttribute(const char* path, const char* name);
