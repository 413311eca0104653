// Decoding a 5-minute 192 kbps MP3, a 5-minute 128 kbps WMA, a 5-minute FLAC and a 5-minute
// Ogg Vorbis (quality 5) to 44100 Hz 16-bit stereo through the media runtime and
// convertAudio, beside the ffmpeg tool decoding the same files
// (`ffmpeg -i FILE -f s16le -y /dev/null`) in the same run. Each of our runs reports the
// tool's time for the same file ("cli_ms") and our time over it ("ratio"; target 1.3).
#include "engine/MediaRuntime.h"
#include "engine/PcmConvert.h"
#include "engine/WavFile.h"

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

// 13,230,000 stereo frames, 300 s at 44100 Hz; at 4 bytes a frame that is 52,920,000 bytes of PCM.
constexpr std::uint32_t kFrames = 44100 * 300;

// Music-like material: a chord that changes every half second over a little noise, so the
// encoders have real work at every frame.
bool writeSource(const std::string& path)
{
    // createWav has to come first, because the samples are appended to what it leaves. finishWav
    // runs only after fclose has flushed them to the file.
    if (!createWav(path.c_str(), 44100, 16, 2))
        return false;
    std::FILE* f = std::fopen(path.c_str(), "ab");
    if (!f)
        return false;
    std::vector<std::int16_t> chunk(2 * 44100);
    std::uint32_t noise = 12345;
    // One second per pass keeps the buffer at 176,400 bytes. kFrames is a whole multiple of 44100,
    // so no part block is left over.
    for (std::uint32_t start = 0; start < kFrames; start += 44100) {
        for (std::uint32_t i = 0; i < 44100; ++i) {
            const double t = double(start + i) / 44100.0;
            // The frame number over 22050 counts half seconds; modulo 12 it climbs from 110 Hz by
            // a semitone a step and starts over after 6 s. Frame 66150 is step 3: 110 * 2^(3/12),
            // about 130.8 Hz.
            const double root = 110.0 * std::pow(2.0, double((start + i) / 22050 % 12) / 12.0);
            // A fixed seed and wrapping 32-bit arithmetic give the same noise in every run. The
            // top 16 bits become a value from -1 to just below 1.
            noise = noise * 1664525u + 1013904223u;
            const double n = double(int(noise >> 16) - 32768) / 32768.0;
            const double s = std::sin(2 * M_PI * root * t) + 0.6 * std::sin(2 * M_PI * root * 1.5 * t) +
                             0.4 * std::sin(2 * M_PI * root * 2.52 * t) + 0.1 * n;
            // The parts of s add up to at most 2.1, so the peak is 14,700 and the cast to 16 bits
            // cannot overflow.
            chunk[2 * i] = static_cast<std::int16_t>(7000 * s);
            chunk[2 * i + 1] = static_cast<std::int16_t>(7000 * std::cos(2 * M_PI * root * 1.01 * t) + 700 * n);
        }
        std::fwrite(chunk.data(), 4, 44100, f);
    }
    std::fclose(f);
    return finishWav(path.c_str());
}

bool writeWma(const std::string& wav, const std::string& wma)
{
    WavReaderPtr reader = openWav(wav.c_str());
    WmaWriterPtr writer = beginWmaWriting(wma.c_str(), WmaProfile::Stereo128);
    if (!reader || !writer)
        return false;
    std::vector<std::uint8_t> chunk(32768);
    std::int64_t time = 0;
    std::size_t n;
    while ((n = std::fread(chunk.data(), 1, chunk.size(), reader->file)) > 0) {
        if (!writeWmaSample(*writer, time, chunk.data(), static_cast<std::uint32_t>(n)))
            return false;
        // A full chunk of 32768 bytes at 176,400 bytes a second lasts 0.1857596 s, which is
        // 1,857,596 units of 100 ns. Only the last chunk can be shorter, and no sample follows it.
        time += 1857596;
    }
    return endWmaWriting(writer);
}

// The files, made once per run in a folder of their own.
struct Fixtures {
    std::string folder, mp3, wma, flac, ogg;
    bool ready = false;

    Fixtures()
    {
        // The process id keeps two runs at the same time out of each other's folder.
        folder = (std::filesystem::temp_directory_path() / ("mixora-bench-decode-" + std::to_string(getpid()))).string();
        std::filesystem::create_directories(folder);
        const std::string wav = folder + "/source.wav";
        mp3 = folder + "/five-minutes.mp3";
        wma = folder + "/five-minutes.wma";
        flac = folder + "/five-minutes.flac";
        ogg = folder + "/five-minutes.ogg";
        const std::string ffmpeg = "ffmpeg -v error -y -i '" + wav + "' ";
        // The chain stops at the first step that fails and leaves ready false, which both
        // benchmarks test before they use a file. The WAV must come first, as the four encodings
        // read it.
        ready = writeSource(wav) &&
                std::system(("lame --quiet --cbr -b 192 '" + wav + "' '" + mp3 + "'").c_str()) == 0 &&
                writeWma(wav, wma) && std::system((ffmpeg + "-c:a flac '" + flac + "'").c_str()) == 0 &&
                std::system((ffmpeg + "-c:a libvorbis -q:a 5 '" + ogg + "'").c_str()) == 0;
        std::filesystem::remove(wav);
    }
    ~Fixtures()
    {
        // The error code keeps a failed removal from throwing out of the destructor, which would
        // end the program.
        std::error_code ec;
        std::filesystem::remove_all(folder, ec);
    }
};

// The first call makes the files. Both benchmarks call it before their timed loops, so the
// encoding never counts in a result.
Fixtures& fixtures()
{
    static Fixtures f;
    return f;
}

// The numbers 0 to 3 are shared with labelOf and DenseRange(0, 3), so a new format needs all three
// changed. Above 3 this falls back to the Ogg file, but labelOf has no entry there.
const std::string& pathOf(int which)
{
    const Fixtures& f = fixtures();
    return which == 0 ? f.mp3 : which == 1 ? f.wma : which == 2 ? f.flac : f.ogg;
}

const char* labelOf(int which)
{
    static const char* const labels[] = {"MP3 192 kbps, 5 min", "WMA 128 kbps, 5 min", "FLAC, 5 min",
                                         "Ogg Vorbis q5, 5 min"};
    return labels[which];
}

// Wall time of the whole command, process start included, or -1 when it fails.
double cliSeconds(const std::string& path)
{
    const auto start = std::chrono::steady_clock::now();
    const std::string command = "ffmpeg -v error -i '" + path + "' -f s16le -y /dev/null";
    if (std::system(command.c_str()) != 0)
        return -1.0;
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// The tool's best of three for each file, measured once.
double cliBest(int which)
{
    static std::map<int, double> best;
    if (!best.count(which)) {
        double b = 1e9;
        for (int i = 0; i < 3; ++i)
            b = std::min(b, cliSeconds(pathOf(which)));
        best[which] = b;
    }
    return best[which];
}

// Returns the number of bytes produced in EngineFormat, or 0 when the file does not open. The same
// ResamplerState goes into every convertAudio call of a file, so it lives outside the loop and
// starts new with each file.
std::uint64_t decodeToEngine(const std::string& path)
{
    MediaReaderPtr reader = openMediaReader(path.c_str());
    if (!reader)
        return 0;
    const WavFormat in = mediaOutputFormat(*reader);
    ResamplerState state;
    MediaSample sample;
    std::uint64_t bytes = 0;
    while (nextMediaSample(*reader, sample)) {
        PcmBytes out = convertAudio({sample.bytes, sample.length}, in, EngineFormat, 1.0, 1.0, state);
        bytes += out.size();
        benchmark::DoNotOptimize(out.data());
    }
    return bytes;
}

void BM_DecodeThroughAdapter(benchmark::State& state)
{
    const int which = int(state.range(0));
    if (!fixtures().ready) {
        state.SkipWithError("the fixtures could not be made (lame, WMA writer, ffmpeg)");
        return;
    }
    // The first call for a file runs the tool three times, so it has to stay outside the timed
    // loop.
    const double cli = cliBest(which);
    double best = 1e9;
    std::uint64_t bytes = 0;
    for (auto _ : state) {
        // The benchmark library reports a mean over the iterations; this clock keeps the best one,
        // to match what cliBest measures.
        const auto start = std::chrono::steady_clock::now();
        bytes = decodeToEngine(pathOf(which));
        best = std::min(best, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
    state.SetLabel(labelOf(which));
    // 176,400 bytes are one second of 44100 Hz 16-bit stereo, so a full decode shows about 300.
    state.counters["audio_s"] = double(bytes) / 176400.0;
    state.counters["best_ms"] = best * 1000;
    state.counters["cli_ms"] = cli * 1000;
    state.counters["ratio"] = best / cli;
}

void BM_FfmpegCli(benchmark::State& state)
{
    const int which = int(state.range(0));
    if (!fixtures().ready) {
        state.SkipWithError("the fixtures could not be made (lame, WMA writer, ffmpeg)");
        return;
    }
    for (auto _ : state)
        if (cliSeconds(pathOf(which)) < 0)
            state.SkipWithError("ffmpeg failed");
    state.SetLabel(labelOf(which));
}

BENCHMARK(BM_DecodeThroughAdapter)->DenseRange(0, 3)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();
// Real time is needed here: the work happens in a child process, whose CPU time does not count as
// this one's.
BENCHMARK(BM_FfmpegCli)->DenseRange(0, 3)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
