// settings.dat of arbitrary bytes, read as the program reads it (a shorter file leaves zero
// bytes), then repaired: a repaired record needs no second repair, its texts end inside
// their fields, and the genre list bound to it stays inside its area.
#include "library/GenreList.h"
#include "ui/Settings.h"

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
    static SettingsRecord record;
    std::memset(&record, 0, sizeof record);
    // The first two bytes choose the device counts the repair checks against.
    const int outputs = size > 0 ? data[0] % 8 : 0;
    const int inputs = size > 1 ? data[1] % 8 : 0;
    std::memcpy(&record, data, size < sizeof record ? size : sizeof record);
    repairSettings(record, outputs, inputs);
    if (repairSettings(record, outputs, inputs) != 0)
        std::abort();
    mustEnd(record.exportSourceLabel);
    mustEnd(record.exportSourcePath);
    mustEnd(record.exportFolder);
    mustEnd(record.songFolder);
    mustEnd(record.searchFolder);
    mustEnd(record.playlistFile);
    mustEnd(record.lastSamplePath);
    bindGenreList(record.genreArea, &record.genreCount);
    const char* end = record.genreArea + sizeof record.genreArea;
    if (record.genreCount > 0) {
        const char* last = genreAt(record.genreCount - 1);
        if (!last || last >= end || genreAt(record.genreCount) != nullptr)
            std::abort();
    }
    return 0;
}
