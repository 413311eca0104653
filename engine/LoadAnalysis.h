#pragma once
// What the loader measures frame by frame while it decodes a track: the waveform overview
// (116 columns per second), the live waveform of the strip (348 columns over the track)
// and the beat markers (an energy detector with a hold-off). The tempo is TempoFeed's.
// One per load, on the loader's stack. Main thread.
#include "engine/Deck.h"
#include "engine/Svf.h"

#include <cstdint>

struct LoadAnalysis {
    int deckIndex = 0;
    bool wavFile = false;        // WAV: overview of band-passed peaks; else low-passed means
    bool bassFilter = true;      // markerBassFilter

    // Overview.
    SvfState overviewFilter;
    uint32_t columnIndex = 0;     // the overview column clock: whole part ...
    double columnFraction = 0.0;  // ... and fraction, kept apart so no frame truncates
    double peak = 0.0;
    double sum = 0.0;
    uint32_t count = 0;

    // Live waveform.
    double framesPerColumn = 0.0;
    uint64_t nextColumnAt = 0;    // frame count that completes the current column
    int column = 0;
    double low = 0.0;
    double high = 0.0;

    // Beat markers.
    SvfState markerFilter;
    double energySum = 0.0;
    double lastEnergy = 0.0;
    uint32_t markerHoldoff = 0;
};

// Prepares the analysis of a track of pcmBytes bytes.
void beginLoadAnalysis(LoadAnalysis& a, int deckIndex, bool wavFile, uint32_t pcmBytes);

// One frame of the converted audio: x = left + right; frame is the frame count before it.
// Writes the overview column, the live waveform column and the markers of the deck.
void analyseFrame(LoadAnalysis& a, Deck& deck, double x, uint64_t frame);
