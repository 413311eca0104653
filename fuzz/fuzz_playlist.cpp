// A play-list file (.mxp) of arbitrary bytes over a block that already holds a list: after
// the read every count, row and text must be safe for the panel, the sort and the loader.
#include "library/PlaylistFile.h"
#include "ui/TextHelpers.h"

#include <cstdlib>
#include <cstring>

namespace {

template <std::size_t N>
void mustEnd(const char (&field)[N])
{
    if (!std::memchr(field, 0, N))
        std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static Playlist list;
    std::memset(&list, 0x41, sizeof list);  // what a shorter file leaves shows through
    unpackPlaylist(data, size, list);
    if (list.count > std::uint32_t(PlaylistSlots) || list.topRow % PlaylistRows != 0 ||
        list.topRow >= std::uint32_t(PlaylistSlots))
        std::abort();
    if (mendPlaylist(list) != MendNone)  // one mend leaves nothing to mend
        std::abort();
    for (const PlaylistEntry& e : list.entries) {
        mustEnd(e.folder);
        mustEnd(e.path);
        mustEnd(e.title);
        mustEnd(e.artist);
        mustEnd(e.genre);
        // The texts the panel and the sort make of an entry.
        (void)durationText(std::int64_t(e.duration));
        (void)paddedFixedText(e.bpm, 3, 1);
        (void)fixedToText(e.scanProgress, 1);
        for (const auto& region : e.regions)
            (void)clockText(std::int64_t(region[1]));
    }
    return 0;
}
