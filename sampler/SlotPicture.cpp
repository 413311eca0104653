#include "sampler/SlotPicture.h"

#include "sampler/SampleBank.h"
#include "sampler/SamplerDisplay.h"

#include <QPainter>

#include <algorithm>

namespace {

const QColor SlotColours[kSampleSlots] = {
    QColor(140, 140, 255), QColor(150, 255, 150), QColor(160, 255, 255), QColor(255, 170, 170),
    QColor(255, 180, 255), QColor(255, 255, 190), QColor(123, 200, 255), QColor(255, 255, 255),
};

void drawFrame(QPainter& painter, const QImage& picture)
{
    painter.fillRect(picture.rect(), Qt::black);
    painter.setPen(QColor(200, 200, 200));
    painter.drawRect(0, 0, picture.width() - 1, picture.height() - 1);
}

void drawCentreLine(QPainter& painter, const QImage& picture)
{
    const int mid = picture.height() / 2;
    painter.setPen(QColor(220, 220, 255));
    painter.drawLine(0, mid, picture.width() - 1, mid);
}

}  // namespace

QColor slotColour(uint32_t slot) { return SlotColours[slot % kSampleSlots]; }

QImage& slotPicture(uint32_t slot)
{
    static QImage pictures[kSampleSlots];
    QImage& picture = pictures[slot % kSampleSlots];
    if (picture.isNull()) {
        picture = QImage(SlotPictureWidth, SlotPictureHeight, QImage::Format_RGB32);
        picture.fill(Qt::black);
    }
    return picture;
}

void drawSoundPicture(QImage& picture, const int16_t* samples, uint32_t bytes, QColor colour)
{
    QPainter painter(&picture);
    drawFrame(painter, picture);
    const uint32_t frames = bytes / 4;
    const int width = picture.width();
    const int mid = picture.height() / 2;
    const double scale = 70000.0 / picture.height();
    if (samples && frames > 0) {
        painter.setPen(colour);
        for (int x = 1; x < width - 1; ++x) {
            const uint32_t first = uint32_t(uint64_t(frames) * (x - 1) / (width - 2));
            const uint32_t last = std::max(first + 1, uint32_t(uint64_t(frames) * x / (width - 2)));
            int high = 0, low = 0;
            for (uint32_t f = first; f < last && f < frames; ++f) {
                const int v = (samples[2 * f] >> 1) + (samples[2 * f + 1] >> 1);
                high = std::max(high, v);
                low = std::min(low, v);
            }
            painter.drawLine(x, mid - int(high / scale), x, mid - int(low / scale));
        }
    }
    drawCentreLine(painter, picture);
}

void drawSlotPicture(uint32_t slot)
{
    QImage& picture = slotPicture(slot);
    const SampleSlot& s = sampleSlot(slot);
    if (s.loaded.load()) {
        drawSoundPicture(picture, sampleBuffers[slot].processed.load(), s.processedBytes.load(), slotColour(slot));
    } else {
        QPainter painter(&picture);
        drawFrame(painter, picture);
        drawCentreLine(painter, picture);
    }
    if (SamplerDisplay* display = samplerDisplay())
        display->showSlotPicture(slot);
}
