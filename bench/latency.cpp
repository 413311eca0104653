// bench_latency: from a key press to the first changed sample at a PipeWire null sink,
// through PortAudio and PipeWire's ALSA bridge, and the underruns of a longer run.
//
// The sink and its server are started here with a runtime folder of their own. The key is
// "seek start" (Transport's seekStart, what its key calls): Deck A plays silence, the key
// jumps it to a tone, and a recorder of the sink's monitor (pw-record, writing as it goes)
// is watched for the tone. The figure includes the recorder's own cycle (one PipeWire
// quantum, about 21 ms at the server's default 1024 frames at 48 kHz).
//
//   bench_latency                 the three block settings, 5 presses each, a 10 s soak
//   bench_latency --soak 600      the soak for 10 minutes (two decks playing while a long
//                                 MP3 is decoded beside them), at 2048 x 3
#include "engine/AudioDevices.h"
#include "engine/Deck.h"
#include "engine/EngineFlags.h"
#include "engine/MediaRuntime.h"
#include "engine/MixerState.h"
#include "engine/Render.h"
#include "engine/Transport.h"
#include "tests/support/sound_servers.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

std::vector<int16_t> toneThenSilence[2];
std::vector<MarkerEntry> markers[2];

// Deck id: 20 s of a 440 Hz tone, then 40 s of silence; it plays in the silence.
void loadDeck(DeckId id)
{
    std::vector<int16_t>& pcm = toneThenSilence[id];
    pcm.assign(std::size_t(44100) * 60 * 2, 0);
    for (std::size_t i = 0; i < std::size_t(44100) * 20; ++i)
        pcm[2 * i] = pcm[2 * i + 1] = int16_t(12000 * std::sin(2 * M_PI * 440.0 * double(i) / 44100));
    markers[id].assign(kMaxMarkers, MarkerEntry{});
    Deck& d = decks[id];
    d.markers = markers[id].data();
    d.markerCount = 1;
    d.pcm.publish(pcm.data());
    d.pcmBytes = uint32_t(pcm.size() * 2);
    d.startPos = 0.0;
    d.endPos = double(pcm.size() * 2);
    d.playPos = 25.0 * 176400;
    d.hasAudio = 1;
    d.playing = 1;
    d.speed = 1.0;
    d.level = 1.0;
    d.levelTarget = 1.0;
    renderState.deck[id].rateSmooth = 1.0;
    renderState.deck[id].levelLatch = true;
    mixer.toneArm[id] = 0.55;
}

// Watches the recorder's file as it grows; returns when a sample above the threshold
// arrives (or after the limit).
class SinkWatch {
public:
    explicit SinkWatch(std::string path) : path_(std::move(path)) {}

    // Skips what has arrived so far.
    void catchUp() { offset_ = fileSize(); }

    bool waitForSound(std::chrono::milliseconds limit)
    {
        const auto until = Clock::now() + limit;
        std::vector<int16_t> chunk(65536);
        while (Clock::now() < until) {
            const auto size = fileSize();
            if (size > offset_) {
                std::ifstream in(path_, std::ios::binary);
                in.seekg(std::streamoff(offset_));
                const auto n = std::min<std::uintmax_t>((size - offset_) / 2 * 2, chunk.size() * 2);
                in.read(reinterpret_cast<char*>(chunk.data()), std::streamsize(n));
                offset_ += n;
                for (std::size_t i = 0; i < n / 2; ++i)
                    if (std::abs(int(chunk[i])) > 1000)
                        return true;
            } else {
                std::this_thread::sleep_for(200us);
            }
        }
        return false;
    }

private:
    std::uintmax_t fileSize() const
    {
        std::error_code e;
        const auto s = std::filesystem::file_size(path_, e);
        return e ? 0 : s;
    }
    std::string path_;
    std::uintmax_t offset_ = 0;
};

struct Figures {
    double medianMs = 0, worstMs = 0;
    int presses = 0;
};

Figures measureKeyToSink(testsupport::PipeWireServer& server, uint32_t blockBytes, uint32_t blockCount)
{
    Figures f;
    loadDeck(DeckA);
    mixer.crossGainA = 1.0;
    mixer.crossGainASmooth = 1.0;
    mixer.masterGain = 0.5;
    mixer.masterTarget = 0.5;
    if (!openAudio(44100, blockBytes, blockCount, 1, &renderBlock)) {
        std::printf("  %5u x %u: the default device does not open\n", blockBytes, blockCount);
        return f;
    }
    const std::string file = server.folder() + "/watch.wav";
    testsupport::ChildProcess recorder;
    recorder.start({"pw-record", "--target", testsupport::PipeWireServer::SinkName, "-P",
                    "{ stream.capture.sink=true node.latency=256/48000 }", "--rate", "44100", "--channels", "2",
                    "--format", "s16", file},
                   server.clientEnvironment(), server.folder() + "/watch.log");
    std::this_thread::sleep_for(1500ms);
    SinkWatch watch(file);
    std::vector<double> ms;
    for (int press = 0; press < 5; ++press) {
        decks[DeckA].playPos = 25.0 * 176400;
        std::this_thread::sleep_for(std::chrono::milliseconds(200 + 1000 * blockBytes * blockCount / 176400));
        watch.catchUp();
        const auto pressed = Clock::now();
        seekStart();
        if (watch.waitForSound(3000ms))
            ms.push_back(std::chrono::duration<double, std::milli>(Clock::now() - pressed).count());
    }
    const AudioDeviceState state = audioDeviceState(AudioStreamRole::Master);
    recorder.stop();
    const uint64_t underruns = audioUnderruns();
    closeAudio(nullptr);
    std::sort(ms.begin(), ms.end());
    f.presses = int(ms.size());
    if (!ms.empty()) {
        f.medianMs = ms[ms.size() / 2];
        f.worstMs = ms.back();
    }
    std::printf("  %5u x %u: key to sink median %6.1f ms, worst %6.1f ms (%d of 5 heard); queue %5.1f ms, "
                "device %5.1f ms as reported; underruns %llu\n",
                blockBytes, blockCount, f.medianMs, f.worstMs, f.presses, state.queueLatency * 1000,
                state.deviceLatency * 1000, static_cast<unsigned long long>(underruns));
    return f;
}

// A long MP3 for the soak's background decoding, made with ffmpeg.
std::string makeMp3(const std::string& folder, int seconds)
{
    const std::string path = folder + "/long.mp3";
    int status = -1;
    testsupport::runCommand({"ffmpeg", "-v", "error", "-y", "-f", "lavfi", "-i",
                             "sine=frequency=330:sample_rate=44100:duration=" + std::to_string(seconds), "-ac", "2",
                             "-b:a", "192k", path},
                            {}, &status);
    return status == 0 ? path : "";
}

void soak(int seconds, const std::string& folder)
{
    loadDeck(DeckA);
    loadDeck(DeckB);
    decks[DeckA].playPos = 0.0;
    decks[DeckB].playPos = 0.0;
    mixer.crossGainA = mixer.crossGainASmooth = 0.7;
    mixer.crossGainB = mixer.crossGainBSmooth = 0.7;
    mixer.masterGain = mixer.masterTarget = 0.5;
    const std::string mp3 = makeMp3(folder, 600);
    if (!openAudio(44100, 2048, 3, 1, &renderBlock)) {
        std::printf("  soak: the default device does not open\n");
        return;
    }
    std::atomic<bool> stop{false};
    std::atomic<uint64_t> decoded{0};
    // The decoding a deck load does, beside the playing decks, again and again.
    std::thread loader([&] {
        while (!stop.load() && !mp3.empty()) {
            MediaReaderPtr reader = openMediaReader(mp3.c_str());
            MediaSample sample;
            while (reader && !stop.load() && nextMediaSample(*reader, sample))
                decoded.fetch_add(1);
        }
    });
    const auto until = Clock::now() + std::chrono::seconds(seconds);
    while (Clock::now() < until) {
        // The decks loop inside their tone.
        for (DeckId id : {DeckA, DeckB})
            if (decks[id].playPos.load() > 18.0 * 176400)
                decks[id].playPos = 0.0;
        std::this_thread::sleep_for(100ms);
    }
    stop.store(true);
    loader.join();
    std::printf("  soak %d s at 2048 x 3, two decks playing, %s: underruns %llu\n", seconds,
                mp3.empty() ? "no MP3 (ffmpeg missing)" : "a 10-minute MP3 decoding beside them",
                static_cast<unsigned long long>(audioUnderruns()));
    closeAudio(nullptr);
}

}  // namespace

int main(int argc, char** argv)
{
    int soakSeconds = 10;
    for (int i = 1; i + 1 < argc; ++i)
        if (std::strcmp(argv[i], "--soak") == 0)
            soakSeconds = std::max(1, std::atoi(argv[i + 1]));
    setenv("MIXORA_AUDIO", "portaudio", 1);
    testsupport::PipeWireServer server;
    std::string why;
    if (!server.start(why)) {
        std::printf("bench_latency: skipped, no PipeWire here: %s\n", why.c_str());
        return 0;
    }
    server.useInThisProcess();
    resetEngineToDefaults();
    mixer.auxInOn = 0;
    audioOptions = AudioOptions{0, 0, 0};
    std::printf("key press to the first changed sample at a PipeWire null sink:\n");
    measureKeyToSink(server, 1024, 2);
    measureKeyToSink(server, 2048, 3);
    measureKeyToSink(server, 8192, 8);
    soak(soakSeconds, server.folder());
    return 0;
}
