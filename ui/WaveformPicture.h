#pragma once
// waveformPicture: draws interleaved 16-bit stereo samples into a rectangle of a picture as
// a connected trace that, column by column, runs up to the column's highest sample and down
// to its lowest one, on black with a grey border and a pale centre line. The selection
// editor, the sampler panel and the sample editor draw their waveforms with it.
#include <QColor>
#include <QImage>
#include <QRect>

#include <cstdint>

// Draws `byteLength` bytes (rounded down to whole frames) of `samples` into `area` of
// `surface` (area's right and bottom edges are x + width and y + height, exclusive) with
// a one-pixel pen of `colour`. Detail 0 examines every frame; detail d > 0 every
// (byteLength / d)-th frame, at least every frame. On long data it pauses 1 ms every few
// columns so that the rest of the system keeps its share. A call made while another one is
// drawing returns at once without drawing.
void waveformPicture(QImage& surface, QRect area, const int16_t* samples, uint32_t byteLength, QColor colour,
                     uint32_t detail);
