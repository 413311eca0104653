#pragma once
// The deck phaser: a second tap read a swept 10 .. 500 bytes ahead of the play position
// and mixed with the dry signal.
#include "engine/Deck.h"
#include "engine/ReadFrame.h"

// phaserTap: one sweep step of the deck's phaserOffset (rising by phaserStep up to
// phaserMax, falling back to 10), then phaserPos = playPos + phaserOffset clamped to
// startPos .. endPos, and the interpolated read there.
StereoFrame phaserTap(Deck& deck);

// phaserMix: left = (left + tap) / 1.3, or (left - tap) / 1.3 with invert; the same for
// right. The tap has been multiplied by the deck gain with the dry samples.
inline void phaserMix(bool invert, const StereoFrame& tap, double& left, double& right)
{
    if (invert) {
        left = (left - tap.left) / 1.3;
        right = (right - tap.right) / 1.3;
    } else {
        left = (left + tap.left) / 1.3;
        right = (right + tap.right) / 1.3;
    }
}
