// Synthetic drum tracks at known tempos, fed the way the program feeds them: mono, slowed
// to 0.8 by linear interpolation, the answer scaled by 1.25, read after 30 s of audio.
#include "tests/tempo/synthetic_drums.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using drumsynth::Style;

struct Track {
    double bpm;
    Style style;
};

TEST(TempoAccuracy, DrumTracksWithinOnePercent)
{
    const Track tracks[] = {
        {100.0, Style::FourOnTheFloor}, {101.0, Style::FourOnTheFloor}, {110.0, Style::FourOnTheFloor},
        {120.0, Style::FourOnTheFloor}, {128.0, Style::FourOnTheFloor}, {130.0, Style::FourOnTheFloor},
        {140.0, Style::FourOnTheFloor}, {150.0, Style::FourOnTheFloor}, {160.0, Style::FourOnTheFloor},
        {170.0, Style::FourOnTheFloor}, {174.0, Style::FourOnTheFloor}, {180.0, Style::FourOnTheFloor},
        {190.0, Style::FourOnTheFloor}, {105.0, Style::HalfTime},       {135.0, Style::HalfTime},
        {165.0, Style::HalfTime},       {115.0, Style::Swing},          {145.0, Style::Swing},
        {185.0, Style::Swing},          {124.0, Style::BeatlessIntro},
    };
    for (const Track& t : tracks) {
        const double measured = drumsynth::measureTempo(drumsynth::makeTrack({t.bpm, t.style, 30.0}));
        EXPECT_NEAR(measured, t.bpm, t.bpm * 0.01) << drumsynth::styleName(t.style) << " at " << t.bpm;
    }
}

} // namespace
