// pool.dat of arbitrary bytes: every whole record is read, the first record is found by its
// own path, and importing that path takes the record into the play list with every text
// ended; the pool window's texts are made of each record.
#include "fuzz/FuzzFile.h"
#include "library/Import.h"
#include "library/MediaPool.h"
#include "library/Playlist.h"
#include "library/PoolIndex.h"
#include "library/ReportList.h"
#include "ui/TextHelpers.h"

#include <cstdlib>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    fuzzHome();
    if (!writeFuzzFileAt(poolPath(), data, size))
        return 0;
    poolIndexForget();  // pool.dat was replaced from outside
    const std::vector<PoolRecord> records = readPool();
    if (records.size() != size / sizeof(PoolRecord))
        std::abort();
    for (const PoolRecord& r : records) {
        (void)recordText(r.path);
        (void)recordText(r.title);
        (void)recordText(r.artist);
        (void)recordText(r.genre);
        (void)durationText(std::int64_t(r.duration));
        (void)fixedToText(r.bpm, 2);
    }
    if (records.empty())
        return 0;
    char path[sizeof records[0].path + 1] = {};
    std::memcpy(path, records[0].path, sizeof records[0].path);
    long index = -1;
    if (!findPoolRecord(path, &index) || index != 0)
        std::abort();
    std::memset(&ThePlaylist, 0, sizeof ThePlaylist);
    if (*path && importFile(path, 0) == ImportAdded) {
        const PlaylistEntry& e = ThePlaylist.entries[0];
        if (!std::memchr(e.path, 0, sizeof e.path) || !std::memchr(e.title, 0, sizeof e.title) ||
            !std::memchr(e.artist, 0, sizeof e.artist) || !std::memchr(e.genre, 0, sizeof e.genre))
            std::abort();
    }
    return 0;
}
