#pragma once
// The one-shot deck effects (spin-back, spin-out, fade in and out, the automatic
// cross-fade, "The 'Matrix' Effect"), the cross-fader presets with the autoCrossOnLoad
// monitor silencing, and the time-stretch keys. Each command only sets state; the
// transport tick (fadeStep, autoCrossStep, the motor) and the render carry it out.
// Commands run on the main thread, the steps on the refresh thread.
#include "engine/Deck.h"
#include "engine/Shared.h"

#include <cstddef>
#include <cstdint>

// The automatic cross-fade: 0 none, 1 toward Deck B (value rising to 1.0), 2 toward
// Deck A (falling to 0). Auto DJ's idle work starts it too; moving the cross-fader by hand
// sets it to 0.
inline Shared<uint32_t> autoCross;

// The autoCrossOnLoad silencing of the monitor: the monitor fader value kept while the
// monitor fader is held at 1.0 (silent).
struct MonitorSilence {
    Shared<uint32_t> active;
    Shared<double> remembered;
};
inline MonitorSilence monitorSilence;

// Spin-back ("Spinback", key B): speed -5.0, playing 0, the play lamp drawn lit; the motor
// then runs it down in 1 s. Spin-out ("Spinout", key F): speed 10.0, 2 s.
void spinBack(DeckId id);
void spinOut(DeckId id);

// "Fade In" / "Fade Out" (keys I and O over a level fader): the fader jumps to the bottom
// (1.0, silent) or the top (0.0, full) and fadeStep moves it 0.01 every 100 ms.
void fadeIn(DeckId id);
void fadeOut(DeckId id);

// "Cross Fade" (key X): toward Deck B when the cross-fader is below 0.5, else toward A.
void startAutoCrossFade();

// Keys Left (0.0), Right (1.0), Up and Down (0.5): the cross-fader jumps there, with the
// gains, the monitor silencing and the redraw of control 36.
void crossFaderPreset(double v);

// After every movement of the cross-fader (hand, preset, automatic): while autoCrossOnLoad
// is set and a track has been loaded, the monitor fader is remembered once and set to 1.0.
void crossFaderMoved();

// The monitor fader gets back its remembered value (a monitor switch, a load).
void restoreMonitorFader();

// The monitor fader moved by hand to v: v is remembered and the silencing lifted.
void monitorFaderMoved(double v);

// "The 'Matrix' Effect" (Backspace) on a deck with audio and a tempo: repeats the last four
// beats, or the loop region when it is longer than one beat (the deck jumps to its start),
// halving the piece every second repeat, then slides out. The render carries it out.
void armEffectRepeat(DeckId id);
// Loading, selecting a region, clearing the loop, a waveform press.
void disarmEffectRepeat(DeckId id);

// Semicolon: time-stretch on or off (on: the second head starts at the play position).
void toggleTimeStretch(DeckId id);
// Grave accent and backslash: amount + 0.01 (at most 0.99). Apostrophe: - 0.01 (at least 0).
void stretchMore(DeckId id);
void stretchLess(DeckId id);
// The status-strip text of a deck's time-stretch ("Deck A - TimeStretch: (ON) 0.95"); and
// showing it in field 1 (Deck A) or 2 (Deck B). Start-up shows both.
void timeStretchText(DeckId id, char* out, size_t outBytes);
void showTimeStretchStatus(DeckId id);

// Transport tick, every 100 ticks: the automatic level fades of both decks, and the
// automatic cross-fade (a step of 1 / (autoCrossSpeed x 10)).
void fadeStep();
void autoCrossStep();

// The user takes the deck's level fader: a running fade in or out stops there.
void cancelFade(DeckId id);
