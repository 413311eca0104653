// The tempo library's throughput and accuracy.
//
// BM_AddSample: samples per second through BPM_AddSample with sixteen frame buffers (the
// program's setting), reported as a multiple of real time for 44100 Hz input
// ("realtime" counter). Before the timings, an accuracy table over synthetic drum tracks
// of several styles, fed the way the program feeds them (slowed to 0.8, answer x 1.25).
#include "tempo/TempoProbe.h"

#include "tests/tempo/synthetic_drums.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <vector>

namespace {

using drumsynth::Style;

// A 30 s dance track as the analysis receives it: slowed to 0.8 (37.5 s of samples).
const std::vector<float>& slowedTrack()
{
    // Built on the first call and kept; BM_AddSample fetches it before its timed loop, so the
    // synthesis is not measured.
    static const std::vector<float> samples = [] {
        const std::vector<int16_t> track = drumsynth::makeTrack({128.0, Style::FourOnTheFloor, 30.0});
        std::vector<float> out;
        double previousTime = 0.0, currentTime = 0.0, clock = 0.0, previous = 0.0;
        for (int16_t s : track) {
            currentTime += 1.0 / drumsynth::kSlowRatio;
            // Linear interpolation between the last two input samples. At a ratio of 0.8 each
            // input advances the time by 1.25, so four inputs yield five outputs: output 1 is 0.8
            // of the way from zero to the first sample, output 2 is 0.6 of the way from the first
            // to the second. The cast rounds toward zero to whole 16-bit values, as integer audio
            // would hold.
            for (; clock < currentTime; clock += 1.0)
                out.push_back(static_cast<int16_t>(previous + (s - previous) * (clock - previousTime)
                                                                  / (currentTime - previousTime)));
            previousTime = currentTime;
            previous = s;
        }
        return out;
    }();
    return samples;
}

void BM_AddSample(benchmark::State& state)
{
    const std::vector<float>& samples = slowedTrack();
    double tempo = 0.0;
    for (auto _ : state) {
        // A new handle for each pass keeps the history of one pass out of the next; creating and
        // destroying it is part of the measured time.
        void* h = BPM_Create();
        BPM_setFFTParameter(h, 1, 16.0);
        for (float s : samples)
            BPM_AddSample(h, s);
        // The slowed track reads low: 128 BPM played at 0.8 is 102.4, and times 1.25 it is 128
        // again.
        tempo = BPM_getParameter(h, 0) * drumsynth::kStretch;
        BPM_Destroy(h);
    }
    benchmark::DoNotOptimize(tempo);
    // Counts the slowed samples actually fed, so one pass stands for 37.5 s of input, not 30. A
    // pass taking half a second would give a realtime value of 75.
    const double items = static_cast<double>(samples.size()) * state.iterations();
    state.SetItemsProcessed(static_cast<int64_t>(items));
    state.counters["realtime"] = benchmark::Counter(items / drumsynth::kRate, benchmark::Counter::kIsRate);
    state.counters["bpm"] = tempo;
}
BENCHMARK(BM_AddSample)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// The tolerance is a share of the true tempo: for 120 BPM, 115.2 to 124.8 passes.
bool within(double measured, double truth)
{
    return std::fabs(measured - truth) <= 0.04 * truth;
}

void printAccuracyTable()
{
    struct Row {
        double bpm;
        Style style;
    };
    const Row rows[] = {
        {120, Style::FourOnTheFloor}, {124, Style::FourOnTheFloor}, {128, Style::FourOnTheFloor},
        {132, Style::FourOnTheFloor}, {140, Style::FourOnTheFloor}, {150, Style::FourOnTheFloor},
        {174, Style::FourOnTheFloor}, {85, Style::Breakbeat},       {95, Style::Breakbeat},
        {110, Style::Breakbeat},      {135, Style::Breakbeat},      {170, Style::Breakbeat},
        {70, Style::HalfTime},        {75, Style::HalfTime},        {140, Style::HalfTime},
        {160, Style::HalfTime},       {90, Style::Swing},           {105, Style::Swing},
        {118, Style::Swing},          {190, Style::Swing},          {100, Style::BeatlessIntro},
        {126, Style::BeatlessIntro},  {145, Style::BeatlessIntro},  {200, Style::BeatlessIntro},
    };
    int hits1 = 0, hits2 = 0, count = 0;
    std::printf("Tempo accuracy over 30 s synthetic drum tracks (slowed to 0.8, answer x 1.25)\n");
    std::printf("%-18s %7s %9s %8s  %s\n", "style", "true", "measured", "error", "verdict");
    for (const Row& row : rows) {
        const double m = drumsynth::measureTempo(drumsynth::makeTrack({row.bpm, row.style, 30.0, 3}));
        const bool ok1 = within(m, row.bpm);
        // Each multiple has its own 4 percent margin: 170 measured for a true 85 is an octave hit.
        // Since ok1 is included, hits2 can never be below hits1.
        const bool ok2 = ok1 || within(m, row.bpm * 2) || within(m, row.bpm / 2) || within(m, row.bpm * 3)
                         || within(m, row.bpm / 3);
        hits1 += ok1;
        hits2 += ok2;
        ++count;
        std::printf("%-18s %7.1f %9.3f %+7.2f%%  %s\n", drumsynth::styleName(row.style), row.bpm, m,
                    (m / row.bpm - 1.0) * 100.0, ok1 ? "ok" : ok2 ? "octave" : "wrong");
    }
    std::printf("Accuracy1 (within 4%%): %d/%d = %.1f%%\n", hits1, count, 100.0 * hits1 / count);
    std::printf("Accuracy2 (also x2, x1/2, x3, x1/3): %d/%d = %.1f%%\n\n", hits2, count, 100.0 * hits2 / count);
    std::fflush(stdout);
}

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    // Initialize takes out the options it knows. Stopping on the rest here spares the long
    // accuracy table when an option is mistyped.
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    printAccuracyTable();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
