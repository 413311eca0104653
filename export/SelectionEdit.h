#pragma once
// SelectionEdit: the working state of the selection editor and what its controls do to the
// deck's selection (its loop region) and to the editor's view of the track. The dialog in
// SelectionEditor.h draws it and forwards its controls here; tests drive it directly.
//
// Positions are the deck's byte positions. The view is also the scroll bar's state: range
// minimum .. maximum, page = width, value = position.
#include "engine/Deck.h"

#include <cstdint>
#include <string>

struct EditorView {
    int64_t minimum = 0;   // startPos, truncated
    int64_t maximum = 0;   // endPos, truncated
    int64_t width = 0;     // bytes across the picture, 128 .. maximum - minimum
    int64_t position = 0;  // first byte shown
    int64_t dragPosition = 0;
};

// The picture: 602 x 164 pixels at (23, 58) of the dialog's client area.
inline constexpr int PictureX = 23;
inline constexpr int PictureY = 58;
inline constexpr int PictureWidth = 602;
inline constexpr int PictureHeight = 164;
inline constexpr int MinViewBytes = 128;

enum class EditMode { Start, End };
enum class ScrollAction { LineLeft, LineRight, PageLeft, PageRight, Thumb, Top, Bottom };

struct SelectionEdit {
    DeckId id = DeckA;
    EditorView view;
    bool anchorStart = true;     // "Start" checked (else "End"): the end zooming keeps in view
    bool zoomInEnabled = true;
    bool zoomOutEnabled = false;
    bool snapQuantize = false;
    bool held = false;           // a mouse button is held
    EditMode mode = EditMode::Start;
    bool endFlagGrabbed = false;
    bool redrawRequested = true;

    Deck& deck() const { return decks[id]; }
};

// Opening: whole track when loopStart is 0.0, loopOn set, the view over the whole track.
// False (nothing changed) when the deck has no finished load.
bool openSelectionEdit(SelectionEdit& edit, DeckId id);

// One byte of beat: 60 / bpm x 176400; 0 when the tempo is unknown.
double beatBytes(const Deck& deck);

// Zoom and the "Start" / "End" radio buttons.
void zoomIn(SelectionEdit& edit);
void zoomOut(SelectionEdit& edit);
void zoomSelection(SelectionEdit& edit);
void zoomAll(SelectionEdit& edit);
void centreOnAnchor(SelectionEdit& edit, bool start);
void scrollView(SelectionEdit& edit, ScrollAction action, int64_t dragPosition = 0);

// The selection buttons.
void selectAll(SelectionEdit& edit);
void doubleSelection(SelectionEdit& edit);
void halveSelection(SelectionEdit& edit);
void selectionBack(SelectionEdit& edit);     // "<"
void selectionForward(SelectionEdit& edit);  // ">"

// The mouse: a left press (grabs the end flag when it lies under the pointer), a move with
// only one button held, a release. x and y are in the dialog's client area.
void mousePressLeft(SelectionEdit& edit, int x, int y);
void mouseDrag(SelectionEdit& edit, bool left, int x, int y);
void mouseRelease(SelectionEdit& edit, bool left, int x, int y);

// Region k (0 .. 4): store the selection, or make the stored region the selection.
void saveRegion(SelectionEdit& edit, int k);
void loadRegion(SelectionEdit& edit, int k);

// The position under picture column x (clamped to 0 .. 601).
int64_t positionAtColumn(const EditorView& view, int x);
// The marker column of p, or -1 outside the view.
int markerColumn(const EditorView& view, double p);
// The play cursor's column of p (p clamped to the view).
int cursorColumn(const EditorView& view, double p);

// The texts beside "Start :", "End :", "Length:" (frames from startPos) and a region entry.
std::string selectionFrameText(double bytes);
std::string regionEntryText(const Deck& deck, int k);
