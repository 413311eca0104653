// The .mxp image: every field of slots 0 and 255 at its offset, round trips, and the mend of
// files that would make a reader run past a slot.
#include "library/PlaylistFile.h"
#include "tests/support/test_home.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>

namespace {

// A list with two filled slots whose every field holds a value of its own.
void fillSlot(PlaylistEntry& e, int tag)
{
    e.reservedA = 0x0A000000u + tag;
    e.selected = 1;
    e.present = 1;
    copyTextField(e.folder, sizeof e.folder, ("/folder" + std::to_string(tag) + "/").c_str());
    copyTextField(e.path, sizeof e.path, ("/folder" + std::to_string(tag) + "/song.mp3").c_str());
    copyTextField(e.title, sizeof e.title, ("Title " + std::to_string(tag)).c_str());
    copyTextField(e.artist, sizeof e.artist, ("Artist " + std::to_string(tag)).c_str());
    copyTextField(e.reservedText, sizeof e.reservedText, ("kept " + std::to_string(tag)).c_str());
    e.reservedB = 0x0B000000u + tag;
    copyTextField(e.genre, sizeof e.genre, "Trance");
    e.duration = 1793988000ull + tag;
    e.bpm = 128.5 + tag;
    e.detectedBpm = 127.25 + tag;
    e.bpmKnown = 1;
    e.scanning = 0x51u + tag;
    e.reservedC = 0x0C000000u + tag;
    e.scanProgress = 42.5 + tag;
    for (int r = 0; r < 5; ++r) {
        e.regions[r][0] = 1000u * r + tag;
        e.regions[r][1] = 1000u * r + 500 + tag;
    }
}

template <typename T>
T at(const std::vector<uint8_t>& bytes, size_t offset)
{
    T v;
    std::memcpy(&v, &bytes[offset], sizeof v);
    return v;
}

std::string textAt(const std::vector<uint8_t>& bytes, size_t offset)
{
    return reinterpret_cast<const char*>(&bytes[offset]);
}

TEST(PlaylistFile, EveryFieldOfTheFirstAndLastSlotLiesAtItsOffset)
{
    auto list = std::make_unique<Playlist>();
    std::memset(list.get(), 0, sizeof(Playlist));
    list->topRow = 9;
    list->count = 256;
    fillSlot(list->entries[0], 0);
    fillSlot(list->entries[255], 255);
    const std::vector<uint8_t> bytes = packPlaylist(*list);
    ASSERT_EQ(bytes.size(), 1281032u);
    EXPECT_EQ(at<uint32_t>(bytes, 0), 9u);
    EXPECT_EQ(at<uint32_t>(bytes, 4), 256u);

    for (int slot : {0, 255}) {
        SCOPED_TRACE(slot);
        const size_t i = size_t(slot);
        const std::string n = std::to_string(slot);
        EXPECT_EQ(at<uint32_t>(bytes, 8 + i * 4), 0x0A000000u + slot);
        EXPECT_EQ(at<uint32_t>(bytes, 1032 + i * 4), 1u);
        EXPECT_EQ(at<uint32_t>(bytes, 2056 + i * 4), 1u);
        EXPECT_EQ(textAt(bytes, 3080 + i * 1024), "/folder" + n + "/");
        EXPECT_EQ(textAt(bytes, 265224 + i * 1024), "/folder" + n + "/song.mp3");
        EXPECT_EQ(textAt(bytes, 527368 + i * 256), "Title " + n);
        EXPECT_EQ(textAt(bytes, 592904 + i * 256), "Artist " + n);
        EXPECT_EQ(textAt(bytes, 658440 + i * 2048), "kept " + n);
        EXPECT_EQ(at<uint32_t>(bytes, 1182728 + i * 4), 0x0B000000u + slot);
        EXPECT_EQ(textAt(bytes, 1183752 + i * 256), "Trance");
        EXPECT_EQ(at<uint64_t>(bytes, 1249288 + i * 8), 1793988000ull + slot);
        EXPECT_EQ(at<double>(bytes, 1251336 + i * 8), 128.5 + slot);
        EXPECT_EQ(at<double>(bytes, 1253384 + i * 8), 127.25 + slot);
        EXPECT_EQ(at<uint32_t>(bytes, 1255432 + i * 4), 1u);
        EXPECT_EQ(at<uint32_t>(bytes, 1256456 + i * 4), 0x51u + slot);
        EXPECT_EQ(at<uint32_t>(bytes, 1257480 + i * 4), 0x0C000000u + slot);
        EXPECT_EQ(at<double>(bytes, 1258504 + i * 8), 42.5 + slot);
        for (int r = 0; r < 5; ++r) {
            EXPECT_EQ(at<uint64_t>(bytes, 1260552 + i * 80 + r * 16), 1000u * r + slot);
            EXPECT_EQ(at<uint64_t>(bytes, 1260552 + i * 80 + r * 16 + 8), 1000u * r + 500 + slot);
        }
    }
    // Nothing of the empty slots 1..254 leaks into the image: the paths between are zero.
    for (size_t off = 265224 + 1024; off < 265224 + 255 * 1024; ++off)
        ASSERT_EQ(bytes[off], 0) << off;

    auto back = std::make_unique<Playlist>();
    std::memset(back.get(), 0, sizeof(Playlist));
    EXPECT_EQ(unpackPlaylist(bytes.data(), bytes.size(), *back), MendNone);
    EXPECT_EQ(std::memcmp(back.get(), list.get(), sizeof(Playlist)), 0);

    const std::string file = testsupport::homePath("round.mxp").string();
    ASSERT_EQ(writePlaylistFile(file, *list), 0);
    std::ifstream in(file, std::ios::binary);
    std::vector<uint8_t> onDisk((std::istreambuf_iterator<char>(in)), {});
    EXPECT_EQ(onDisk, bytes);
}

TEST(PlaylistFile, UnsafeImagesAreMendedOnLoad)
{
    auto list = std::make_unique<Playlist>();
    std::memset(list.get(), 0, sizeof(Playlist));
    fillSlot(list->entries[3], 3);
    list->count = 20;
    std::vector<uint8_t> bytes = packPlaylist(*list);

    struct Case {
        const char* name;
        std::function<void(std::vector<uint8_t>&)> spoil;
        int mend;
        std::function<void(const Playlist&)> check;
    };
    const std::vector<Case> cases = {
        {"count above 256", [](auto& b) { uint32_t c = 70000; std::memcpy(&b[4], &c, 4); }, MendCount,
         [](const Playlist& l) { EXPECT_EQ(l.count, 256u); }},
        {"topRow far beyond the list", [](auto& b) { uint32_t t = 4000000000u; std::memcpy(&b[0], &t, 4); },
         MendTopRow, [](const Playlist& l) { EXPECT_EQ(l.topRow, 18u); }},
        {"topRow off the page grid", [](auto& b) { uint32_t t = 5; std::memcpy(&b[0], &t, 4); }, MendTopRow,
         [](const Playlist& l) { EXPECT_EQ(l.topRow, 0u); }},
        {"path without NUL", [](auto& b) { std::memset(&b[265224 + 3 * 1024], 'x', 1024); }, MendText,
         [](const Playlist& l) {
             EXPECT_EQ(std::strlen(l.entries[3].path), 1023u);
             EXPECT_EQ(std::string(l.entries[3].title), "Title 3");
         }},
        {"genre without NUL in the last slot", [](auto& b) { std::memset(&b[1183752 + 255 * 256], 'g', 256); },
         MendText, [](const Playlist& l) { EXPECT_EQ(std::strlen(l.entries[255].genre), 255u); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<uint8_t> spoilt = bytes;
        c.spoil(spoilt);
        auto got = std::make_unique<Playlist>();
        std::memset(got.get(), 0, sizeof(Playlist));
        EXPECT_EQ(unpackPlaylist(spoilt.data(), spoilt.size(), *got), c.mend);
        c.check(*got);
    }
}

TEST(PlaylistFile, AShortFileLeavesTheRestOfTheBlockAndALongOneIsCut)
{
    auto before = std::make_unique<Playlist>();
    std::memset(before.get(), 0, sizeof(Playlist));
    fillSlot(before->entries[0], 7);
    before->count = 1;

    auto incoming = std::make_unique<Playlist>();
    std::memset(incoming.get(), 0, sizeof(Playlist));
    fillSlot(incoming->entries[0], 1);
    incoming->count = 1;
    std::vector<uint8_t> image = packPlaylist(*incoming);

    // Cut just after the paths: titles onwards stay as they were.
    const std::string shortFile = testsupport::homePath("short.mxp").string();
    {
        std::ofstream out(shortFile, std::ios::binary);
        out.write(reinterpret_cast<const char*>(image.data()), std::streamsize(mxp::Title));
    }
    ASSERT_TRUE(readPlaylistFile(shortFile, *before));
    EXPECT_EQ(std::string(before->entries[0].path), "/folder1/song.mp3");
    EXPECT_EQ(std::string(before->entries[0].title), "Title 7");

    const std::string longFile = testsupport::homePath("long.mxp").string();
    image.resize(image.size() + 5000, 0xFF);
    {
        std::ofstream out(longFile, std::ios::binary);
        out.write(reinterpret_cast<const char*>(image.data()), std::streamsize(image.size()));
    }
    ASSERT_TRUE(readPlaylistFile(longFile, *before));
    EXPECT_EQ(std::memcmp(before.get(), incoming.get(), sizeof(Playlist)), 0);

    EXPECT_FALSE(readPlaylistFile(testsupport::homePath("missing.mxp").string(), *before));
    EXPECT_NE(writePlaylistFile(testsupport::homePath("no/such/folder/x.mxp").string(), *before), 0);
}

}  // namespace
