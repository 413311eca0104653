// The library at the size of a working DJ's collection, on generated data: importing 256
// files with a 100,000-record pool, the media pool window's fill, Find All and sort over
// 100,000 records, and the media search of a 50,000-file tree (20,000 tagged MP3, 10,000
// WAV, 20,000 other files), reported beside `find` walking the same tree and ffprobe
// reading the same tags (timed on 400 files and scaled to all of them).
#include "app/MainLoop.h"
#include "engine/ShellServices.h"
#include "engine/WavFile.h"
#include "library/Import.h"
#include "library/MediaPool.h"
#include "library/MediaPoolDialog.h"
#include "library/MediaSearch.h"
#include "library/Playlist.h"
#include "ui/Settings.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QHeaderView>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

using Clock = std::chrono::steady_clock;

double secondsSince(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

constexpr long PoolRecords = 100000;
constexpr int ImportFiles = 256;

struct Data {
    fs::path root;
    fs::path imports;
    fs::path tree;
    size_t poolBytes = 0;

    Data()
    {
        root = fs::temp_directory_path() / ("mixora-bench-library-" + std::to_string(getpid()));
        fs::create_directories(root / "home");
        setenv("MIXORA_HOME", (root / "home").string().append("/").c_str(), 1);
        setDefaultSettings(Settings);
        Settings.autoScanEnabled = 0;
        writePool();
        imports = root / "imports";
        fs::create_directories(imports);
        for (int n = 0; n < ImportFiles; ++n)
            writeWav(imports / ("import " + std::to_string(n) + ".wav"), 44100);
        tree = root / "tree";
    }
    ~Data()
    {
        std::error_code ec;
        fs::remove_all(root, ec);
    }

    static void writeWav(const fs::path& path, uint32_t frames)
    {
        createWav(path.c_str(), 44100, 16, 2);
        std::FILE* f = std::fopen(path.c_str(), "ab");
        std::vector<int16_t> silence(2 * frames);
        std::fwrite(silence.data(), 4, frames, f);
        std::fclose(f);
        finishWav(path.c_str());
    }

    // 100,000 records of made-up tracks under 100 folders; every tenth holds "Remix".
    void writePool()
    {
        std::ofstream out(poolPath(), std::ios::binary | std::ios::trunc);
        for (long n = 0; n < PoolRecords; ++n) {
            PoolRecord r{};
            std::snprintf(r.path, sizeof r.path, "/home/dj/Music/Artist %03ld/Album %02ld/%06ld Track%s.mp3", n % 100,
                          n % 7, n, n % 10 == 0 ? " Remix" : "");
            std::snprintf(r.title, sizeof r.title, "Track %06ld", (n * 7919) % PoolRecords);
            std::snprintf(r.artist, sizeof r.artist, "Artist %03ld", n % 100);
            std::snprintf(r.genre, sizeof r.genre, "%s", n % 3 ? "House" : "Techno");
            r.duration = uint64_t(1800000000 + n * 10000);
            r.bpm = 120.0 + double(n % 200) / 10.0;
            r.bpmKnown = 1;
            out.write(reinterpret_cast<const char*>(&r), sizeof r);
        }
        poolBytes = size_t(PoolRecords) * sizeof(PoolRecord);
    }

    // An ID3v2.3 tag with title and artist, before one short MP3 body shared by all.
    static std::string id3Tag(const std::string& title, const std::string& artist)
    {
        auto frame = [](const char* id, const std::string& text) {
            std::string f(id, 4);
            const uint32_t size = uint32_t(text.size() + 1);
            f += char(size >> 24), f += char(size >> 16), f += char(size >> 8), f += char(size);
            f += std::string(2, '\0');
            f += '\0';  // ISO-8859-1
            return f + text;
        };
        const std::string frames = frame("TIT2", title) + frame("TPE1", artist) + frame("TCON", "House");
        const uint32_t n = uint32_t(frames.size());
        std::string tag = "ID3";
        tag += char(3), tag += char(0), tag += char(0);
        tag += char((n >> 21) & 0x7f), tag += char((n >> 14) & 0x7f), tag += char((n >> 7) & 0x7f), tag += char(n & 0x7f);
        return tag + frames;
    }

    // The search tree, made when a search benchmark first asks for it.
    const fs::path& searchTree()
    {
        if (!fs::exists(tree))
            writeTree();
        return tree;
    }

    void writeTree()
    {
        const fs::path body = root / "body.mp3";
        const std::string command = "ffmpeg -v error -f lavfi -i sine=frequency=440:duration=0.5 -ac 2 -ar 44100 "
                                    "-b:a 32k -map_metadata -1 -id3v2_version 0 -write_xing 0 -y '" +
                                    body.string() + "'";
        if (std::system(command.c_str()) != 0)
            return;
        std::ifstream in(body, std::ios::binary);
        const std::string mp3((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        writeWav(root / "one.wav", 4410);
        for (int n = 0; n < 50000; ++n) {
            const fs::path folder = tree / ("folder " + std::to_string(n / 500));
            if (n % 500 == 0)
                fs::create_directories(folder);
            if (n < 20000) {
                std::ofstream out(folder / ("song " + std::to_string(n) + ".mp3"), std::ios::binary);
                out << id3Tag("Song " + std::to_string(n), "Artist " + std::to_string(n % 300)) << mp3;
            } else if (n < 30000) {
                fs::copy_file(root / "one.wav", folder / ("take " + std::to_string(n) + ".wav"));
            } else {
                std::ofstream(folder / ("notes " + std::to_string(n) + ".txt")) << "not music";
            }
        }
    }
};

Data& data()
{
    static Data d;
    return d;
}

// The resident memory of this process in MB.
double residentMb()
{
    std::ifstream statm("/proc/self/statm");
    long pages = 0, resident = 0;
    statm >> pages >> resident;
    return double(resident) * double(sysconf(_SC_PAGESIZE)) / 1e6;
}

// Runs `act` on the modal dialog that `open` shows, once its event loop runs.
void withModal(const std::function<void()>& open, const std::function<void(QWidget*)>& act)
{
    QTimer::singleShot(0, [act] {
        QWidget* dialog = QApplication::activeModalWidget();
        if (dialog)
            act(dialog);
    });
    open();
}

template <class T>
T* control(QWidget* dialog, int id)
{
    for (T* w : dialog->findChildren<T*>())
        if (w->property("controlId").toInt() == id)
            return w;
    return nullptr;
}

void BM_ImportIntoLargePool(benchmark::State& state)
{
    Data& d = data();
    for (auto _ : state) {
        fs::resize_file(poolPath(), d.poolBytes);
        std::memset(&ThePlaylist, 0, sizeof ThePlaylist);
        NotLoadedList.clear();
        const auto start = Clock::now();
        int added = 0;
        for (int n = 0; n < ImportFiles; ++n)
            added += importFile((d.imports / ("import " + std::to_string(n) + ".wav")).c_str(), n) == ImportAdded;
        state.SetIterationTime(secondsSince(start));
        state.counters["added"] = added;
    }
    fs::resize_file(poolPath(), d.poolBytes);
}
BENCHMARK(BM_ImportIntoLargePool)->Iterations(3)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_PoolWindow(benchmark::State& state)
{
    data();
    for (auto _ : state) {
        double fill = 0, findAll = 0, sort = 0, memory = 0;
        const double before = residentMb();
        int selected = 0;
        Settings.poolSortColumn = 1;
        Settings.poolSortDirection = 1;
        const auto start = Clock::now();
        withModal([] { mediaPoolDialog(nullptr); },
                  [&](QWidget* dialog) {
                      fill = secondsSince(start);
                      memory = residentMb() - before;
                      auto* list = dialog->findChild<QTreeWidget*>();
                      control<QLineEdit>(dialog, PoolControl::FindBox)->setText("track");
                      auto t = Clock::now();
                      QTest::mouseClick(control<QPushButton>(dialog, PoolControl::FindAll), Qt::LeftButton);
                      findAll = secondsSince(t);
                      selected = int(list->selectionModel()->selectedRows().size());
                      t = Clock::now();
                      list->header()->sectionClicked(PoolPath);
                      sort = secondsSince(t);
                      QTest::mouseClick(control<QPushButton>(dialog, PoolControl::Close), Qt::LeftButton);
                  });
        state.SetIterationTime(fill + findAll + sort);
        state.counters["fill_s"] = fill;
        state.counters["find_all_s"] = findAll;
        state.counters["sort_s"] = sort;
        state.counters["selected"] = selected;
        // Later openings reuse what the first one freed: the first shows the window's cost.
        if (!state.counters.count("window_MB"))
            state.counters["window_MB"] = memory;
    }
}
BENCHMARK(BM_PoolWindow)->Iterations(2)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_MediaSearch(benchmark::State& state)
{
    Data& d = data();
    shellServices.pumpMessages = [] { pumpAndIdle(); };
    shellServices.pumpPendingMessages = [] { pumpPendingAndIdle(); };
    std::snprintf(Settings.searchFolder, sizeof Settings.searchFolder, "%s/", d.searchTree().c_str());
    for (auto _ : state) {
        double seconds = 0;
        QString status;
        withModal([] { openMediaSearch(nullptr); },
                  [&](QWidget* window) {
                      const auto start = Clock::now();
                      QTest::mouseClick(control<QPushButton>(window, SearchControl::Search), Qt::LeftButton);
                      seconds = secondsSince(start);
                      status = control<QLabel>(window, SearchControl::Status)->text();
                      QTest::mouseClick(control<QPushButton>(window, SearchControl::Close), Qt::LeftButton);
                  });
        state.SetIterationTime(seconds);
        state.counters["found"] = status.split(' ', Qt::SkipEmptyParts).value(0).toDouble();
    }
    shellServices.pumpMessages = nullptr;
    shellServices.pumpPendingMessages = nullptr;
}
BENCHMARK(BM_MediaSearch)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);

void BM_FindCli(benchmark::State& state)
{
    const std::string command = "find '" + data().searchTree().string() + "' -type f > /dev/null";
    for (auto _ : state) {
        const auto start = Clock::now();
        if (std::system(command.c_str()) != 0)
            state.SkipWithError("find failed");
        state.SetIterationTime(secondsSince(start));
    }
}
BENCHMARK(BM_FindCli)->Iterations(3)->UseManualTime()->Unit(benchmark::kMillisecond);

// ffprobe on 400 of the tagged files, scaled to all 20,000.
void BM_FfprobeTags(benchmark::State& state)
{
    const fs::path folder = data().searchTree();
    std::string list;
    for (int n = 0; n < 400; ++n)
        list += " '" + (folder / ("folder " + std::to_string(n * 50 / 500)) / ("song " + std::to_string(n * 50) + ".mp3")).string() + "'";
    const std::string command = "for f in" + list +
                                "; do ffprobe -v error -show_entries format_tags=title,artist,genre:format=duration "
                                "\"$f\" > /dev/null; done";
    for (auto _ : state) {
        const auto start = Clock::now();
        if (std::system(command.c_str()) != 0)
            state.SkipWithError("ffprobe failed");
        state.SetIterationTime(secondsSince(start) * 20000.0 / 400.0);
    }
}
BENCHMARK(BM_FfprobeTags)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);

}  // namespace

int main(int argc, char** argv)
{
    if (!std::getenv("QT_QPA_PLATFORM"))
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
