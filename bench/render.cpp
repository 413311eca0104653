// The master render with everything on: both decks playing with their filters, the phaser
// on Deck A, time-stretch on Deck B, the master EQ, all eight sampler slots sounding and
// the microphone ducking the decks; once with the decks' EQ at rest and once with both
// decks' EQ working with every band off unity. Reports seconds of audio rendered per CPU second
// ("x_realtime") at three block sizes.
#include "engine/AuxInFifo.h"
#include "engine/Deck.h"
#include "engine/DeckEq.h"
#include "engine/MixerState.h"
#include "engine/RealTime.h"
#include "engine/Render.h"
#include "engine/SampleBank.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <numbers>
#include <vector>

namespace {

constexpr uint32_t kTrackFrames = 44100 * 30;

std::vector<int16_t> tone(uint32_t frames, double hz, double amplitude)
{
    std::vector<int16_t> v(2 * size_t(frames));
    for (uint32_t i = 0; i < frames; ++i) {
        const double t = i / 44100.0;
        v[2 * i] = static_cast<int16_t>(amplitude * std::sin(2 * std::numbers::pi * hz * t));
        v[2 * i + 1] = static_cast<int16_t>(amplitude * std::sin(2 * std::numbers::pi * hz * 1.01 * t));
    }
    return v;
}

struct Scene {
    std::vector<int16_t> pcm[2];
    std::vector<MarkerEntry> markers[2];
    std::vector<int16_t> slots[kSampleSlots];
    std::vector<int16_t> mic;

    void build(uint32_t blockBytes)
    {
        resetEngineToDefaults();
        for (uint32_t id = 0; id < 2; ++id) {
            Deck& d = decks[id];
            pcm[id] = tone(kTrackFrames, id ? 330.0 : 220.0, 12000.0);
            markers[id].assign(kMaxMarkers, MarkerEntry{});
            // A beat every 0.43 s (140 BPM), as the loader would find.
            uint32_t count = 0;
            for (uint32_t at = 0; at < kTrackFrames * 4 && count < kMaxMarkers; at += 75600)
                markers[id][count++] = at;
            d.markers = markers[id].data();
            d.markerCount = count;
            d.pcm.publish(pcm[id].data());
            d.pcmBytes = kTrackFrames * 4;
            d.endPos = kTrackFrames * 4.0;
            d.playPos = 4000.0 + 8000.0 * id;
            d.hasAudio = 1;
            d.playing = 1;
            d.speed = id ? 1.03 : 0.98;
            mixer.toneArm[id] = 0.6;
            setFilterAmount(static_cast<DeckId>(id), 0.6);
        }
        mixer.filterMode[DeckB] = FilterBandPass;
        setPhaserRate(DeckA, 0.7);
        decks[DeckB].stretchOn = 1;
        decks[DeckB].stretchHead = decks[DeckB].playPos.load();
        decks[DeckB].stretchAmount = 0.25;
        mixer.masterEqOff = 0;
        mixer.auxInOn = 1;
        mixer.voiceOverOn = 1;
        for (uint32_t k = 0; k < kSampleSlots; ++k) {
            slots[k] = tone(44100 * 5, 200.0 + 90.0 * k, 3000.0);
            SampleSlot& slot = sampleBank.slots[k];
            sampleBuffers[k].processed.publish(slots[k].data());
            slot.processedBytes = static_cast<uint32_t>(slots[k].size() * 2);
            slot.endIndex = static_cast<uint32_t>(slots[k].size());
            slot.loaded = 1;
        }
        mic = tone(blockBytes / 4, 700.0, 8000.0);
    }

    // Keeps everything sounding between blocks: rewinds the decks before their ends and
    // re-triggers finished samples.
    void keepGoing()
    {
        for (Deck& d : decks)
            if (d.playPos.load() > d.endPos.load() - 200000.0 || d.ended.load()) {
                d.ended = 0;
                d.playPos = 4000.0;
                d.stretchHead = 4000.0;
            }
        for (SampleSlot& slot : sampleBank.slots)
            if (!slot.sounding.load()) {
                slot.playIndex = 0;
                slot.sounding = 1;
            }
    }
};

void renderFullMix(benchmark::State& state, bool deckEqOn)
{
    const auto bytes = static_cast<uint32_t>(state.range(0));
    // Google Benchmark calls this several times while it sizes the run: build once per size.
    static Scene scene;
    static uint32_t builtFor = 0;
    if (builtFor != bytes) {
        scene.build(bytes);
        builtFor = bytes;
    }
    resetDeckEq();
    if (deckEqOn)
        for (uint32_t id = 0; id < 2; ++id) {
            setDeckEq(DeckId(id), EqBand::Low, 0.8);
            setDeckEq(DeckId(id), EqBand::Mid, 0.35);
            setDeckEq(DeckId(id), EqBand::High, 0.3);
        }
    enableFlushToZero();
    std::vector<int16_t> out(bytes / 2);
    for (auto _ : state) {
        scene.keepGoing();
        auxInAppend(scene.mic.data(), bytes);
        renderBlock(out.data(), bytes);
        benchmark::DoNotOptimize(out.data());
    }
    const double audioSeconds = double(state.iterations()) * bytes / 176400.0;
    state.counters["x_realtime"] = benchmark::Counter(audioSeconds, benchmark::Counter::kIsRate);
    state.SetBytesProcessed(int64_t(state.iterations()) * bytes);
}

void BM_RenderFullMix(benchmark::State& state) { renderFullMix(state, false); }
void BM_RenderFullMixDeckEq(benchmark::State& state) { renderFullMix(state, true); }

BENCHMARK(BM_RenderFullMix)->Arg(1024)->Arg(8192)->Arg(32768)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RenderFullMixDeckEq)->Arg(1024)->Arg(8192)->Arg(32768)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
