// The skin's start-up painting and its busiest drawing calls.
#include "app/BackBuffer.h"
#include "app/HitTest.h"
#include "app/SkinBitmaps.h"
#include "app/SkinControl.h"
#include "app/SkinDraw.h"
#include "app/SkinResources.h"
#include "resources/SkinPictures.h"
#include "ui/Settings.h"

#include <benchmark/benchmark.h>

#include <QGuiApplication>

#include <cstdlib>

namespace {

// The flag is a function static, so the first drawing benchmark to run does the set-up and later
// benchmarks, or repeated calls while a run is sized, skip it. Call it before the timed loop, or
// the set-up is measured too.
void ensureSkin()
{
    static bool ready = false;
    if (!ready) {
        ready = true;
        loadSkinBitmaps();
        createDrawingResources();
        createBackBuffer();
        layoutControls(0, 0);
        Settings.animStep = 1.0;
    }
}

// Every picture of the skin, as start-up paints them.
void BM_PaintSkinBitmaps(benchmark::State& state)
{
    SkinBitmapTable table;
    for (auto _ : state) {
        paintSkinBitmaps(table);
        benchmark::DoNotOptimize(table[0].constBits());
    }
}
BENCHMARK(BM_PaintSkinBitmaps)->Unit(benchmark::kMillisecond);

// The same plus the logo, the image lists and the tone-arm masks.
void BM_LoadSkinBitmaps(benchmark::State& state)
{
    for (auto _ : state)
        loadSkinBitmaps();
}
BENCHMARK(BM_LoadSkinBitmaps)->Unit(benchmark::kMillisecond);

void BM_RedrawAll(benchmark::State& state)
{
    ensureSkin();
    for (auto _ : state)
        redrawAll();
}
BENCHMARK(BM_RedrawAll)->Unit(benchmark::kMicrosecond);

// One turntable animation step: the platter frame alone.
void BM_RedrawPlatter(benchmark::State& state)
{
    ensureSkin();
    double turn = 0;
    for (auto _ : state) {
        // The wrap keeps the value between 0 and 1: after 76 steps it is 0.988, the next would be
        // 1.001, so it goes back to 0.
        turn = turn + 0.013 > 1 ? 0 : turn + 0.013;
        SkinControls[62].value = turn;
        redrawControl(62);
    }
}
BENCHMARK(BM_RedrawPlatter)->Unit(benchmark::kMicrosecond);

void BM_HitTest(benchmark::State& state)
{
    ensureSkin();
    int x = 0;
    for (auto _ : state) {
        // 929 is prime, so steps of 37 visit every column once before repeating. The row follows
        // from the column: the first points are (37, 259), (74, 518) and (111, 177).
        x = (x + 37) % 929;
        benchmark::DoNotOptimize(controlAt(x, (x * 7) % 600));
    }
}
BENCHMARK(BM_HitTest);

}  // namespace

int main(int argc, char** argv)
{
    // Qt reads this variable while the application object is built, so it has to be set before
    // that. A value from the caller's environment is kept.
    if (!std::getenv("QT_QPA_PLATFORM"))
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
