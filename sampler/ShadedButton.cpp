/*
 * Paints a push button from plain QPainter calls instead of the platform style. The widget half
 * keeps two colours and a hover flag; enter, leave and colour changes alter these and request a
 * repaint, and paintEvent turns them, with Qt's own down and enabled states, into a
 * ShadedButtonState for the free function. That function depends on no widget, so other painters
 * can call it with their own rectangle.
 */
#include "sampler/ShadedButton.h"

#include <QPainter>
#include <QPixmap>

void paintShadedButton(QPainter& painter, const QRect& rect, const QString& text, QColor colour,
                       ShadedButtonState state, const QFont& font, QColor textColour, const QPixmap* image)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, false);

    // rect's right and bottom are exclusive, like the window rectangles this look was made for.
    const int left = rect.left();
    const int top = rect.top();
    const int right = rect.left() + rect.width();
    const int bottom = rect.top() + rect.height();

    painter.fillRect(rect, QColor(140, 140, 180));
    painter.setPen(Qt::white);
    // drawRect's outline covers one pixel more than the size it is given, hence the minus 1 that
    // keeps the rim inside rect.
    painter.drawRect(left, top, rect.width() - 1, rect.height() - 1);

    double level = state.hover ? 255.0 : 240.0;
    const int height = rect.height();
    // The shade falls by just under 100 from top to bottom. A height of 26 gives a step of 5 over
    // 18 rows, so level runs from 240 down to 155.
    const double step = height > 6 ? 100.0 / (height - 6) : 100.0;
    for (int y = top + 4; y <= bottom - 5; ++y) {
        QColor shade(int(level * colour.red() / 255), int(level * colour.green() / 255),
                     int(level * colour.blue() / 255));
        painter.setPen(shade);
        if (right - 4 >= left + 3)
            painter.drawLine(left + 3, y, right - 4, y);
        if (level > 100.0)
            level -= step;
    }

    const int sink = state.pressed ? 1 : 0;
    if (image && !image->isNull()) {
        int x = left + (rect.width() - image->width()) / 2;
        int y = top + rect.height() / 2 - 7 + sink;
        painter.drawPixmap(x, y, *image);
    }
    painter.setFont(font);
    painter.setPen(state.disabled ? QColor(128, 128, 128) : textColour);
    painter.drawText(rect.translated(0, sink), Qt::AlignCenter | Qt::TextSingleLine, text);
    painter.restore();
}

ShadedButton::ShadedButton(const QString& text, QColor colour, QColor textColour, QWidget* parent)
    : QPushButton(text, parent), colour_(colour), textColour_(textColour)
{
    setAttribute(Qt::WA_Hover);
    setCursor(Qt::PointingHandCursor);
}

void ShadedButton::setColours(QColor colour, QColor textColour)
{
    colour_ = colour;
    textColour_ = textColour;
    update();
}

void ShadedButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    ShadedButtonState state;
    // hover_ keeps following the mouse on a disabled button, but the brighter shade is reserved
    // for enabled ones.
    state.hover = hover_ && isEnabled();
    state.pressed = isDown();
    state.disabled = !isEnabled();
    paintShadedButton(painter, rect(), text(), colour_, state, font(), textColour_);
}

void ShadedButton::enterEvent(QEnterEvent* event)
{
    hover_ = true;
    update();
    QPushButton::enterEvent(event);
}

void ShadedButton::leaveEvent(QEvent* event)
{
    hover_ = false;
    update();
    QPushButton::leaveEvent(event);
}
