#pragma once
// The play-list panel on the skin: nine rows (controls 19 to 27) showing the play list
// from its first visible entry (ThePlaylist.topRow), with the scroll bar (control 30).

// Draws row 0 .. 8 into BackBuffer and marks it: the highlight of a selected or hovered
// entry, then the number, title, artist, duration and the tempo or scan progress. While a
// row is being dragged only the first and the last row show the hover style.
void drawPlaylistRow(int row);

// Redraws the whole panel under BlitLock: the scroll bar's range becomes 0 to count - 9
// (at least 0), the first visible entry is lowered to count - 9 when it lies beyond it
// (for lists of nine or more), the nine rows are drawn and the scroll bar follows.
void redrawPlaylistPanel();

// Makes the play list's redraw (redrawPlaylist) draw this panel.
void installPlaylistPanel();
