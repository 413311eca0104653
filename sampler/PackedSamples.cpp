/*
 * Packs named blocks of bytes into one archive and unpacks such an archive into files. Both
 * directions must keep the same record layout. Unpacking checks what is left before each read and
 * returns the counts so far, with complete still false, when a record is cut short.
 */
#include "sampler/PackedSamples.h"

#include "engine/FileWrites.h"

#include <cstring>

namespace {

// The slash test covers absolute paths too; a name like a..b.wav is also refused.
bool leavesFolder(const std::string& name)
{
    return name.find('/') != std::string::npos || name.find("..") != std::string::npos;
}

bool writeWhole(const std::string& path, const std::uint8_t* bytes, std::size_t count)
{
    // The shipped sounds can be unpacked again: no flush for each of them.
    return replaceFile(path, bytes, count, false) == 0;
}

}  // namespace

// `at` never passes size, so size - at cannot wrap.
UnpackResult unpackSamples(const std::uint8_t* data, std::size_t size, const std::string& folder)
{
    UnpackResult result;
    std::size_t at = 0;
    while (at < size) {
        const void* nul = std::memchr(data + at, 0, size - at);
        if (!nul)
            return result;
        std::size_t nameEnd = static_cast<const std::uint8_t*>(nul) - data;
        std::string name(reinterpret_cast<const char*>(data + at), nameEnd - at);
        if (name.empty()) {
            // Skipped records do not stand in the way of complete; failed ones do.
            result.complete = result.failed == 0;
            return result;
        }
        at = nameEnd + 1;
        if (size - at < 4)
            return result;
        std::uint32_t count = std::uint32_t(data[at]) | std::uint32_t(data[at + 1]) << 8 |
                              std::uint32_t(data[at + 2]) << 16 | std::uint32_t(data[at + 3]) << 24;
        at += 4;
        if (size - at < count)
            return result;
        if (leavesFolder(name)) {
            ++result.skipped;
        } else {
            if (writeWhole(folder + name, data + at, count))
                ++result.written;
            else
                ++result.failed;
        }
        // Also done after a skipped or failed record, so the next name is found.
        at += count;
    }
    return result;
}

std::vector<std::uint8_t> packSamples(const std::vector<PackedSample>& records)
{
    std::vector<std::uint8_t> out;
    for (const PackedSample& record : records) {
        out.insert(out.end(), record.name.begin(), record.name.end());
        out.push_back(0);
        std::uint32_t count = static_cast<std::uint32_t>(record.content.size());
        // Low byte first: 300 is stored as 44, 1, 0, 0.
        for (int shift = 0; shift < 32; shift += 8)
            out.push_back(static_cast<std::uint8_t>(count >> shift));
        out.insert(out.end(), record.content.begin(), record.content.end());
    }
    // The end record is an empty name, so its NUL alone is enough.
    out.push_back(0);
    return out;
}
