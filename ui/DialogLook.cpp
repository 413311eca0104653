#include "ui/DialogLook.h"

#include <QFontMetrics>
#include <QHash>
#include <QImage>
#include <QPainter>
#include <QPalette>
#include <QPixmap>
#include <QWidget>

#include <cstdint>

namespace {

QHash<int, QImage>& installedPatterns()
{
    static QHash<int, QImage> patterns;
    return patterns;
}

// A font of `family` whose cell (ascent + descent) is cellHeight pixels and whose average
// letter is averageWidth pixels wide, as the Windows font mapper would make it.
// Every text font names the CJK font after its own family, so Japanese, Chinese and Korean
// titles read wherever the skin and the dialogs show them; the sizes and the metrics stay
// those of the first family.
QFont withCjkFallback(const QString& family)
{
    QFont font(family);
    font.setFamilies({family, QStringLiteral("Noto Sans CJK JP")});
    return font;
}

QFont fittedFont(const QString& family, int cellHeight, int averageWidth)
{
    QFont font = withCjkFallback(family);
    font.setStyleHint(QFont::SansSerif);
    font.setWeight(QFont::Normal);
    int pixels = cellHeight;
    for (; pixels > 4; --pixels) {
        font.setPixelSize(pixels);
        if (QFontMetrics(font).height() <= cellHeight)
            break;
    }
    font.setPixelSize(pixels);
    static const QString letters = QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz");
    double average = QFontMetrics(font).horizontalAdvance(letters) / 52.0;
    if (average > 0)
        font.setStretch(qBound(50, int(100.0 * averageWidth / average + 0.5), 200));
    return font;
}

// A dark brushed texture: a base tone with fine horizontal streaks, tileable both ways.
QImage brushedTexture(QColor base)
{
    constexpr int size = 96;
    QImage image(size, size, QImage::Format_RGB32);
    uint32_t seed = 0x2545F491u ^ uint32_t(base.rgb());
    auto nextRandom = [&seed] {
        seed ^= seed << 13;
        seed ^= seed >> 17;
        seed ^= seed << 5;
        return seed;
    };
    int rowShade[size];
    for (int& shade : rowShade)
        shade = int(nextRandom() % 9) - 4;
    for (int y = 0; y < size; ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < size; ++x) {
            int grain = int(nextRandom() % 5) - 2 + rowShade[y];
            line[x] = qRgb(qBound(0, base.red() + grain, 255), qBound(0, base.green() + grain, 255),
                           qBound(0, base.blue() + grain + 1, 255));
        }
    }
    return image;
}

QColor baseToneOf(int bitmap)
{
    switch (bitmap) {
    case SkinBitmap::SettingsPagePattern: return QColor(30, 32, 40);
    case SkinBitmap::SettingsPanelPattern: return QColor(22, 23, 29);
    case SkinBitmap::PopupHelpPattern: return QColor(44, 44, 58);
    default: return QColor(34, 36, 45);
    }
}

QPalette darkPalette(const QBrush& background)
{
    QPalette palette;
    const QColor text(236, 236, 242);
    const QColor dimmed(120, 121, 132);
    palette.setBrush(QPalette::Window, background);
    palette.setColor(QPalette::WindowText, text);
    palette.setColor(QPalette::Base, QColor(16, 17, 22));
    palette.setColor(QPalette::AlternateBase, QColor(26, 27, 34));
    palette.setColor(QPalette::Text, text);
    palette.setColor(QPalette::Button, QColor(54, 56, 68));
    palette.setColor(QPalette::ButtonText, text);
    palette.setColor(QPalette::BrightText, QColor(255, 128, 128));
    palette.setColor(QPalette::Light, QColor(92, 94, 108));
    palette.setColor(QPalette::Midlight, QColor(70, 72, 85));
    palette.setColor(QPalette::Mid, QColor(42, 43, 52));
    palette.setColor(QPalette::Dark, QColor(18, 18, 24));
    palette.setColor(QPalette::Shadow, QColor(0, 0, 0));
    palette.setColor(QPalette::Highlight, QColor(196, 52, 72));
    palette.setColor(QPalette::HighlightedText, QColor(255, 255, 255));
    palette.setColor(QPalette::ToolTipBase, QColor(44, 44, 58));
    palette.setColor(QPalette::ToolTipText, text);
    palette.setColor(QPalette::PlaceholderText, dimmed);
    palette.setColor(QPalette::Link, QColor(255, 160, 160));
    for (auto role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        palette.setColor(QPalette::Disabled, role, dimmed);
    palette.setColor(QPalette::Disabled, QPalette::Button, QColor(40, 41, 50));
    return palette;
}

}  // namespace

QFont dialogFont()
{
    QFont font = withCjkFallback(QStringLiteral("Liberation Sans"));
    font.setStyleHint(QFont::SansSerif);
    font.setPointSize(8);
    return font;
}

QFont verdanaFont()
{
    static const QFont font = fittedFont(QStringLiteral("DejaVu Sans"), 16, 7);
    return font;
}

QFont arialFont(int cellHeight, int averageWidth)
{
    return fittedFont(QStringLiteral("Liberation Sans"), cellHeight, averageWidth);
}

void installDialogPattern(int bitmap, const QImage& picture)
{
    if (!picture.isNull())
        installedPatterns().insert(bitmap, picture);
}

QBrush dialogBrush(int bitmap)
{
    auto& patterns = installedPatterns();
    auto found = patterns.constFind(bitmap);
    if (found == patterns.constEnd())
        found = patterns.insert(bitmap, brushedTexture(baseToneOf(bitmap)));
    // The brush's colour is the picture's average tone: styles derive frame and indicator
    // outlines from it, which a plain texture brush would leave black.
    QColor tone = QColor(found->scaled(1, 1, Qt::IgnoreAspectRatio, Qt::SmoothTransformation).pixel(0, 0));
    return QBrush(tone, QPixmap::fromImage(*found));
}

void applyDialogLook(QWidget* surface, int bitmap)
{
    surface->setPalette(darkPalette(dialogBrush(bitmap)));
    surface->setBackgroundRole(QPalette::Window);
    surface->setAutoFillBackground(true);
    surface->setFont(dialogFont());
}
