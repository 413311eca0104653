#pragma once
// mapRange: the clamped linear mapping the decks use between positions, tone-arm values and
// strip columns (the same law as the skin's controls).
inline double mapRange(double inLow, double inHigh, double outLow, double outHigh, double v)
{
    if (v < inLow)
        v = inLow;
    if (v > inHigh)
        v = inHigh;
    return outLow + (outHigh - outLow) / (inHigh - inLow) * (v - inLow);
}
