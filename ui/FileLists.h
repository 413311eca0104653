#pragma once
// The two file lists beside the play list: the recordings (WAV files in RECORDINGS/) and
// the saved play lists (.mxp files in PLAYLIST/). These are the records and how they are
// filled; the rows on the skin and the commands are the shell's (app/FileListRows.h).
#include "engine/ShellServices.h"

#include <cstdint>
#include <functional>
#include <string>

template <int N>
struct FileList {
    static constexpr int Capacity = N;
    uint32_t firstVisible;  // the item shown in row 1
    uint32_t count;         // items listed, at most N
    uint32_t selected[N];
    uint32_t present[N];
    char folder[N][1024];  // with its trailing '/'
    char name[N][256];     // file name with its extension
    int64_t duration[N];   // recordings only: 100 ns units, 0 when the header was unreadable
};

using RecordingsListRecord = FileList<256>;
using SavedPlaylistListRecord = FileList<1000>;

extern RecordingsListRecord RecordingsList;
extern SavedPlaylistListRecord SavedPlaylistList;

// Called for every file of a folder: the item number counts accepted files only, from 0.
// Returns non-zero to stop the listing.
using ListFolderCallback = std::function<int(int item, const std::string& fullPath, const std::string& folder,
                                             const std::string& name, bool accepted)>;

// Lists a folder's files, ordered by name without regard to case. extensions is a text of
// 4-character groups whose first three characters are an extension ("WAV", "MXPWAV "), or
// "*.*" for every file; an extension matches the last three characters of a name, both
// upper-cased. Sub-folders are entered when noRecurse is false.
void listFolder(const std::string& folder, const char* extensions, const ListFolderCallback& callback,
                bool noRecurse);

// The rows on the skin belong to the shell; it lends their redraw.
inline void redrawFileLists()
{
    if (shellServices.redrawFileLists)
        shellServices.redrawFileLists();
}

// Refill the lists from their folders.
void refreshRecordings();
void refreshPlaylistFiles();

// The folders the lists show, with their trailing '/'.
std::string recordingsFolder();
std::string playlistFolder();

// Selection on a left press on a row: an empty row does nothing (false); otherwise,
// without Ctrl every mark of the list is cleared first, then the row's item is toggled.
template <int N>
bool selectFileListRow(FileList<N>& list, int row, bool ctrlHeld)
{
    const int64_t item = int64_t(list.firstVisible) + row;
    if (row < 0 || item >= int64_t(list.count) || item >= N || !list.present[item])
        return false;
    if (!ctrlHeld)
        for (uint32_t& s : list.selected)
            s = 0;
    list.selected[item] ^= 1;
    return true;
}

// Marks items 0 .. count - 1 selected (true) or not.
template <int N>
void selectAllFileListItems(FileList<N>& list, bool on)
{
    for (uint32_t i = 0; i < list.count && i < uint32_t(N); ++i)
        list.selected[i] = on ? 1 : 0;
}

// Items that are both present and selected.
template <int N>
int selectedFileListCount(const FileList<N>& list)
{
    int n = 0;
    for (int i = 0; i < N; ++i)
        n += list.present[i] && list.selected[i];
    return n;
}

// The first present and selected item, or -1.
template <int N>
int firstSelectedFileListItem(const FileList<N>& list)
{
    for (int i = 0; i < N; ++i)
        if (list.present[i] && list.selected[i])
            return i;
    return -1;
}

// The scroll bar's maximum: count - 9, or 0.
template <int N>
uint32_t fileListScrollMax(const FileList<N>& list)
{
    return list.count > 9 ? list.count - 9 : 0;
}
