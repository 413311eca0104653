#include "app/SkinView.h"

#include "app/BackBuffer.h"

#include <QPaintEvent>
#include <QPainter>

SkinView::SkinView(QWidget* parent) : QWidget(parent)
{
    setFixedSize(SkinWidth, SkinHeight);
    // Every pixel comes from BackBuffer: nothing to erase first.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAttribute(Qt::WA_NoSystemBackground);
    setMouseTracking(true);
    setSkinScreen(this);
}

SkinView::~SkinView()
{
    if (skinScreen() == this)
        setSkinScreen(nullptr);
}

void SkinView::paintEvent(QPaintEvent* event)
{
    QPainter p(this);
    std::lock_guard lock(BlitLock);
    if (BackBuffer.isNull()) {
        p.fillRect(event->rect(), Qt::black);
        return;
    }
    // At a scale factor other than 1 the skin is drawn smoothly; at 1 pixel for pixel.
    if (devicePixelRatioF() != 1.0)
        p.setRenderHint(QPainter::SmoothPixmapTransform);
    for (const QRect& r : event->region())
        p.drawImage(r, BackBuffer, r);
}
