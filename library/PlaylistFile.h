#pragma once
// The ".mxp" file: the Playlist block, little-endian, each field stored for all 256 slots
// together (slot 0 first), no magic and no version. 8 + 256 x 5004 = 1281032 bytes.
#include "engine/FileWrites.h"
#include "library/Playlist.h"

#include <cstdint>
#include <vector>

namespace mxp {
inline constexpr size_t TopRow = 0;
inline constexpr size_t Count = 4;
inline constexpr size_t ReservedA = 8;
inline constexpr size_t Selected = 1032;
inline constexpr size_t Present = 2056;
inline constexpr size_t Folder = 3080;
inline constexpr size_t Path = 265224;
inline constexpr size_t Title = 527368;
inline constexpr size_t Artist = 592904;
inline constexpr size_t ReservedText = 658440;
inline constexpr size_t ReservedB = 1182728;
inline constexpr size_t Genre = 1183752;
inline constexpr size_t Duration = 1249288;
inline constexpr size_t Bpm = 1251336;
inline constexpr size_t DetectedBpm = 1253384;
inline constexpr size_t BpmKnown = 1255432;
inline constexpr size_t Scanning = 1256456;
inline constexpr size_t ReservedC = 1257480;
inline constexpr size_t ScanProgress = 1258504;
inline constexpr size_t Regions = 1260552;
inline constexpr size_t FileSize = 1281032;
}  // namespace mxp

// The block as file bytes (always mxp::FileSize of them).
std::vector<uint8_t> packPlaylist(const Playlist& list);
// Reads file bytes over a block: a shorter image changes only the fields it covers, a longer
// one is cut. Afterwards the block is made safe (see mendPlaylist). Returns what was mended.
int unpackPlaylist(const uint8_t* bytes, size_t size, Playlist& list);

// What mendPlaylist found, as bit flags.
enum PlaylistMend : int {
    MendNone = 0,
    MendCount = 1,      // count above 256, cut to 256
    MendTopRow = 2,     // topRow beyond the list or not a multiple of 9
    MendText = 4,       // a text field without its terminating NUL
};
// Makes a block read from disk safe to use: nothing may read past a slot or a field.
int mendPlaylist(Playlist& list);

// Writes the block to a file in one piece, whole or not at all: the old file stays as it
// was until the new one is complete. 0, or the errno value of the failure.
WriteError writePlaylistFile(const std::string& path, const Playlist& list);
// Reads up to 1281032 bytes of a file over the block (mended); false when it cannot be opened.
bool readPlaylistFile(const std::string& path, Playlist& list);
