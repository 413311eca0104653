#pragma once
// The saved options that the loader, the transport and the deck effects read. The settings
// record itself belongs to a layer above the engine, so start-up points these fields at
// the record's own members (bindDeckSettings in the library): the engine then always reads
// the current value and writes pitchSyncOn back into the record. Unbound, each points at
// its first-run default in deckSettingDefaults (what the engine tests use).
#include <cstdint>
#include <cstring>

struct DeckSettingValues {
    uint32_t loadCommitMode = 1;        // 0 "Maximum", 1 "Medium", 2 "AUTO"
    uint32_t pumpWhileLoading = 1;      // 0 in mode "Maximum"
    uint32_t pumpInterval = 1024;       // frames between pumps in mode "Medium"
    double autoStartPercent = 2.0;      // share decoded before the deck may start itself
    uint32_t cueRegion1OnLoad = 0;      // "Cue Region '1' Start On Load"
    uint32_t slowTempoAnalysis = 1;     // feed the tempo library at 0.8 of the speed
    uint32_t markerBassFilter = 1;      // low-pass at 150 Hz before the marker detection
    uint32_t autoCrossOnLoad = 0;       // move the cross-fader on every load
    double autoCrossSpeed = 15.0;       // "Auto Cross-Fade Speed", seconds (5 .. 30)
    uint32_t pitchSyncOn = 1;           // "Deck A/B Pitch Syncronize"
    uint32_t disableDeckAnimation = 0;  // arm return every 178 ticks instead of 52
};

// A double of the settings record; the record packs some at 4-byte offsets, so it is read
// by copying its bytes.
struct DoubleField {
    const void* at;
    double load() const
    {
        double v;
        std::memcpy(&v, at, sizeof v);
        return v;
    }
};

struct DeckSettingFields {
    uint32_t* loadCommitMode;
    uint32_t* pumpWhileLoading;
    uint32_t* pumpInterval;
    DoubleField autoStartPercent;
    uint32_t* cueRegion1OnLoad;
    uint32_t* slowTempoAnalysis;
    uint32_t* markerBassFilter;
    uint32_t* autoCrossOnLoad;
    DoubleField autoCrossSpeed;
    uint32_t* pitchSyncOn;
    uint32_t* disableDeckAnimation;
};

inline DeckSettingValues deckSettingDefaults;

// Points every field at the members of `values` (the defaults record, or a test's own).
inline DeckSettingFields deckSettingsOf(DeckSettingValues& values)
{
    return {&values.loadCommitMode,    &values.pumpWhileLoading, &values.pumpInterval,
            {&values.autoStartPercent}, &values.cueRegion1OnLoad, &values.slowTempoAnalysis,
            &values.markerBassFilter,   &values.autoCrossOnLoad,  {&values.autoCrossSpeed},
            &values.pitchSyncOn,        &values.disableDeckAnimation};
}

inline DeckSettingFields deckSettings = deckSettingsOf(deckSettingDefaults);
