// The ".mxp" file layout: the in-memory block keeps one record per slot, the file keeps each
// field for all slots together. Packing walks the fields in file order, so the offsets
// below are checked against the table at compile time.
#include "library/PlaylistFile.h"

#include "engine/FileWrites.h"
#include "engine/RegularFile.h"

#include <algorithm>
#include <bit>
#include <cstdio>
#include <cstring>

namespace {

constexpr size_t S = PlaylistSlots;

// Each field, its size per slot and its file offset, in file order.
constexpr size_t fieldEnd(size_t offset, size_t perSlot) { return offset + S * perSlot; }
static_assert(fieldEnd(mxp::ReservedA, 4) == mxp::Selected);
static_assert(fieldEnd(mxp::Selected, 4) == mxp::Present);
static_assert(fieldEnd(mxp::Present, 4) == mxp::Folder);
static_assert(fieldEnd(mxp::Folder, 1024) == mxp::Path);
static_assert(fieldEnd(mxp::Path, 1024) == mxp::Title);
static_assert(fieldEnd(mxp::Title, 256) == mxp::Artist);
static_assert(fieldEnd(mxp::Artist, 256) == mxp::ReservedText);
static_assert(fieldEnd(mxp::ReservedText, 2048) == mxp::ReservedB);
static_assert(fieldEnd(mxp::ReservedB, 4) == mxp::Genre);
static_assert(fieldEnd(mxp::Genre, 256) == mxp::Duration);
static_assert(fieldEnd(mxp::Duration, 8) == mxp::Bpm);
static_assert(fieldEnd(mxp::Bpm, 8) == mxp::DetectedBpm);
static_assert(fieldEnd(mxp::DetectedBpm, 8) == mxp::BpmKnown);
static_assert(fieldEnd(mxp::BpmKnown, 4) == mxp::Scanning);
static_assert(fieldEnd(mxp::Scanning, 4) == mxp::ReservedC);
static_assert(fieldEnd(mxp::ReservedC, 4) == mxp::ScanProgress);
static_assert(fieldEnd(mxp::ScanProgress, 8) == mxp::Regions);
static_assert(fieldEnd(mxp::Regions, 80) == mxp::FileSize);
static_assert(mxp::FileSize == 8 + S * 5004);

static_assert(sizeof(PlaylistEntry::folder) == 1024 && sizeof(PlaylistEntry::path) == 1024);
static_assert(sizeof(PlaylistEntry::title) == 256 && sizeof(PlaylistEntry::artist) == 256);
static_assert(sizeof(PlaylistEntry::reservedText) == 2048 && sizeof(PlaylistEntry::genre) == 256);
static_assert(sizeof(PlaylistEntry::regions) == 80);
static_assert(sizeof(double) == 8 && sizeof(float) == 4);
// The file is little-endian and so is every machine this runs on; memcpy keeps the bytes.
static_assert(std::endian::native == std::endian::little);

// Visits every field of a slot with its file offset; the same walk packs and unpacks.
template <typename Entry, typename Visit>
void forEachField(Entry& e, Visit visit)
{
    visit(mxp::ReservedA, &e.reservedA, sizeof e.reservedA);
    visit(mxp::Selected, &e.selected, sizeof e.selected);
    visit(mxp::Present, &e.present, sizeof e.present);
    visit(mxp::Folder, e.folder, sizeof e.folder);
    visit(mxp::Path, e.path, sizeof e.path);
    visit(mxp::Title, e.title, sizeof e.title);
    visit(mxp::Artist, e.artist, sizeof e.artist);
    visit(mxp::ReservedText, e.reservedText, sizeof e.reservedText);
    visit(mxp::ReservedB, &e.reservedB, sizeof e.reservedB);
    visit(mxp::Genre, e.genre, sizeof e.genre);
    visit(mxp::Duration, &e.duration, sizeof e.duration);
    visit(mxp::Bpm, &e.bpm, sizeof e.bpm);
    visit(mxp::DetectedBpm, &e.detectedBpm, sizeof e.detectedBpm);
    visit(mxp::BpmKnown, &e.bpmKnown, sizeof e.bpmKnown);
    visit(mxp::Scanning, &e.scanning, sizeof e.scanning);
    visit(mxp::ReservedC, &e.reservedC, sizeof e.reservedC);
    visit(mxp::ScanProgress, &e.scanProgress, sizeof e.scanProgress);
    visit(mxp::Regions, e.regions, sizeof e.regions);
}

bool terminate(char* field, size_t size)
{
    if (std::memchr(field, 0, size))
        return false;
    field[size - 1] = 0;
    return true;
}

}  // namespace

std::vector<uint8_t> packPlaylist(const Playlist& list)
{
    std::vector<uint8_t> out(mxp::FileSize);
    std::memcpy(&out[mxp::TopRow], &list.topRow, 4);
    std::memcpy(&out[mxp::Count], &list.count, 4);
    for (size_t i = 0; i < S; ++i)
        forEachField(list.entries[i], [&](size_t offset, const void* field, size_t size) {
            std::memcpy(&out[offset + i * size], field, size);
        });
    return out;
}

int unpackPlaylist(const uint8_t* bytes, size_t size, Playlist& list)
{
    if (size > mxp::FileSize)
        size = mxp::FileSize;
    // Bytes beyond a short image leave the block as it was: copy only what lies inside.
    auto take = [&](size_t offset, void* field, size_t n) {
        if (offset >= size)
            return;
        std::memcpy(field, bytes + offset, std::min(n, size - offset));
    };
    take(mxp::TopRow, &list.topRow, 4);
    take(mxp::Count, &list.count, 4);
    for (size_t i = 0; i < S; ++i)
        forEachField(list.entries[i], [&](size_t offset, void* field, size_t n) {
            take(offset + i * n, field, n);
        });
    return mendPlaylist(list);
}

int mendPlaylist(Playlist& list)
{
    int mended = MendNone;
    if (list.count > S) {
        list.count = S;
        mended |= MendCount;
    }
    // Moving to the bottom leaves topRow at count rounded down to a page, so that is the last
    // page a list may show; the panel stops at count.
    const uint32_t lastTop = list.count / PlaylistRows * PlaylistRows;
    if (list.topRow > lastTop || list.topRow % PlaylistRows) {
        list.topRow = std::min(list.topRow, lastTop) / PlaylistRows * PlaylistRows;
        mended |= MendTopRow;
    }
    for (PlaylistEntry& e : list.entries) {
        bool cut = false;
        cut |= terminate(e.folder, sizeof e.folder);
        cut |= terminate(e.path, sizeof e.path);
        cut |= terminate(e.title, sizeof e.title);
        cut |= terminate(e.artist, sizeof e.artist);
        cut |= terminate(e.genre, sizeof e.genre);
        if (cut)
            mended |= MendText;
    }
    return mended;
}

WriteError writePlaylistFile(const std::string& path, const Playlist& list)
{
    const std::vector<uint8_t> bytes = packPlaylist(list);
    return replaceFile(path, bytes.data(), bytes.size());
}

bool readPlaylistFile(const std::string& path, Playlist& list)
{
    std::FILE* f = openRegularFile(path.c_str());
    if (!f)
        return false;
    std::vector<uint8_t> bytes(mxp::FileSize);
    const size_t got = std::fread(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
    unpackPlaylist(bytes.data(), got, list);
    return true;
}
