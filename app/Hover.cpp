#include "app/Hover.h"

#include "app/BackBuffer.h"
#include "app/FileListRows.h"
#include "app/HelpPopup.h"
#include "app/PlaylistPanel.h"
#include "app/SkinControl.h"
#include "app/SkinPointer.h"
#include "app/SkinResources.h"
#include "engine/Recorder.h"
#include "library/Playlist.h"
#include "ui/FileLists.h"
#include "ui/Settings.h"

#include <QCoreApplication>
#include <QThread>
#include <QWidget>

#include <algorithm>
#include <functional>


namespace {

bool onGuiThread() { return QThread::currentThread() == QCoreApplication::instance()->thread(); }

void onMainThread(std::function<void()> work)
{
    if (onGuiThread())
        work();
    else
        QMetaObject::invokeMethod(QCoreApplication::instance(), std::move(work), Qt::QueuedConnection);
}


template <int N>
bool fileRowHasItem(const FileList<N>& list, int row)
{
    const long long item = (long long)list.firstVisible + row;
    return item >= 0 && item < (long long)list.count && item < N && list.present[item];
}

// Whether a list row shows an item.
bool rowHasItem(int n)
{
    if (isPlaylistRow(n)) {
        const long long entry = (long long)ThePlaylist.topRow + (n - Skin::FirstPlaylistRow);
        return entry < PlaylistSlots && entry < (long long)ThePlaylist.count && ThePlaylist.entries[entry].present;
    }
    if (isRecordingsRow(n))
        return fileRowHasItem(RecordingsList, n - Skin::FirstRecordingsRow);
    if (isPlaylistFilesRow(n))
        return fileRowHasItem(SavedPlaylistList, n - Skin::FirstPlaylistFilesRow);
    return false;
}

void applyCursor(int id)
{
    onMainThread([id] {
        QWidget* screen = skinScreen();
        if (!screen)
            return;
        if (id == HandCursorId)
            screen->setCursor(handCursor());
        else if (id == ArrowCursorId)
            screen->setCursor(arrowCursor());
        else
            screen->setCursor(skinCursor(id));
    });
}

// Top buttons copy their rectangle from 1001 when lit; bottom buttons from 1002, whose row
// 0 lies two pixels below the button's top.
void highlightButton(int n, bool lit)
{
    const SkinControl& c = SkinControls[n];
    const int width = c.right - c.left;
    if (n <= Skin::WebsiteButton) {
        const int height = std::min(c.bottom - c.top, skinPicture(1001).height());
        drawPicturePart(BackBuffer, lit ? 1001 : 1000, c.left, c.top, height, width, c.left, c.top);
        markForScreen(c.left, c.top, c.right, c.bottom);
    } else {
        const int top = c.top + 2;
        drawPicturePart(BackBuffer, lit ? 1002 : 1000, c.left, lit ? 0 : top, 25, width, c.left, top);
        markForScreen(c.left, top, c.right, top + 25);
    }
}

void redrawRow(int n)
{
    if (isPlaylistRow(n))
        drawPlaylistRow(n - Skin::FirstPlaylistRow);
    else if (isRecordingsRow(n))
        drawRecordingsRows();
    else if (isPlaylistFilesRow(n))
        drawPlaylistFileRows();
}

void updateHighlights(int newControl, int oldControl)
{
    std::lock_guard lock(BlitLock);
    if (oldControl >= 0 && oldControl <= Skin::LaunchPlaylistFileButton)
        highlightButton(oldControl, false);
    if (newControl >= 0 && newControl <= Skin::LaunchPlaylistFileButton)
        highlightButton(newControl, true);
    if (Recorder.recording) {
        drawPicture(BackBuffer, 1177, 13, 563);
        markForScreen(13, 563, 56, 593);
    }
    redrawRow(oldControl);
    redrawRow(newControl);
}

}  // namespace

HoverCursor cursorForControl(int n)
{
    const bool buttonDown = anyButtonDown();
    const int pressed = SkinPointer.pressedControl;
    const bool fromPlaylistRow = draggingPlaylistRow();
    const bool fromFilesRow = SkinPointer.pressing && isPlaylistFilesRow(pressed) && rowHasItem(pressed);

    if (fromPlaylistRow && isPlaylistRow(n))
        return {true, 344};
    if (fromPlaylistRow && isPlaylistFilesRow(n))
        return {true, 2001};
    if (fromFilesRow && isPlaylistRow(n))
        return {true, 2001};
    if (n == Skin::TurntableA || n == Skin::TurntableB) {
        if (!buttonDown || pressed == n)
            return {true, HandCursorId};
        if (fromPlaylistRow)
            return {true, 109};
        return {false, 0};
    }
    if (n == Skin::ToneArmA || n == Skin::ToneArmB)
        return {true, 2000 + int(SkinControls[n].cursorIndex)};
    if (n >= Skin::SongStripA && n <= Skin::WaveStripB)
        return {true, ArrowCursorId};
    if (n == Skin::BeatDisplay && !Settings.beatDisplayOff)
        return {true, 2003};
    if ((isPlaylistRow(n) || isRecordingsRow(n) || isPlaylistFilesRow(n)) && !rowHasItem(n))
        return {true, ArrowCursorId};
    if (n == NoControl)
        return {true, ArrowCursorId};
    const uint32_t kind = SkinControls[n].kind;
    if (kind == KindPicture || kind == KindPlatter)
        return {false, 0};
    if (!buttonDown)
        return {true, HandCursorId};
    if (SkinPointer.turntableHeld)
        return {false, 0};
    return {true, ArrowCursorId};
}

void hoverChanged(int newControl, int oldControl)
{
    if (Settings.popupHelp && !SkinPointer.leftButtonDown) {
        const char* text = popupHelpText(newControl);
        onMainThread([text] {
            closeHelpPopup();
            if (text)
                openHelpPopup(QString::fromLatin1(text));
        });
    }
    if (!SkinPointer.valueDrag) {
        const HoverCursor cursor = cursorForControl(newControl);
        if (cursor.change)
            applyCursor(cursor.id);
    }
    if (!SkinPointer.turntableHeld)
        updateHighlights(newControl, oldControl);
}
