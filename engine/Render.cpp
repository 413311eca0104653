#include "engine/Render.h"

#include "engine/AuxInFifo.h"
#include "engine/Deck.h"
#include "engine/EffectRepeat.h"
#include "engine/EngineFlags.h"
#include "engine/FadeCurve.h"
#include "engine/LevelMeters.h"
#include "engine/MixerState.h"
#include "engine/Phaser.h"
#include "engine/ReadFrame.h"
#include "engine/RealTime.h"
#include "sampler/SampleBank.h"

#include <cmath>
#include <cstring>

namespace {

constexpr double kSlewStep = 0.0005;
constexpr double kMeterScale = 3.0517578125e-05;  // 1 / 32768

// The aux-in samples of the current block, copied from the head of the FIFO.
alignas(16) int16_t auxBlock[kAuxInFifoBytes / 2];

double slewToward(double value, double target)
{
    if (value < target)
        return value + kSlewStep;
    if (value > target)
        return value - kSlewStep;
    return value;
}

double clampSample(double x)
{
    return x > 32766.0 ? 32766.0 : (x < -32766.0 ? -32766.0 : x);
}

// Peaks of one block: signed maxima, so only positive excursions count.
struct Peaks {
    double left = 0.0;
    double right = 0.0;
    void raise(double l, double r)
    {
        if (l > left)
            left = l;
        if (r > right)
            right = r;
    }
};

// The frames at which (2 i) modulo rampLength is 0 (four per block), found without a
// division per frame.
class RampClock {
public:
    explicit RampClock(uint32_t rampLength) : length_(rampLength) {}
    bool at(uint32_t i)
    {
        const uint64_t twice = 2ull * i;
        while (next_ < twice)
            next_ += length_;
        return next_ == twice;
    }

private:
    uint64_t length_;
    uint64_t next_ = 0;
};

// sin(90 degrees x duckGain), recomputed only when the gain moved: at the floor and at
// full gain it stays put for long stretches.
class DuckFactor {
public:
    double of(double duckGain)
    {
        if (duckGain != gain_) {
            gain_ = duckGain;
            factor_ = fadeCurve(duckGain, 1.0, 2);
        }
        return factor_;
    }

private:
    double gain_ = 1.0;
    double factor_ = fadeCurve(1.0, 1.0, 2);
};

DuckFactor duckFactor;

// One deck's contribution to the current frame.
struct DeckFrame {
    double left = 0.0;
    double right = 0.0;
    StereoFrame tap{0.0, 0.0};
    bool phaser = false;  // the tap was computed this frame and is to be mixed
};

// Beat marker j of a deck; entries past markerCount (and a missing table) read as 0.
uint32_t markerAt(MarkerEntry* markers, uint32_t count, uint32_t j)
{
    return markers && j < count ? markers[j].load() : 0u;
}

bool deckActive(const Deck& deck, uint32_t id)
{
    return deck.hasAudio.load() && !deck.ended.load() && mixer.toneArm[id].load() >= 0.54 &&
           !mixer.toneArmHeld[id].load();
}

// The effect repeat ("The 'Matrix' Effect") for one frame of an armed deck.
void effectRepeatStep(Deck& deck, EffectRepeat& fx)
{
    double x = fx.repeatScale;
    const double base = fx.repeatBase;
    const double length = fx.repeatLength;
    const uint32_t phase = fx.repeatPhase;
    const double limit = phase == 0 ? base + length * x : base + length * fadeCurve(x, 1.0, 1);
    if (deck.playPos.load() > limit) {
        deck.playPos = base;
        if (deck.onMonitor.load())
            monitorCopy.playPos = base;
        if (phase == 0) {
            const uint32_t count = fx.repeatCount.load() + 1;
            if (count >= 2) {
                fx.repeatCount = 0;
                x *= 0.5;
                if (x <= 0.0625) {
                    fx.repeatPhase = 1;
                    x = 0.25;
                }
            } else {
                fx.repeatCount = count;
            }
        }
    }
    if (fx.repeatPhase.load() == 1) {
        x -= fx.repeatShrink.load();
        fx.repeatBase = fx.repeatBase.load() + (1.0 - x);
    }
    fx.repeatScale = x;
    if (x < -0.21) {
        fx.armed = 0;
        syncMonitorCopy();
    }
}

// Steps 5 to 22 for one deck and one frame; rampPoint marks the frames at which the speed
// ramp takes a new step.
void renderDeckFrame(uint32_t id, bool rampPoint, uint32_t rampLength, Peaks& rawPeaks, DeckFrame& out)
{
    Deck& deck = decks[id];
    DeckRenderState& rs = renderState.deck[id];
    out = DeckFrame{};
    if (!deckActive(deck, id))
        return;

    const double speed = deck.speed;
    if (rampPoint)
        rs.rateStep = (speed + deck.nudge.load() - rs.rateSmooth) / rampLength;
    rs.rateSmooth += rs.rateStep;

    const double startPos = deck.startPos;
    double pos = deck.playPos.load() + rs.rateSmooth * 4.0;
    deck.playPos = pos;
    if (deck.loopOn.load() == 1 && pos > deck.loopEnd.load() - 8.0) {
        pos = deck.loopStart;
        deck.playPos = pos;
        syncMonitorCopy();
    }
    if (pos > deck.endPos.load() - 8.0) {
        deck.ended = 1;
        pos = startPos;
        deck.playPos = pos;
        syncMonitorCopy();
    }
    if (pos < startPos) {
        pos = startPos;
        deck.playPos = pos;
        syncMonitorCopy();
    }

    StereoFrame frame = readFrame(deck, pos);

    EffectRepeat& fx = effectRepeat[id];
    if (fx.armed.load())
        effectRepeatStep(deck, fx);

    const bool stretchOn = deck.stretchOn.load() != 0;
    if (stretchOn)
        frame = stretchSplice(deck, rs.splice, rs.rateSmooth, frame.left, frame.right);

    const uint32_t platterHeld = mixer.platterHeld;
    if (platterHeld == 0 && !deck.playing.load() && std::fabs(speed) < 0.001)
        frame = {0.0, 0.0};

    if (std::fabs(speed) >= 0.0001 || platterHeld == 0) {
        if (!rs.levelLatch) {
            deck.levelTarget = fadeCurve(1.0 - mixer.levelFader[id].load(), 1.0, 1);
            rs.levelLatch = true;
        }
    } else {
        rs.levelLatch = false;
        deck.levelTarget = 0.0;
    }
    const double level = slewToward(deck.level, deck.levelTarget);
    deck.level = level;

    Shared<double>& crossSmooth = id == DeckA ? mixer.crossGainASmooth : mixer.crossGainBSmooth;
    const double cross = slewToward(crossSmooth, id == DeckA ? mixer.crossGainA : mixer.crossGainB);
    crossSmooth = cross;
    const double gain = cross * level;

    out.phaser = deck.phaserOn.load() && !stretchOn;
    if (out.phaser)
        rs.tap = phaserTap(deck);

    rawPeaks.raise(frame.left, frame.right);
    out.left = frame.left * gain;
    out.right = frame.right * gain;
    rs.tap.left *= gain;
    rs.tap.right *= gain;
    out.tap = rs.tap;

    // Beat markers: a crossing flashes the lamp and carries out the other deck's request
    // to follow this one.
    MarkerEntry* markers = deck.markers.load();
    const uint32_t count = deck.markerCount;
    const double startNow = deck.startPos;
    const uint32_t offset =
        static_cast<uint32_t>(static_cast<int64_t>(deck.playPos.load() - startNow));
    if (offset < markerAt(markers, count, rs.markerIndex) ||
        offset > markerAt(markers, count, rs.markerIndex + 1)) {
        deck.beatFlash = 100;
        uint32_t index = 0;
        if (count > 0 && offset > markerAt(markers, count, count - 1)) {
            // Past the last marker every later entry reads as 0, so the walk below would
            // stop at count + 1; go there at once.
            index = count + 1;
        } else {
            while (markerAt(markers, count, index + 1) < offset && index <= count)
                ++index;
        }
        rs.markerIndex = index;
        Shared<uint32_t>& request = id == DeckA ? mixer.matchBToA : mixer.matchAToB;
        if (request.load()) {
            request = 0;
            renderState.deck[id == DeckA ? DeckB : DeckA].pendingMarkerJump = true;
        }
    }
    if (rs.pendingMarkerJump) {
        rs.pendingMarkerJump = false;
        const uint32_t target = rs.markerIndex == 0 ? 1u : rs.markerIndex;
        deck.playPos = startNow + markerAt(markers, count, target);
        syncMonitorCopy();
    }
}

// Step 23: the eight sampler slots; returns the sums before the sampler volume. The sums
// of at most eight 16-bit samples are exact in 32-bit integers, as they are in doubles.
StereoFrame samplerFrame()
{
    int32_t sumLeft = 0;
    int32_t sumRight = 0;
    for (uint32_t k = 0; k < kSampleSlots; ++k) {
        SampleSlot& slot = sampleBank.slots[k];
        if (!slot.loaded.load() || !slot.sounding.load())
            continue;
        const int16_t* samples = sampleBuffers[k].processed.acquire();
        const uint32_t available = slot.processedBytes.load() / 2;
        uint32_t index = slot.playIndex;
        if (samples && index + 1 < available) {
            // Eight streams read 4 bytes a frame each: fetch ahead so no frame waits on
            // memory (a prefetch past the end is harmless).
            __builtin_prefetch(samples + index + 256);
            sumLeft += samples[index];
            sumRight += samples[index + 1];
        } else if (samples && index < available) {
            sumLeft += samples[index];
        }
        index += 2;
        if (index >= slot.endIndex.load()) {
            slot.sounding = 0;
            index = 0;
        }
        slot.playIndex = index;
    }
    sampleBank.mixLeft = sumLeft;
    sampleBank.mixRight = sumRight;
    return {double(sumLeft), double(sumRight)};
}

void raise(StereoLevel& display, double left, double right)
{
    if (left > display.left.load())
        display.left = left;
    if (right > display.right.load())
        display.right = right;
}

void setMeter(StereoLevel& meter, double left, double right)
{
    meter.left = left;
    meter.right = right;
}

}  // namespace

void resetRenderState()
{
    renderState.started = false;
    for (DeckRenderState& d : renderState.deck)
        d = DeckRenderState{};
    renderState.eq = MasterEqState{};
    renderState.lastAux = {0.0, 0.0};
    renderState.blockBytesRendered = 0;
    renderState.monitorRate = 0.0;
    renderState.monitorRateStep = 0.0;
}

void renderBlock(int16_t* out, uint32_t bytes)
{
    RealTimeScope realTime;
    if (!renderState.started) {
        renderState.started = true;
        for (uint32_t id = 0; id < 2; ++id)
            renderState.deck[id].filter.cutoffSmooth = decks[id].filterCutoff;
    }
    Peaks masterPeaks, auxPeaks, rawPeaks[2];
    renderState.blockBytesRendered = 0;
    if (audioSilenced()) {
        std::memset(out, 0, bytes);
        return;
    }
    const uint32_t frames = bytes / 4;
    const uint32_t auxFrames = frames < kAuxInFifoBytes / 4 ? frames : kAuxInFifoBytes / 4;
    const bool auxArrived = auxInTakeBlock(auxBlock, auxFrames * 4);
    // A block shorter than 8 bytes still ramps, in one step per frame.
    const uint32_t rampLength = bytes / 8 ? bytes / 8 : 1;

    DeckFrame deckOut[2];
    RampClock ramp(rampLength);
    for (uint32_t i = 0; i < frames; ++i) {
        const bool rampPoint = ramp.at(i);
        renderDeckFrame(DeckA, rampPoint, rampLength, rawPeaks[DeckA], deckOut[DeckA]);
        renderDeckFrame(DeckB, rampPoint, rampLength, rawPeaks[DeckB], deckOut[DeckB]);

        StereoFrame sampler = samplerFrame();
        const double samplerVolume = mixer.samplerVolume;
        sampler.left *= samplerVolume;
        sampler.right *= samplerVolume;

        for (uint32_t id = 0; id < 2; ++id) {
            DeckFrame& d = deckOut[id];
            if (d.phaser)
                phaserMix(mixer.invertPhaser[id].load() != 0, d.tap, d.left, d.right);
            // An inactive deck still runs its filter, on silence.
            if (mixer.filterAmount[id].load() < 1.0)
                deckFilter(renderState.deck[id].filter, decks[id].filterCutoff,
                           mixer.filterMode[id], d.left, d.right);
        }

        const double masterGain = slewToward(mixer.masterGain, mixer.masterTarget);
        mixer.masterGain = masterGain;

        const bool auxInOn = mixer.auxInOn.load() != 0;
        double auxLeft = 0.0, auxRight = 0.0;
        if (auxInOn && auxArrived) {
            const double g = (1.0 - mixer.auxInLevel.load()) * 2.0;
            StereoFrame raw{0.0, 0.0};
            if (i < auxFrames)
                raw = {double(auxBlock[2 * i]), double(auxBlock[2 * i + 1])};
            renderState.lastAux = raw;
            auxLeft = clampSample(raw.left * g * 3.0);
            auxRight = clampSample(raw.right * g * 3.0);
            auxPeaks.raise(auxLeft, auxRight);
        }

        const bool samplerOnMaster = sampleBank.samplerToMonitor.load() == 0;
        const double samplerLeft = samplerOnMaster ? sampler.left : 0.0;
        const double samplerRight = samplerOnMaster ? sampler.right : 0.0;
        double mixLeft = (deckOut[DeckA].left + deckOut[DeckB].left + samplerLeft) * masterGain * 2.0;
        double mixRight =
            (deckOut[DeckA].right + deckOut[DeckB].right + samplerRight) * masterGain * 2.0;

        if (auxInOn && mixer.voiceOverOn.load()) {
            bool fall = false;
            bool duck = true;
            if ((auxLeft + auxRight) / 65535.0 > 0.2) {
                mixer.ducking = 1;
                mixer.duckRising = 0;
                fall = true;
            } else if (!mixer.ducking.load()) {
                duck = false;
            } else if (!mixer.duckRising.load()) {
                fall = true;
            } else {
                double g = mixer.duckGain.load() + 4e-05;
                if (g >= 1.0) {
                    g = 1.0;
                    mixer.ducking = 0;
                }
                mixer.duckGain = g;
            }
            if (fall) {
                double g = mixer.duckGain.load() - 0.001;
                if (g < 0.2) {
                    g = 0.2;
                    mixer.duckRising = 1;
                }
                mixer.duckGain = g;
            }
            if (duck) {
                const double f = duckFactor.of(mixer.duckGain.load());
                mixLeft *= f;
                mixRight *= f;
            }
        }

        double outLeft = clampSample(auxLeft * masterGain * 2.0 + mixLeft);
        double outRight = clampSample(auxRight * masterGain * 2.0 + mixRight);
        if (!mixer.masterEqOff.load())
            masterEq(renderState.eq, mixer.eqBass, mixer.eqMid, mixer.eqTreble, outLeft, outRight);
        masterPeaks.raise(outLeft, outRight);
        out[2 * i] = static_cast<int16_t>(outLeft);
        out[2 * i + 1] = static_cast<int16_t>(outRight);
        renderState.blockBytesRendered = renderState.blockBytesRendered.load() + 4;
    }
    if (bytes % 4)
        std::memset(reinterpret_cast<uint8_t*>(out) + frames * 4, 0, bytes % 4);

    setMeter(levelMeters.master, masterPeaks.left * kMeterScale, masterPeaks.right * kMeterScale);
    setMeter(levelMeters.auxIn, auxPeaks.left * kMeterScale, auxPeaks.right * kMeterScale);
    const Peaks& monitorPeaks = &monitorDeck() == &decks[DeckA] ? rawPeaks[DeckA] : rawPeaks[DeckB];
    const double monitorGain = mixer.monitorGain;
    setMeter(levelMeters.monitor, monitorGain * monitorPeaks.left * kMeterScale,
             monitorGain * monitorPeaks.right * kMeterScale);
    const double levelA = decks[DeckA].level;
    const double levelB = decks[DeckB].level;
    setMeter(levelMeters.deckA, levelA * rawPeaks[DeckA].left * kMeterScale,
             levelA * rawPeaks[DeckA].right * kMeterScale);
    setMeter(levelMeters.deckB, levelB * rawPeaks[DeckB].left * kMeterScale,
             levelB * rawPeaks[DeckB].right * kMeterScale);

    raise(displayPeaks.monitor, levelMeters.monitor.left, levelMeters.monitor.right);
    raise(displayPeaks.auxIn, levelMeters.auxIn.left, levelMeters.auxIn.right);
    raise(displayPeaks.master, levelMeters.master.left, levelMeters.master.right);
    raise(displayPeaks.masterBar, levelMeters.master.left, levelMeters.master.right);
    if (decks[DeckA].playing.load())
        raise(displayPeaks.deckA, levelMeters.deckA.left, levelMeters.deckA.right);
    if (decks[DeckB].playing.load())
        raise(displayPeaks.deckB, levelMeters.deckB.left, levelMeters.deckB.right);
}

void renderMonitorBlock(int16_t* out, uint32_t bytes)
{
    RealTimeScope realTime;
    const uint32_t id = &monitorDeck() == &decks[DeckA] ? DeckA : DeckB;
    const Deck& deck = decks[id];
    if (mixer.toneArm[id].load() < 0.54 || deck.ended.load() || mixer.toneArmHeld[id].load() ||
        audioSilenced()) {
        std::memset(out, 0, bytes);
        return;
    }
    const uint32_t frames = bytes / 4;
    const uint32_t rampLength = bytes / 8 ? bytes / 8 : 1;
    RampClock ramp(rampLength);
    for (uint32_t i = 0; i < frames; ++i) {
        StereoFrame frame{0.0, 0.0};
        if (deck.hasAudio.load()) {
            double p = monitorCopy.playPos.load() + mixer.monitorOffset.load();
            const double start = monitorCopy.startPos;
            const double end = monitorCopy.endPos;
            if (p > end)
                p = end;
            if (p < start)
                p = start;
            // The buffer is the live deck's: the copy's pointer may still name a buffer a
            // new load has freed, until the loader re-syncs the copy.
            frame = readFrame(deck.pcm.load(), deck.pcmBytes.load(), p);
            const double gain = slewToward(mixer.monitorGain, mixer.monitorTarget);
            mixer.monitorGain = gain;
            frame.left *= gain;
            frame.right *= gain;
        }
        if (ramp.at(i))
            renderState.monitorRateStep =
                (deck.speed.load() + deck.nudge.load() - renderState.monitorRate) / rampLength;
        renderState.monitorRate += renderState.monitorRateStep;
        monitorCopy.playPos = monitorCopy.playPos.load() + renderState.monitorRate * 4.0;
        out[2 * i] = static_cast<int16_t>(frame.left);
        out[2 * i + 1] = static_cast<int16_t>(frame.right);
    }
    if (bytes % 4)
        std::memset(reinterpret_cast<uint8_t*>(out) + frames * 4, 0, bytes % 4);
}
