// Exporting a 10-minute deck selection through the exportWorker to MP3 at 192 kbps and to
// WMA at 128 kbps, beside the `lame` tool (`lame -b 192 -m s --nores`) and
// `ffmpeg -c:a wmav2 -b:a 128k` encoding the same audio from a WAV file in the same run.
// Each export reports the tool's best time ("cli_ms") and our best over it ("ratio";
// target 1.2).
#include "engine/Deck.h"
#include "engine/ShellServices.h"
#include "engine/WavFile.h"
#include "export/ExportWorker.h"
#include "ui/ExportFormats.h"
#include "ui/Settings.h"
#include "ui/UserDialogs.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

// 26,460,000 stereo frames, or 105,840,000 bytes of PCM.
constexpr uint32_t Frames = 44100 * 600;

// Music-like material: a chord changing every half second over a little noise.
std::vector<int16_t> music()
{
    std::vector<int16_t> pcm(size_t(Frames) * 2);
    uint32_t noise = 777;
    for (uint32_t i = 0; i < Frames; ++i) {
        const double t = double(i) / 44100.0;
        // Seven semitone steps up from 98 Hz, repeating after 3.5 s. Frame 44100 is step 2: 98 *
        // 2^(2/12), about 110 Hz.
        const double root = 98.0 * std::pow(2.0, double(i / 22050 % 7) / 12.0);
        noise = noise * 1664525u + 1013904223u;
        const double n = double(int(noise >> 16) - 32768) / 32768.0;
        const double s = std::sin(2 * M_PI * root * t) + 0.5 * std::sin(2 * M_PI * root * 1.498 * t) +
                         0.3 * std::sin(2 * M_PI * root * 4.01 * t) + 0.1 * n;
        // The left peak is 7000 * 1.9 = 13,300 and the right one 6,800, so both fit in 16 bits.
        pcm[2 * i] = int16_t(7000 * s);
        pcm[2 * i + 1] = int16_t(6000 * std::sin(2 * M_PI * root * 2.003 * t) + 800 * n);
    }
    return pcm;
}

// Holds the same audio twice: as a WAV file for the command line tools and in memory for the deck
// that exportWorker reads.
struct Fixture {
    std::string folder;
    std::string wav;
    std::vector<int16_t> pcm;
    bool ready = false;

    Fixture()
    {
        folder = (std::filesystem::temp_directory_path() / ("mixora-bench-export-" + std::to_string(getpid()))).string();
        std::filesystem::create_directories(folder);
        wav = folder + "/source.wav";
        pcm = music();
        std::FILE* f = nullptr;
        // f stays null when createWav fails, and it is closed below even after a short write.
        // finishWav waits for that close, so it sees the complete data.
        ready = createWav(wav.c_str(), 44100, 16, 2) && (f = std::fopen(wav.c_str(), "ab")) != nullptr &&
                std::fwrite(pcm.data(), 4, Frames, f) == Frames;
        if (f)
            std::fclose(f);
        ready = ready && finishWav(wav.c_str());

        // The choices below go on top of the defaults, so this has to come first.
        setDefaultSettings(Settings);
        std::snprintf(Settings.exportFolder, sizeof Settings.exportFolder, "%s/", folder.c_str());
        Settings.mp3BitrateIndex = 3;  // 192 kbps
        Settings.wmaBitrateIndex = 1;  // 128 kbps
        Settings.exportSelectionMode = 1;
        Settings.exportSourceDeck = DeckA;
        Deck& deck = decks[DeckA];
        resetDeck(deck, DeckA);
        // The deck gets only an address, without a length, so pcm must neither be resized nor
        // freed while the deck is in use.
        deck.pcm.publish(pcm.data());
        deck.pcmBytes = Frames * 4;
        // Deck positions count bytes, not frames: at 4 bytes a frame the selection runs from 0 to
        // 105,840,000, the whole ten minutes.
        deck.endPos = double(Frames) * 4;
        deck.loopStart = 0.0;
        deck.loopEnd = double(Frames) * 4;
        deck.hasAudio = 1;
        // The pump has nothing to do here: no windows are open.
        shellServices.pumpMessages = [] {};
    }
    ~Fixture()
    {
        // The destructor's body runs before pcm is destroyed, so the deck is reset while its
        // samples still exist.
        resetDeck(decks[DeckA], DeckA);
        std::error_code ec;
        std::filesystem::remove_all(folder, ec);
    }
};

// Built on first use, once main is running, so it does not depend on the order in which globals
// such as decks and Settings are initialised.
Fixture& fixture()
{
    static Fixture f;
    return f;
}

// Lets the worker run without a window. The name decides the output file, bench.mp3 or bench.wma,
// which BM_ExportSelection looks up afterwards.
class BenchHost : public ExportHost {
public:
    std::string exportName() override { return "bench"; }
    void focusName() override {}
    void enterExporting() override {}
    void leaveExporting() override {}
    void showProgress(int) override {}
    QWidget* messageOwner() override { return nullptr; }
};

double seconds(const std::chrono::steady_clock::time_point& start)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// The tools write to cli.* and so leave the exported bench.* alone. The -y lets ffmpeg overwrite
// its file from the run before instead of asking.
std::string cliCommand(uint32_t format)
{
    const Fixture& f = fixture();
    if (format == ExportMp3)
        return "lame --quiet -b 192 -m s --nores '" + f.wav + "' '" + f.folder + "/cli.mp3'";
    return "ffmpeg -v error -y -i '" + f.wav + "' -c:a wmav2 -b:a 128k '" + f.folder + "/cli.wma'";
}

// Gives -1 when the tool fails, which BM_EncoderCli reports as an error.
double cliSeconds(uint32_t format)
{
    const auto start = std::chrono::steady_clock::now();
    if (std::system(cliCommand(format).c_str()) != 0)
        return -1.0;
    return seconds(start);
}

// The tool's best of three, measured once per format.
double cliBest(uint32_t format)
{
    static std::map<uint32_t, double> best;
    if (!best.count(format)) {
        double b = 1e9;
        for (int i = 0; i < 3; ++i)
            b = std::min(b, cliSeconds(format));
        best[format] = b;
    }
    return best[format];
}

const char* labelOf(uint32_t format) { return format == ExportMp3 ? "MP3 192 kbps, 10 min" : "WMA 128 kbps, 10 min"; }

void BM_ExportSelection(benchmark::State& state)
{
    const uint32_t format = uint32_t(state.range(0));
    if (!fixture().ready) {
        state.SkipWithError("the source could not be written");
        return;
    }
    // Taken before the loop, since the first call for a format runs the tool three times.
    const double cli = cliBest(format);
    // Gives each dialog request a default reply, so that no run waits for a click. It has to live
    // as long as the loop.
    ScopedUserDialogResponder quiet([](const UserDialogRequest&) { return UserDialogReply{}; });
    BenchHost host;
    double best = 1e9;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        exportWorker(format, host);
        best = std::min(best, seconds(start));
    }
    const auto out = std::filesystem::path(fixture().folder) / (format == ExportMp3 ? "bench.mp3" : "bench.wma");
    std::error_code ec;
    state.SetLabel(labelOf(format));
    // A check that the export is complete: ten minutes at 192 kbps are 14,400,000 bytes, about
    // 14,062 here, and at 128 kbps about 9,375.
    state.counters["out_kb"] = double(std::filesystem::file_size(out, ec)) / 1024.0;
    state.counters["best_ms"] = best * 1000;
    state.counters["cli_ms"] = cli * 1000;
    state.counters["ratio"] = best / cli;
}

void BM_EncoderCli(benchmark::State& state)
{
    const uint32_t format = uint32_t(state.range(0));
    if (!fixture().ready) {
        state.SkipWithError("the source could not be written");
        return;
    }
    for (auto _ : state)
        if (cliSeconds(format) < 0)
            state.SkipWithError(format == ExportMp3 ? "lame failed" : "ffmpeg failed");
    state.SetLabel(labelOf(format));
}

// Three iterations match the three runs in cliBest, so the ratio sets a best of three against a
// best of three.
BENCHMARK(BM_ExportSelection)->Arg(ExportMp3)->Arg(ExportWma)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_EncoderCli)->Arg(ExportMp3)->Arg(ExportWma)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
