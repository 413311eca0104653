#include "app/SkinResources.h"

#include "app/SkinBitmaps.h"
#include "ui/DialogLook.h"

#include <QPixmap>

#include <map>

namespace {

SkinBrushSet brushes;
SkinPenSet pens;
std::map<int, QCursor> cursors;

QBrush pattern(int id)
{
    const QImage& picture = skinPicture(id);
    return picture.isNull() ? QBrush(Qt::gray) : QBrush(picture);
}

QPen pen(QColor colour)
{
    QPen p(colour);
    p.setWidth(1);
    p.setStyle(Qt::SolidLine);
    return p;
}

}  // namespace

void createDrawingResources()
{
    brushes.black = QBrush(Qt::black);
    brushes.menu = pattern(1006);
    brushes.white = QBrush(Qt::white);
    brushes.dialog = pattern(1164);
    brushes.dialogAlt = pattern(1164);
    brushes.background = pattern(1165);
    brushes.settingsPage = pattern(1166);
    brushes.pattern1168 = pattern(1168);
    brushes.whiteAlt = QBrush(Qt::white);
    brushes.settingsPanel = pattern(1175);
    brushes.grey = QBrush(QColor(128, 128, 128));
    brushes.popupHelp = pattern(1180);
    brushes.scanBar = QBrush(QColor(160, 60, 80));
    brushes.pink = QBrush(QColor(255, 128, 128));

    pens.scanBar = pen(QColor(255, 60, 80));
    pens.black = pen(Qt::black);
    pens.paleGreen = pen(QColor(200, 255, 200));
    pens.white = pen(Qt::white);
    pens.paleRed = pen(QColor(255, 160, 160));
    pens.paleBlue = pen(QColor(160, 160, 255));
    pens.grey = pen(QColor(128, 128, 128));

    cursors.clear();
    for (int id : {108, 109, 344}) {
        const CursorPicture picture = paintCursor(id);
        cursors[id] = QCursor(QPixmap::fromImage(picture.image), picture.hotSpot.x(), picture.hotSpot.y());
    }
    for (int id = 2000; id <= 2016; ++id) {
        const CursorPicture picture = paintCursor(id);
        cursors[id] = QCursor(QPixmap::fromImage(picture.image), picture.hotSpot.x(), picture.hotSpot.y());
    }
}

const SkinBrushSet& skinBrushes() { return brushes; }
const SkinPenSet& skinPens() { return pens; }

const SkinFontSet& skinFonts()
{
    static const SkinFontSet fonts{verdanaFont(), arialFont(15, 7), arialFont(14, 6), arialFont(48, 20)};
    return fonts;
}

QCursor skinCursor(int id)
{
    const auto found = cursors.find(id);
    return found == cursors.end() ? QCursor(Qt::ArrowCursor) : found->second;
}
