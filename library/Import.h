#pragma once
// Bringing files into the play list: importFile adds one media file as a new entry, taking
// its tags, length and tempo from the media pool when the pool knows it, otherwise from the
// file itself. Main thread.
#include <string>
#include <vector>

enum ImportResult : int {
    ImportAdded = 0,
    ImportListFull = 1,
    ImportAlreadyListed = 2,
    ImportUnreadable = 5,  // listed in NotLoadedList
};

// The paths the last import could not add, kept sorted. Cleared by each Add, Insert and
// drop of files on the play list.
extern std::vector<std::string> NotLoadedList;

// Set while an import batch runs; BPM AutoScan does nothing meanwhile.
inline bool ImportBusy = false;

// Adds path as entry `count`; n is the file's position in the batch, for the progress.
int importFile(const char* path, int n);

