#pragma once
// The deck phaser: a second tap read a swept 10 .. 500 bytes ahead of the play position
// and mixed with the dry signal.
#include "engine/Deck.h"
#include "engine/ReadFrame.h"
#include "engine/Stereo.h"

// phaserTapStereo: one sweep step of the deck's phaserOffset (rising by phaserStep up to
// phaserMax, falling back to 10), then phaserPos = playPos + phaserOffset clamped to
// startPos .. endPos, and the interpolated read there. span and playPos are the deck's
// as the render holds them in this frame.
[[gnu::always_inline]] inline Stereo phaserTapStereo(Deck& deck, const DeckSpan& span,
                                                     double playPos)
{
    double offset = deck.phaserOffset;
    if (!deck.phaserFalling.load()) {
        if (offset >= deck.phaserMax.load())
            deck.phaserFalling = 1;
        else
            offset += deck.phaserStep.load();
    } else {
        if (offset > 10.0)
            offset -= deck.phaserStep.load();
        else
            deck.phaserFalling = 0;
    }
    deck.phaserOffset = offset;

    double pos = playPos + offset;
    if (pos > span.endPos)
        pos = span.endPos;
    if (pos < span.startPos)
        pos = span.startPos;
    deck.phaserPos = pos;
    return readStereo(span, pos);
}

// phaserTapStereo as a frame.
StereoFrame phaserTap(Deck& deck);

// phaserMixStereo: (x + tap) / 1.3, or (x - tap) / 1.3 with invert. The tap has been
// multiplied by the deck gain with the dry samples.
inline Stereo phaserMixStereo(bool invert, Stereo tap, Stereo x)
{
    return invert ? (x - tap) / 1.3 : (x + tap) / 1.3;
}

// phaserMixStereo on a frame in place.
inline void phaserMix(bool invert, const StereoFrame& tap, double& left, double& right)
{
    const Stereo y = phaserMixStereo(invert, Stereo{tap.left, tap.right}, Stereo{left, right});
    left = y[0];
    right = y[1];
}
