#include "engine/WavFile.h"

#include "engine/RealTime.h"
#include "engine/RegularFile.h"

#include <climits>
#include <cstring>
#include <sys/types.h>

namespace {

std::uint32_t le32(const unsigned char* p)
{
    return std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16 | std::uint32_t(p[3]) << 24;
}

void putLe16(unsigned char* p, std::uint16_t v)
{
    p[0] = static_cast<unsigned char>(v);
    p[1] = static_cast<unsigned char>(v >> 8);
}

void putLe32(unsigned char* p, std::uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        p[i] = static_cast<unsigned char>(v >> (8 * i));
}

std::int64_t lengthOf(std::FILE* f)
{
    if (fseeko(f, 0, SEEK_END) != 0)
        return -1;
    return ftello(f);
}

bool readAt(std::FILE* f, std::int64_t offset, void* to, std::size_t bytes)
{
    return fseeko(f, static_cast<off_t>(offset), SEEK_SET) == 0 && std::fread(to, 1, bytes, f) == bytes;
}

// Finds the first chunk with the given id among the chunks of the "WAVE" form, which
// start at offset 12. Sets the offset of its data and its claimed size.
bool findChunk(std::FILE* f, std::int64_t fileLength, const char* id, std::int64_t& dataAt, std::uint32_t& size)
{
    std::int64_t pos = 12;
    unsigned char header[8];
    while (pos + 8 <= fileLength) {
        if (!readAt(f, pos, header, 8))
            return false;
        std::uint32_t claimed = le32(header + 4);
        if (std::memcmp(header, id, 4) == 0) {
            dataAt = pos + 8;
            size = claimed;
            return true;
        }
        pos += 8 + std::int64_t(claimed) + (claimed & 1);
    }
    return false;
}

// Reads the first 18 bytes of the "fmt " chunk (the rest zero when the chunk is shorter).
bool readFormatChunk(std::FILE* f, std::int64_t length, WavFormat& format)
{
    unsigned char riff[12];
    std::int64_t fmtAt = 0;
    std::uint32_t fmtSize = 0;
    if (length < 12 || !readAt(f, 0, riff, 12) || std::memcmp(riff, "RIFF", 4) != 0 ||
        std::memcmp(riff + 8, "WAVE", 4) != 0 || !findChunk(f, length, "fmt ", fmtAt, fmtSize) || fmtSize < 16)
        return false;
    format = WavFormat{};
    std::size_t fmtBytes = fmtSize < sizeof format ? fmtSize : sizeof format;
    return readAt(f, fmtAt, &format, fmtBytes);
}

// True when the bytes at `at` read as the header of another chunk that fits in the file:
// four printable characters and a size within what follows. Sample data hardly ever does.
bool chunkFollows(std::FILE* f, std::int64_t at, std::int64_t fileLength)
{
    unsigned char header[8];
    if (at + 8 > fileLength || !readAt(f, at, header, 8))
        return false;
    for (int i = 0; i < 4; ++i)
        if (header[i] < 0x20 || header[i] > 0x7E)
            return false;
    return at + 8 + std::int64_t(le32(header + 4)) <= fileLength;
}

}  // namespace

bool ownReaderTakes(const WavFormat& f)
{
    // A block align that contradicts bits and channels would make every caller's frame
    // arithmetic wrong (or divide by zero), so such a header is refused with the rest.
    return f.formatTag == WavFormatPcm && (f.bitsPerSample == 8 || f.bitsPerSample == 16) &&
           (f.channels == 1 || f.channels == 2) && f.samplesPerSec >= 2000 && f.samplesPerSec <= 88200 &&
           f.blockAlign == f.channels * (f.bitsPerSample / 8);
}

std::optional<WavFormat> readWavFormat(const char* path)
{
    std::FILE* f = openRegularFile(path);
    if (!f)
        return std::nullopt;
    WavFormat format;
    const bool read = readFormatChunk(f, lengthOf(f), format);
    std::fclose(f);
    if (!read)
        return std::nullopt;
    return format;
}

WavReader::~WavReader()
{
    if (file)
        std::fclose(file);
}

std::int32_t fileSize(const char* path)
{
    // Only the length is wanted, so the file is opened for reading: a read-only file has a
    // size too.
    std::FILE* f = openRegularFile(path);
    if (!f)
        return 0;
    std::int64_t length = lengthOf(f);
    std::fclose(f);
    if (length < 0)
        return 0;
    return length > INT32_MAX ? INT32_MAX : static_cast<std::int32_t>(length);
}

namespace {

WavReaderPtr openWavWith(const char* path, FileAccess access)
{
    auto reader = std::make_unique<WavReader>();
    reader->file = openRegularFile(path, access);
    if (!reader->file)
        return nullptr;
    reader->writable = access == FileAccess::ReadWrite;
    std::FILE* f = reader->file;

    std::int64_t length = lengthOf(f);
    WavFormat format;
    if (length < 45 || !readFormatChunk(f, length, format) || !ownReaderTakes(format))
        return nullptr;
    std::int64_t dataAt = 0;
    std::uint32_t dataSize = 0;
    if (!findChunk(f, length, "data", dataAt, dataSize) || dataAt > UINT32_MAX)
        return nullptr;

    std::int64_t held = length - dataAt;
    if (held < 0)
        held = 0;
    if (held > UINT32_MAX)
        held = UINT32_MAX;
    // A writer that never came back to fill in its sizes (a killed export or recording)
    // leaves 0: the audio that follows runs to the end of the file.
    if (dataSize == 0 && held > 0 && !chunkFollows(f, dataAt, length))
        dataSize = UINT32_MAX;
    reader->format = format;
    reader->dataOffset = static_cast<std::uint32_t>(dataAt);
    reader->dataBytes = dataSize < held ? dataSize : static_cast<std::uint32_t>(held);
    if (fseeko(f, static_cast<off_t>(dataAt), SEEK_SET) != 0)
        return nullptr;
    return reader;
}

}  // namespace

WavReaderPtr openWav(const char* path) { return openWavWith(path, FileAccess::Read); }

WavReaderPtr openWavForUpdate(const char* path) { return openWavWith(path, FileAccess::ReadWrite); }

void closeWav(WavReaderPtr& reader) { reader.reset(); }

void makeWavHeader(unsigned char (&header)[WavHeaderBytes], std::uint32_t sampleRate, std::uint16_t bits,
                   std::uint16_t channels, std::uint32_t dataBytes)
{
    std::memset(header, 0, sizeof header);
    std::memcpy(header, "RIFF", 4);
    std::memcpy(header + 8, "WAVEfmt ", 8);
    std::memcpy(header + 36, "data", 4);
    // The 44100 Hz 16-bit stereo template, then bytes 16 to 35 for the requested format.
    auto writeFormat = [&](std::uint32_t rate, std::uint16_t b, std::uint16_t ch, std::uint16_t align) {
        putLe32(header + 16, 16);
        putLe16(header + 20, WavFormatPcm);
        putLe16(header + 22, ch);
        putLe32(header + 24, rate);
        putLe32(header + 28, std::uint32_t(align) * rate);
        putLe16(header + 32, align);
        putLe16(header + 34, b);
    };
    writeFormat(44100, 16, 2, 4);
    writeFormat(sampleRate, bits, channels, static_cast<std::uint16_t>(((bits / 8) % 4) * channels));
    putLe32(header + 4, dataBytes + 36);
    putLe32(header + 40, dataBytes);
    if (dataBytes == 0)
        putLe32(header + 4, 0);
}

bool createWav(const char* path, std::uint32_t sampleRate, std::uint16_t bits, std::uint16_t channels)
{
    guardNotRealTime(RealTimeOffence::FileAccess);
    std::FILE* f = std::fopen(path, "wb+");
    if (!f)
        return false;
    unsigned char header[WavHeaderBytes];
    makeWavHeader(header, sampleRate, bits, channels, 0);
    bool ok = std::fwrite(header, 1, sizeof header, f) == sizeof header;
    return std::fclose(f) == 0 && ok;
}

bool finishWav(const char* path)
{
    guardNotRealTime(RealTimeOffence::FileAccess);
    std::FILE* f = std::fopen(path, "rb+");
    if (!f)
        return false;
    std::int64_t length = lengthOf(f);
    bool ok = length >= 44;
    if (ok) {
        // Beyond 4 GiB the sizes cannot be told; they stay at the largest a RIFF size holds.
        std::int64_t n = length - 44;
        if (n > std::int64_t(UINT32_MAX) - 36)
            n = std::int64_t(UINT32_MAX) - 36;
        unsigned char size[4];
        putLe32(size, static_cast<std::uint32_t>(n));
        ok = fseeko(f, 40, SEEK_SET) == 0 && std::fwrite(size, 1, 4, f) == 4;
        putLe32(size, static_cast<std::uint32_t>(n + 36));
        ok = ok && fseeko(f, 4, SEEK_SET) == 0 && std::fwrite(size, 1, 4, f) == 4;
    }
    return std::fclose(f) == 0 && ok;
}
