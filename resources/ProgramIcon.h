#pragma once
// The program icon: the record with its label as the turntables show it, painted by the
// skin's own art code at any size (the window icon, and the desktop's icons made at build
// time, the scalable one included).
#include <QImage>
#include <QPainter>

// Paints the icon into the square (0, 0, size, size); the corners stay untouched.
void paintProgramIcon(QPainter& p, qreal size);

// The icon as a size x size picture, transparent around the record.
QImage programIcon(int size);
