#pragma once
// BackBuffer: the whole 929 x 600 skin as drawn now. Every drawing into it and every copy
// out of it takes BlitLock, on the main thread and on the refresh thread alike (a QPainter
// on a QImage is fine off the GUI thread). The screen catches up through markForScreen,
// which queues a repaint of a rectangle of the skin's widget; the widget's paint handler
// copies that rectangle out of BackBuffer.
#include "app/SkinBitmaps.h"

#include <QImage>
#include <QPainter>

#include <mutex>

class QWidget;

inline constexpr int SkinWidth = 929;
inline constexpr int SkinHeight = 600;

inline QImage BackBuffer;
inline std::recursive_mutex BlitLock;

// Creates BackBuffer (929 x 600, black).
void createBackBuffer();

// Copies the whole picture `bitmap` (identifier or table index, see skinPicture) to (x, y)
// of destination. Takes BlitLock.
void drawPicture(QImage& destination, int bitmap, int x, int y);

// Copies the part of `bitmap` from (sourceX, sourceY), height x width, to (destX, destY).
// Takes BlitLock.
void drawPicturePart(QImage& destination, int bitmap, int sourceX, int sourceY, int height, int width,
                     int destX, int destY);

// Draws one frame of an image list at (x, y) with its transparency. Takes BlitLock.
void drawImageListFrame(QImage& destination, const ImageList& list, int frame, int x, int y);

// Marks the rectangle left..right, top..bottom (right and bottom exclusive) of the skin's
// widget for a repaint from BackBuffer, without erasing. Safe on any thread: the repaint
// is queued to the main thread, and marks that arrive before it is handled are joined.
void markForScreen(int left, int top, int right, int bottom);

// The widget that shows BackBuffer (SkinView registers itself); nullptr for none. Marks
// made while there is none are dropped.
void setSkinScreen(QWidget* screen);
QWidget* skinScreen();

// A painter on BackBuffer (or another picture) that holds BlitLock while it lives, set up
// like the skin's drawing context: the small arial font, white text, transparent text
// background. drawPicture and the other drawing calls may run while it lives: they draw
// through it.
class BlitPainter {
public:
    explicit BlitPainter(QImage& destination = BackBuffer);
    QPainter& operator*() { return painter_; }
    QPainter* operator->() { return &painter_; }

private:
    std::lock_guard<std::recursive_mutex> lock_;
    QPainter painter_;
};
