/*
 * Checks how the global sample bank is saved to a .sbl file, read back and cleared, and how the
 * memory count follows the buffers it holds. Most tests fill slots with recognisable values, call
 * writeBankFile or readBankFile, and then compare either the bytes on disk or the bank in memory.
 * A write stops the sounding slots, and a read resets run-time state and limits the stored values,
 * so the two are not exact mirrors. Because the bank is shared state, a test that wants to prove
 * where a value came from wipes or overwrites the bank between writing and reading.
 */
#include "sampler/BankFile.h"
#include "tests/sampler/sampler_test_bank.h"
#include "tests/support/not_regular_files.h"

#include <cstdio>
#include <fstream>
#include <iterator>
#include <vector>

namespace {

// Whole content of a file. One that cannot be opened gives an empty vector, so the size is
// asserted before fields are picked out of it.
std::vector<unsigned char> fileBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Reads a value of type T at a byte offset. The copy is needed because fields such as the double
// at offset 2356 do not lie on a multiple of their size. There is no bounds check, so the offset
// plus the size of T must lie within the vector.
template <class T>
T at(const std::vector<unsigned char>& bytes, std::size_t offset)
{
    T value;
    std::memcpy(&value, bytes.data() + offset, sizeof value);
    return value;
}

void writeBytes(const std::string& path, const std::vector<unsigned char>& bytes)
{
    // Replaces the file with exactly these bytes, which lets a test patch or shorten a saved bank.
    // The stream closes on return, so a read that follows sees all of them.
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

// Distinct values in every field of slot k, so a field at a wrong offset shows.
void fillSlot(uint32_t k)
{
    SampleSlot& s = sampleSlot(k);
    s.startIndex = 100 + k;
    s.playIndex = 200 + k;
    s.endIndex = 300 + k;
    s.processedBytes = 400 + k;
    s.unprocessedBytes = 500 + k;
    // Run-time flags are set as well, so the tests can tell whether a write or a read changes
    // them.
    s.loaded = 1;
    s.sounding = 1;
    std::snprintf(s.sourcePath, sizeof s.sourcePath, "/music/source%u.wav", k);
    std::snprintf(s.name, sizeof s.name, "Name%u", k);
    std::snprintf(s.rawPath, sizeof s.rawPath, "/raw/raw%u.raw", k);
    std::memset(s.reserved1, 0x5A, sizeof s.reserved1);
    // From slot 2 on this passes 2.0, the highest volume a read lets through. Writing stores the
    // value as it is, while reading limits it.
    s.volume = 0.1 + k;
    s.pan = 0.01 * k;
    s.cutoff = 1000.0 + k;
    s.resonance = 0.02 * k;
    s.startPitch = 0.6 + 0.1 * k;
    // Differs from startPitch by 0.05, so two swapped pitch fields would be noticed. In slot 7
    // they are 1.3 and 1.25, still below the upper limit of 1.5.
    s.endPitch = 0.55 + 0.1 * k;
    s.tiePitch = k % 2;
    s.filterType = k % 5;
    std::memset(s.reserved2, 0xA5, sizeof s.reserved2);
    s.picture = 900 + k;
}

}  // namespace

using BankFile = SamplerTest;

// Pins the file layout by literal offsets instead of by the struct, so a moved or resized field
// fails here even if writing and reading still agree with each other.
TEST_F(BankFile, WritesTheWholeImageAtItsOffsets)
{
    for (uint32_t k = 0; k < kSampleSlots; ++k)
        fillSlot(k);
    sampleBank.mixLeft = 1.5;
    sampleBank.mixRight = -2.5;
    sampleBank.sampleMemoryUsed = 123456;
    sampleBank.selectedBank = 3;
    sampleBank.samplerToMonitor = 1;

    ASSERT_EQ(writeBankFile("my bank"), 0);
    std::vector<unsigned char> image = fileBytes(testsupport::testHome() + "my bank.sbl");
    ASSERT_EQ(image.size(), 19996u);
    for (uint32_t k = 0; k < kSampleSlots; ++k) {
        // A slot takes 2496 bytes, so slot 3 starts at 7488. The offsets below count from there.
        // The source path has 1024 bytes, from 36 to 1060, and the name has 256, from 1060 to
        // 1316.
        const std::size_t base = 2496 * k;
        EXPECT_EQ(at<uint32_t>(image, base + 8), 100 + k);
        EXPECT_EQ(at<uint32_t>(image, base + 12), 200 + k);
        EXPECT_EQ(at<uint32_t>(image, base + 16), 300 + k);
        EXPECT_EQ(at<uint32_t>(image, base + 20), 400 + k);
        EXPECT_EQ(at<uint32_t>(image, base + 24), 500 + k);
        EXPECT_EQ(at<uint32_t>(image, base + 28), 1u);
        EXPECT_EQ(at<uint32_t>(image, base + 32), 0u) << "writing stops every slot";
        EXPECT_STREQ(reinterpret_cast<const char*>(image.data() + base + 36),
                     ("/music/source" + std::to_string(k) + ".wav").c_str());
        EXPECT_STREQ(reinterpret_cast<const char*>(image.data() + base + 1060), ("Name" + std::to_string(k)).c_str());
        EXPECT_STREQ(reinterpret_cast<const char*>(image.data() + base + 1316),
                     ("/raw/raw" + std::to_string(k) + ".raw").c_str());
        // Exact comparison of doubles is sound here because fillSlot computed the value with the
        // same expression and the file keeps its bits.
        EXPECT_EQ(at<double>(image, base + 2356), 0.1 + k);
        EXPECT_EQ(at<double>(image, base + 2364), 0.01 * k);
        EXPECT_EQ(at<double>(image, base + 2372), 1000.0 + k);
        EXPECT_EQ(at<double>(image, base + 2380), 0.02 * k);
        EXPECT_EQ(at<double>(image, base + 2388), 0.6 + 0.1 * k);
        EXPECT_EQ(at<double>(image, base + 2396), 0.55 + 0.1 * k);
        EXPECT_EQ(at<uint32_t>(image, base + 2404), k % 2);
        EXPECT_EQ(at<uint32_t>(image, base + 2408), k % 5);
        EXPECT_EQ(at<uint32_t>(image, base + 2492), 900 + k);
        // The stop reaches the slot in memory too, not just the image on disk.
        EXPECT_EQ(sampleSlot(k).sounding.load(), 0u);
    }
    // The fields of the bank itself follow the eight slots: 8 * 2496 = 19968. The last one ends at
    // 19996, the size of the file.
    EXPECT_EQ(at<double>(image, 19968), 1.5);
    EXPECT_EQ(at<double>(image, 19976), -2.5);
    EXPECT_EQ(at<uint32_t>(image, 19984), 123456u);
    EXPECT_EQ(at<uint32_t>(image, 19988), 3u);
    EXPECT_EQ(at<uint32_t>(image, 19992), 1u);
}

TEST_F(BankFile, ReadBringsBackTheLastingFieldsAndClearsTheRunTimeOnes)
{
    for (uint32_t k = 0; k < kSampleSlots; ++k)
        fillSlot(k);
    sampleBank.selectedBank = 5;
    sampleBank.samplerToMonitor = 1;
    ASSERT_EQ(writeBankFile("round"), 0);
    // the sounding flags in the file come from a bank that was playing
    std::vector<unsigned char> image = fileBytes(testsupport::testHome() + "round.sbl");
    uint32_t one = 1;
    // Writing has cleared the flags, so one is put back by hand. Offset 2496 * 2 + 32 = 5024 is
    // the sounding flag of slot 2.
    std::memcpy(image.data() + 2496 * 2 + 32, &one, 4);
    writeBytes(testsupport::testHome() + "round.sbl", image);

    // Wipes the bank so that whatever matches after the read must have come from the file.
    std::memset(static_cast<void*>(&sampleBank), 0, sizeof sampleBank);
    for (uint32_t k = 0; k < kSampleSlots; ++k)
        sampleSlot(k).picture = 7000 + k;  // this run's pictures
    // Values other than zero, so that the zeros expected after the read prove a reset.
    sampleBank.sampleMemoryUsed = 42;
    sampleBank.mixLeft = 3.0;

    ASSERT_TRUE(readBankFile("round"));
    for (uint32_t k = 0; k < kSampleSlots; ++k) {
        const SampleSlot& s = sampleSlot(k);
        EXPECT_EQ(s.picture, 7000 + k) << "the running program's pictures stay";
        EXPECT_EQ(s.loaded.load(), 0u);
        EXPECT_EQ(s.processedBytes.load(), 0u);
        EXPECT_EQ(s.unprocessedBytes, 0u);
        EXPECT_EQ(s.unprocessed, 0u);
        EXPECT_EQ(s.processed, 0u);
        EXPECT_EQ(s.startIndex, 100 + k);
        EXPECT_EQ(s.playIndex.load(), 200 + k);
        EXPECT_EQ(s.endIndex.load(), 300 + k);
        // Unlike loaded, the sounding flag is taken from the file: only the patched slot 2 comes
        // back with it set.
        EXPECT_EQ(s.sounding.load(), k == 2 ? 1u : 0u);
        EXPECT_STREQ(s.name, ("Name" + std::to_string(k)).c_str());
        EXPECT_STREQ(s.sourcePath, ("/music/source" + std::to_string(k) + ".wav").c_str());
        // Volumes are held to at most 2.0, so slot 1 keeps 1.1 and slot 2 goes from 2.1 to 2.0.
        // The conversion to double makes a copy, since EXPECT_EQ takes its arguments by reference
        // and this field sits at an offset that is not a multiple of 8.
        EXPECT_EQ(double(s.volume), std::min(0.1 + k, 2.0));
        EXPECT_EQ(double(s.cutoff), 1000.0 + k);
        EXPECT_EQ(double(s.startPitch), std::min(0.6 + 0.1 * k, 1.5));
        EXPECT_EQ(s.tiePitch, k % 2);
        EXPECT_EQ(s.filterType, k % 5);
        // fillSlot put 0x5A and 0xA5 into the reserved areas, so zeros here show that a read wipes
        // them instead of passing old bytes on.
        for (unsigned char b : s.reserved1)
            ASSERT_EQ(b, 0);
        for (unsigned char b : s.reserved2)
            ASSERT_EQ(b, 0);
        EXPECT_EQ(sampleBuffers[k].processed.load(), nullptr);
    }
    EXPECT_EQ(sampleBank.mixLeft, 0.0);
    EXPECT_EQ(sampleBank.sampleMemoryUsed, 0u);
    EXPECT_EQ(sampleBank.selectedBank, 5u);
    EXPECT_EQ(sampleBank.samplerToMonitor.load(), 0u) << "the Monitor switch is off while the bank reloads";
}

TEST_F(BankFile, ShortFileFillsOnlyWhatItHolds)
{
    fillSlot(0);
    fillSlot(1);
    ASSERT_EQ(writeBankFile("short"), 0);
    std::vector<unsigned char> image = fileBytes(testsupport::testHome() + "short.sbl");
    // The cut falls at 2496 + 1060 + 5 = 3561 bytes.
    image.resize(2496 + 1060 + 5);  // slot 0 whole, slot 1 up to the first 5 bytes of its name
    writeBytes(testsupport::testHome() + "short.sbl", image);

    std::memset(static_cast<void*>(&sampleBank), 0, sizeof sampleBank);
    // The file supplies Name1 and the last five letters stay, which gives Name1fghij. The
    // terminating NUL is the one written here, because the file ends before its own.
    std::snprintf(sampleSlot(1).name, 256, "abcdefghij");
    sampleSlot(1).volume = 0.25;
    sampleSlot(3).volume = 1.75;
    sampleBank.selectedBank = 6;

    ASSERT_TRUE(readBankFile("short"));
    EXPECT_STREQ(sampleSlot(0).name, "Name0");
    EXPECT_EQ(double(sampleSlot(0).volume), 0.1);
    EXPECT_STREQ(sampleSlot(1).sourcePath, "/music/source1.wav");
    EXPECT_STREQ(sampleSlot(1).name, "Name1fghij") << "the name is filled as far as the file goes";
    // The file was cut before this field, so slot 1 keeps the volume set above and not the 1.1
    // that fillSlot had saved.
    EXPECT_EQ(double(sampleSlot(1).volume), 0.25);
    EXPECT_EQ(double(sampleSlot(3).volume), 1.75);
    EXPECT_EQ(sampleBank.selectedBank, 6u);
}

TEST_F(BankFile, MissingFileLeavesTheBankAlone)
{
    std::snprintf(sampleSlot(0).name, 256, "kept");
    sampleBank.samplerToMonitor = 1;
    EXPECT_FALSE(readBankFile("nowhere"));
    EXPECT_STREQ(sampleSlot(0).name, "kept");
    // A successful read switches this off, so the unchanged 1 shows that a failed read returns
    // before it touches the bank.
    EXPECT_EQ(sampleBank.samplerToMonitor.load(), 1u);
}

TEST_F(BankFile, WhatIsNoRegularFileReadsAsMissing)
{
    // Opening a special file such as a FIFO can block, so the guard is set up before the first
    // read.
    testsupport::HangGuard guard;
    std::snprintf(sampleSlot(0).name, 256, "kept");
    for (testsupport::SpecialKind kind : testsupport::AllSpecialKinds) {
        // bankFilePath yields the path that readBankFile opens for the same name. The object is
        // local to the loop body, so one kind is finished with before the next is made under that
        // path.
        testsupport::SpecialFile special(kind, bankFilePath("special"));
        ASSERT_TRUE(special.made());
        EXPECT_FALSE(readBankFile("special")) << testsupport::specialKindName(kind);
        EXPECT_STREQ(sampleSlot(0).name, "kept");
    }
}

TEST_F(BankFile, UnwritableFileChangesNothing)
{
    fillSlot(4);
    EXPECT_NE(writeBankFile("no such folder/bank"), 0);
    // A write that fails must not silence the sampler: the slot is still sounding, whereas a
    // successful write would have stopped it.
    EXPECT_EQ(sampleSlot(4).sounding.load(), 1u);
}

TEST_F(BankFile, GarbageIsHeldInsideTheFieldsAndRanges)
{
    // With all bits set a double is NaN, which compares false with any bound, so range limits
    // alone would not catch it.
    std::vector<unsigned char> garbage(19996, 0xFF);  // no NUL anywhere, NaN doubles, filter 0xFFFFFFFF
    writeBytes(testsupport::testHome() + "garbage.sbl", garbage);
    ASSERT_TRUE(readBankFile("garbage"));
    for (uint32_t k = 0; k < kSampleSlots; ++k) {
        const SampleSlot& s = sampleSlot(k);
        // The last byte of each text field becomes the NUL, which leaves 255 characters of the 256
        // and 1023 of the 1024.
        EXPECT_EQ(std::strlen(s.name), 255u);
        EXPECT_EQ(std::strlen(s.sourcePath), 1023u);
        // A NaN is replaced by a default, here 1.0 for volume and pitch and 0.5 for pan. A number
        // that is merely too large is moved to the nearest limit instead.
        EXPECT_EQ(double(s.volume), 1.0);
        EXPECT_EQ(double(s.startPitch), 1.0);
        EXPECT_EQ(double(s.endPitch), 1.0);
        EXPECT_EQ(double(s.pan), 0.5);
        EXPECT_EQ(s.filterType, 0u);
        EXPECT_EQ(s.loaded.load(), 0u);
    }
}

TEST_F(BankFile, ClearBankReleasesEverySoundAndKeepsTheParameters)
{
    std::vector<uint8_t> sound(4000, 1);
    for (uint32_t k : {0u, 5u}) {
        storeUnprocessed(k, sound);
        storeProcessed(k, sound);
        sampleSlot(k).loaded = 1;
        sampleSlot(k).sounding = 1;
        sampleSlot(k).volume = 0.3;
        std::snprintf(sampleSlot(k).name, 256, "Snare");
        std::snprintf(sampleSlot(k).rawPath, 1024, "/x.raw");
    }
    sampleBank.samplerToMonitor = 1;
    sampleBank.selectedBank = 2;
    // Two slots with two buffers of 4000 bytes each: 2 * 2 * 4000 = 16000.
    EXPECT_EQ(sampleBank.sampleMemoryUsed, 16000u);
    clearBank();
    for (uint32_t k : {0u, 5u}) {
        const SampleSlot& s = sampleSlot(k);
        EXPECT_EQ(s.loaded.load(), 0u);
        EXPECT_EQ(s.sounding.load(), 0u);
        // Clearing empties the name but leaves the raw path and the volume, and below also the
        // monitor switch and the selected bank.
        EXPECT_STREQ(s.name, "");
        EXPECT_EQ(double(s.volume), 0.3);
        EXPECT_STREQ(s.rawPath, "/x.raw");
        EXPECT_EQ(sampleBuffers[k].unprocessed.load(), nullptr);
        EXPECT_EQ(sampleBuffers[k].processed.load(), nullptr);
    }
    EXPECT_EQ(sampleBank.sampleMemoryUsed, 0u);
    EXPECT_EQ(sampleBank.samplerToMonitor.load(), 1u);
    EXPECT_EQ(sampleBank.selectedBank, 2u);
}

TEST_F(BankFile, MemoryCountNeverGoesBelowZero)
{
    // the count may have been reset while buffers were held (a bank read resets it); the
    // releases that follow must not wrap it around, in whatever order they come
    const std::vector<uint8_t> big(40000, 0), small(400, 0);
    for (int order = 0; order < 2; ++order) {
        storeUnprocessed(1, big);
        storeProcessed(1, small);
        storeUnprocessed(6, small);
        // The buffers hold 40800 bytes in total, but the count is forced down to 1000 to imitate a
        // reset while they were held.
        sampleBank.sampleMemoryUsed = 1000;
        if (order == 0) {
            releaseUnprocessed(1);
            // 1000 - 40000 stops at 0. Further releases then have nothing to subtract from and
            // must leave it there.
            EXPECT_EQ(sampleBank.sampleMemoryUsed, 0u);
            releaseProcessed(1);
            releaseUnprocessed(6);
        } else {
            releaseUnprocessed(6);
            // The small buffers fit into the count: 1000 - 400 = 600, then 200. Only the last
            // release exceeds it, and plain unsigned arithmetic would turn 200 - 40000 into
            // 4294927496.
            EXPECT_EQ(sampleBank.sampleMemoryUsed, 600u);
            releaseProcessed(1);
            EXPECT_EQ(sampleBank.sampleMemoryUsed, 200u);
            releaseUnprocessed(1);
        }
        EXPECT_EQ(sampleBank.sampleMemoryUsed, 0u) << "order " << order;
    }
}

// A megabyte is 1048576 bytes here and the text has three rounded decimals: 1234567 / 1048576 =
// 1.1774 gives 1.177, and 10584000 gives 10.0937 and so 10.094. The leading space belongs to the
// text.
TEST_F(BankFile, MemoryTextInMegabytes)
{
    struct Case {
        uint32_t bytes;
        const char* text;
    } cases[] = {
        {0, " Sample Memory Used: 0.000 Mb"},
        {3 * 1048576, " Sample Memory Used: 3.000 Mb"},
        {1234567, " Sample Memory Used: 1.177 Mb"},
        {10584000, " Sample Memory Used: 10.094 Mb"},
    };
    for (const Case& c : cases) {
        sampleBank.sampleMemoryUsed = c.bytes;
        EXPECT_STREQ(memoryText(), c.text);
    }
}
