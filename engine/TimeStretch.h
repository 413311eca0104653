#pragma once
// The time-stretch splicer: two read heads at the same applied speed; every segment the
// output cross-fades from one to the other and the silent head moves back, so the
// material advances more slowly than the speed plays it while the pitch stays.
#include "engine/Deck.h"
#include "engine/ReadFrame.h"
#include "engine/Stereo.h"

#include <cstdint>

// Kept by the render per deck, never reset while the program runs.
struct SpliceState {
    double spliceCounter = 0.0;  // bytes of output since the last splice
    bool splicing = false;
    uint32_t splicePhase = 0;    // 0 fading to the main head, 1 fading to the second head
    double spliceMix = 0.0;      // weight of the main head
};

// stretchSplice: advances stretchHead by rateSmooth * 4 (after clamping it to the
// buffer), runs the splice schedule and returns spliceMix * main + (1 - spliceMix) *
// second head. span and playPos are the deck's as the render holds them in this frame.
// May move stretchHead and playPos (the deck's and the caller's); a move of playPos
// re-aligns the monitor copy (syncMonitorCopy).
[[gnu::always_inline]] inline Stereo stretchSplice(Deck& deck, SpliceState& s, const DeckSpan& span,
                                                   double rateSmooth, double& playPos, Stereo main)
{
    double head = deck.stretchHead.load();
    if (head < span.startPos)
        head = span.startPos;
    if (head > span.endPos)
        head = span.endPos;
    head += rateSmooth * 4.0;
    deck.stretchHead = head;
    const Stereo second = readStereo(span, head);

    const double segment = deck.stretchSegment.load();
    s.spliceCounter += 4.0;
    if (s.spliceCounter > segment) [[unlikely]] {
        s.splicing = true;
        s.spliceCounter = 0.0;
    }
    if (s.splicing) [[unlikely]] {
        const double step = deck.stretchFadeStep.load();
        const double amount = deck.stretchAmount.load();
        if (s.splicePhase == 0) {
            s.spliceMix += step;
            if (s.spliceMix > 1.0) {
                s.splicing = false;
                s.splicePhase = 1;
                deck.stretchHead = playPos - amount * segment;
            }
        } else {
            s.spliceMix -= step;
            if (s.spliceMix < step) {
                s.splicing = false;
                s.splicePhase = 0;
                playPos -= 2.0 * amount * segment;
                deck.playPos = playPos;
                syncMonitorCopy();
            }
        }
    }
    const double mix = s.spliceMix;
    return mix * main + (1.0 - mix) * second;
}
