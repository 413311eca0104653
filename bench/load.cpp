// Loading a 5-minute 192 kbps MP3 onto a deck through loadDeck: once with the tempo
// measured by the tempo library (the file is new to the media pool), once with the pool
// knowing its tempo, beside the ffmpeg tool decoding the same file in the same run
// (`ffmpeg -i FILE -f s16le -y /dev/null`). Each load reports the tool's time ("cli_ms")
// and our time over it ("ratio"; targets 2.5 with detection, 1.3 without). The third
// benchmark times the load command until the deck can sound (hasAudio; target 50 ms).
#include "engine/Deck.h"
#include "engine/DeckLoader.h"
#include "engine/MixerState.h"
#include "engine/TempoBinding.h"
#include "engine/WavFile.h"
#include "library/DeckLoaderBinding.h"
#include "library/MediaPool.h"
#include "ui/Settings.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

constexpr std::uint32_t kFrames = 44100 * 300;

// Dance-like material at 126 BPM: a bass drum on every beat, a hat between, and a chord
// that changes every bar, so the encoder, the decoder and the tempo analysis all work.
bool writeSource(const std::string& path)
{
    if (!createWav(path.c_str(), 44100, 16, 2))
        return false;
    std::FILE* f = std::fopen(path.c_str(), "ab");
    if (!f)
        return false;
    const double beat = 60.0 / 126.0 * 44100.0;
    std::vector<std::int16_t> chunk(2 * 44100);
    std::uint32_t noise = 12345;
    for (std::uint32_t start = 0; start < kFrames; start += 44100) {
        for (std::uint32_t i = 0; i < 44100; ++i) {
            const double frame = double(start + i);
            const double t = frame / 44100.0;
            const double inBeat = std::fmod(frame, beat) / 44100.0;
            const double kick = inBeat < 0.15 ? std::exp(-inBeat * 25.0) * std::sin(2 * M_PI * 52.0 * inBeat) : 0.0;
            noise = noise * 1664525u + 1013904223u;
            const double n = double(int(noise >> 16) - 32768) / 32768.0;
            const double half = std::fmod(frame + beat / 2.0, beat) / 44100.0;
            const double hat = half < 0.03 ? n * std::exp(-half * 120.0) : 0.0;
            const double root = 110.0 * std::pow(2.0, double(int(frame / (4.0 * beat)) % 5) / 12.0);
            const double chord = std::sin(2 * M_PI * root * t) + 0.5 * std::sin(2 * M_PI * root * 1.5 * t);
            chunk[2 * i] = static_cast<std::int16_t>(14000 * kick + 4000 * hat + 3000 * chord);
            chunk[2 * i + 1] = static_cast<std::int16_t>(14000 * kick + 4000 * hat + 3000 * chord * 0.9);
        }
        std::fwrite(chunk.data(), 4, 44100, f);
    }
    std::fclose(f);
    return finishWav(path.c_str());
}

std::string benchFolder()
{
    return std::filesystem::canonical("/proc/self/exe").parent_path().string();
}

// The file and a home of its own for pool.dat, made once per run.
struct Fixtures {
    std::string folder, mp3;
    bool ready = false;
    bool tempoBound = false;

    Fixtures()
    {
        folder = (std::filesystem::temp_directory_path() / ("mixora-bench-load-" + std::to_string(getpid()))).string();
        std::filesystem::create_directories(folder);
        setenv("MIXORA_HOME", (folder + "/").c_str(), 1);
        const std::string wav = folder + "/source.wav";
        mp3 = folder + "/five-minutes.mp3";
        ready = writeSource(wav) &&
                std::system(("lame --quiet --cbr -b 192 '" + wav + "' '" + mp3 + "'").c_str()) == 0;
        std::filesystem::remove(wav);
        setDefaultSettings(Settings);
        resetEngineToDefaults();
        bindDeckLoaderToLibrary();
        tempoBound = bindTempoLibrary((benchFolder() + "/libtempoprobe.so").c_str());
    }
    ~Fixtures()
    {
        freeDeckBuffers(decks[DeckA]);
        std::error_code ec;
        std::filesystem::remove_all(folder, ec);
    }
};

Fixtures& fixtures()
{
    static Fixtures f;
    return f;
}

double cliSeconds(const std::string& path)
{
    const auto start = Clock::now();
    const std::string command = "ffmpeg -v error -i '" + path + "' -f s16le -y /dev/null";
    if (std::system(command.c_str()) != 0)
        return -1.0;
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// The tool's best of three, measured once.
double cliBest()
{
    static double best = -1.0;
    if (best < 0.0) {
        best = 1e9;
        for (int i = 0; i < 3; ++i)
            best = std::min(best, cliSeconds(fixtures().mp3));
    }
    return best;
}

// The pool as the load finds it: empty (the tempo is measured) or knowing the file.
void preparePool(bool knowsTempo)
{
    std::filesystem::remove(poolPath());
    if (!knowsTempo)
        return;
    PoolRecord r{};
    std::snprintf(r.path, sizeof r.path, "%s", fixtures().mp3.c_str());
    r.bpm = 126.0;
    r.bpmKnown = 1;
    appendPoolRecord(r);
}

void BM_LoadDeck(benchmark::State& state)
{
    const bool knowsTempo = state.range(0) != 0;
    Fixtures& fx = fixtures();
    if (!fx.ready) {
        state.SkipWithError("the fixture could not be made (lame)");
        return;
    }
    if (!knowsTempo && !fx.tempoBound) {
        state.SkipWithError("libtempoprobe.so is not beside the benchmark");
        return;
    }
    const double cli = cliBest();
    double best = 1e9;
    for (auto _ : state) {
        state.PauseTiming();
        preparePool(knowsTempo);
        state.ResumeTiming();
        const auto start = Clock::now();
        loadDeck(decks[DeckA], fx.mp3.c_str(), DeckA);
        best = std::min(best, std::chrono::duration<double>(Clock::now() - start).count());
        if (!decks[DeckA].loadComplete.load())
            state.SkipWithError("the load did not complete");
    }
    state.SetLabel(knowsTempo ? "MP3 5 min, tempo from the pool" : "MP3 5 min, tempo measured");
    state.counters["bpm"] = decks[DeckA].bpm.load();
    state.counters["best_ms"] = best * 1000;
    state.counters["cli_ms"] = cli * 1000;
    state.counters["ratio"] = best / cli;
}

// From the load command until the deck can sound: a watcher thread sees hasAudio go up,
// notes the time and cancels the rest of the load.
void BM_LoadUntilAudible(benchmark::State& state)
{
    Fixtures& fx = fixtures();
    if (!fx.ready) {
        state.SkipWithError("the fixture could not be made (lame)");
        return;
    }
    double worst = 0.0;
    for (auto _ : state) {
        state.PauseTiming();
        preparePool(false);
        freeDeckBuffers(decks[DeckA]);
        std::atomic<bool> stop{false};
        std::atomic<double> audibleAfter{-1.0};
        const auto start = Clock::now();
        std::thread watcher([&] {
            while (!stop.load() && !decks[DeckA].hasAudio.load())
                std::this_thread::yield();
            audibleAfter = std::chrono::duration<double>(Clock::now() - start).count();
            decks[DeckA].cancelLoad = 1;
        });
        state.ResumeTiming();
        loadDeck(decks[DeckA], fx.mp3.c_str(), DeckA);
        state.PauseTiming();
        stop = true;
        watcher.join();
        state.ResumeTiming();
        worst = std::max(worst, audibleAfter.load());
    }
    state.SetLabel("load command until hasAudio");
    state.counters["worst_ms"] = worst * 1000;
}

void BM_FfmpegCli(benchmark::State& state)
{
    if (!fixtures().ready) {
        state.SkipWithError("the fixture could not be made (lame)");
        return;
    }
    for (auto _ : state)
        if (cliSeconds(fixtures().mp3) < 0)
            state.SkipWithError("ffmpeg failed");
    state.SetLabel("MP3 5 min");
}

BENCHMARK(BM_FfmpegCli)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_LoadDeck)->Arg(0)->Arg(1)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_LoadUntilAudible)->Iterations(10)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
