#pragma once
// MixerState: the program's one mixer (cross-fader, levels, monitor, master, aux-in,
// voice-over, EQ, sampler volume) and the control values the audio threads read.
//
// Control values v are the 0 .. 1 values of the skin controls; for every level fader
// v = 0 is full level. The conversions below run whenever the control changes and once at
// start-up. Every field is a Shared<T> (one writer, lock-free readers).
#include "engine/Deck.h"
#include "engine/Shared.h"

#include <cstdint>

enum FilterMode : uint32_t { FilterLowPass = 0, FilterHighPass = 1, FilterBandPass = 2 };

struct MixerState {
    Shared<double> crossGainA, crossGainB;              // from the cross-fader
    Shared<double> crossGainASmooth, crossGainBSmooth;  // render
    Shared<double> masterTarget, masterGain;            // gain, smoothed by the render
    Shared<double> monitorTarget, monitorGain;          // gain, smoothed by the monitor render
    Shared<uint32_t> auxInOn;                           // aux-in (microphone) mixed in
    Shared<uint32_t> voiceOverOn;                       // voice-over ducking
    Shared<double> duckGain;                            // 1.0 .. 0.2 (render)
    Shared<uint32_t> ducking, duckRising;               // render
    Shared<uint32_t> masterEqOff;                       // setting "Disable Master EQ"
    Shared<uint32_t> filterMode[2];                     // FilterMode, setting "Filter Mode"
    Shared<uint32_t> invertPhaser[2];                   // setting "Invert Phaser"
    Shared<double> samplerVolume;                       // sampler "Master Volume" / 100
    Shared<double> monitorOffset;                       // headset sync, bytes
    Shared<uint32_t> platterHeld;                       // 0 none, 1 Deck A, 2 Deck B

    // Beat-match requests of the transport, carried out by the render at the other deck's
    // next beat-marker crossing: matchAToB re-aligns Deck A at Deck B's crossing.
    Shared<uint32_t> matchAToB, matchBToA;

    // Control values read by the audio threads. The skin keeps its own control table;
    // whoever changes one of these controls (mouse, keys, settings restore, fades, the
    // loader's auto-start) stores the value here too, through the setters below where
    // one exists. Skin control numbers in brackets.
    Shared<double> levelFader[2];    // [31, 35] read by the render's level latch
    Shared<double> monitorFader;     // [32]
    Shared<double> auxInLevel;       // [33] the render uses (1 - v) * 2.0
    Shared<double> masterFader;      // [34]
    Shared<double> crossFader;       // [36] 0 full Deck A, 1 full Deck B
    Shared<double> filterAmount[2];  // [53, 55] the filter is bypassed at 1.0
    Shared<double> phaserRate[2];    // [54, 56]
    Shared<double> eqMid;            // [57]
    Shared<double> eqTreble;         // [58]
    Shared<double> eqBass;           // [59]
    Shared<double> toneArm[2];       // [60, 61] 0 at rest, 0.55 record start, 1.0 end
    Shared<uint32_t> toneArmHeld[2]; // the mouse is dragging the tone arm
};

inline MixerState mixer;

// First-run control values (later runs restore them from the settings).
inline constexpr double kDefaultCrossFader = 0.5;
inline constexpr double kDefaultMasterFader = 0.5;
inline constexpr double kDefaultMonitorFader = 0.66;
inline constexpr double kDefaultAuxInLevel = 0.7;
inline constexpr double kDefaultEqBass = 0.33;
inline constexpr double kDefaultEqMid = 0.13;
inline constexpr double kDefaultEqTreble = 0.13;

// Conversions of the control values (each stores v and derives the engine values).
void setCrossFader(double v);              // crossGainA = cos(90 v), crossGainB = sin(90 v)
void setMasterFader(double v);             // masterTarget = fadeCurve(1 - v, 1, 1)
void setMonitorFader(double v);            // monitorTarget = fadeCurve(1 - v, 1, 1)
void setLevelFader(DeckId id, double v);   // levelTarget = fadeCurve(1 - v, 1, 1)
void setFilterAmount(DeckId id, double v); // filterCutoff = deckFilterCutoff(v)
void setPhaserRate(DeckId id, double v);   // phaserOn, phaserStep, phaserOffset

// The deck filter's target cut-off in Hz for filter-amount value v: the fader law with
// m = 7800 applied twice to (v + 0.3) * 6000; about 40.6 Hz at 0 and 7800 Hz at 1.
double deckFilterCutoff(double v);

// Start-up state of the whole engine: both decks, the monitor copy, the mixer with the
// control values it holds now (first-run defaults when fresh), the render state, meters
// and the aux-in FIFO. levelFaders etc. are taken from `mixer` as they stand.
void resetEngineState();

// resetEngineState() after setting every control value to its first-run default.
void resetEngineToDefaults();

// The other controls and switches (main thread): each stores its value where the audio
// threads read it.
void setAuxInLevel(double v);
void setEqMid(double v);
void setEqTreble(double v);
void setEqBass(double v);
void setAuxInOn(bool on);
void setVoiceOverOn(bool on);
void setSamplerVolume(double v);  // the sampler's "Master Volume" / 100
// Headset sync: the monitor output is shifted by ms milliseconds (176.4 bytes each).
void setHeadsetOffset(double ms);
// The settings' "Disable Master EQ" and each deck's filter mode and phaser inversion.
void setMixerOptions(uint32_t masterEqOff, const uint32_t (&filterMode)[2], const uint32_t (&invertPhaser)[2]);
// The mouse holds a tone arm at value v, or lets go of it.
void holdToneArm(DeckId id, double v);
void releaseToneArm(DeckId id);
