#pragma once
// What happens when the mouse moves from one skin control to another: the popup help,
// the mouse cursor, and the highlights of the top and bottom buttons and of list rows.
// Safe on the main and the refresh thread: the window work (popup, cursor) is queued to
// the main thread when called from elsewhere; the highlights are drawn under BlitLock.

// The hovered control changed from old to new (100: none).
void hoverChanged(int newControl, int oldControl);

// The cursor the skin shows over control n as the mouse state stands now; the returned
// flag is false when the cursor is to be left as it is.
struct HoverCursor {
    bool change;
    int id;  // a cursor of skinCursor, or one of the two below
};
inline constexpr int HandCursorId = -1;
inline constexpr int ArrowCursorId = -2;
HoverCursor cursorForControl(int n);
