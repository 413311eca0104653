#include "engine/TimeStretch.h"

StereoFrame stretchSplice(Deck& deck, SpliceState& s, double rateSmooth, double mainLeft,
                          double mainRight)
{
    const double start = deck.startPos.load();
    const double end = deck.endPos.load();
    double head = deck.stretchHead.load();
    if (head < start)
        head = start;
    if (head > end)
        head = end;
    head += rateSmooth * 4.0;
    deck.stretchHead = head;
    const StereoFrame second = readFrame(deck, head);

    const double segment = deck.stretchSegment.load();
    s.spliceCounter += 4.0;
    if (s.spliceCounter > segment) {
        s.splicing = true;
        s.spliceCounter = 0.0;
    }
    if (s.splicing) {
        const double step = deck.stretchFadeStep.load();
        const double amount = deck.stretchAmount.load();
        if (s.splicePhase == 0) {
            s.spliceMix += step;
            if (s.spliceMix > 1.0) {
                s.splicing = false;
                s.splicePhase = 1;
                deck.stretchHead = deck.playPos.load() - amount * segment;
            }
        } else {
            s.spliceMix -= step;
            if (s.spliceMix < step) {
                s.splicing = false;
                s.splicePhase = 0;
                deck.playPos = deck.playPos.load() - 2.0 * amount * segment;
                syncMonitorCopy();
            }
        }
    }
    const double mix = s.spliceMix;
    return {mix * mainLeft + (1.0 - mix) * second.left, mix * mainRight + (1.0 - mix) * second.right};
}
