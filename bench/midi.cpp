// A controller's message on its way to the render: from a control change leaving a MIDI
// port until the mixer field the render reads (the cross-fader) holds its value, over
// 10,000 messages through a JACK server of our own (dummy driver, 64-frame periods at
// 48000 Hz) into the whole program running its own main loop passes (offscreen, virtual
// sound device). Reported: the median, the 99th percentile and the largest, in ms.
#include "app/Application.h"
#include "app/ControllerInput.h"
#include "app/MainLoop.h"
#include "engine/EngineFlags.h"
#include "engine/MixerState.h"
#include "tests/support/sound_servers.h"
#include "ui/Settings.h"

#include <benchmark/benchmark.h>

#include <QApplication>

#include <rtmidi/RtMidi.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

constexpr int Messages = 10000;

std::string makeHome()
{
    const fs::path home = fs::temp_directory_path() / ("mixora-bench-midi-" + std::to_string(getpid()));
    fs::remove_all(home);
    fs::create_directories(home / "CONTROLLERS");
    SettingsRecord record{};
    setDefaultSettings(record);
    record.showLogoAtStart = 0;
    std::FILE* f = std::fopen((home / "settings.dat").c_str(), "wb");
    std::fwrite(&record, sizeof record, 1, f);
    std::fclose(f);
    std::ofstream(home / "CONTROLLERS/bench.map") << "port bench controller\ncc 1 8 control CrossFader\n";
    return home.string() + "/";
}

void BM_NoteToRender(benchmark::State& state)
{
    testsupport::JackServer jack;
    std::string why;
    if (!jack.start(48000, 64, why)) {
        state.SkipWithError(("no JACK server: " + why).c_str());
        return;
    }
    jack.useInThisProcess();
    const std::string home = makeHome();
    setenv("MIXORA_HOME", home.c_str(), 1);
    setenv("MIXORA_AUDIO", "virtual", 1);
    RtMidiOut controller(RtMidi::UNIX_JACK, "bench controller");
    controller.openVirtualPort("bench controller");
    startApplication();
    const auto started = std::chrono::steady_clock::now();
    while (openControllerPorts().empty() && std::chrono::steady_clock::now() - started < std::chrono::seconds(10))
        mainLoopPass();
    for (auto _ : state) {
        if (openControllerPorts().empty()) {
            state.SkipWithError("the program did not find the controller's port");
            break;
        }
        // Sent until it arrives: JACK may drop what comes while it connects the port.
        std::vector<unsigned char> first = {0xB0, 8, 0};
        for (int tries = 0; mixer.crossFader != 0.0 && tries < 1000; ++tries) {
            controller.sendMessage(&first);
            for (int pass = 0; pass < 10 && mixer.crossFader != 0.0; ++pass)
                mainLoopPass();
        }
        std::vector<double> ms;
        ms.reserve(Messages);
        int lost = 0;
        for (int i = 0; i < Messages; ++i) {
            const unsigned char value = (i % 2) ? 0 : 127;
            const double meant = value / 127.0;
            std::vector<unsigned char> message = {0xB0, 8, value};
            const auto sent = std::chrono::steady_clock::now();
            controller.sendMessage(&message);
            while (mixer.crossFader != meant && std::chrono::steady_clock::now() - sent < std::chrono::seconds(1))
                mainLoopPass();
            if (mixer.crossFader != meant) {
                ++lost;
                continue;
            }
            ms.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - sent).count());
        }
        state.counters["lost"] = lost;
        if (ms.empty())
            break;
        std::sort(ms.begin(), ms.end());
        state.counters["p50_ms"] = ms[ms.size() / 2];
        state.counters["p99_ms"] = ms[ms.size() * 99 / 100];
        state.counters["max_ms"] = ms.back();
    }
    ExitRequested = 1;
    while (!mainLoopPass()) {
    }
    stopApplication();
    fs::remove_all(home);
}
BENCHMARK(BM_NoteToRender)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    int qtArgc = 1;
    char* qtArgv[] = {argv[0], nullptr};
    QApplication application(qtArgc, qtArgv);
    QApplication::setQuitOnLastWindowClosed(false);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
