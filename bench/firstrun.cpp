// The first start's content: the demo play list, both banks, both songs, the metronome
// and the 19 samples written into an empty program folder. The songs and samples are made
// during the build, so this is file writing only. Target: well under 2 s.
#include "resources/FirstRunContent.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace fs = std::filesystem;

static void BM_WriteFirstRunContent(benchmark::State& state)
{
    std::string home = (fs::temp_directory_path() / "mixora-bench-XXXXXX").string();
    if (!mkdtemp(home.data())) {
        state.SkipWithError("no temporary folder");
        return;
    }
    home += "/";
    setenv("MIXORA_HOME", home.c_str(), 1);
    for (auto _ : state) {
        state.PauseTiming();
        for (const char* folder : {"PLAYLIST", "COMPRESSED", "SAMPLES"})
            fs::create_directories(home + folder);
        state.ResumeTiming();
        writeFirstRunContent();
        state.PauseTiming();
        fs::remove_all(home + "PLAYLIST");
        fs::remove_all(home + "COMPRESSED");
        fs::remove_all(home + "SAMPLES");
        state.ResumeTiming();
    }
    fs::remove_all(home);
}
BENCHMARK(BM_WriteFirstRunContent)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
