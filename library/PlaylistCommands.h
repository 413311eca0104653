#pragma once
// The play-list commands that talk to the user: the questions, the names asked for, the
// file chooser. Each one ends silently when the user declines. Main thread; owner is the
// window the dialogs belong to (may be null).
class QWidget;

// New: after "The Changes in Your Current Playlist, Will be Lost" when the list changed.
void newPlaylistCommand(QWidget* owner);

// Add: chooses files and appends each through importFile; they end up selected.
void addFilesToPlaylist(QWidget* owner);
// Insert: only with exactly one entry selected; adds, then moves the new entries there.
void insertFilesIntoPlaylist(QWidget* owner);

// Opens the folder of the only selected entry in the file manager.
void showSelectedEntryInFolder();

// Asks for a position 1..256 and moves the selected entries there.
void moveSelectedToPositionCommand(QWidget* owner);

// Delete selected / delete all, after the question.
void deleteSelectedCommand(QWidget* owner);
void deleteAllCommand(QWidget* owner);

// What the message says when a play list cannot be written.
inline constexpr const char* PlaylistSaveFailure = "The Playlist could not be Saved to";

// Save, and Save As (always asks for a name; the current file stays what it was). A file
// that cannot be written is told with the reason, and the list stays modified.
void savePlaylistCommand(QWidget* owner);
void savePlaylistAsCommand(QWidget* owner);

// Load the one selected file of the saved play-lists list; true when a list was loaded.
bool loadPlaylistCommand(QWidget* owner);
