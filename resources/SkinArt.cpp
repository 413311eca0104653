#include "resources/SkinArt.h"

#include <QLinearGradient>
#include <QPainterPath>
#include <QRadialGradient>

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace skinart {

namespace {

// A small, fast generator: the streaks only need to look random, and must look the same
// on every start.
struct Noise {
    uint32_t state;
    int next(int span)
    {
        state = state * 1664525u + 1013904223u;
        return int(((state >> 16) * uint32_t(2 * span + 1)) >> 16) - span;
    }
};

int clampByte(int v) { return std::clamp(v, 0, 255); }

}  // namespace

void brushedMetal(QImage& image, const QRect& area, QColor base, int depth, unsigned seed)
{
    const QRect r = area.intersected(image.rect());
    if (r.isEmpty())
        return;
    Noise noise{seed * 2654435761u + 12345u};
    const int br = base.red(), bg = base.green(), bb = base.blue();
    const int h = r.height();
    for (int y = r.top(); y <= r.bottom(); ++y) {
        // A streak runs along the row: a row offset plus a slowly wandering grain.
        const int rowShift = noise.next(depth);
        const double t = double(y - r.top()) / std::max(1, h - 1);
        const int sheen = int(std::lround(depth * 0.9 * std::cos((t - 0.3) * 3.2)));
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        int grain = 0;
        for (int x = r.left(); x <= r.right(); ++x) {
            grain = (grain * 7 + noise.next(depth)) / 8;
            const int d = rowShift / 2 + grain + sheen;
            line[x] = qRgb(clampByte(br + d), clampByte(bg + d), clampByte(bb + d + 1));
        }
    }
}

void bevelPanel(QPainter& p, const QRectF& r, qreal radius, QColor top, QColor bottom)
{
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient g(r.topLeft(), r.bottomLeft());
    g.setColorAt(0, top);
    g.setColorAt(1, bottom);
    p.setPen(QPen(QColor(0, 0, 0, 200), 1));
    p.setBrush(g);
    p.drawRoundedRect(r.adjusted(0.5, 0.5, -0.5, -0.5), radius, radius);
    p.setPen(QPen(QColor(255, 255, 255, 40), 1));
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(r.adjusted(1.5, 1.5, -1.5, -1.5), radius - 1, radius - 1);
    p.restore();
}

void recess(QPainter& p, const QRectF& r, qreal radius, QColor fill)
{
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(255, 255, 255, 28));
    p.drawRoundedRect(r.adjusted(0, 1, 0, 1), radius, radius);
    p.setBrush(QColor(0, 0, 0, 170));
    p.drawRoundedRect(r, radius, radius);
    QLinearGradient g(r.topLeft(), r.bottomLeft());
    g.setColorAt(0, fill.darker(140));
    g.setColorAt(0.25, fill);
    g.setColorAt(1, fill.lighter(110));
    p.setBrush(g);
    p.drawRoundedRect(r.adjusted(1, 1.5, -1, -0.5), std::max<qreal>(0, radius - 1),
                      std::max<qreal>(0, radius - 1));
    p.restore();
}

void buttonFace(QPainter& p, const QRectF& r, bool lit, QColor accent)
{
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    // Drop shadow, then the cap.
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0, 0, 0, 150));
    p.drawRoundedRect(r.adjusted(0, 1, 0, 1), 3, 3);
    QLinearGradient g(r.topLeft(), r.bottomLeft());
    if (lit) {
        g.setColorAt(0, accent.lighter(135));
        g.setColorAt(0.5, accent);
        g.setColorAt(1, accent.darker(150));
    } else {
        g.setColorAt(0, QColor(0x4a, 0x50, 0x58));
        g.setColorAt(0.5, QColor(0x33, 0x38, 0x3e));
        g.setColorAt(1, QColor(0x24, 0x27, 0x2c));
    }
    p.setPen(QPen(QColor(0, 0, 0, 220), 1));
    p.setBrush(g);
    p.drawRoundedRect(r.adjusted(0.5, 0.5, -0.5, -0.5), 3, 3);
    p.setPen(QPen(QColor(255, 255, 255, lit ? 110 : 45), 1));
    p.drawLine(QPointF(r.left() + 3, r.top() + 1.5), QPointF(r.right() - 3, r.top() + 1.5));
    p.restore();
}

QFont legendFont(qreal pixelSize, bool bold)
{
    QFont f(QStringLiteral("Liberation Sans"));
    f.setPixelSize(std::max(1, int(std::lround(pixelSize))));
    f.setBold(bold);
    f.setLetterSpacing(QFont::AbsoluteSpacing, pixelSize < 10 ? 0.6 : 0.4);
    f.setHintingPreference(QFont::PreferFullHinting);
    f.setStyleStrategy(QFont::PreferAntialias);
    return f;
}

void legend(QPainter& p, const QRectF& r, const QString& text, QColor colour, qreal pixelSize,
            bool bold, int flags)
{
    p.save();
    p.setFont(legendFont(pixelSize, bold));
    p.setPen(QColor(0, 0, 0, 160));
    p.drawText(r.translated(0, 1), flags, text);
    p.setPen(colour);
    p.drawText(r, flags, text);
    p.restore();
}

void led(QPainter& p, const QPointF& c, qreal radius, QColor colour, bool lit)
{
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0, 0, 0, 200));
    p.drawEllipse(c, radius + 1, radius + 1);
    QRadialGradient g(c - QPointF(radius * 0.3, radius * 0.35), radius * 1.3);
    if (lit) {
        g.setColorAt(0, QColor(255, 255, 255));
        g.setColorAt(0.25, colour.lighter(130));
        g.setColorAt(1, colour.darker(130));
    } else {
        g.setColorAt(0, colour.darker(260));
        g.setColorAt(1, colour.darker(600));
    }
    p.setBrush(g);
    p.drawEllipse(c, radius, radius);
    p.restore();
}

void glow(QPainter& p, const QRectF& r, QColor colour, qreal strength)
{
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    QRadialGradient g(r.center(), std::max(r.width(), r.height()) / 2);
    QColor inner = colour;
    inner.setAlphaF(std::clamp(strength, 0.0, 1.0));
    QColor outer = colour;
    outer.setAlpha(0);
    g.setColorAt(0, inner);
    g.setColorAt(1, outer);
    p.setPen(Qt::NoPen);
    p.setBrush(g);
    p.drawEllipse(r);
    p.restore();
}

}  // namespace skinart
