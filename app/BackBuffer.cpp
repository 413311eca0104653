#include "app/BackBuffer.h"

#include "app/SkinResources.h"

#include <QMetaObject>
#include <QPaintEngine>
#include <QRegion>
#include <QWidget>

namespace {

// Guarded by BlitLock.
QWidget* screenWidget = nullptr;
QRegion pendingRegion;
bool repaintQueued = false;

// Runs paint on a painter of destination. Only one painter can work on a picture at a
// time, so when one is already open on it (a BlitPainter of this thread: BlitLock keeps
// every other thread out) that one is used, with its state saved around the call.
template <typename Paint>
void withPainter(QImage& destination, Paint paint)
{
    if (destination.paintingActive()) {
        QPainter* open = destination.paintEngine()->painter();
        open->save();
        open->setWorldTransform(QTransform());
        open->setClipping(false);
        open->setOpacity(1.0);
        paint(*open);
        open->restore();
        return;
    }
    QPainter p(&destination);
    paint(p);
}

void flushMarks(QWidget* screen)
{
    QRegion region;
    {
        std::lock_guard lock(BlitLock);
        region = pendingRegion;
        pendingRegion = QRegion();
        repaintQueued = false;
        if (screen != screenWidget)
            return;
    }
    screen->update(region);
}

}  // namespace

void createBackBuffer()
{
    std::lock_guard lock(BlitLock);
    BackBuffer = QImage(SkinWidth, SkinHeight, QImage::Format_RGB32);
    BackBuffer.fill(Qt::black);
}

void drawPicture(QImage& destination, int bitmap, int x, int y)
{
    const QImage& picture = skinPicture(bitmap);
    if (picture.isNull())
        return;
    std::lock_guard lock(BlitLock);
    withPainter(destination, [&](QPainter& p) {
        p.setCompositionMode(QPainter::CompositionMode_Source);
        p.drawImage(x, y, picture);
    });
}

void drawPicturePart(QImage& destination, int bitmap, int sourceX, int sourceY, int height, int width,
                     int destX, int destY)
{
    const QImage& picture = skinPicture(bitmap);
    if (picture.isNull() || width <= 0 || height <= 0)
        return;
    std::lock_guard lock(BlitLock);
    withPainter(destination, [&](QPainter& p) {
        p.setCompositionMode(QPainter::CompositionMode_Source);
        p.drawImage(QPoint(destX, destY), picture, QRect(sourceX, sourceY, width, height));
    });
}

void drawImageListFrame(QImage& destination, const ImageList& list, int frame, int x, int y)
{
    if (frame < 0 || frame >= int(list.frames.size()))
        return;
    std::lock_guard lock(BlitLock);
    withPainter(destination, [&](QPainter& p) {
        p.setCompositionMode(QPainter::CompositionMode_SourceOver);
        p.drawImage(x, y, list.frames[size_t(frame)]);
    });
}

void markForScreen(int left, int top, int right, int bottom)
{
    if (right <= left || bottom <= top)
        return;
    std::lock_guard lock(BlitLock);
    if (!screenWidget)
        return;
    pendingRegion += QRect(left, top, right - left, bottom - top);
    if (repaintQueued)
        return;
    repaintQueued = true;
    QWidget* screen = screenWidget;
    QMetaObject::invokeMethod(screen, [screen] { flushMarks(screen); }, Qt::QueuedConnection);
}

void setSkinScreen(QWidget* screen)
{
    std::lock_guard lock(BlitLock);
    screenWidget = screen;
    pendingRegion = QRegion();
    repaintQueued = false;
}

QWidget* skinScreen()
{
    std::lock_guard lock(BlitLock);
    return screenWidget;
}

BlitPainter::BlitPainter(QImage& destination) : lock_(BlitLock), painter_(&destination)
{
    painter_.setFont(skinFonts().small);
    painter_.setPen(Qt::white);
    painter_.setBackgroundMode(Qt::TransparentMode);
}
