/*
 * Fills the hook table shellServices with functions that reach the media pool and the play list,
 * so the engine calls them through pointers and needs no library types. The adapters in between
 * translate: number flags become bool, and region bounds change between unsigned and signed
 * 64-bit. The play list hooks work directly on ThePlaylist, and storing a region also marks the
 * list as modified.
 */
#include "library/DeckLoaderBinding.h"

#include "engine/MediaInfo.h"
#include "engine/ShellServices.h"
#include "library/MediaPool.h"
#include "library/Playlist.h"
#include "ui/Settings.h"
#include "ui/TextHelpers.h"
#include "ui/UserDialogs.h"

#include <cstdio>

namespace {

// Without a pool record, bpm and bpmKnown are left untouched, so the result must be checked before
// they are used.
bool findPoolTempo(const char* path, double& bpm, bool& bpmKnown)
{
    const std::optional<PoolRecord> record = findPoolRecord(path);
    if (!record)
        return false;
    bpm = record->bpm;
    bpmKnown = record->bpmKnown != 0;
    return true;
}

void addPoolRecord(const MediaInfo& info, double bpm)
{
    PoolRecord record{};
    std::snprintf(record.path, sizeof record.path, "%s", info.path);
    std::snprintf(record.title, sizeof record.title, "%s", info.title);
    std::snprintf(record.artist, sizeof record.artist, "%s", info.artist);
    std::snprintf(record.genre, sizeof record.genre, "%s", info.genre);
    // A negative length would wrap to a huge unsigned number, so it is stored as 0.
    record.duration = info.duration > 0 ? uint64_t(info.duration) : 0;
    record.bpm = bpm;
    record.bpmKnown = 1;
    appendPoolRecord(record);
}

bool playlistEntry(uint32_t index, DeckEntryInfo& out)
{
    // The index must pass both the entry count and the size of the fixed array.
    if (index >= ThePlaylist.count || index >= PlaylistSlots)
        return false;
    const PlaylistEntry& e = ThePlaylist.entries[index];
    out.bpm = e.bpm;
    out.bpmKnown = e.bpmKnown != 0;
    for (int r = 0; r < 5; ++r) {
        out.regions[r][0] = int64_t(e.regions[r][0]);
        out.regions[r][1] = int64_t(e.regions[r][1]);
    }
    return true;
}

void storePlaylistRegion(uint32_t index, int k, int64_t start, int64_t end)
{
    if (index >= uint32_t(PlaylistSlots) || k < 0 || k > 4)
        return;
    ThePlaylist.entries[index].regions[k][0] = uint64_t(start);
    ThePlaylist.entries[index].regions[k][1] = uint64_t(end);
    PlaylistModified = true;
}

}  // namespace

void bindDeckLoaderToLibrary()
{
    shellServices.findPoolTempo = &findPoolTempo;
    shellServices.addPoolRecord = &addPoolRecord;
    shellServices.playlistEntry = &playlistEntry;
    shellServices.storePlaylistRegion = &storePlaylistRegion;
    shellServices.showMessage = [](const char* text, const char* caption) { showMessage(nullptr, text, caption); };
    shellServices.durationText = &durationText;
}
