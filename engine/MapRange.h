#pragma once
// mapRange: the clamped linear mapping of every skin control and of the decks between
// positions, tone-arm values and strip columns: v is raised to inLow or lowered to inHigh,
// then mapped onto outLow .. outHigh.
inline double mapRange(double inLow, double inHigh, double outLow, double outHigh, double v)
{
    if (v < inLow)
        v = inLow;
    if (v > inHigh)
        v = inHigh;
    return outLow + (outHigh - outLow) / (inHigh - inLow) * (v - inLow);
}
