#include "resources/ProgramIcon.h"

#include "resources/SkinPainters.h"

namespace {

// The label's box is 94 units; a thin margin keeps the record off the icon's edge.
constexpr qreal LabelBox = 94.0;
constexpr qreal Margin = 1.0 / 32;

}  // namespace

void paintProgramIcon(QPainter& p, qreal size)
{
    p.save();
    p.translate(size * Margin, size * Margin);
    p.scale(size * (1 - 2 * Margin) / LabelBox, size * (1 - 2 * Margin) / LabelBox);
    skinpaint::paintRecordLabel(p);
    skinpaint::paintSpindle(p);
    p.restore();
}

QImage programIcon(int size)
{
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    paintProgramIcon(p, size);
    return image;
}
