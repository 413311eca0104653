#include "ui/WaveformPicture.h"

#include <QPainter>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <thread>

namespace {

std::atomic<bool> drawing{false};

// Columns drawn between two 1 ms pauses: the longer the data, the more often it pauses.
uint32_t pauseInterval(uint32_t length)
{
    if (length > 200000000)
        return 1;
    if (length > 90000000)
        return 3;
    if (length > 30000000)
        return 6;
    if (length > 10000000)
        return 12;
    return 20;
}

}  // namespace

void waveformPicture(QImage& surface, QRect area, const int16_t* samples, uint32_t byteLength, QColor colour,
                     uint32_t detail)
{
    if (drawing.exchange(true))
        return;

    const uint32_t length = byteLength & ~3u;
    const uint32_t frames = length / 4;
    const uint32_t interval = pauseInterval(length);
    const uint32_t step = detail > 0 ? std::max<uint32_t>(1, length / detail) : 1;
    const int left = area.x();
    const int top = area.y();
    const int right = area.x() + area.width();
    const int bottom = area.y() + area.height();
    const int height = std::max(1, bottom - top);
    const double dx = frames ? double(right - left) / double(frames) * double(step) : 0.0;
    const int mid = top + height / 2;
    const int scale = std::max(1, 70000 / height);

    QPainter painter(&surface);
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.fillRect(QRect(left, top, right - left, bottom - top), Qt::black);
    painter.setPen(QColor(200, 200, 200));
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(QRect(left, top, right - left - 1, bottom - top - 1));
    painter.setPen(QPen(colour, 1));

    QPoint at(left, mid);
    bool started = false;
    auto to = [&](int x, int y) {
        const QPoint next(x, y);
        if (started)
            painter.drawLine(at, next);
        started = true;
        at = next;
    };

    double x = left;
    int high = 0;
    int low = 0;
    int lastY = mid;
    uint32_t columns = 0;
    for (uint64_t frame = 0; samples && frame < frames; frame += step) {
        const int16_t v = int16_t((samples[2 * frame] >> 1) + (samples[2 * frame + 1] >> 1));
        high = std::max<int>(high, v);
        low = std::min<int>(low, v);
        if (x - std::floor(x) + dx >= 1.0) {
            if (++columns % interval == 0)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            const int column = int(x);
            if (high != 0) {
                lastY = mid - high / scale;
                to(column, lastY);
            }
            if (low != 0) {
                lastY = mid - low / scale;
                to(column, lastY);
            }
            if (high == 0 && low == 0) {
                at = QPoint(column, mid);
                started = true;
            }
            high = 0;
            low = 0;
        }
        x += dx;
    }
    if (started)
        to(int(x), high == 0 && low == 0 ? mid : lastY);

    painter.setPen(QColor(220, 220, 255));
    painter.drawLine(left, mid, right, mid);
    painter.end();
    drawing = false;
}
