// Start-up and the idle cost of the program, under a virtual X server (Xvfb) of our own:
// - FirstFrame: from starting the mixora2 process until its first painted frame shows the
//   skin on the screen (the logo off, the first-run content already written). The screen
//   is read back every 2 ms and compared with the skin's base picture.
// - TwoDecksCpu: the processor time of the whole program (every thread) while both decks
//   play through the virtual sound device for 20 seconds, as a share of one core.
#include "app/Application.h"
#include "app/MainLoop.h"
#include "app/SkinBitmaps.h"
#include "engine/Deck.h"
#include "engine/DeckLoader.h"
#include "engine/EngineFlags.h"
#include "engine/ProgramFolder.h"
#include "engine/WavFile.h"
#include "ui/Settings.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QProcess>
#include <QScreen>
#include <QThread>

#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <sys/resource.h>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

constexpr int ScreenWidth = 1280, ScreenHeight = 800;

// Null while no server has been started. displayName is set along with it and becomes the DISPLAY
// of this process and of each mixora2 it starts.
QProcess* xServer = nullptr;
std::string displayName;

// Starts Xvfb on the first free display from :87 on.
bool startXServer()
{
    for (int n = 87; n < 120; ++n) {
        if (fs::exists("/tmp/.X" + std::to_string(n) + "-lock"))
            continue;
        displayName = ":" + std::to_string(n);
        xServer = new QProcess;
        xServer->start("Xvfb", {QString::fromStdString(displayName), "-screen", "0", "1280x800x24", "-nolisten", "tcp"});
        // If Xvfb cannot be started at all, another display number would not help, so the search
        // ends here.
        if (!xServer->waitForStarted(3000))
            return false;
        const std::string socket = "/tmp/.X11-unix/X" + std::to_string(n);
        // A started process does not yet accept clients; the socket file shows that it listens.
        // The wait is at most 300 times 10 ms, about 3 s.
        for (int i = 0; i < 300 && !fs::exists(socket); ++i)
            QThread::msleep(10);
        QThread::msleep(100);
        return fs::exists(socket);
    }
    return false;
}

void stopXServer()
{
    if (!xServer)
        return;
    xServer->terminate();
    xServer->waitForFinished(3000);
    delete xServer;
    xServer = nullptr;
}

// Returns the path with a closing slash, because callers append file names to it directly. The
// process number keeps simultaneous runs apart, and a folder left under the same name is removed
// first. The settings are written as the raw bytes of the record, so this bench and the mixora2 it
// starts must agree on the layout of SettingsRecord.
std::string makeHome(const char* name)
{
    const fs::path home = fs::temp_directory_path() / (std::string("mixora-bench-") + name + "-" + std::to_string(getpid()));
    fs::remove_all(home);
    fs::create_directories(home);
    SettingsRecord record{};
    setDefaultSettings(record);
    record.showLogoAtStart = 0;
    std::FILE* f = std::fopen((home / "settings.dat").c_str(), "wb");
    std::fwrite(&record, sizeof record, 1, f);
    std::fclose(f);
    return home.string() + "/";
}

QProcessEnvironment programEnvironment(const std::string& home)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("MIXORA_HOME", QString::fromStdString(home));
    env.insert("MIXORA_AUDIO", "virtual");
    env.insert("DISPLAY", QString::fromStdString(displayName));
    env.insert("QT_QPA_PLATFORM", "xcb");
    return env;
}

// The share of sampled skin pixels on the screen that equal the skin's base picture.
double skinShown(const QImage& base, int left, int top)
{
    QScreen* screen = QGuiApplication::primaryScreen();
    const QImage shot = screen->grabWindow(0, left, top, base.width(), base.height()).toImage();
    if (shot.isNull())
        return 0.0;
    int equal = 0, total = 0;
    // Sampling a grid keeps each poll short: a picture of 929 by 618 gives 27 rows of 49 points,
    // 1323 pixels in all.
    for (int y = 5; y < base.height(); y += 23)
        for (int x = 3; x < base.width(); x += 19) {
            ++total;
            // The mask drops the top byte, so only red, green and blue are compared.
            equal += (shot.pixel(x, y) & 0xffffff) == (base.pixel(x, y) & 0xffffff);
        }
    return double(equal) / total;
}

// Takes fts.000 in the home folder as the sign that the first run has got through its writing. It
// waits up to 30 s (600 times 50 ms) for it, allows another half second, then asks the program to
// end and waits, so that the measured starts find the folder settled.
void runUntilStarted(const std::string& home)
{
    QProcess program;
    program.setProcessEnvironment(programEnvironment(home));
    program.start(QString::fromStdString(executableFolder() + "mixora2"));
    program.waitForStarted(5000);
    for (int i = 0; i < 600 && !fs::exists(home + "fts.000"); ++i)
        QThread::msleep(50);
    QThread::msleep(500);
    ::kill(pid_t(program.processId()), SIGTERM);
    program.waitForFinished(10000);
}

void BM_FirstFrame(benchmark::State& state)
{
    const std::string home = makeHome("frame");
    runUntilStarted(home);  // the first run writes its content; the measured starts do not
    if (SkinBitmaps[0].isNull())
        loadSkinBitmaps();
    const QImage base = SkinBitmaps[0].convertToFormat(QImage::Format_RGB32);
    // The window is expected in the middle of the screen: left is (1280 - 929) / 2 = 175 and top
    // is (800 - 618) / 2 = 91. A window placed elsewhere would not match the base picture.
    const int left = (ScreenWidth - 929) / 2, top = (ScreenHeight - 618) / 2;
    for (auto _ : state) {
        QProcess program;
        program.setProcessEnvironment(programEnvironment(home));
        const auto started = std::chrono::steady_clock::now();
        program.start(QString::fromStdString(executableFolder() + "mixora2"));
        // Stays at 30 when the loop below runs out of time, which is how the check after it
        // recognises a failed start.
        double seconds = 30.0;
        while (std::chrono::steady_clock::now() - started < std::chrono::seconds(30)) {
            // A full match is not required: on a grid of 1323 points, 794 equal ones are enough.
            if (skinShown(base, left, top) > 0.6) {
                seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
                break;
            }
            QThread::msleep(2);
        }
        state.SetIterationTime(seconds);
        ::kill(pid_t(program.processId()), SIGTERM);
        // The old window has to be gone before the next pass, or its skin would be taken for the
        // first frame of the new process.
        program.waitForFinished(10000);
        if (seconds >= 30.0)
            state.SkipWithError("the skin never showed");
    }
    fs::remove_all(home);
}

std::string writeTrack(const std::string& home, const char* name, double hz)
{
    const std::string path = home + name;
    createWav(path.c_str(), 44100, 16, 2);
    std::FILE* f = std::fopen(path.c_str(), "ab");
    const size_t frames = 44100 * 60;
    std::vector<int16_t> pcm(2 * frames);
    for (size_t i = 0; i < frames; ++i) {
        // A tone with a beat every half second.
        const double t = double(i) / 44100.0;
        // Falls from 1 at each beat to about 0.05 after 0.1 s, so the peak level drops from 6000
        // towards 2400, the 0.4 that remains between beats.
        const double beat = std::exp(-30.0 * std::fmod(t, 0.5));
        pcm[2 * i] = pcm[2 * i + 1] = int16_t(6000 * std::sin(2 * M_PI * hz * t) * (0.4 + 0.6 * beat));
    }
    std::fwrite(pcm.data(), 2, pcm.size(), f);
    std::fclose(f);
    finishWav(path.c_str());
    return path;
}

// User plus system time of all threads of this process since it began; only the difference between
// two calls is of use.
double cpuSeconds()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// Runs the program inside this process, unlike BM_FirstFrame, so that cpuSeconds covers its
// threads. The home folder and the sound device therefore go into our own environment, before
// startApplication.
void BM_TwoDecksCpu(benchmark::State& state)
{
    const std::string home = makeHome("decks");
    setenv("MIXORA_HOME", home.c_str(), 1);
    setenv("MIXORA_AUDIO", "virtual", 1);
    startApplication();
    const std::string tracks[2] = {writeTrack(home, "a.wav", 220.0), writeTrack(home, "b.wav", 330.0)};
    for (int d = 0; d < 2; ++d) {
        loadOntoDeck(d, tracks[d].c_str());
        // The event loop has to be kept turning here, as nothing else runs it while this thread
        // waits for the load.
        while (!decks[d].loadComplete)
            pumpAndIdle();
        decks[d].playing = 1;
    }
    for (auto _ : state) {
        const double cpuBefore = cpuSeconds();
        QElapsedTimer wall;
        wall.start();
        while (wall.elapsed() < 20000)
            mainLoopPass();
        // Three seconds of processor time over 20 s of wall time give 0.15, shown as 15 percent.
        // Several busy threads can take it above 100.
        const double share = (cpuSeconds() - cpuBefore) / (wall.elapsed() / 1000.0);
        state.SetIterationTime(wall.elapsed() / 1000.0);
        state.counters["cpu_percent_of_core"] = 100.0 * share;
        // Should read 2; a lower value means a deck stopped and the processor share is not that of
        // two playing decks.
        state.counters["decks_playing"] = double(decks[0].playing + decks[1].playing);
    }
    // mainLoopPass returns true once the exit is through. The application is stopped only after
    // that, and its home folder removed last.
    ExitRequested = 1;
    while (!mainLoopPass()) {
    }
    stopApplication();
    fs::remove_all(home);
}

BENCHMARK(BM_FirstFrame)->Iterations(5)->UseManualTime()->Unit(benchmark::kMillisecond);
// One fixed pass, because the function starts and stops the whole application and a single pass
// already lasts 20 s.
BENCHMARK(BM_TwoDecksCpu)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);

}  // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (!startXServer()) {
        std::fprintf(stderr, "bench_startup: Xvfb could not be started\n");
        return 1;
    }
    setenv("DISPLAY", displayName.c_str(), 1);
    setenv("QT_QPA_PLATFORM", "xcb", 1);
    // Qt gets an argument list of its own with just the program name, so it never sees the
    // benchmark options. The display variables above must be set before the application object
    // connects to the server.
    int qtArgc = 1;
    char* qtArgv[] = {argv[0], nullptr};
    QApplication application(qtArgc, qtArgv);
    QApplication::setQuitOnLastWindowClosed(false);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    stopXServer();
    return 0;
}
