#include "engine/DeckEffects.h"

#include "engine/DeckLoader.h"
#include "engine/DeckRequests.h"
#include "engine/EngineOptions.h"
#include "engine/EffectRepeat.h"
#include "engine/FadeCurve.h"
#include "engine/MixerState.h"
#include "engine/ShellServices.h"

#include <cmath>
#include <cstdio>

namespace {

constexpr double kEnd = 1e-9;  // what is left of a fade after its last step of 0.01

void controlChanged(int control, double value)
{
    if (shellServices.controlChanged)
        shellServices.controlChanged(control, value);
}

int levelControl(DeckId id)
{
    return id == DeckA ? 31 : 35;
}

void showCrossFader(double v)
{
    setCrossFader(v);
    crossFaderMoved();
    controlChanged(36, v);
}

void setLevel(DeckId id, double v)
{
    mixer.levelFader[id] = v;
    decks[id].levelTarget = fadeCurve(1.0 - v, 1.0, 1);
    controlChanged(levelControl(id), v);
}

}  // namespace

void spinBack(DeckId id)
{
    decks[id].speed = -5.0;
    decks[id].playing = 0;
    if (shellServices.lampChanged)
        shellServices.lampChanged(43 + id, true);
}

void spinOut(DeckId id)
{
    decks[id].speed = 10.0;
    decks[id].playing = 0;
    if (shellServices.lampChanged)
        shellServices.lampChanged(43 + id, true);
}

void fadeIn(DeckId id)
{
    mixer.levelFader[id] = 1.0;
    decks[id].levelTarget = 0.0;
    decks[id].autoFade = 1;
    controlChanged(levelControl(id), 1.0);
}

void fadeOut(DeckId id)
{
    mixer.levelFader[id] = 0.0;
    decks[id].levelTarget = 1.0;
    decks[id].autoFade = 2;
    controlChanged(levelControl(id), 0.0);
}

void startAutoCrossFade()
{
    autoCross = mixer.crossFader.load() < 0.5 ? 1u : 2u;
}

void crossFaderPreset(double v)
{
    showCrossFader(v);
}

void crossFaderMoved()
{
    if (!engineOptions.autoCrossOnLoad.load() || !loadHappened.load() || monitorSilence.active.load())
        return;
    monitorSilence.remembered = mixer.monitorFader.load();
    monitorSilence.active = 1;
    setMonitorFader(1.0);
    controlChanged(32, 1.0);
}

void restoreMonitorFader()
{
    if (!monitorSilence.active.load())
        return;
    monitorSilence.active = 0;
    const double v = monitorSilence.remembered;
    setMonitorFader(v);
    controlChanged(32, v);
}

void monitorFaderMoved(double v)
{
    monitorSilence.active = 0;
    monitorSilence.remembered = v;
    setMonitorFader(v);
}

void armEffectRepeat(DeckId id)
{
    Deck& deck = decks[id];
    const double bpm = deck.bpm;
    if (!deck.hasAudio.load() || !(bpm > 0.0))
        return;
    const double length = 60.0 / bpm * 705600.0;
    const double loopStart = deck.loopStart;
    const bool fromLoop = deck.loopEnd.load() - loopStart > 60.0 / bpm * 176400.0;
    requestEffectRepeat(id, length, fromLoop ? loopStart : std::nan(""));
}

void disarmEffectRepeat(DeckId id)
{
    requestEffectRepeatOff(id);
}

namespace {

// The status text for the time-stretch on or off (a toggle shows what it asked for before
// the render has taken it).
void stretchText(DeckId id, bool on, char* out, size_t outBytes)
{
    const char* name = id == DeckA ? "Deck A" : "Deck B";
    const double shown = 1.0 - decks[id].stretchAmount.load();
    if (on)
        std::snprintf(out, outBytes, "%s - TimeStretch: (ON) %.2f", name, shown);
    else
        std::snprintf(out, outBytes, "%s - TimeStretch:  (OFF) %.2f", name, shown);
}

void showStretchStatus(DeckId id, bool on)
{
    char text[64];
    stretchText(id, on, text, sizeof text);
    if (shellServices.showStatusText)
        shellServices.showStatusText(id == DeckA ? 1 : 2, text);
}

}  // namespace

void timeStretchText(DeckId id, char* out, size_t outBytes)
{
    stretchText(id, decks[id].stretchOn.load() != 0, out, outBytes);
}

void showTimeStretchStatus(DeckId id)
{
    showStretchStatus(id, decks[id].stretchOn.load() != 0);
}

void toggleTimeStretch(DeckId id)
{
    const bool on = !decks[id].stretchOn.load();
    requestTimeStretch(id, on);
    showStretchStatus(id, on);
}

void stretchMore(DeckId id)
{
    Deck& deck = decks[id];
    const double s = deck.stretchAmount;
    // Steps of 0.01 from 0 land a little off the hundredths; rounding keeps them exact.
    deck.stretchAmount = s >= 0.99 ? 0.99 : std::round((s + 0.01) * 100.0) / 100.0;
    showTimeStretchStatus(id);
}

void stretchLess(DeckId id)
{
    Deck& deck = decks[id];
    const double s = deck.stretchAmount;
    deck.stretchAmount = s <= 0.0 ? 0.0 : std::round((s - 0.01) * 100.0) / 100.0;
    showTimeStretchStatus(id);
}

void fadeStep()
{
    for (DeckId id : {DeckA, DeckB}) {
        Deck& deck = decks[id];
        const uint32_t fade = deck.autoFade;
        if (fade == 0)
            continue;
        double v = mixer.levelFader[id];
        if (fade == 1) {
            v -= 0.01;
            if (v <= kEnd) {
                v = 0.0;
                deck.autoFade = 0;
            }
        } else {
            v += 0.01;
            if (v >= 1.0 - kEnd) {
                v = 1.0;
                deck.autoFade = 0;
            }
        }
        setLevel(id, v);
    }
}

void autoCrossStep()
{
    const uint32_t direction = autoCross;
    if (direction == 0)
        return;
    double speed = engineOptions.autoCrossSpeed.load();
    speed = speed < 5.0 ? 5.0 : (speed > 30.0 ? 30.0 : speed);
    const double step = 1.0 / (speed * 10.0);
    double v = mixer.crossFader;
    if (direction == 1) {
        v += step;
        if (v >= 1.0 - kEnd) {
            v = 1.0;
            autoCross = 0;
        }
    } else {
        v -= step;
        if (v <= kEnd) {
            v = 0.0;
            autoCross = 0;
        }
    }
    showCrossFader(v);
}

void cancelFade(DeckId id) { decks[id].autoFade = 0; }
