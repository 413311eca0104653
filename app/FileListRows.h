#pragma once
// The nine visible rows of the two file lists on the skin: the recordings (controls 66 to
// 74, x 13 to 207) and the saved play lists (controls 77 to 85, x 706 to 900), rows 16
// pixels apart from y 410, each with its scroll bar (39, 40) whose value is the list's
// firstVisible.
enum class FileListId { Recordings, PlaylistFiles };

// Redraws the nine rows and the scroll bar of one list. The recordings rows draw nothing
// while a recording runs (the recording display covers them).
void drawRecordingsRows();
void drawPlaylistFileRows();

// A left press on row 0..8 of a list: without Ctrl every mark is cleared first, then the
// row's item is toggled; the rows are redrawn and the pressed row shown hovered. A row
// without an item does nothing.
void selectRow(FileListId list, int row, bool ctrlHeld);

// Installs the rows' redraw as the file lists' redraw (after the skin is laid out).
void installFileListRows();

// The skin control of a row, and the row of a control (-1 for none).
int fileListRowControl(FileListId list, int row);
int fileListRowOf(FileListId list, int control);
