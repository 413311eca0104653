// The drive layer over the image provider and over small providers that stand for
// unusual buses: device enumeration, names, the table of contents and the read commands.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <fstream>

#include "cd/CdDrive.h"
#include "cd/CdImageProvider.h"
#include "engine/WavFile.h"
#include "tests/cd/cd_fixture.h"
#include "tests/support/test_home.h"

namespace {

void initWithImage(const std::string& cue)
{
    cdInit(std::make_unique<CdImageProvider>(cue), AspiProviderImage);
}

// A WAV in the folder holding the pattern of sectors first .. first + sectors - 1, cut
// to `bytes` when that is given.
void writePatternWav(const std::string& path, uint32_t first, uint32_t sectors, size_t bytes = 0,
                     uint16_t channels = 2, uint32_t rate = 44100)
{
    ASSERT_TRUE(createWav(path.c_str(), rate, 16, channels));
    std::vector<uint8_t> data;
    for (uint32_t s = 0; s < sectors; ++s) {
        const auto sector = cdtest::sectorPattern(first + s);
        data.insert(data.end(), sector.begin(), sector.end());
    }
    if (bytes)
        data.resize(bytes);
    std::ofstream(path, std::ios::binary | std::ios::app).write(reinterpret_cast<const char*>(data.data()),
                                                               std::streamsize(data.size()));
    ASSERT_TRUE(finishWav(path.c_str()));
}

TEST(CdDrive, TwelveTracksGiveThirteenStartsEndingAtTheLeadOut)
{
    std::vector<uint32_t> lengths;
    for (uint32_t t = 1; t <= 12; ++t)
        lengths.push_back(100 + t * 37);
    initWithImage(cdtest::writeImage(testsupport::testHome() + "img", lengths));
    ASSERT_EQ(CdDevices.count, 1);
    const CdToc& toc = CdTocs[0];
    EXPECT_EQ(cdTocFirstTrack(toc), 1);
    EXPECT_EQ(cdTocLastTrack(toc), 12);
    uint32_t expected = 150;  // track 1 at 00:02:00
    for (int t = 1; t <= 12; ++t) {
        EXPECT_EQ(cdTocStart(toc, t), expected) << "track " << t;
        expected += lengths[size_t(t - 1)];
    }
    EXPECT_EQ(cdTocStart(toc, 13), expected) << "start[13] is the lead-out";
    EXPECT_EQ(cdTocStart(toc, 13) - cdTocStart(toc, 12), lengths[11]);
    // The lead-out descriptor of the raw answer carries number 0xAA.
    EXPECT_EQ(toc.bytes[4 + 8 * 12 + 2], 0xAA);
}

TEST(CdDrive, TrackOneAtTwoSecondsIsReadFromSectorZero)
{
    initWithImage(cdtest::writeImage(testsupport::testHome() + "img", {40, 20}));
    const CdToc& toc = CdTocs[0];
    EXPECT_EQ(toc.bytes[4 + 5], 0);
    EXPECT_EQ(toc.bytes[4 + 6], 2);
    EXPECT_EQ(toc.bytes[4 + 7], 0);
    EXPECT_EQ(cdTocStart(toc, 1), 150u);

    ReadMethod = 0;
    std::vector<uint8_t> sector(CdSectorBytes);
    EXPECT_EQ(cdReadSectors(0, cdTocStart(toc, 1) - cdTocStart(toc, 1), 1, sector.data()),
              ScsiStatus::Completed);
    EXPECT_EQ(sector, cdtest::sectorPattern(0));
    // Track 2's first sector, and one past the lead-out which the drive refuses.
    EXPECT_EQ(cdReadSectors(0, cdTocStart(toc, 2) - 150, 1, sector.data()), ScsiStatus::Completed);
    EXPECT_EQ(sector, cdtest::sectorPattern(40));
    EXPECT_EQ(cdReadSectors(0, 60, 1, sector.data()), ScsiStatus::Error);
}

TEST(CdDrive, VirtualDriveNamesItselfThroughInquiry)
{
    initWithImage(cdtest::writeImage(testsupport::testHome() + "img", {10}));
    ASSERT_EQ(CdDevices.count, 1);
    const CdDevice& d = CdDevices.devices[0];
    EXPECT_STREQ(d.vendor, "VIRTUAL ");
    EXPECT_STREQ(d.product, "CD IMAGE DRIVE  ");
    EXPECT_STREQ(d.revision, "1.0 ");
    EXPECT_STREQ(d.name, "VIRTUAL CD IMAGE DRIVE  1.0 ");
    EXPECT_EQ(std::string(d.vendorSpecific).rfind("disc.cue", 0), 0u);
    EXPECT_EQ(cdTestUnitReady(0), 0);
    EXPECT_EQ(cdStartUnit(0), ScsiStatus::Completed);
    EXPECT_EQ(ReadMethod, 1u);
}

TEST(CdDrive, EmptyTrayAndBrokenImagesReadAsNoDisc)
{
    const std::string folder = testsupport::testHome();
    struct Case {
        const char* name;
        const char* cue;  // nullptr: no file at all
    } cases[] = {
        {"missing", nullptr},
        {"garbage", "\x01\x02 not a cue sheet\n"},
        {"no bin", "FILE \"gone.bin\" BINARY\n TRACK 01 AUDIO\n INDEX 01 00:00:00\n"},
        {"index past file", "FILE \"d.bin\" BINARY\n TRACK 01 AUDIO\n INDEX 01 01:00:00\n"},
        {"no index", "FILE \"d.bin\" BINARY\n TRACK 01 AUDIO\n"},
        {"tracks out of order", "FILE \"d.bin\" BINARY\n TRACK 02 AUDIO\n INDEX 01 00:00:00\n"
                                " TRACK 01 AUDIO\n INDEX 01 00:00:05\n"},
    };
    std::ofstream(folder + "d.bin", std::ios::binary) << std::string(2352 * 10, '\0');
    for (const Case& c : cases) {
        const std::string cue = folder + "case.cue";
        std::remove(cue.c_str());
        if (c.cue)
            std::ofstream(cue) << c.cue;
        initWithImage(cue);
        ASSERT_EQ(CdDevices.count, 1) << c.name;
        EXPECT_EQ(cdTocLastTrack(CdTocs[0]), 0) << c.name;
        EXPECT_EQ(cdTestUnitReady(0), -1) << c.name;
        uint8_t sector[CdSectorBytes];
        EXPECT_NE(cdReadSectors(0, 0, 1, sector), ScsiStatus::Completed) << c.name;
    }
}

// The most common cue sheet names WAVE files: each one's samples are its sectors, a last
// part-sector filled with silence as a burner fills it.
TEST(CdDrive, CueSheetOfWaveFilesIsADisc)
{
    const std::string folder = testsupport::testHome();
    writePatternWav(folder + "one.wav", 0, 30);
    writePatternWav(folder + "two two.wav", 30, 20, 19 * CdSectorBytes + 1000);
    std::ofstream(folder + "waves.cue") << "FILE \"one.wav\" WAVE\n  TRACK 01 AUDIO\n    INDEX 01 00:00:00\n"
                                           "  TRACK 02 AUDIO\n    INDEX 01 00:00:12\n"
                                           "FILE \"two two.wav\" WAVE\n  TRACK 03 AUDIO\n    INDEX 01 00:00:00\n";
    initWithImage(folder + "waves.cue");
    const CdToc& toc = CdTocs[0];
    ASSERT_EQ(cdTocLastTrack(toc), 3);
    EXPECT_EQ(cdTocStart(toc, 2), 150u + 12);
    EXPECT_EQ(cdTocStart(toc, 3), 150u + 30);
    EXPECT_EQ(cdTocStart(toc, 4), 150u + 50) << "the lead-out";

    ReadMethod = 0;
    std::vector<uint8_t> sectors(50 * CdSectorBytes);
    ASSERT_EQ(cdReadSectors(0, 0, 50, sectors.data()), ScsiStatus::Completed);
    for (uint32_t s = 0; s < 49; ++s) {
        const std::vector<uint8_t> sector(sectors.begin() + s * CdSectorBytes, sectors.begin() + (s + 1) * CdSectorBytes);
        ASSERT_EQ(sector, cdtest::sectorPattern(s)) << "sector " << s;
    }
    std::vector<uint8_t> last = cdtest::sectorPattern(49);
    std::fill(last.begin() + 1000, last.end(), 0);
    EXPECT_TRUE(std::equal(last.begin(), last.end(), sectors.begin() + 49 * CdSectorBytes));
}

// A cue sheet that gives no disc says why, once, instead of showing an empty drive.
TEST(CdDrive, CueSheetWithoutTracksIsReported)
{
    const std::string folder = testsupport::testHome();
    writePatternWav(folder + "mono.wav", 0, 10, 0, 1);
    writePatternWav(folder + "fast.wav", 0, 10, 0, 2, 48000);
    struct Case {
        const char* cue;
        const char* reason;
    } cases[] = {
        {"FILE \"mono.wav\" WAVE\n TRACK 01 AUDIO\n INDEX 01 00:00:00\n", "mono.wav"},
        {"FILE \"fast.wav\" WAVE\n TRACK 01 AUDIO\n INDEX 01 00:00:00\n", "16-bit stereo 44100 Hz"},
        {"FILE \"cover.jpg\" JPEG\n TRACK 01 AUDIO\n INDEX 01 00:00:00\n", "JPEG"},
        {"REM only a comment\n", "no tracks"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.cue);
        std::ofstream(folder + "bad.cue") << c.cue;
        testing::internal::CaptureStderr();
        initWithImage(folder + "bad.cue");
        cdReadToc(0, CdTocs[0]);
        const std::string said = testing::internal::GetCapturedStderr();
        EXPECT_EQ(cdTocLastTrack(CdTocs[0]), 0);
        EXPECT_NE(said.find("bad.cue"), std::string::npos) << said;
        EXPECT_NE(said.find(c.reason), std::string::npos) << said;
        EXPECT_EQ(said.find('\n'), said.size() - 1) << "one line, however often the drive is asked: " << said;
    }
}

TEST(CdDrive, ChangingTheImageIsLikeChangingTheDisc)
{
    const std::string folder = testsupport::testHome() + "img";
    const std::string cue = cdtest::writeImage(folder, {10, 10});
    initWithImage(cue);
    EXPECT_EQ(cdTocLastTrack(CdTocs[0]), 2);
    cdtest::writeImage(folder, {5, 5, 5, 5});
    cdReadToc(0, CdTocs[0]);
    EXPECT_EQ(cdTocLastTrack(CdTocs[0]), 4);
    std::remove(cue.c_str());
    cdReadToc(0, CdTocs[0]);
    EXPECT_EQ(cdTocLastTrack(CdTocs[0]), 0) << "a failed READ TOC leaves a cleared record";
}

// A bus of several adapters full of CD devices, recording what it is sent.
class CrowdedBus : public ScsiProvider {
public:
    int adapters = 3;
    int targets = 4;
    std::vector<ScsiRequest> sent;

    int adapterCount() override { return adapters; }
    int targetCount(int) override { return targets; }
    uint8_t deviceType(int, int, int lun, uint8_t& type) override
    {
        type = lun == 0 ? 5 : 0;  // one CD drive per target; the other luns are disks
        return ScsiStatus::Completed;
    }
    uint8_t execute(ScsiRequest& request) override
    {
        sent.push_back(request);
        if (request.cdb[0] == 0x12 && request.buffer) {
            std::memset(request.buffer, 0, request.bufferLength);
            std::memcpy(request.buffer + 8, "ACME    ", 8);
            char product[40];
            std::snprintf(product, sizeof product, "WRITER %d-%d      ", request.adapter,
                          request.target);
            std::memcpy(request.buffer + 16, product, 16);
            std::memcpy(request.buffer + 32, "2.01", 4);
        }
        return ScsiStatus::Completed;
    }
};

TEST(CdDrive, AtMostEightDrivesAreListed)
{
    auto bus = std::make_unique<CrowdedBus>();
    cdInit(std::move(bus), AspiProviderSgIo);
    ASSERT_EQ(CdDevices.count, 8);
    EXPECT_EQ(CdDevices.devices[7].adapter, 1);
    EXPECT_EQ(CdDevices.devices[7].target, 3);
    EXPECT_STREQ(CdDevices.devices[5].name, "ACME    WRITER 1-1      2.01");

    // A target count of 0 counts as 8: one adapter then gives eight drives.
    auto zero = std::make_unique<CrowdedBus>();
    zero->adapters = 1;
    zero->targets = 0;
    cdInit(std::move(zero), AspiProviderSgIo);
    EXPECT_EQ(CdDevices.count, 8);
    EXPECT_EQ(CdDevices.devices[7].target, 7);
}

TEST(CdDrive, NoProviderFindsNoDevice)
{
    cdInit(nullptr, AspiProviderSgIo);
    EXPECT_EQ(CdDevices.count, 0);
    EXPECT_EQ(AspiProvider, AspiProviderNone);
    EXPECT_EQ(cdTestUnitReady(0), -1);
}

TEST(CdDrive, CommandsCarryTheirBlocksDirectionsAndWaits)
{
    auto owned = std::make_unique<CrowdedBus>();
    CrowdedBus* bus = owned.get();
    owned->adapters = 1;
    owned->targets = 1;
    cdInit(std::move(owned), AspiProviderSgIo);
    ASSERT_EQ(CdDevices.count, 1);
    ASSERT_EQ(bus->sent.size(), 2u);  // INQUIRY, READ TOC
    const auto same = [](const ScsiRequest& r, std::vector<uint8_t> cdb) {
        return std::vector<uint8_t>(r.cdb, r.cdb + r.cdbLength) == cdb;
    };
    EXPECT_TRUE(same(bus->sent[0], {0x12, 0, 0, 0, 0x64, 0}));
    EXPECT_EQ(bus->sent[0].bufferLength, 100u);
    EXPECT_EQ(bus->sent[0].timeoutMs, 10000u);
    EXPECT_TRUE(same(bus->sent[1], {0x43, 0x02, 0, 0, 0, 0, 0, 0x03, 0x24, 0}));
    EXPECT_EQ(bus->sent[1].bufferLength, 804u);
    EXPECT_EQ(bus->sent[1].direction, ScsiDirection::In);

    cdTestUnitReady(0);
    cdStartUnit(0);
    EXPECT_TRUE(same(bus->sent[2], {0, 0, 0, 0, 0, 0}));
    EXPECT_EQ(bus->sent[2].direction, ScsiDirection::None);
    EXPECT_EQ(bus->sent[2].timeoutMs, ScsiWaitForever);
    EXPECT_TRUE(same(bus->sent[3], {0x1B, 0, 0, 0, 0x01, 0}));
    EXPECT_EQ(bus->sent[3].direction, ScsiDirection::Out);
    EXPECT_EQ(bus->sent[3].timeoutMs, 32767u);

    // The nine read commands, address 0x012345, one sector.
    const std::vector<std::vector<uint8_t>> reads = {
        {0xBE, 0x02, 0, 0x01, 0x23, 0x45, 0, 0, 1, 0x10, 0, 0},
        {0xBE, 0x00, 0, 0x01, 0x23, 0x45, 0, 0, 1, 0xF8, 0, 0},
        {0xBE, 0x00, 0, 0x01, 0x23, 0x45, 0, 0, 1, 0x10, 0, 0},
        {0x28, 0, 0, 0x01, 0x23, 0x45, 0, 0, 1, 0},
        {0xD4, 0, 0, 0x01, 0x23, 0x45, 0, 0, 1, 0},
        {0xD5, 0, 0, 0x01, 0x23, 0x45, 0, 0, 1, 0},
        {0xD8, 0, 0, 0x01, 0x23, 0x45, 0, 0, 0, 1, 0, 0},
        {0xD4, 0, 0, 0x01, 0x23, 0x45, 0, 0, 0, 1, 0, 0},
        {0xA8, 0, 0, 0x01, 0x23, 0x45, 0, 0, 0, 1, 0, 0},
    };
    uint8_t sector[CdSectorBytes];
    for (uint32_t m = 0; m < 9; ++m) {
        ReadMethod = m;
        cdReadSectors(0, 0x012345, 1, sector);
        const ScsiRequest& r = bus->sent.back();
        EXPECT_TRUE(same(r, reads[m])) << "method " << m;
        EXPECT_EQ(r.bufferLength, 2352u);
        EXPECT_EQ(r.timeoutMs, 262144u);
        EXPECT_EQ(r.direction, ScsiDirection::In);
    }
}

TEST(CdDrive, ImpossibleTrackNumbersAreNoTable)
{
    CdToc toc{};
    toc.bytes[2] = 1;
    toc.bytes[3] = 200;  // more than the answer can hold
    EXPECT_EQ(cdTocLastTrack(toc), 0);
    toc.bytes[2] = 5;
    toc.bytes[3] = 3;
    EXPECT_EQ(cdTocLastTrack(toc), 0);
    toc.bytes[2] = 1;
    toc.bytes[3] = 99;
    EXPECT_EQ(cdTocLastTrack(toc), 99);
}

}  // namespace
