#include "app/FileListRows.h"

#include "app/BackBuffer.h"
#include "app/SkinControl.h"
#include "app/SkinDraw.h"
#include "app/SkinPointer.h"
#include "engine/Recorder.h"
#include "engine/ShellServices.h"
#include "ui/FileLists.h"
#include "ui/TextHelpers.h"

#include <QString>

namespace {

constexpr int RowTop = 410;
constexpr int RowHeight = 16;
constexpr int RowWidth = 194;

// Where a list sits on the skin and which pictures it uses.
struct RowLook {
    int left;            // 13 or 706
    int firstControl;
    int scrollBar;
    int selected;        // 1158 or 1160
    int hover;           // 1157 or 1161
    int hoverSelected;   // 1159 or 1162
};
constexpr RowLook RecordingsLook{13, Skin::FirstRecordingsRow, Skin::RecordingsScrollBar, 1158, 1157, 1159};
constexpr RowLook PlaylistFilesLook{706, Skin::FirstPlaylistFilesRow, Skin::PlaylistFilesScrollBar, 1160, 1161,
                                     1162};

const RowLook& lookOf(FileListId list) { return list == FileListId::Recordings ? RecordingsLook : PlaylistFilesLook; }

template <int N>
void drawRow(const FileList<N>& list, const RowLook& look, int r, bool forceHover)
{
    const int top = RowTop + r * RowHeight;
    drawPicturePart(BackBuffer, 1000, look.left, top, RowHeight, RowWidth, look.left, top);
    const int64_t item = int64_t(list.firstVisible) + r;
    if (item < int64_t(list.count) && item < N && list.present[item]) {
        const bool selected = list.selected[item] != 0;
        if (selected)
            drawPicture(BackBuffer, look.selected, look.left, top);
        const bool hovered = forceHover || (HoveredControl == look.firstControl + r && !anyButtonDown());
        if (hovered)
            drawPicture(BackBuffer, selected ? look.hoverSelected : look.hover, look.left, top);
        BlitPainter painter;
        painter->setPen(Qt::white);
        painter->drawText(QRect(look.left + 7, top, 180, RowHeight), Qt::AlignLeft | Qt::AlignTop,
                          QString::fromUtf8(trimEndText(list.name[item], 4)));
    }
    markForScreen(look.left, top, look.left + RowWidth, top + RowHeight);
}

template <int N>
void drawRows(const FileList<N>& list, const RowLook& look, int forcedRow)
{
    for (int r = 0; r < 9; ++r)
        drawRow(list, look, r, false);
    if (forcedRow >= 0)
        drawRow(list, look, forcedRow, true);
    setControlValue(look.scrollBar, double(list.firstVisible));
    redrawControl(look.scrollBar);
}

void drawRecordings(int forcedRow)
{
    if (Recorder.recording)
        return;
    drawRows(RecordingsList, RecordingsLook, forcedRow);
}

void drawPlaylistFiles(int forcedRow) { drawRows(SavedPlaylistList, PlaylistFilesLook, forcedRow); }

}  // namespace

void drawRecordingsRows() { drawRecordings(-1); }
void drawPlaylistFileRows() { drawPlaylistFiles(-1); }

void selectRow(FileListId list, int row, bool ctrlHeld)
{
    if (list == FileListId::Recordings) {
        if (selectFileListRow(RecordingsList, row, ctrlHeld))
            drawRecordings(row);
    } else if (selectFileListRow(SavedPlaylistList, row, ctrlHeld)) {
        drawPlaylistFiles(row);
    }
}

void installFileListRows()
{
    shellServices.redrawFileLists = [] {
        drawRecordingsRows();
        drawPlaylistFileRows();
    };
}

int fileListRowControl(FileListId list, int row) { return lookOf(list).firstControl + row; }

int fileListRowOf(FileListId list, int control)
{
    const int row = control - lookOf(list).firstControl;
    return row >= 0 && row < 9 ? row : -1;
}
