#pragma once
// The skin pictures: every bitmap of the skin (identifiers 1000 to 1180), the logo and the
// mouse cursors, painted by our own code at start-up. Nothing is read from disk.
//
// The sizes here bind the layout of the skin controls: the control table reads the size
// of each picture from the picture itself.
#include <QImage>
#include <QPoint>

#include <array>

inline constexpr int SkinBitmapFirst = 1000;     // the base picture, 929 x 600
inline constexpr int SkinBitmapLast = 1180;
inline constexpr int SkinBitmapTableSize = 256;  // identifiers 1000 to 1255, index = id - 1000

// Frame runs of the animated controls (identifiers).
inline constexpr int KnobFrameFirst = 1014, KnobFrameLast = 1038;        // 25 frames, 38 x 34
inline constexpr int ArmFrameFirst = 1039, ArmFrameLast = 1084;          // 46 frames, 200 x 256
inline constexpr int PlatterFrameFirst = 1085, PlatterFrameLast = 1156;  // 72 frames, 94 x 94

// The tone-arm frames turn about this point of the frame (the pivot at (307,147) on the
// skin minus the arm control's position (155,91)).
inline constexpr int ArmPivotX = 152, ArmPivotY = 56;

using SkinBitmapTable = std::array<QImage, SkinBitmapTableSize>;

// Paints bitmaps 1000 to 1180 into the table; the other entries stay null. Opaque pictures
// are RGB32; knob, arm and platter frames are premultiplied ARGB with a transparent
// background (that is their mask).
void paintSkinBitmaps(SkinBitmapTable& table);

// The logo shown by the logo window at start-up, 563 x 238.
QImage paintLogo();

struct CursorPicture {
    QImage image;  // ARGB, transparent around the shape
    QPoint hotSpot;
};

// Our own cursor pictures: 108, 109, 344 and the run 2000 to 2016. Any other number gives a
// null image.
CursorPicture paintCursor(int id);
