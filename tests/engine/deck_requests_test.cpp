// Seeks as requests to a render that runs on its own thread: a storm of seeks loses none,
// and relative moves each take effect exactly once.
#include "engine/DeckRequests.h"
#include "engine/EffectRepeat.h"
#include "tests/engine/render_fixture.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <thread>

namespace {

using namespace rendertest;

constexpr uint32_t kBlockBytes = 1024;  // the smallest block the settings offer

// A render thread that owns the decks and renders blocks back to back, as a device would.
class RenderingThread {
public:
    RenderingThread()
        : thread_([this] {
              std::vector<int16_t> out(kBlockBytes / 2);
              while (!stop_.load()) {
                  renderBlock(out.data(), kBlockBytes);
                  blocks_.fetch_add(1);
              }
          })
    {
    }
    ~RenderingThread()
    {
        stop_ = true;
        thread_.join();
    }
    // Returns once `n` more blocks have been rendered, begun after the call.
    void waitBlocks(uint64_t n) const
    {
        const uint64_t until = blocks_.load() + n + 1;
        while (blocks_.load() < until)
            std::this_thread::yield();
    }

    uint64_t blocks() const { return blocks_.load(); }

private:
    RenderOwnership ownership_;  // claimed before the thread starts, released after it ends
    std::atomic<bool> stop_{false};
    std::atomic<uint64_t> blocks_{0};
    std::thread thread_;
};

class DeckRequests : public RenderFixture {};

TEST_F(DeckRequests, ASeekStormLosesNoSeek)
{
    constexpr uint32_t frames = 1 << 21;
    loadDeck(DeckA, constantPcm(frames, 1000, 1000), 0.0);
    loadDeck(DeckB, constantPcm(frames, 1000, 1000), 0.0);
    constexpr int seeks = 20000;
    int lost = 0;
    {
        RenderingThread render;
        for (int i = 0; i < seeks; ++i) {
            // Spread over the first half of the track, far from the previous one, whole
            // frames.
            const double target = 4.0 * double((uint64_t(i) * 7919u) % (frames / 2));
            const uint64_t before = render.blocks();
            requestSeek(decks[DeckA], target);
            const uint32_t asked = deckRequests[DeckA].written.load();
            while (deckRequests[DeckA].taken.load() != asked)
                std::this_thread::yield();
            // A render store that undid the seek would come within the block.
            render.waitBlocks(1);
            const double pos = decks[DeckA].playPos.load();
            // Taken in the block under way or the next; since then the deck has played on
            // at speed 1 for at most the blocks counted meanwhile and the one under way.
            const double played = double(kBlockBytes) * double(render.blocks() - before + 2);
            if (decks[DeckA].ended.load()) {
                // This thread stood still long enough for the deck to play out: again.
                decks[DeckA].ended = 0;
                --i;
                continue;
            }
            if (!(pos >= target && pos <= target + played))
                ++lost;
        }
    }
    EXPECT_EQ(lost, 0) << "of " << seeks << " seeks";
}

TEST_F(DeckRequests, RelativeMovesEachTakeEffectOnce)
{
    loadDeck(DeckA, constantPcm(1 << 20, 1000, 1000), 400000.0);
    // At rest, so only the requests move it.
    decks[DeckA].speed = 0.0;
    decks[DeckA].playing = 0;
    renderState.deck[DeckA].rateSmooth = 0.0;
    constexpr int moves = 20000;
    {
        RenderingThread render;
        std::thread other([] {
            for (int i = 0; i < moves; ++i)
                requestSeekBy(decks[DeckA], -8.0);
        });
        for (int i = 0; i < moves; ++i)
            requestSeekBy(decks[DeckA], 12.0);
        other.join();
        render.waitBlocks(1);
    }
    EXPECT_EQ(decks[DeckA].playPos.load(), 400000.0 + 4.0 * moves);
    EXPECT_EQ(monitorCopy.playPos.load(), decks[DeckA].playPos.load()) << "the monitor copy follows";
}

// Without a render the verbs take effect at once, in the caller's thread; with one, the
// effect repeat and the time-stretch are armed by the render at the play position it has.
TEST_F(DeckRequests, TheRenderArmsWhatItMoves)
{
    loadDeck(DeckA, constantPcm(1 << 20, 1000, 1000), 300000.0);
    requestTimeStretch(DeckA, true);
    EXPECT_EQ(decks[DeckA].stretchOn.load(), 1u);
    EXPECT_EQ(decks[DeckA].stretchHead.load(), 300000.0);
    requestTimeStretch(DeckA, false);
    {
        RenderingThread render;
        render.waitBlocks(3);
        requestEffectRepeat(DeckA, 5000.0, std::nan(""));
        requestTimeStretch(DeckA, true);
        render.waitBlocks(1);
        EXPECT_EQ(effectRepeat[DeckA].armed.load(), 1u);
        EXPECT_EQ(effectRepeat[DeckA].repeatLength.load(), 5000.0);
        EXPECT_EQ(decks[DeckA].stretchOn.load(), 1u);
        requestEffectRepeatOff(DeckA);
        requestTimeStretch(DeckA, false);
        render.waitBlocks(1);
    }
    EXPECT_EQ(effectRepeat[DeckA].armed.load(), 0u);
    EXPECT_EQ(decks[DeckA].stretchOn.load(), 0u);
    // The base is one piece before the position the render had when it took the request,
    // three blocks or more into the play.
    EXPECT_GE(effectRepeat[DeckA].repeatBase.load() + 5000.0, 300000.0 + 3.0 * kBlockBytes);
}

}  // namespace
