// Filling the recordings and saved play-lists lists from their folders.
#include "ui/FileLists.h"

#include "engine/MediaInfo.h"
#include "engine/ProgramFolder.h"
#include "engine/WavFile.h"

#include <QString>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <vector>

RecordingsListRecord RecordingsList;
SavedPlaylistListRecord SavedPlaylistList;

namespace {

// Only a to z are changed, so the bytes of UTF-8 letters beyond ASCII stay as they are and the
// result does not depend on the locale.
std::string upper(std::string text)
{
    for (char& c : text)
        if (c >= 'a' && c <= 'z')
            c = char(c - 'a' + 'A');
    return text;
}

bool accepts(const std::string& name, const char* extensions)
{
    if (std::strcmp(extensions, "*.*") == 0)
        return true;
    if (name.size() < 3)
        return false;
    const std::string tail = upper(name.substr(name.size() - 3));
    const std::string groups = upper(extensions);
    // Groups start every four characters: in "WAV MXP" the loop compares WAV at 0 and MXP at 4.
    // The fourth character is a separator and is not compared.
    for (size_t i = 0; i + 3 <= groups.size(); i += 4)
        if (groups.compare(i, 3, tail) == 0)
            return true;
    return false;
}

void copyText(char* field, size_t size, const std::string& text)
{
    std::memset(field, 0, size);
    // Text longer than the field is cut to size - 1 bytes, so the cleared last byte stays as the
    // terminating NUL.
    std::memcpy(field, text.data(), std::min(text.size(), size - 1));
}

// Walks one folder; returns true when the callback asked to stop.
bool listOne(const std::filesystem::path& dir, const char* extensions, const ListFolderCallback& callback,
             bool noRecurse, int& item)
{
    namespace fs = std::filesystem;
    std::error_code error;
    std::vector<fs::directory_entry> entries;
    // An error on opening or advancing ends the loop without throwing; a folder that cannot be
    // opened yields no entries and no callbacks.
    for (fs::directory_iterator it(dir, error), end; !error && it != end; it.increment(error))
        entries.push_back(*it);
    // Directory order is arbitrary on Linux; the lists show names in their letter order.
    std::sort(entries.begin(), entries.end(), [](const fs::directory_entry& a, const fs::directory_entry& b) {
        return QString::fromStdString(a.path().filename().string())
                   .compare(QString::fromStdString(b.path().filename().string()), Qt::CaseInsensitive) < 0;
    });
    std::string folder = dir.string();
    if (folder.empty() || folder.back() != '/')
        folder += '/';
    for (const fs::directory_entry& entry : entries) {
        const std::string name = entry.path().filename().string();
        std::error_code kindError;
        if (entry.is_directory(kindError)) {
            // A linked folder is not entered: links back up the tree (/proc/self/root) would
            // make a walk from "/" endless.
            if (!noRecurse && !entry.is_symlink(kindError) &&
                listOne(entry.path(), extensions, callback, noRecurse, item))
                return true;
            continue;
        }
        // Only regular files are files to list: a named pipe, a socket or a device named
        // like one would stop the walk in its reader.
        if (!entry.is_regular_file(kindError))
            continue;
        // Rejected files are reported too, with item -1. The counter is shared by reference with
        // the sub-folder calls, so accepted files are numbered in one run across the whole walk.
        const bool ok = accepts(name, extensions);
        if (callback(ok ? item : -1, folder + name, folder, name, ok))
            return true;
        if (ok)
            ++item;
    }
    return false;
}

// The caller must keep item below Capacity; nothing is checked here.
template <int N>
void fillItem(FileList<N>& list, int item, const std::string& folder, const std::string& name)
{
    list.present[item] = 1;
    copyText(list.name[item], sizeof list.name[item], name);
    copyText(list.folder[item], sizeof list.folder[item], folder);
}

}  // namespace

void listFolder(const std::string& folder, const char* extensions, const ListFolderCallback& callback,
                bool noRecurse)
{
    std::string dir = folder;
    // Trailing slashes are removed so that listOne adds exactly one back: "/music//" becomes
    // "/music", while the root stays "/".
    while (dir.size() > 1 && dir.back() == '/')
        dir.pop_back();
    int item = 0;
    listOne(dir, extensions, callback, noRecurse, item);
}

std::string recordingsFolder() { return programFolder() + "RECORDINGS/"; }
std::string playlistFolder() { return programFolder() + "PLAYLIST/"; }

void refreshRecordings()
{
    // Clearing the whole record also resets the selection, the scroll position and the durations,
    // which fillItem does not touch.
    std::memset(&RecordingsList, 0, sizeof RecordingsList);
    listFolder(recordingsFolder(), "WAV", [](int item, const std::string& fullPath, const std::string& folder,
                                              const std::string& name, bool accepted) {
        // Files past the last slot are skipped by returning 0, which lets the walk run on; with
        // 256 slots, item 256 and up are dropped.
        if (!accepted || item >= RecordingsListRecord::Capacity)
            return 0;
        fillItem(RecordingsList, item, folder, name);
        // A file that openWav cannot open keeps the duration 0 from the memset but still takes a
        // row.
        if (WavReaderPtr wav = openWav(fullPath.c_str()))
            RecordingsList.duration[item] = wavDuration(wav->format.samplesPerSec, wav->dataBytes, wav->format.blockAlign);
        ++RecordingsList.count;
        return 0;
    }, true);
}

void refreshPlaylistFiles()
{
    std::memset(&SavedPlaylistList, 0, sizeof SavedPlaylistList);
    listFolder(playlistFolder(), "MXP", [](int item, const std::string&, const std::string& folder,
                                           const std::string& name, bool accepted) {
        if (!accepted || item >= SavedPlaylistListRecord::Capacity)
            return 0;
        fillItem(SavedPlaylistList, item, folder, name);
        // Accepted files are numbered from 0 and each one below Capacity is stored, so count ends
        // one past the last filled slot.
        ++SavedPlaylistList.count;
        return 0;
    }, true);
}
