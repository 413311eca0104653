#pragma once
// The saved options that the engine reads (the loader, the transport, the deck effects and
// the render), in a record of the engine's own. The settings record belongs to a layer
// above the engine and is file data of the main thread: the settings code copies the
// options in here when it loads the file and when the user commits the settings panel
// (copySettingsToEngine, ui/Settings.h), and takes pitchSyncOn back, the one option the
// engine itself changes, before it stores the file. Every field is a Shared<T>: written by
// the settings code on the main thread (pitchSyncOn also by the pitch-sync switch), read
// from any thread. The defaults are the first-run values (what the engine tests use).
#include "engine/Shared.h"

#include <cstdint>

struct EngineOptions {
    Shared<uint32_t> loadCommitMode{1};        // 0 "Maximum", 1 "Medium", 2 "AUTO"
    Shared<uint32_t> pumpWhileLoading{1};      // 0 in mode "Maximum"
    Shared<uint32_t> pumpInterval{1024};       // frames between pumps in mode "Medium"
    Shared<double> autoStartPercent{2.0};      // share decoded before the deck may start itself
    Shared<uint32_t> cueRegion1OnLoad{0};      // "Cue Region '1' Start On Load"
    Shared<uint32_t> slowTempoAnalysis{1};     // feed the tempo library at 0.8 of the speed
    Shared<uint32_t> markerBassFilter{1};      // low-pass at 150 Hz before the marker detection
    Shared<uint32_t> autoCrossOnLoad{0};       // move the cross-fader on every load
    Shared<double> autoCrossSpeed{15.0};       // "Auto Cross-Fade Speed", seconds (5 .. 30)
    Shared<uint32_t> pitchSyncOn{1};           // "Deck A/B Pitch Syncronize"
    Shared<uint32_t> disableDeckAnimation{0};  // arm return every 178 ticks instead of 52
};

inline EngineOptions engineOptions;
