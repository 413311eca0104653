#include "engine/MediaInfo.h"

#include "engine/MediaRuntime.h"
#include "engine/PathText.h"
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

// The file name without its last four characters (the extension with its dot).
void titleFromName(char (&title)[256], const char* path)
{
    const char* name = fileNameOf(path);
    std::size_t n = std::strlen(name);
    char cut[TextBufferChars];
    std::size_t keep = n > 4 ? n - 4 : 0;
    std::memcpy(cut, name, keep);
    cut[keep] = 0;
    copyText(title, cut, 255);
}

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

bool readCompressedInfo(const char* path, const std::string& type, MediaInfo& info)
{
    MediaReaderPtr reader = openMediaReader(path);
    if (!reader)
        return false;
    info = MediaInfo{};
    info.format = mediaOutputFormat(*reader);
    MediaAttribute value;
    if (mediaAttribute(*reader, "Author", value))
        copyText(info.artist, value.bytes.c_str(), 255);
    if (mediaAttribute(*reader, "Title", value) && !value.bytes.empty())
        copyText(info.title, value.bytes.c_str(), 255);
    else
        titleFromName(info.title, path);
    std::string genre = mediaAttribute(*reader, "WM/Genre", value) ? value.bytes : std::string();
    if (SpellGenre)
        SpellGenre(genre.c_str(), info.genre, sizeof info.genre);
    else
        copyText(info.genre, genre.c_str());
    if (mediaAttribute(*reader, "Duration", value) && value.bytes.size() == sizeof info.duration)
        std::memcpy(&info.duration, value.bytes.data(), sizeof info.duration);
    setCommonFields(info, path, type);
    return true;
}

}  // namespace

bool readMediaInfo(const char* path, MediaInfo& info)
{
    if (!path)
        return false;
    const std::string type = typeOf(path);
    if (type == "WAV")
        return readWavInfo(path, type, info);
    if (type == "MP3" || type == "WMA")
        return readCompressedInfo(path, type, info);
    return false;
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
