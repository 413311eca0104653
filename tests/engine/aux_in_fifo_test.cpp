// The aux-in FIFO against a plain model of it: a 1 MiB array that is really moved down by
// one block after each render block. Every sequence of appends, takes and rewinds must
// leave the same bytes at the same logical offsets and give the render the same blocks.
#include "engine/AuxInFifo.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

struct Model {
    std::vector<uint8_t> data = std::vector<uint8_t>(kAuxInFifoBytes, 0);
    uint32_t writeOffset = 0;
    bool arrived = false;

    void append(const std::vector<uint8_t>& block)
    {
        const uint32_t n = static_cast<uint32_t>(block.size());
        std::memcpy(data.data() + writeOffset, block.data(), std::min(n, kAuxInFifoBytes - writeOffset));
        writeOffset += n;
        if (uint64_t(writeOffset) + n > kAuxInFifoBytes)
            writeOffset = 0;
        arrived = true;
    }
    bool take(std::vector<uint8_t>& out, uint32_t n)
    {
        if (!arrived)
            return false;
        std::memcpy(out.data(), data.data(), n);
        std::memmove(data.data(), data.data() + n, kAuxInFifoBytes - n);
        writeOffset = writeOffset > n ? writeOffset - n : 0;
        return true;
    }
};

std::vector<uint8_t> patterned(uint32_t bytes, uint32_t seed)
{
    std::vector<uint8_t> v(bytes);
    uint32_t x = seed * 2654435761u + 1;
    for (auto& b : v) {
        x = x * 1103515245u + 12345u;
        b = static_cast<uint8_t>(x >> 16);
    }
    return v;
}

struct Schedule {
    const char* name;
    uint32_t inputBlock, renderBlock;
    uint32_t steps;
    uint32_t rewindEvery;  // 0: never
};

class AuxInFifoModel : public ::testing::TestWithParam<Schedule> {};

TEST_P(AuxInFifoModel, BehavesLikeTheMovedBuffer)
{
    const Schedule s = GetParam();
    auxInClear();
    Model model;
    // Start both from the same (arbitrary) content.
    {
        std::vector<uint8_t> start = patterned(kAuxInFifoBytes, 99);
        model.data = start;
        for (uint32_t at = 0; at < kAuxInFifoBytes; at += 65536)
            auxInAppend(start.data() + at, 65536);
        auxInClear();
    }
    std::vector<uint8_t> got(s.renderBlock), expected(s.renderBlock);
    for (uint32_t step = 0; step < s.steps; ++step) {
        // The input runs a little faster than the output every third step.
        const int appends = step % 3 == 0 ? 2 : 1;
        for (int a = 0; a < appends; ++a) {
            const std::vector<uint8_t> block = patterned(s.inputBlock, step * 7 + a);
            auxInAppend(block.data(), s.inputBlock);
            model.append(block);
        }
        if (s.rewindEvery && step % s.rewindEvery == s.rewindEvery - 1) {
            auxInRewind();
            model.writeOffset = 0;
        }
        const bool arrived = auxInTakeBlock(reinterpret_cast<int16_t*>(got.data()), s.renderBlock);
        ASSERT_EQ(arrived, model.take(expected, s.renderBlock));
        ASSERT_EQ(got, expected) << s.name << " step " << step;
        ASSERT_EQ(auxInFifo.writeOffset, model.writeOffset) << step;
    }
    std::vector<uint8_t> whole(kAuxInFifoBytes);
    auxInPeek(whole.data(), 0, kAuxInFifoBytes);
    EXPECT_EQ(whole, model.data) << s.name;
    auxInClear();
}

INSTANTIATE_TEST_SUITE_P(AuxIn, AuxInFifoModel,
                         ::testing::Values(Schedule{"equal blocks", 8192, 8192, 300, 0},
                                           Schedule{"small render blocks", 8192, 1024, 400, 0},
                                           Schedule{"large render blocks", 4096, 32768, 200, 0},
                                           Schedule{"wrapping input", 32768, 8192, 500, 0},
                                           Schedule{"rewinds", 8192, 4096, 400, 50}),
                         [](const auto& info) { return std::to_string(info.index); });

TEST(AuxInFifo, NothingArrivedLeavesTheRenderBlockAlone)
{
    auxInClear();
    std::vector<int16_t> dest(512, 77);
    EXPECT_FALSE(auxInTakeBlock(dest.data(), 1024));
    EXPECT_TRUE(std::all_of(dest.begin(), dest.end(), [](int16_t s) { return s == 77; }));
}

TEST(AuxInFifo, WriteOffsetGoesBackWhenTheNextBlockWouldNotFit)
{
    auxInClear();
    const std::vector<uint8_t> block(32768, 1);
    struct Step {
        uint32_t appends;
        uint32_t offset;
    };
    // 32 blocks fill the MiB: after the 32nd the offset would be the end, and one more
    // block would pass it.
    for (const Step s : {Step{1, 32768}, Step{30, 31 * 32768}, Step{1, 0}, Step{1, 32768}}) {
        for (uint32_t i = 0; i < s.appends; ++i)
            auxInAppend(block.data(), 32768);
        EXPECT_EQ(auxInWriteOffset(), s.offset);
    }
    auxInClear();
    EXPECT_EQ(auxInWriteOffset(), 0u);
    EXPECT_EQ(auxInFifo.dataArrived.load(), 0u);
}

}  // namespace
