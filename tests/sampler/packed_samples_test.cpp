/*
 * Packs small sets of named byte blocks into an archive, unpacks them into a SAMPLES folder under
 * the test home and checks both the files and the returned counts. An archive is a run of records,
 * each a name with its NUL, a size and the content, closed by an empty name. The tests show that
 * skipped names still leave the result complete, while a cut archive or a failed write does not.
 */
#include "sampler/PackedSamples.h"
#include "tests/support/test_home.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace fs = std::filesystem;

namespace {

std::vector<std::uint8_t> bytesOf(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Creates the target folder if needed. The trailing slash lets the tests append a record name
// directly to the result.
std::string folder()
{
    fs::create_directories(testsupport::homePath("SAMPLES"));
    return testsupport::homePath("SAMPLES").string() + "/";
}

}  // namespace

TEST(PackedSamples, RoundTripKeepsNamesWithTheirCaseAndContent)
{
    std::vector<PackedSample> records = {
        {"123_HitIt.wav", {1, 2, 3}},
        {"DigThis.WAV", std::vector<std::uint8_t>(70000, 0xAB)},
        {"Empty.wav", {}},
    };
    std::vector<std::uint8_t> archive = packSamples(records);
    std::string dir = folder();
    UnpackResult result = unpackSamples(archive.data(), archive.size(), dir);
    EXPECT_TRUE(result.complete);
    EXPECT_EQ(result.written, 3);
    for (const PackedSample& record : records) {
        ASSERT_TRUE(fs::exists(dir + record.name)) << record.name;
        EXPECT_EQ(bytesOf(dir + record.name), record.content) << record.name;
    }
    // the stored name is the one written, not an upper- or lower-cased copy
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir))
        names.push_back(entry.path().filename().string());
    EXPECT_NE(std::find(names.begin(), names.end(), "DigThis.WAV"), names.end());
}

TEST(PackedSamples, EmptyFirstNameUnpacksNothingAndLaterRecordsAreIgnored)
{
    // Packing no records leaves just the empty name that ends an archive. The complete archive
    // appended after it must therefore never be reached.
    std::vector<std::uint8_t> archive = packSamples({});
    std::vector<std::uint8_t> tail = packSamples({{"Late.wav", {9}}});
    archive.insert(archive.end(), tail.begin(), tail.end());
    std::string dir = folder();
    UnpackResult result = unpackSamples(archive.data(), archive.size(), dir);
    EXPECT_TRUE(result.complete);
    EXPECT_EQ(result.written, 0);
    EXPECT_FALSE(fs::exists(dir + "Late.wav"));
}

TEST(PackedSamples, NamesThatLeaveTheFolderAreSkipped)
{
    std::vector<std::uint8_t> archive =
        packSamples({{"../escape.wav", {1}}, {"sub/inner.wav", {2}}, {"..", {3}}, {"Kept.wav", {4}}});
    std::string dir = folder();
    UnpackResult result = unpackSamples(archive.data(), archive.size(), dir);
    EXPECT_TRUE(result.complete);
    EXPECT_EQ(result.written, 1);
    EXPECT_EQ(result.skipped, 3);
    EXPECT_FALSE(fs::exists(testsupport::homePath("escape.wav")));
    EXPECT_EQ(bytesOf(dir + "Kept.wav"), std::vector<std::uint8_t>{4});
}

TEST(PackedSamples, ArchiveCutShortStopsWithoutWritingThePartialRecord)
{
    // Counted from the end there are 1 byte for the end record, 4 content bytes of Two.wav, its
    // size field and the NUL of its name. Dropping 7 therefore removes the content and two bytes
    // of the size.
    std::vector<std::uint8_t> full = packSamples({{"One.wav", {1, 1}}, {"Two.wav", {2, 2, 2, 2}}});
    struct Case {
        std::size_t dropped;  // bytes removed from the end
        int written;
    } cases[] = {
        {1, 2},  // only the end record is missing
        {2, 1},  // the last content byte of Two.wav is missing
        {7, 1},  // Two.wav's size field is cut
        {11, 1}, // Two.wav's name has no NUL
    };
    for (const Case& c : cases) {
        std::string dir = folder();
        // Files from the previous round would make the existence check below meaningless.
        fs::remove(dir + "One.wav");
        fs::remove(dir + "Two.wav");
        // The archive is shortened only through the length passed in, so the same buffer serves
        // all cases.
        UnpackResult result = unpackSamples(full.data(), full.size() - c.dropped, dir);
        EXPECT_FALSE(result.complete) << c.dropped;
        EXPECT_EQ(result.written, c.written) << c.dropped;
        EXPECT_EQ(fs::exists(dir + "Two.wav"), c.written == 2) << c.dropped;
    }
}

TEST(PackedSamples, AFileThatCannotBeWrittenIsSkippedAndTheRestAreWritten)
{
    std::string dir = folder();
    fs::create_directories(dir + "Blocked.wav");  // a folder in the way of the file
    std::vector<std::uint8_t> archive =
        packSamples({{"First.wav", {1}}, {"Blocked.wav", {2}}, {"Last.wav", {3}}});
    UnpackResult result = unpackSamples(archive.data(), archive.size(), dir);
    // A write failure clears complete and is counted in failed, apart from the names refused in
    // advance, but unpacking goes on to Last.wav.
    EXPECT_FALSE(result.complete);
    EXPECT_EQ(result.written, 2);
    EXPECT_EQ(result.failed, 1);
    EXPECT_EQ(bytesOf(dir + "Last.wav"), std::vector<std::uint8_t>{3});
}
