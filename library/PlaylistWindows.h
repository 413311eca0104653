#pragma once
// The three small windows around the play-list panel: one entry's properties (template
// 345), a saved play-list file's properties (template 371) and the modeless sort window
// (template 342). The main window's commands open them; the data and the sort are the
// play list's own (Playlist.h). Main thread.
class QWidget;

namespace EntryControl {
inline constexpr int Ok = 1;
inline constexpr int Cancel = 2;
inline constexpr int Restore = 3;
inline constexpr int Reset = 4;
inline constexpr int Artist = 1013;
inline constexpr int Tempo = 1014;
inline constexpr int Duration = 1015;
inline constexpr int Origin = 1016;
inline constexpr int Filename = 1017;
inline constexpr int Format = 1018;
inline constexpr int Size = 1019;
inline constexpr int Genre = 1023;
inline constexpr int Title = 1024;
inline constexpr int UpDown = 1025;  // its arrows are the children named "up" and "down"
inline constexpr int Regions[5] = {1021, 1036, 1040, 1034, 1038};
}  // namespace EntryControl

namespace SavedListControl {
inline constexpr int Ok = 1;
inline constexpr int Details = 1043;
inline constexpr int TotalEntries = 1117;
inline constexpr int TotalTime = 1118;
inline constexpr int ListPlace = 1143;
inline constexpr int List = 1144;
}  // namespace SavedListControl

// The saved list's columns, in order.
enum SavedListColumn {
    SavedNumber, SavedTitle, SavedArtist, SavedType, SavedDuration, SavedBpm, SavedGenre, SavedPath, SavedIndex
};

namespace SortControl {
inline constexpr int Ok = 1;
inline constexpr int Cancel = 2;
inline constexpr int Columns = 1007;
inline constexpr int Ascending = 1008;
inline constexpr int Descending = 1009;
}  // namespace SortControl

// Modal editor of play-list entry `index` (its title, artist, genre and tempo). OK takes an
// undo snapshot, stores the edits, updates the entry's media pool record and marks the
// list modified; Reset clears the tempo so BPM AutoScan measures it again. Does nothing for
// an index without an entry. The caller redraws the panel afterwards.
void showEntryProperties(QWidget* owner, int index);

// Modal " Playlist Properties - <name>" of the .mxp file at `path`: its entries and totals,
// read without touching the live list. A missing or short file shows what could be read.
void showSavedPlaylistProperties(QWidget* owner, const char* path);

// Opens the modeless, topmost " Sort Playlist" window and returns at once; while one is
// open, brings it forward instead. OK sorts the play list (Settings sortColumn and
// sortDescending keep the choice) and redraws the panel.
void openSortWindow(QWidget* owner);

// The open sort window, or null once it has been closed.
QWidget* sortWindow();
