// The logo picture of the start-up window.
#include "resources/SkinArt.h"
#include "resources/SkinPainters.h"
#include "resources/SkinPictures.h"

#include <QLinearGradient>
#include <QRadialGradient>

QImage paintLogo()
{
    using namespace skinart;
    QImage image(563, 238, QImage::Format_RGB32);
    brushedMetal(image, image.rect(), QColor(0x1a, 0x1d, 0x21), 4, 376);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    QRadialGradient light(QPointF(150, 60), 420);
    light.setColorAt(0, QColor(255, 255, 255, 30));
    light.setColorAt(1, QColor(0, 0, 0, 90));
    p.fillRect(image.rect(), light);
    // A record half out of the frame, label and all.
    const QPointF c(118, 119);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0x08, 0x08, 0x0a));
    p.drawEllipse(c, 92, 92);
    for (double r = 40; r < 90; r += 2) {
        p.setPen(QPen(QColor(28, 28, 32), 0.8));
        p.setBrush(Qt::NoBrush);
        p.drawEllipse(c, r, r);
    }
    p.drawImage(QPointF(c.x() - 47, c.y() - 47), skinpaint::platterFrame(8));
    QFont f = legendFont(64, true);
    f.setLetterSpacing(QFont::AbsoluteSpacing, 6);
    p.setFont(f);
    const QRectF title(222, 58, 330, 80);
    QLinearGradient g(title.topLeft(), title.bottomLeft());
    g.setColorAt(0, QColor(0xff, 0xff, 0xff));
    g.setColorAt(1, QColor(0x8a, 0x94, 0xa0));
    p.setPen(QColor(0, 0, 0, 200));
    p.drawText(title.translated(2, 3), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("MIXORA"));
    p.setPen(QPen(QBrush(g), 1));
    p.drawText(title, Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("MIXORA"));
    p.fillRect(QRectF(226, 142, 150, 3), AccentA);
    p.fillRect(QRectF(376, 142, 150, 3), AccentB);
    legend(p, QRectF(226, 152, 300, 20), QStringLiteral("DJ MIXING STUDIO  2.2"), Label, 14);
    return image;
}
