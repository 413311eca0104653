#pragma once
// The play list when the program is ended by a signal (a logout, a shutdown): nobody is
// there to answer the Save questions, so the changes are saved without asking. A list with
// a known file is saved to it; a list that never had a name (and holds entries) is saved as
// PLAYLIST/Unsaved <date> <time>.mxp, becomes the current play-list file, and a note beside
// the settings tells the next start where it went. Main thread.
#include <ctime>
#include <optional>
#include <string>

// "Unsaved 2026-12-18 21-04-05": a valid play-list name for the local time `when`.
std::string unsavedPlaylistName(std::time_t when);

// Saves a modified play list without a question (above). Returns the file written, or
// nothing when nothing needed saving or the write failed (which is told).
std::optional<std::string> saveUnsavedPlaylistAtExit(std::time_t when);

// The file an earlier run saved an unnamed list to, once: the note is removed on reading.
std::optional<std::string> takeUnsavedPlaylistNote();

// What the next start says about it.
inline constexpr const char* UnsavedPlaylistTitle = " Playlist Saved";
std::string unsavedPlaylistText(const std::string& path);
