// The nine exported entry points of libtempoprobe.so; everything else stays hidden.
#include "tempo/TempoProbe.h"

#include "tempo/Fft.h"

#include <cmath>
#include <new>

using tempoprobe::fft;

namespace {

fft* instance(void* handle)
{
    return static_cast<fft*>(handle);
}

// Samples are on the 16-bit scale; anything beyond it (or no number at all) would only
// overflow the analysis' integer steps, so it is heard as the nearest full-scale value, and
// NaN as silence.
float onSampleScale(float sample)
{
    if (std::isnan(sample))
        return 0.0f;
    return sample > 32768.0f ? 32768.0f : sample < -32768.0f ? -32768.0f : sample;
}

// The tempo limits of the onset lists: a limit that is no number is no write, and the rest
// stays within tempos a float and the analysis' steps can hold.
bool tempoLimit(double value, float& limit)
{
    if (std::isnan(value))
        return false;
    limit = static_cast<float>(value < 1.0 ? 1.0 : value > 10000.0 ? 10000.0 : value);
    return true;
}

} // namespace

extern "C" {

void* BPM_Create(void)
{
    tempoprobe::prepareRealFft();
    return new (std::nothrow) fft();
}

void BPM_Destroy(void* handle)
{
    delete instance(handle);
}

void BPM_AddSample(void* handle, float sample)
{
    instance(handle)->addSample(onSampleScale(sample));
}

double BPM_getParameter(void* handle, int id)
{
    const tempoprobe::bpm_detection& d = instance(handle)->detection;
    switch (id) {
    case 0: return d.tempo;
    case 1: return d.confidence > 99.0f ? 99.0 : d.confidence;
    case 2: return d.beatCounter;
    case 3: return d.beatTickTime;
    case 5: return d.combOn ? 1.0 : 0.0;
    case 6: return d.envelopesOn ? 1.0 : 0.0;
    default: return 0.0;  // 4, 7 and 8 are write-only
    }
}

int BPM_setParameter(void* handle, int id, double value)
{
    tempoprobe::bpm_detection& d = instance(handle)->detection;
    switch (id) {
    case 4:
        d.reset();
        return 0;
    case 5:
        d.combOn = value > 0.5;
        return d.combOn ? 1 : 0;
    case 6:
        d.envelopesOn = value > 0.5;
        return d.envelopesOn ? 1 : 0;
    case 7:
        if (float limit; tempoLimit(value, limit))
            d.setMinTempo(limit);
        return 0;
    case 8:
        if (float limit; tempoLimit(value, limit))
            d.setMaxTempo(limit);
        return 0;
    default:
        return 0;
    }
}

double BPM_getFFTParameter(void* handle, int id)
{
    return instance(handle)->frameParameter(id);
}

int BPM_setFFTParameter(void* handle, int id, double value)
{
    return instance(handle)->setFrameParameter(id, value);
}

short getShortIntFromArray(const short* values, int index)
{
    return values[index];
}

float getFloatFromArray(const float* values, int index)
{
    return values[index];
}

} // extern "C"
