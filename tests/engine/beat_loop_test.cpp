// Beat loops through the real render: the length from the tempo to the frame, the start on
// the nearest beat marker, halving, doubling and leaving.
#include "engine/BeatLoop.h"
#include "tests/engine/render_fixture.h"

#include <cmath>

namespace {

using rendertest::constantPcm;
using rendertest::RenderFixture;

constexpr double kBpm = 128.0;
constexpr double kBeatBytes = 60.0 / kBpm * 176400.0;  // 82687.5
constexpr double kFirstBeat = 4000.0;

class BeatLoopTest : public RenderFixture {
protected:
    // Deck A with silence and a marker on every beat from kFirstBeat on (entry 0 is 0),
    // at whole frames as the loader stores them.
    void loadBeats(uint32_t frames, double pos, bool withMarkers = true)
    {
        loadDeck(DeckA, constantPcm(frames, 0, 0), pos);
        decks[DeckA].bpm = kBpm;
        uint32_t count = 1;
        for (double at = kFirstBeat; withMarkers && at < frames * 4.0; at += kBeatBytes) {
            markers[DeckA][count] = marker(count);
            ++count;
        }
        decks[DeckA].markerCount = count;
    }
    static uint32_t marker(uint32_t k) { return uint32_t(std::round((kFirstBeat + (k - 1) * kBeatBytes) / 4.0) * 4.0); }
};

TEST_F(BeatLoopTest, FourBeatsAt128BpmLastFourTimes60Over128SecondsFromTheNearestMarker)
{
    loadBeats(200000, marker(5) + 0.3 * kBeatBytes);
    fixGains(DeckA, 1.0, 1.0, 0.5);
    beatLoop(DeckA, 4.0);
    ASSERT_EQ(decks[DeckA].loopOn.load(), 1u);
    ASSERT_EQ(decks[DeckA].loopStart.load(), double(marker(5)));
    // A click at the loop's first frame marks every pass.
    pcm[DeckA][marker(5) / 2] = pcm[DeckA][marker(5) / 2 + 1] = 20000;
    std::vector<size_t> clicks;
    for (size_t block = 0; block < 32; ++block) {
        const std::vector<int16_t> out = render(32768);
        for (size_t i = 0; i < out.size(); i += 2)
            if (out[i] == 20000)
                clicks.push_back(block * 8192 + i / 2);
    }
    ASSERT_GE(clicks.size(), 3u);
    for (size_t k = 1; k < clicks.size(); ++k)
        EXPECT_NEAR(double(clicks[k] - clicks[k - 1]), 4.0 * 60.0 / kBpm * 44100.0, 1.0);
}

TEST_F(BeatLoopTest, StartsOnTheNearestBeatAndIsHalvedDoubledAndLeft)
{
    const struct {
        const char* name;
        bool markers;
        double pos, beats;
        double start, length;
    } cases[] = {
        {"past the middle of a beat: the next marker", true, marker(7) + 0.7 * kBeatBytes, 1.0, double(marker(8)), 82688.0},
        {"early in a beat: its own marker", true, marker(3) + 0.2 * kBeatBytes, 0.25, double(marker(3)), 20672.0},
        {"no markers: the tempo's grid", false, 2.6 * kBeatBytes, 8.0, 248064.0, 8.0 * kBeatBytes},
        {"near the end: up to the end", true, double(marker(18)), 32.0, double(marker(18)), 1600000.0 - marker(18)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        loadBeats(400000, c.pos, c.markers);
        beatLoop(DeckA, c.beats);
        EXPECT_EQ(decks[DeckA].loopOn.load(), 1u);
        EXPECT_EQ(decks[DeckA].loopStart.load(), c.start);
        EXPECT_EQ(decks[DeckA].loopEnd.load() - decks[DeckA].loopStart.load(), c.length);
    }

    loadBeats(200000, marker(2));
    beatLoop(DeckA, 4.0);
    const double start = decks[DeckA].loopStart;
    halveLoop(DeckA);
    EXPECT_NEAR(decks[DeckA].loopEnd - start, 2.0 * kBeatBytes, 4.0);
    doubleLoop(DeckA);
    doubleLoop(DeckA);
    EXPECT_NEAR(decks[DeckA].loopEnd - start, 8.0 * kBeatBytes, 4.0);
    for (int i = 0; i < 12; ++i)
        halveLoop(DeckA);  // not below 1/32 beat
    EXPECT_NEAR(decks[DeckA].loopEnd - start, kBeatBytes / 32.0, 4.0);
    exitLoop(DeckA);
    EXPECT_EQ(decks[DeckA].loopOn.load(), 0u);
    EXPECT_NEAR(decks[DeckA].loopEnd - start, kBeatBytes / 32.0, 4.0);
    doubleLoop(DeckA);  // only while it plays
    EXPECT_NEAR(decks[DeckA].loopEnd - start, kBeatBytes / 32.0, 4.0);

    // Without a tempo, or of a size not offered, nothing changes.
    decks[DeckA].bpm = 0.0;
    beatLoop(DeckA, 4.0);
    EXPECT_EQ(decks[DeckA].loopOn.load(), 0u);
    decks[DeckA].bpm = kBpm;
    beatLoop(DeckA, 64.0);
    EXPECT_EQ(decks[DeckA].loopOn.load(), 0u);
}

}  // namespace
