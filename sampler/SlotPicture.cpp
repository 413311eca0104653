/*
 * Keeps one image per slot and redraws it from the slot's processed sound. drawSlotPicture chooses
 * between waveform and empty frame, paints into the stored image, then tells the display, if there
 * is one, to show it. Because the images outlive the panel, a redraw also works while no panel is
 * open.
 */
#include "sampler/SlotPicture.h"

#include "ui/WaveformPicture.h"

#include "engine/SampleBank.h"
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
    // With a height of 31 this is row 15, leaving 15 rows above and 15 below.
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
    // A new QImage has undefined pixels, so it is filled before anyone can show it.
    if (picture.isNull()) {
        picture = QImage(SlotPictureWidth, SlotPictureHeight, QImage::Format_RGB32);
        picture.fill(Qt::black);
    }
    return picture;
}

void drawSoundPicture(QImage& picture, const int16_t* samples, uint32_t bytes, QColor colour)
{
    // Four bytes are one stereo frame; with less there is nothing to trace, and the picture
    // becomes the same empty frame an unloaded slot gets.
    if (!samples || bytes < 4) {
        QPainter painter(&picture);
        drawFrame(painter, picture);
        drawCentreLine(painter, picture);
        return;
    }
    waveformPicture(picture, picture.rect(), samples, bytes, colour, 0);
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
