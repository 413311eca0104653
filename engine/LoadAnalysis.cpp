#include "engine/LoadAnalysis.h"

#include "engine/ShellServices.h"

#include <cmath>

namespace {

constexpr double kColumnStep = 116.0 / 44100.0;  // overview columns per frame
constexpr uint32_t kMarkerHoldoff = 16000;       // frames (about 0.36 s) between markers

const double kOverviewBandCoefficient = svfCoefficient(150.0);

void closeOverviewColumn(LoadAnalysis& a, Deck& deck)
{
    const uint32_t column = a.columnIndex;
    uint8_t* overview = deck.overview.load();
    if (overview && column < deck.overviewBytes.load()) {
        const double v = a.wavFile ? std::trunc(a.peak * 0.00048828125)
                                   : (a.count ? std::trunc(a.sum / a.count * 0.0009765625) : 0.0);
        // A resonant peak can pass what one byte holds; the column then shows full height.
        overview[column] = v > 255.0 ? 255 : (v < 0.0 ? 0 : uint8_t(v));
    }
    a.peak = 0.0;
    a.sum = 0.0;
    a.count = 0;
}

// The frame count at which live-waveform column a.column is complete (at least one frame).
uint64_t columnEnd(const LoadAnalysis& a)
{
    const double end = std::ceil(a.framesPerColumn * double(a.column + 1));
    return end < 1.0 ? 1 : uint64_t(end);
}

}  // namespace

void beginLoadAnalysis(LoadAnalysis& a, int deckIndex, bool wavFile, uint32_t pcmBytes)
{
    a = LoadAnalysis{};
    a.deckIndex = deckIndex;
    a.wavFile = wavFile;
    a.framesPerColumn = double(pcmBytes) / 4.0 / 348.0;
    a.nextColumnAt = columnEnd(a);
}

void analyseFrame(LoadAnalysis& a, Deck& deck, double x, uint64_t frame)
{
    // Overview: WAV files keep the peak of a narrow band around 150 Hz, compressed files the
    // mean level below 150 Hz.
    if (a.wavFile) {
        const double v = svfStepWith(std::fabs(x) * 0.5, kOverviewBandCoefficient, 1.0 - 0.95, a.overviewFilter).band;
        if (v > a.peak)
            a.peak = v;
    } else {
        const double v = svfStepWith(x * 0.5, kOverviewBandCoefficient, 1.0 - 0.8, a.overviewFilter).low;
        a.sum += std::fabs(v);
        a.count += 1;
    }
    if (a.columnFraction + kColumnStep >= 1.0) {
        closeOverviewColumn(a, deck);
        a.columnIndex += 1;
        a.columnFraction -= 1.0;
    }
    a.columnFraction += kColumnStep;

    // Live waveform: one line per 348th of the track.
    if (x < a.low)
        a.low = x;
    if (x > a.high)
        a.high = x;
    if (frame + 1 >= a.nextColumnAt) {
        if (shellServices.drawLiveWaveform)
            shellServices.drawLiveWaveform(a.deckIndex, a.column, a.low / 70000.0, a.high / 70000.0);
        if (a.column < 347) {
            a.column += 1;
            a.nextColumnAt = columnEnd(a);
        } else {
            a.nextColumnAt = frame + 1 + (a.framesPerColumn < 1.0 ? 1 : uint64_t(a.framesPerColumn));
        }
        a.low = 0.0;
        a.high = 0.0;
    }

    // Beat markers: a jump of the mean bass energy over 64 frames, at most one per hold-off.
    if (a.markerHoldoff > 0)
        a.markerHoldoff -= 1;
    const double e = a.bassFilter ? svfStepWith(x, kOverviewBandCoefficient, 1.0, a.markerFilter).low : x;
    a.energySum += e / 65536.0;
    if ((frame + 1) % 64 == 0) {
        const double mean = a.energySum / 64.0;
        if (std::fabs(mean - a.lastEnergy) > 0.25 && a.markerHoldoff == 0) {
            const uint32_t count = deck.markerCount.load();
            MarkerEntry* markers = deck.markers.load();
            if (markers && count < kMaxMarkers) {
                markers[count] = uint32_t(frame * 4);
                deck.markerCount.publish(count + 1);
            }
            a.markerHoldoff = kMarkerHoldoff;
        }
        a.lastEnergy = mean;
        a.energySum = 0.0;
    }
}
