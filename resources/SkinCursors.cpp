// Our own mouse cursor pictures, 32 x 32, white with a black outline.
#include "resources/SkinArt.h"
#include "resources/SkinPictures.h"

#include <QPainterPath>
#include <QTransform>

namespace {

QImage blank()
{
    QImage image(32, 32, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    return image;
}

void outlined(QPainter& p, const QPainterPath& path, QColor fill = Qt::white)
{
    p.setPen(QPen(Qt::black, 1.6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(fill);
    p.drawPath(path);
}

QPainterPath arrowPath()
{
    QPainterPath a;
    a.moveTo(1, 1);
    a.lineTo(1, 17);
    a.lineTo(5, 13.5);
    a.lineTo(8, 20);
    a.lineTo(10.5, 19);
    a.lineTo(7.8, 12.6);
    a.lineTo(12.5, 12.6);
    a.closeSubpath();
    return a;
}

// A pointing hand gripping: used by the tone arm cursors, turned a little per index.
QPainterPath gripPath()
{
    QPainterPath h;
    h.addRoundedRect(QRectF(9, 13, 15, 14), 5, 5);
    const qreal tops[4] = {7, 4, 5, 8};
    for (int i = 0; i < 4; ++i)
        h.addRoundedRect(QRectF(9 + i * 3.75, tops[i], 3.75, 14 - tops[i] + 6), 1.9, 1.9);
    QPainterPath thumb;
    thumb.addRoundedRect(QRectF(-2, -2, 9, 4.5), 2.2, 2.2);
    QTransform turn;
    turn.translate(8, 19);
    turn.rotate(-35);
    h.addPath(turn.map(thumb));
    return h.simplified();
}

QPainterPath doubleArrow()
{
    QPainterPath d;
    d.moveTo(2, 16);
    d.lineTo(9, 9);
    d.lineTo(9, 13.5);
    d.lineTo(23, 13.5);
    d.lineTo(23, 9);
    d.lineTo(30, 16);
    d.lineTo(23, 23);
    d.lineTo(23, 18.5);
    d.lineTo(9, 18.5);
    d.lineTo(9, 23);
    d.closeSubpath();
    return d;
}

}  // namespace

CursorPicture paintCursor(int id)
{
    CursorPicture c;
    if (!(id == 108 || id == 109 || id == 344 || (id >= 2000 && id <= 2016)))
        return c;
    c.image = blank();
    QPainter p(&c.image);
    p.setRenderHint(QPainter::Antialiasing);
    switch (id) {
    case 108: {  // a fine cross for precise placing
        QPainterPath cross;
        cross.addRect(QRectF(14.5, 2, 3, 28));
        cross.addRect(QRectF(2, 14.5, 28, 3));
        outlined(p, cross.simplified());
        c.hotSpot = QPoint(16, 16);
        break;
    }
    case 109: {  // dropping a song onto a turntable: the arrow with a record
        outlined(p, arrowPath());
        p.setPen(QPen(Qt::black, 1.2));
        p.setBrush(QColor(0x18, 0x18, 0x1c));
        p.drawEllipse(QPointF(21, 21), 9, 9);
        p.setBrush(skinart::AccentA);
        p.drawEllipse(QPointF(21, 21), 3.5, 3.5);
        c.hotSpot = QPoint(1, 1);
        break;
    }
    case 344: {  // moving a row: the arrow with a row bar and up/down marks
        outlined(p, arrowPath());
        QPainterPath bar;
        bar.addRoundedRect(QRectF(13, 20, 17, 6), 1.5, 1.5);
        outlined(p, bar, QColor(0x5c, 0xc8, 0xff));
        QPainterPath updown;
        updown.moveTo(21.5, 12);
        updown.lineTo(25, 17);
        updown.lineTo(18, 17);
        updown.closeSubpath();
        outlined(p, updown);
        c.hotSpot = QPoint(1, 1);
        break;
    }
    case 2001: {  // dropping into a list: the arrow with a plus
        outlined(p, arrowPath());
        QPainterPath plus;
        plus.addRect(QRectF(20, 14, 4, 14));
        plus.addRect(QRectF(15, 19, 14, 4));
        outlined(p, plus.simplified(), QColor(0x3d, 0xe0, 0x8e));
        c.hotSpot = QPoint(1, 1);
        break;
    }
    case 2002: {  // moving a selection edge: left-right arrows on a bar
        outlined(p, doubleArrow());
        p.fillRect(QRectF(15, 4, 2, 24), Qt::black);
        c.hotSpot = QPoint(16, 16);
        break;
    }
    case 2003: {  // nudging the beat display: left-right arrows with a beat tick
        outlined(p, doubleArrow(), QColor(0xff, 0xd0, 0x60));
        c.hotSpot = QPoint(16, 16);
        break;
    }
    default: {  // 2000 and the rest of the run: the hand that moves the tone arm
        p.translate(16, 16);
        p.rotate((id - 2000) * 5.0);
        p.translate(-16, -16);
        outlined(p, gripPath());
        c.hotSpot = QPoint(14, 12);
        break;
    }
    }
    return c;
}
