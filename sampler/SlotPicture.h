#pragma once
// The slots' waveform pictures: one 128 x 31 picture per slot, kept for the whole run and
// shown by the sampler panel, and the drawing of a slot's sound in its colour.
#include <QColor>
#include <QImage>

#include <cstdint>

inline constexpr int SlotPictureWidth = 128;
inline constexpr int SlotPictureHeight = 31;

// The colour of slot k's waveform (slots 1 to 8 are k = 0 to 7).
QColor slotColour(uint32_t slot);

// Slot k's picture, created on first use.
QImage& slotPicture(uint32_t slot);

// Redraws slot k's picture: the processed sound in the slot colour when the slot is
// loaded, otherwise an empty frame with its centre line. The open panel then shows it.
void drawSlotPicture(uint32_t slot);

// Draws interleaved 16-bit stereo samples over the whole picture: black with a grey
// border, a trace per pixel column from the column's highest to its lowest sample of
// (left + right) / 2, and the pale centre line.
void drawSoundPicture(QImage& picture, const int16_t* samples, uint32_t bytes, QColor colour);
