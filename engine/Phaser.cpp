#include "engine/Phaser.h"

StereoFrame phaserTap(Deck& deck)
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

    double pos = deck.playPos.load() + offset;
    const double end = deck.endPos.load();
    const double start = deck.startPos.load();
    if (pos > end)
        pos = end;
    if (pos < start)
        pos = start;
    deck.phaserPos = pos;
    return readFrame(deck, pos);
}
