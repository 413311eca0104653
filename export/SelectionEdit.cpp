/*
 * Edits a deck's loop region through a zoomable view of its track, with all positions in bytes of
 * 16-bit stereo audio. openSelectionEdit() comes first, as it ties the edit to a deck and sets the
 * limits that zooming and scrolling stay within. The other operations change the loop through the
 * transport calls, move the view where needed and set redrawRequested for whoever draws it. Mouse
 * points become positions through positionAtColumn(), and markerColumn() and cursorColumn() go the
 * other way.
 */
#include "export/SelectionEdit.h"

#include "engine/DeckRequests.h"
#include "engine/ShellServices.h"
#include "engine/Transport.h"
#include "ui/TextHelpers.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {

// Both decks are announced, whichever one is being edited.
void highlightsChanged()
{
    if (shellServices.loopRegionChanged) {
        shellServices.loopRegionChanged(DeckA);
        shellServices.loopRegionChanged(DeckB);
    }
}

void setPlayPos(Deck& deck, double pos)
{
    requestSeek(deck, pos);
}

// The loop end that was last edited or centred on; zooming keeps it in the middle of the view.
double anchorOf(const SelectionEdit& edit)
{
    return edit.anchorStart ? edit.deck().loopStart.load() : edit.deck().loopEnd.load();
}

// If the view is wider than the whole range, this puts the position below the minimum, so callers
// that have not capped the width call keepAboveMinimum() afterwards.
void keepBelowMaximum(EditorView& v)
{
    if (v.position + v.width > v.maximum)
        v.position = v.maximum - v.width;
}

void keepAboveMinimum(EditorView& v)
{
    if (v.position < v.minimum)
        v.position = v.minimum;
}

bool overPicture(int x, int y)
{
    // Both borders count, giving columns 0 to 601 and rows 0 to 163, with the first row one below
    // PictureY.
    return x - PictureX >= 0 && x - PictureX <= 601 && y - (PictureY + 1) >= 0 && y - (PictureY + 1) <= 163;
}

// One mouse action in the current edit mode at a dialog point.
void mouseAction(SelectionEdit& edit, int x, int y)
{
    Deck& deck = edit.deck();
    const double beat = beatBytes(deck);
    if (overPicture(x, y)) {
        const double p = double(positionAtColumn(edit.view, x - PictureX));
        if (edit.mode == EditMode::Start) {
            edit.anchorStart = true;
            // A start at or beyond the end is ignored, so the region cannot be turned round; the
            // other branch guards the end in the same way.
            if (p < deck.loopEnd.load()) {
                // While the button is held only the marker moves; playback jumps once, on release.
                if (!edit.held)
                    setPlayPos(deck, p);
                setLoopStart(edit.id, p);
            }
        } else {
            edit.anchorStart = false;
            if (p > deck.loopStart.load()) {
                // A click on the end plays the bar of four beats before it.
                if (!edit.held)
                    setPlayPos(deck, p - 4.0 * beat);
                if (deck.playPos.load() < deck.loopStart.load())
                    setPlayPos(deck, deck.loopStart.load());
                if (deck.playPos.load() < deck.startPos.load())
                    setPlayPos(deck, deck.startPos.load());
                setLoopEnd(edit.id, p);
            }
        }
        // The length stays a whole number of beats: the edited end gives way.
        if (edit.snapQuantize && beat > 0.0) {
            // The remainder beyond whole beats is taken off. At 120 BPM a beat is 88200 bytes, so
            // a length of 200000 leaves 23600: an edited end moves back by that, an edited start
            // moves forward, and the length becomes 176400.
            const double r = std::fmod(deck.loopEnd.load() - deck.loopStart.load(), beat);
            if (edit.mode == EditMode::End)
                setLoopEnd(edit.id, deck.loopEnd.load() - r);
            else
                setLoopStart(edit.id, deck.loopStart.load() + r);
        }
    }
    edit.redrawRequested = true;
    highlightsChanged();
}

}  // namespace

double beatBytes(const Deck& deck)
{
    // 176400 is the byte count of one second, so 128 BPM gives 82687.5. A tempo of 0 gives 0,
    // which callers take as no beat to snap to.
    const double bpm = deck.bpm.load();
    return bpm > 0.0 ? 60.0 / bpm * 176400.0 : 0.0;
}

bool openSelectionEdit(SelectionEdit& edit, DeckId id)
{
    Deck& deck = decks[id];
    // Refused before the edit is touched, so the caller's old state survives a false result.
    if (!deck.hasAudio.load() || !deck.loadComplete.load())
        return false;
    edit = SelectionEdit{};
    edit.id = id;
    // A loop start of exactly 0 is taken to mean that nothing is selected yet.
    if (deck.loopStart.load() == 0.0) {
        selectWholeTrack(id);
        if (shellServices.loopRegionChanged)
            shellServices.loopRegionChanged(id);
    }
    startLoop(id);
    EditorView& v = edit.view;
    v.minimum = int64_t(deck.startPos.load());
    v.maximum = int64_t(deck.endPos.load());
    v.width = v.maximum - v.minimum;
    v.position = v.minimum;
    edit.redrawRequested = true;
    return true;
}

void zoomIn(SelectionEdit& edit)
{
    EditorView& v = edit.view;
    // A quarter is taken off, so 1000000 becomes 750000. zoomOut() adds a quarter of the smaller
    // width, giving 937500, so the two are not exact opposites.
    v.width -= v.width / 4;
    v.position = int64_t(anchorOf(edit)) - v.width / 2;
    keepBelowMaximum(v);
    keepAboveMinimum(v);
    // MinViewBytes is the floor; reaching it switches zooming in off until zoomOut() turns it on
    // again.
    if (v.width < MinViewBytes) {
        edit.zoomInEnabled = false;
        v.width = MinViewBytes;
    }
    edit.zoomOutEnabled = true;
    edit.redrawRequested = true;
}

void zoomOut(SelectionEdit& edit)
{
    EditorView& v = edit.view;
    v.width += v.width / 4;
    v.position = int64_t(anchorOf(edit)) - v.width / 2;
    // Capped before the position is limited: with a width no larger than the range, both limits
    // can hold at once.
    if (v.width > v.maximum - v.minimum)
        v.width = v.maximum - v.minimum;
    keepAboveMinimum(v);
    keepBelowMaximum(v);
    edit.zoomInEnabled = true;
    edit.redrawRequested = true;
}

void zoomSelection(SelectionEdit& edit)
{
    const Deck& deck = edit.deck();
    EditorView& v = edit.view;
    // The margin on each side is a sixteenth of the current view, not of the selection. With a
    // view of 1600000 and a selection from 400000 to 800000 it is 100000, so the view starts at
    // 300000 and is 600000 wide. Calling it again gives a smaller margin.
    const double m = double(v.width) * 0.0625;
    v.position = int64_t(deck.loopStart.load() - m);
    v.width = int64_t(deck.loopEnd.load() - deck.loopStart.load() + 2.0 * m);
    keepBelowMaximum(v);
    keepAboveMinimum(v);
    edit.zoomOutEnabled = true;
    edit.redrawRequested = true;
}

void zoomAll(SelectionEdit& edit)
{
    const Deck& deck = edit.deck();
    EditorView& v = edit.view;
    v.position = int64_t(deck.startPos.load());
    v.width = int64_t(deck.endPos.load() - deck.startPos.load());
    keepBelowMaximum(v);
    keepAboveMinimum(v);
    edit.redrawRequested = true;
}

void centreOnAnchor(SelectionEdit& edit, bool start)
{
    edit.anchorStart = start;
    EditorView& v = edit.view;
    // Near either end of the track the limits below win, and the anchor then sits off centre.
    v.position = int64_t(anchorOf(edit)) - v.width / 2;
    keepAboveMinimum(v);
    keepBelowMaximum(v);
    edit.redrawRequested = true;
}

void scrollView(SelectionEdit& edit, ScrollAction action, int64_t dragPosition)
{
    EditorView& v = edit.view;
    switch (action) {
    case ScrollAction::LineLeft: v.position = std::max(v.minimum, v.position - v.width / 32); break;
    case ScrollAction::LineRight: v.position = std::min(v.maximum, v.position + v.width / 32); break;
    case ScrollAction::PageLeft: v.position = std::max(v.minimum, v.position - v.width); break;
    case ScrollAction::PageRight: v.position = std::min(v.maximum, v.position + v.width); break;
    case ScrollAction::Thumb:
        v.dragPosition = dragPosition;
        v.position = v.dragPosition;
        break;
    case ScrollAction::Top: v.position = v.minimum; break;
    case ScrollAction::Bottom: v.position = v.maximum; break;
    }
    // Moves to the right may put the position at the maximum itself; this pulls it back to the
    // last full view. With a maximum of 1000000 and a width of 200000 it becomes 800000.
    keepBelowMaximum(v);
    if (v.width > v.maximum - v.minimum)
        v.width = v.maximum - v.minimum;
    edit.redrawRequested = true;
}

void selectAll(SelectionEdit& edit)
{
    Deck& deck = edit.deck();
    selectWholeTrack(edit.id);
    setPlayPos(deck, deck.startPos.load());
    // The view is fitted to the selection, so the selection has to be made first.
    zoomSelection(edit);
    highlightsChanged();
}

void doubleSelection(SelectionEdit& edit)
{
    Deck& deck = edit.deck();
    const double d = deck.loopEnd.load() - deck.loopStart.load();
    // Only the end moves, and no further than the track's end, so near it the selection grows by
    // less than double.
    setLoopEnd(edit.id, std::min(deck.loopEnd.load() + d, deck.endPos.load()));
    if (double(edit.view.position + edit.view.width) < deck.loopEnd.load())
        zoomSelection(edit);
    setPlayPos(deck, deck.loopStart.load());
    edit.redrawRequested = true;
    highlightsChanged();
}

void halveSelection(SelectionEdit& edit)
{
    Deck& deck = edit.deck();
    const double d = deck.loopEnd.load() - deck.loopStart.load();
    // A half shorter than MinViewBytes is refused, but playback still returns to the start.
    if (d * 0.5 >= MinViewBytes)
        setLoopEnd(edit.id, deck.loopEnd.load() - d * 0.5);
    setPlayPos(deck, deck.loopStart.load());
    edit.redrawRequested = true;
    highlightsChanged();
}

void selectionBack(SelectionEdit& edit)
{
    Deck& deck = edit.deck();
    EditorView& v = edit.view;
    // Taken before the move, as the corrections below need the original length.
    const double d = deck.loopEnd.load() - deck.loopStart.load();
    setLoopRegion(edit.id, deck.loopStart.load() - d, deck.loopEnd.load() - d);
    // At the track's start the region stops with its length intact. With the track starting at
    // 200000, a loop from 300000 to 500000 moves to 100000 to 300000 and is corrected to 200000 to
    // 400000.
    if (deck.loopStart.load() < deck.startPos.load())
        setLoopStart(edit.id, deck.startPos.load());
    if (deck.loopEnd.load() < deck.startPos.load() + d)
        setLoopEnd(edit.id, deck.startPos.load() + d);
    // If the region has left the view on the left, the view follows with its right edge at the
    // loop's end.
    if (double(v.position) > deck.loopStart.load())
        v.position = std::max(v.minimum, int64_t(deck.loopEnd.load()) - v.width);
    setPlayPos(deck, deck.loopStart.load());
    edit.redrawRequested = true;
    highlightsChanged();
}

void selectionForward(SelectionEdit& edit)
{
    Deck& deck = edit.deck();
    EditorView& v = edit.view;
    const double d = deck.loopEnd.load() - deck.loopStart.load();
    setLoopRegion(edit.id, deck.loopStart.load() + d, deck.loopEnd.load() + d);
    if (deck.loopEnd.load() > deck.endPos.load())
        setLoopEnd(edit.id, deck.endPos.load());
    // After the end is cut, the start is drawn back to restore the length: with the track ending
    // at 1000000, a loop moved to 900000 to 1100000 becomes 800000 to 1000000.
    if (deck.loopStart.load() > deck.endPos.load() - d)
        setLoopStart(edit.id, deck.endPos.load() - d);
    if (double(v.position + v.width) < deck.loopEnd.load()) {
        v.position = int64_t(deck.loopStart.load());
        keepBelowMaximum(v);
    }
    setPlayPos(deck, deck.loopStart.load());
    edit.redrawRequested = true;
    highlightsChanged();
}

void mousePressLeft(SelectionEdit& edit, int x, int y)
{
    // The column is -1 when the loop's end is outside the view, and a flag that is not visible
    // cannot be grabbed.
    const int endX = markerColumn(edit.view, edit.deck().loopEnd.load());
    const int flagY = y - 207;
    // The flag can be caught up to 8 columns to either side. The result stays in effect for the
    // drags and the release until the next left press.
    edit.endFlagGrabbed = endX >= 0 && std::abs(x - PictureX - endX) <= 8 && flagY >= 0 && flagY <= 16;
    if (edit.endFlagGrabbed)
        edit.anchorStart = false;
}

void mouseDrag(SelectionEdit& edit, bool left, int x, int y)
{
    edit.held = true;
    // The left button edits the start unless it holds the end flag; the other button edits the
    // end.
    edit.mode = left && !edit.endFlagGrabbed ? EditMode::Start : EditMode::End;
    mouseAction(edit, x, y);
}

void mouseRelease(SelectionEdit& edit, bool left, int x, int y)
{
    edit.held = false;
    edit.mode = left && !edit.endFlagGrabbed ? EditMode::Start : EditMode::End;
    mouseAction(edit, x, y);
}

void saveRegion(SelectionEdit& edit, int k)
{
    if (k < 0 || k > 4)
        return;
    Deck& deck = edit.deck();
    // Regions are stored relative to the track's start position and in duration units;
    // loadRegion() adds the start back.
    const int64_t start = int64_t((deck.loopStart.load() - deck.startPos.load()) * kUnitsPerByte);
    const int64_t end = int64_t((deck.loopEnd.load() - deck.startPos.load()) * kUnitsPerByte);
    storeDeckRegion(edit.id, k, start, end);
    if (deck.fromPlaylist.load() && shellServices.storePlaylistRegion)
        shellServices.storePlaylistRegion(deck.playlistIndex.load(), k, start, end);
}

void loadRegion(SelectionEdit& edit, int k)
{
    if (k < 0 || k > 4)
        return;
    Deck& deck = edit.deck();
    const double startPos = deck.startPos.load();
    setLoopRegion(edit.id, startPos + double(deck.regions[k].start.load()) / kUnitsPerByte,
                  startPos + double(deck.regions[k].end.load()) / kUnitsPerByte);
    zoomSelection(edit);
    setPlayPos(deck, deck.loopStart.load());
    if (deck.loopStart.load() < startPos || deck.loopStart.load() > deck.endPos.load())
        setLoopStart(edit.id, startPos);
    if (deck.loopEnd.load() < startPos || deck.loopEnd.load() > deck.endPos.load())
        setLoopEnd(edit.id, deck.endPos.load());
    highlightsChanged();
}

int64_t positionAtColumn(const EditorView& view, int x)
{
    // Column 0 is the view's left edge and 601 its right edge; columns outside are clamped. The
    // product is formed in 64 bits before dividing, which keeps the precision: position 100000,
    // width 601000 and column 300 give 400000.
    return view.position + int64_t(std::clamp(x, 0, 601)) * view.width / 601;
}

int markerColumn(const EditorView& view, double p)
{
    // Both edges of the view count as visible; -1 tells the caller that there is no marker to draw
    // or grab.
    if (view.width <= 0 || p < double(view.position) || p > double(view.position + view.width))
        return -1;
    return int((p - double(view.position)) * 601.0 / double(view.width));
}

int cursorColumn(const EditorView& view, double p)
{
    if (view.width <= 0)
        return 0;
    // Unlike a marker, the cursor is held at the nearer edge when it leaves the view.
    p = std::clamp(p, double(view.position), double(view.position + view.width));
    return int((p - double(view.position)) * 602.0 / double(view.width));
}

std::string selectionFrameText(double bytes)
{
    // Four bytes make one frame, so 176400 bytes are shown as 44100.
    return intToText(std::llround(bytes * 0.25));
}

std::string regionEntryText(const Deck& deck, int k)
{
    // Slots count from 0 in the code and from 1 on screen. The slot is not checked here, so the
    // caller must pass one that exists.
    std::string text = "Region " + std::to_string(k + 1) + ":     ";
    text += durationText(deck.regions[k].start.load());
    text += " - ";
    text += durationText(deck.regions[k].end.load());
    return text;
}
