#include "engine/MediaInfo.h"

#include "engine/AudioFileTypes.h"
#include "engine/MediaRuntime.h"
#include "engine/ShellServices.h"
#include "engine/WavFile.h"

#include <cctype>
#include <cstring>

namespace {

template <std::size_t N>
void copyText(char (&to)[N], const char* from, std::size_t limit = N - 1)
{
    std::memset(to, 0, N);
    std::size_t n = std::strlen(from);
    if (n > limit) {
        // Cut before a whole UTF-8 character, never inside one.
        n = limit;
        while (n > 0 && (static_cast<unsigned char>(from[n]) & 0xC0) == 0x80)
            --n;
    }
    std::memcpy(to, from, n);
}

void titleFromName(char (&title)[256], const char* path) { copyText(title, nameWithoutExtension(path).c_str(), 255); }

std::string typeOf(const char* path)
{
    std::size_t n = std::strlen(path);
    std::string type(n >= 3 ? path + n - 3 : path);
    for (char& c : type)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return type;
}

void setCommonFields(MediaInfo& info, const char* path, const std::string& type)
{
    copyText(info.path, path);
    copyText(info.extension, type.c_str());
    std::int32_t size = fileSize(path);
    info.fileSize = static_cast<std::uint32_t>(size);
}

}  // namespace

std::int64_t wavDuration(std::uint32_t samplesPerSec, std::uint32_t dataBytes, std::uint32_t blockAlign)
{
    if (samplesPerSec == 0 || blockAlign == 0)
        return 0;
    return std::int64_t(dataBytes / blockAlign) * 10000000 / std::int64_t(samplesPerSec);
}

namespace {

bool readWavInfo(const char* path, const std::string& type, MediaInfo& info)
{
    WavReaderPtr reader = openWav(path);
    if (!reader)
        return false;
    const WavFormat& f = reader->format;
    if (f.formatTag != WavFormatPcm || reader->dataBytes < 2048 || (f.bitsPerSample != 8 && f.bitsPerSample != 16) ||
        (f.channels != 1 && f.channels != 2))
        return false;
    info = MediaInfo{};
    info.format = f;
    setCommonFields(info, path, type);
    titleFromName(info.title, path);
    info.duration = wavDuration(f.samplesPerSec, reader->dataBytes, f.blockAlign);
    closeWav(reader);
    return true;
}

std::string attributeText(const MediaReader& reader, const char* name)
{
    MediaAttribute value;
    return mediaAttribute(reader, name, value) ? value.bytes : std::string();
}

MediaTagSet tagsOf(const MediaReader& reader)
{
    MediaTagSet tags;
    tags.title = attributeText(reader, "Title");
    tags.artist = attributeText(reader, "Author");
    tags.genre = attributeText(reader, "WM/Genre");
    MediaAttribute value;
    if (mediaAttribute(reader, "Duration", value) && value.bytes.size() == sizeof tags.duration)
        std::memcpy(&tags.duration, value.bytes.data(), sizeof tags.duration);
    return tags;
}

bool readDecodedInfo(const char* path, const std::string& type, MediaInfo& info)
{
    MediaReaderPtr reader = openMediaReader(path);
    if (!reader)
        return false;
    info = MediaInfo{};
    info.format = mediaOutputFormat(*reader);
    const MediaTagSet tags = tagsOf(*reader);
    copyText(info.artist, tags.artist.c_str(), 255);
    if (!tags.title.empty())
        copyText(info.title, tags.title.c_str(), 255);
    else
        titleFromName(info.title, path);
    if (shellServices.spellGenre)
        shellServices.spellGenre(tags.genre.c_str(), info.genre, sizeof info.genre);
    else
        copyText(info.genre, tags.genre.c_str());
    info.duration = tags.duration;
    setCommonFields(info, path, type);
    return true;
}

}  // namespace

bool readMediaInfo(const char* path, MediaInfo& info)
{
    if (!path)
        return false;
    const std::string type = typeOf(path);
    switch (audioRouteOf(path)) {
    case AudioRoute::OwnWav:
        return readWavInfo(path, type, info);
    case AudioRoute::MediaRuntime:
        return readDecodedInfo(path, type, info);
    case AudioRoute::None:
        break;
    }
    return false;
}

std::optional<MediaTagSet> readMediaTags(const char* path)
{
    MediaReaderPtr reader = path ? openMediaReader(path) : nullptr;
    if (!reader)
        return std::nullopt;
    return tagsOf(*reader);
}

std::int64_t MediaAttributeText::asInt64() const
{
    std::int64_t v;
    std::memcpy(&v, bytes, sizeof v);
    return v;
}

std::optional<MediaAttributeText> readMediaAttribute(const char* path, const char* name)
{
    MediaReaderPtr reader = path ? openMediaReader(path) : nullptr;
    if (!reader)
        return std::nullopt;
    MediaAttributeText result;
    MediaAttribute value;
    if (mediaAttribute(*reader, name, value)) {
        result.type = static_cast<std::uint32_t>(value.type);
        // Text keeps its terminating NUL inside the area.
        std::size_t room = value.type == MediaAttributeType::String ? sizeof result.bytes - 1 : sizeof result.bytes;
        std::size_t n = value.bytes.size() < room ? value.bytes.size() : room;
        std::memcpy(result.bytes, value.bytes.data(), n);
        result.length = static_cast<std::uint32_t>(n);
    }
    return result;
}
