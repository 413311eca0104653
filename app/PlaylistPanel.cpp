#include "app/PlaylistPanel.h"

#include "app/BackBuffer.h"
#include "app/SkinControl.h"
#include "app/SkinDraw.h"
#include "app/SkinPointer.h"
#include "app/SkinResources.h"
#include "engine/ShellServices.h"
#include "library/Playlist.h"
#include "ui/TextHelpers.h"

#include <QString>


namespace {

constexpr int PanelLeft = 236, PanelRight = 677, RowTop = 410, RowHeight = 16;

bool rowHovered(int row)
{
    if (HoveredControl != Skin::FirstPlaylistRow + row)
        return false;
    return !draggingPlaylistRow() || row == 0 || row == PlaylistRows - 1;
}

void text(QPainter& p, int left, int right, int top, QColor colour, const QString& s, int align = Qt::AlignLeft)
{
    p.setPen(colour);
    p.drawText(QRect(left, top, right - left, RowHeight), align | Qt::AlignVCenter | Qt::TextSingleLine, s);
}

}  // namespace

void drawPlaylistRow(int row)
{
    if (row < 0 || row >= PlaylistRows)
        return;
    const int top = RowTop + RowHeight * row;
    std::lock_guard lock(BlitLock);
    drawPicturePart(BackBuffer, SkinBitmapFirst, PanelLeft, top, RowHeight, 441, PanelLeft, top);
    const long long index = (long long)ThePlaylist.topRow + row;
    const PlaylistEntry* entry =
        index < PlaylistSlots && ThePlaylist.entries[index].present ? &ThePlaylist.entries[index] : nullptr;
    if (entry) {
        const bool hovered = rowHovered(row);
        if (hovered)
            drawPicture(BackBuffer, entry->selected ? 1004 : 1005, PanelLeft, top);
        else if (entry->selected)
            drawPicture(BackBuffer, 1003, PanelLeft, top);

        BlitPainter p;
        text(*p, 240, 265, top, QColor(255, 128, 192), QString::fromUtf8(paddedIntText(index + 1, 3)));
        text(*p, 270, 450, top, Qt::white, QString::fromUtf8(entry->title, int(qstrnlen(entry->title, 256))));
        text(*p, 460, 565, top, QColor(240, 255, 240),
             QString::fromUtf8(entry->artist, int(qstrnlen(entry->artist, 256))));
        text(*p, 570, 620, top, Qt::white, QString::fromUtf8(durationText(int64_t(entry->duration))),
             Qt::AlignRight);
        if (entry->scanning) {
            const int width = int(entry->scanProgress * 43 / 100);
            p->setBrush(skinBrushes().scanBar);
            p->setPen(skinPens().scanBar);
            if (width > 0)
                p->drawRect(QRect(635, top + 2, width - 1, RowHeight - 5));
            text(*p, 635, 675, top, QColor(255, 200, 200),
                 QString::fromUtf8(fixedToText(entry->scanProgress, 0)) + QStringLiteral(" %"), Qt::AlignRight);
        } else {
            text(*p, 635, 675, top, entry->bpmKnown ? QColor(255, 255, 224) : QColor(255, 64, 64),
                 QString::fromUtf8(fixedToText(entry->bpm, 1)), Qt::AlignRight);
        }
    }
    markForScreen(PanelLeft, top, PanelRight, top + RowHeight);
}

void redrawPlaylistPanel()
{
    std::lock_guard lock(BlitLock);
    const uint32_t count = ThePlaylist.count;
    SkinControl& scroll = SkinControls[Skin::PlaylistScrollBar];
    scroll.maxValue = count > 9 ? double(count - 9) : 0.0;
    if (count >= 9 && ThePlaylist.topRow > count - 9)
        ThePlaylist.topRow = count - 9;
    for (int row = 0; row < PlaylistRows; ++row)
        drawPlaylistRow(row);
    // The thumb follows the first visible entry; a drag in progress keeps its finer value.
    if (uint32_t(scroll.value) != ThePlaylist.topRow)
        scroll.value = double(ThePlaylist.topRow);
    redrawControl(Skin::PlaylistScrollBar);
}

void installPlaylistPanel() { shellServices.redrawPlaylist = redrawPlaylistPanel; }
