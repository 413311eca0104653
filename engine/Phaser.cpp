#include "engine/Phaser.h"

StereoFrame phaserTap(Deck& deck)
{
    const Stereo tap = phaserTapStereo(deck, spanOf(deck), deck.playPos);
    return {tap[0], tap[1]};
}
