// importFile: one media file into the next free slot of the play list.
#include "library/Import.h"

#include "engine/AudioFileTypes.h"
#include "engine/MediaInfo.h"
#include "engine/PathText.h"
#include "engine/WavFile.h"
#include "library/GenreList.h"
#include "library/MediaPool.h"
#include "library/Playlist.h"
#include "ui/ImportProgressWindow.h"
#include "ui/Settings.h"

#include <QCoreApplication>

#include <algorithm>
#include <cstdio>
#include <cstring>

std::vector<std::string> NotLoadedList;

namespace {

int notLoaded(const char* path)
{
    const std::string p = path;
    // Inserting at upper_bound keeps the list sorted by full path without a later sort; a path
    // already there is entered again behind its equal.
    NotLoadedList.insert(std::upper_bound(NotLoadedList.begin(), NotLoadedList.end(), p), p);
    return ImportUnreadable;
}

// Makes each region span the whole file, from 0 to the duration, so e.duration must be set before
// the call.
void setAllRegionEnds(PlaylistEntry& e)
{
    for (auto& region : e.regions) {
        region[0] = 0;
        region[1] = e.duration;
    }
}

// Tags and length of a file the media runtime decodes; false when it cannot open the file.
bool readDecodedTags(const char* path, PlaylistEntry& e)
{
    const std::optional<MediaTagSet> tags = readMediaTags(path);
    if (!tags)
        return false;
    copyTextField(e.artist, sizeof e.artist, tags->artist.c_str());
    // A file without a title tag is listed under its file name without the extension.
    copyTextField(e.title, sizeof e.title,
                  !tags->title.empty() ? tags->title.c_str() : nameWithoutExtension(path).c_str());
    // This may add the tag to genres.txt as a new genre, so importing can change the genre list.
    spellGenre(tags->genre.c_str(), e.genre, sizeof e.genre);
    e.duration = uint64_t(std::max<int64_t>(0, tags->duration));
    setAllRegionEnds(e);
    return true;
}

bool readWavTags(const char* path, PlaylistEntry& e)
{
    WavReaderPtr wav = openWav(path);
    // Format tag 1 is plain PCM. Anything else, samples of more than 16 bits, or less than 2048
    // bytes of audio makes the file count as unreadable.
    if (!wav || wav->format.formatTag != 1 || wav->dataBytes < 2048 || wav->format.bitsPerSample > 16)
        return false;
    copyTextField(e.title, sizeof e.title, nameWithoutExtension(path).c_str());
    e.duration = wavDuration(wav->format.samplesPerSec, wav->dataBytes, wav->format.blockAlign);
    setAllRegionEnds(e);
    return true;
}

void fromPoolRecord(const PoolRecord& r, PlaylistEntry& e)
{
    copyTextField(e.title, sizeof e.title, r.title);
    copyTextField(e.artist, sizeof e.artist, r.artist);
    copyTextField(e.genre, sizeof e.genre, r.genre);
    copyTextField(e.path, sizeof e.path, r.path);
    e.bpm = r.bpm;
    // The pool keeps a single tempo, which serves both as the current one and as the one Restore
    // in the properties window returns to.
    e.detectedBpm = r.bpm;
    e.duration = r.duration;
    e.bpmKnown = r.bpmKnown;
    setAllRegionEnds(e);
}

}  // namespace

// The checks run from cheap to costly: room in the list, a path already listed, the pool, and only
// then the file itself. New data is gathered in a separate entry and copied to the slot after
// reading has succeeded, so an unreadable file changes neither the slot nor the count.
int importFile(const char* path, int n)
{
    if (ImportProgressWindow* window = importProgressWindow()) {
        window->show();
        window->setWindowTitle(QStringLiteral(" Adding File To Playlist ..."));
        window->setFileText(fileNameOf(path));
        window->setOverallRange(importTotal());
        // The import holds the main thread, so pending events are handled here to let the window
        // paint and react to clicks.
        QCoreApplication::processEvents();
    }
    if (ThePlaylist.count >= PlaylistSlots)
        return ImportListFull;
    // Paths are compared byte by byte, so the same file reached by another spelling of its path
    // counts as a different one.
    for (const PlaylistEntry& e : ThePlaylist.entries)
        if (e.present == 1 && std::strcmp(e.path, path) == 0)
            return ImportAlreadyListed;

    const uint32_t slot = ThePlaylist.count;
    PlaylistEntry& e = ThePlaylist.entries[slot];
    if (const std::optional<PoolRecord> known = findPoolRecord(path)) {
        // fromPoolRecord sets only some of the fields; clearing first keeps remains of an earlier
        // entry in this slot out of the others.
        std::memset(&e, 0, sizeof e);
        fromPoolRecord(*known, e);
    } else {
        PlaylistEntry fresh{};
        const AudioRoute route = audioRouteOf(path);
        const bool read = route == AudioRoute::MediaRuntime ? readDecodedTags(path, fresh)
                          : route == AudioRoute::OwnWav     ? readWavTags(path, fresh)
                                                            : false;
        if (!read)
            return notLoaded(path);
        fresh.bpmKnown = 0;
        ImportProgressWindow* window = importProgressWindow();
        if (window && (window->skipRequested || Settings.autoScanEnabled))
            window->setProgress(0);
        copyTextField(fresh.path, sizeof fresh.path, path);
        e = fresh;
        // With the record in the pool, a later import of the same path takes the branch above and
        // need not read the file.
        appendPoolRecord(poolRecordFromEntry(e));
    }
    e.selected = 1;
    e.present = 1;

    ThePlaylist.count = slot + 1;
    // Integer division rounds down to the first row of the page that holds the new entry: with 20
    // rows, slot 45 would give 40.
    ThePlaylist.topRow = slot / PlaylistRows * PlaylistRows;
    PlaylistModified = true;
    if (ImportProgressWindow* window = importProgressWindow()) {
        char percent[32];
        const double total = importTotal();
        // Equals 100 * (n + 1) / total, cut to a whole number: the fifth of ten files (n = 4)
        // gives 50, the first of three gives 33.
        std::snprintf(percent, sizeof percent, "%d %%", int(100.0 / (total / (n + 1))));
        window->setOverall(n + 1, percent);
    }
    redrawPlaylist();
    return ImportAdded;
}
