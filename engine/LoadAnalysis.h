#pragma once
// What the loader measures frame by frame while it decodes a track: the waveform overview
// (116 columns per second), the live waveform of the strip (348 columns over the track),
// the beat markers (an energy detector with a hold-off) and the feed of the tempo library.
// One per load, on the loader's stack. Main thread.
#include "engine/Deck.h"
#include "engine/PcmConvert.h"
#include "engine/Svf.h"

#include <cstdint>
#include <span>

struct LoadAnalysis {
    int deckIndex = 0;
    bool wavFile = false;        // WAV: overview of band-passed peaks; else low-passed means
    bool bassFilter = true;      // markerBassFilter
    bool slowTempo = true;       // slowTempoAnalysis
    void* tempo = nullptr;       // tempo-library handle; nullptr when not measuring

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

    // Tempo.
    ResamplerState slowState;
    double bpm = 0.0;
};

// Prepares the analysis of a track of pcmBytes bytes.
void beginLoadAnalysis(LoadAnalysis& a, int deckIndex, bool wavFile, uint32_t pcmBytes, void* tempoHandle);

// One frame of the converted audio: x = left + right; frame is the frame count before it.
// Writes the overview column, the live waveform column and the markers of the deck.
void analyseFrame(LoadAnalysis& a, Deck& deck, double x, uint64_t frame);

// The tempo feed of one converted 16-bit stereo chunk: at 0.8 of the speed (slowTempo) or
// frame by frame as it stands; the answer (times 1.25 when slowed) is kept in a.bpm,
// lowered to 200 when above. Does nothing without a handle.
void feedTempo(LoadAnalysis& a, std::span<const uint8_t> chunk);
