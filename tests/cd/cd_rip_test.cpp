// Ripping tracks from a disc image: blocks of ten sectors, progress, file names, the
// fall-through over the read commands, failing reads and stopping an import.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <regex>

#include "cd/CdDrive.h"
#include "cd/CdImageProvider.h"
#include "cd/CdRip.h"
#include "cd/CdWavOutput.h"
#include "engine/MediaRuntime.h"
#include "engine/WavFile.h"
#include "tests/cd/cd_fixture.h"
#include "tests/support/export_folder.h"
#include "tests/support/file_size_limit.h"
#include "tests/support/scripted_user.h"
#include "tests/support/test_home.h"
#include "ui/Settings.h"

namespace fs = std::filesystem;

namespace {

// The CD's own format, with every write's sector count noted.
class CountingWavOutput : public CdWavOutput {
public:
    CountingWavOutput() : CdWavOutput(44100, 16, 2) {}
    std::vector<uint32_t> writes;
    int finishes = 0;
    bool write(const uint8_t* pcm, uint32_t sectors) override
    {
        writes.push_back(sectors);
        return CdWavOutput::write(pcm, sectors);
    }
    WriteError finish() override
    {
        ++finishes;
        return CdWavOutput::finish();
    }
};

// The sample bytes of a WAV file, or nothing when it does not open.
std::vector<uint8_t> wavData(const std::string& path)
{
    WavReaderPtr wav = openWav(path.c_str());
    if (!wav)
        return {};
    std::vector<uint8_t> data(wav->dataBytes);
    const size_t got = std::fread(data.data(), 1, data.size(), wav->file);
    data.resize(got);
    closeWav(wav);
    return data;
}

// The image's sectors lba .. lba + count - 1: a rip in the CD's own format holds exactly
// these bytes.
std::vector<uint8_t> imageBytes(uint32_t lba, uint32_t count)
{
    std::vector<uint8_t> bytes;
    for (uint32_t s = 0; s < count; ++s) {
        const auto sector = cdtest::sectorPattern(lba + s);
        bytes.insert(bytes.end(), sector.begin(), sector.end());
    }
    return bytes;
}

std::string insertDisc(const std::vector<uint32_t>& sectors)
{
    const std::string cue = cdtest::writeImage(testsupport::testHome() + "img", sectors);
    cdInit(std::make_unique<CdImageProvider>(cue), AspiProviderImage);
    return cue;
}

const CdRipProgress ignoreProgress = [](int) { return 0; };

TEST(CdRip, ThousandAndOneSectorsGoOutAsHundredBlocksOfTenAndOne)
{
    insertDisc({30, 1001, 20});
    CountingWavOutput output;
    const std::string path = testsupport::testHome() + "t2.wav";
    std::vector<int> reports;
    ripCdTrack(0, 2, path, output, [&](int p) {
        reports.push_back(p);
        return 0;
    });
    ASSERT_EQ(output.writes.size(), 101u);
    EXPECT_TRUE(std::all_of(output.writes.begin(), output.writes.end() - 1,
                            [](uint32_t n) { return n == 10; }));
    EXPECT_EQ(output.writes.back(), 1u);
    EXPECT_EQ(output.finishes, 1);
    EXPECT_EQ(wavData(path), imageBytes(30, 1001));

    ASSERT_GE(reports.size(), 3u);
    EXPECT_EQ(reports.front(), -1);
    EXPECT_EQ(reports.back(), 100);
    EXPECT_TRUE(std::is_sorted(reports.begin(), reports.end()));
    EXPECT_EQ(reports[1], 0);
    EXPECT_EQ(reports[reports.size() - 2], 99) << "the last sector reports the ones before it";
}

TEST(CdRip, WavOutputConvertsToTheExportFormat)
{
    insertDisc({1001});
    CdWavOutput output(22050, 8, 1);
    const std::string path = testsupport::testHome() + "small.wav";
    ripCdTrack(0, 1, path, output, ignoreProgress);
    WavReaderPtr wav = openWav(path.c_str());
    ASSERT_TRUE(wav);
    EXPECT_EQ(wav->format.samplesPerSec, 22050u);
    EXPECT_EQ(wav->format.bitsPerSample, 8);
    EXPECT_EQ(wav->format.channels, 1);
    // 1001 x 588 frames at half the rate, one byte a frame (the resampler may hold a frame).
    EXPECT_NEAR(double(wav->dataBytes), 1001.0 * 588 / 2, 2.0);
}

TEST(CdRip, TrackBeyondTheLastRipsTrackOne)
{
    insertDisc({12, 15, 17});
    for (int track : {4, 0, 99}) {
        CdWavOutput output(44100, 16, 2);
        const std::string path = testsupport::testHome() + "beyond.wav";
        ripCdTrack(0, track, path, output, ignoreProgress);
        EXPECT_EQ(wavData(path), imageBytes(0, 12)) << "track " << track;
    }
}

// A drive that knows only some read commands: READ CD is refused, and READ(10) reads
// audio the way some older drives do. Optionally every read from a sector on fails.
class PickyDrive : public CdImageProvider {
public:
    using CdImageProvider::CdImageProvider;
    bool readTenReadsAudio = true;
    uint32_t failFrom = UINT32_MAX;
    std::vector<uint8_t> opcodes;

    uint8_t execute(ScsiRequest& r) override
    {
        const uint8_t op = r.cdb[0];
        if (op != 0xBE && op != 0x28 && op != 0xA8 && op != 0xD4 && op != 0xD5 && op != 0xD8)
            return CdImageProvider::execute(r);
        opcodes.push_back(op);
        const uint32_t lba = uint32_t(r.cdb[3]) << 16 | uint32_t(r.cdb[4]) << 8 | r.cdb[5];
        if (op != 0x28 || !readTenReadsAudio || lba >= failFrom)
            return ScsiStatus::Error;
        ScsiRequest asReadCd = r;
        std::memset(asReadCd.cdb, 0, sizeof asReadCd.cdb);
        asReadCd.cdb[0] = 0xBE;
        std::memcpy(asReadCd.cdb + 2, r.cdb + 2, 4);
        asReadCd.cdb[8] = r.cdb[8];
        asReadCd.cdb[9] = 0x10;
        asReadCd.cdbLength = 12;
        return CdImageProvider::execute(asReadCd);
    }
};

TEST(CdRip, RefusedReadCommandsFallThroughToTheNext)
{
    const std::string cue = cdtest::writeImage(testsupport::testHome() + "img", {25, 25});
    auto owned = std::make_unique<PickyDrive>(cue);
    PickyDrive* drive = owned.get();
    cdInit(std::move(owned), AspiProviderSgIo);

    CdWavOutput output(44100, 16, 2);
    const std::string path = testsupport::testHome() + "picky.wav";
    ripCdTrack(0, 2, path, output, ignoreProgress);
    EXPECT_EQ(ReadMethod, 3u) << "READ CD three times, then READ(10)";
    EXPECT_EQ(std::vector<uint8_t>(drive->opcodes.begin(), drive->opcodes.begin() + 4),
              (std::vector<uint8_t>{0xBE, 0xBE, 0xBE, 0x28}));
    EXPECT_EQ(wavData(path), imageBytes(25, 25));

    // A drive that refuses all nine leaves a WAV of its header alone.
    drive->readTenReadsAudio = false;
    drive->opcodes.clear();
    CdWavOutput refused(44100, 16, 2);
    ripCdTrack(0, 1, path, refused, ignoreProgress);
    EXPECT_EQ(drive->opcodes.size(), 9u);
    EXPECT_EQ(fs::file_size(path), 44u);
    EXPECT_TRUE(wavData(path).empty());
}

TEST(CdRip, ReadFailingInsideATrackKeepsWhatWasRead)
{
    const std::string cue = cdtest::writeImage(testsupport::testHome() + "img", {40});
    auto owned = std::make_unique<PickyDrive>(cue);
    owned->failFrom = 23;
    cdInit(std::move(owned), AspiProviderSgIo);
    CountingWavOutput output;
    const std::string path = testsupport::testHome() + "cut.wav";
    std::vector<int> reports;
    ripCdTrack(0, 1, path, output, [&](int p) {
        reports.push_back(p);
        return 0;
    });
    EXPECT_EQ(output.writes, (std::vector<uint32_t>{10, 10, 3}));
    EXPECT_EQ(wavData(path), imageBytes(0, 23));
    EXPECT_EQ(reports.back(), 100);
}

class CdImportRunTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        setDefaultSettings(settings);
        folder = testsupport::useExportFolder(settings, "import");
        CdImport = CdImportRun{};
    }

    // The imported files, by track number.
    std::map<int, std::string> importedFiles() const
    {
        std::map<int, std::string> files;
        const std::regex pattern("CD_TRACK_(\\d\\d)_(\\d{14})\\.wav");
        for (const auto& entry : fs::directory_iterator(folder)) {
            std::smatch m;
            const std::string name = entry.path().filename().string();
            if (std::regex_match(name, m, pattern))
                files[std::stoi(m[1])] = entry.path().string();
        }
        return files;
    }

    SettingsRecord settings{};
    std::string folder;
};

TEST_F(CdImportRunTest, TracksTwoAndSevenAreNamedByNumberAndStartTime)
{
    insertDisc({10, 11, 12, 13, 14, 15, 16});
    const std::time_t before = std::time(nullptr);
    std::vector<int> started, done;
    const bool completed = runCdImport(
        0, {1, 6}, 0, settings, nullptr, [&](int row) { started.push_back(row); },
        [&](int row) { done.push_back(row); }, ignoreProgress);
    const std::time_t after = std::time(nullptr);
    EXPECT_TRUE(completed);
    EXPECT_EQ(started, (std::vector<int>{1, 6}));
    EXPECT_EQ(done, (std::vector<int>{1, 6}));
    const auto files = importedFiles();
    ASSERT_EQ(files.size(), 2u);
    ASSERT_TRUE(files.count(2) && files.count(7));
    EXPECT_EQ(wavData(files.at(2)), imageBytes(10, 11));
    EXPECT_EQ(wavData(files.at(7)), imageBytes(10 + 11 + 12 + 13 + 14 + 15, 16));
    // The stamp is the local time of the track's start, with 12-hour hours.
    std::set<std::string> allowed;
    for (std::time_t t = before; t <= after; ++t)
        allowed.insert(fs::path(cdTrackPath(folder, 2, 0, t)).filename().string());
    EXPECT_TRUE(allowed.count(fs::path(files.at(2)).filename().string()));
}

TEST_F(CdImportRunTest, StoppingDuringTrackThreeOfFiveKeepsTrackThreeOnly)
{
    insertDisc({30, 30, 300, 30, 30});
    int current = -1;
    const bool completed = runCdImport(
        0, {0, 1, 2, 3, 4}, 0, settings, nullptr, [&](int row) { current = row; }, [](int) {},
        [&](int percent) {
            if (current == 2 && percent >= 50)
                CdImport.abortRequested = true;
            return CdImport.abortRequested ? 1 : 0;
        });
    EXPECT_FALSE(completed);
    EXPECT_FALSE(CdImport.running);
    EXPECT_FALSE(CdImport.abortRequested);
    const auto files = importedFiles();
    ASSERT_EQ(files.size(), 3u);
    EXPECT_EQ(wavData(files.at(1)), imageBytes(0, 30));
    EXPECT_EQ(wavData(files.at(2)), imageBytes(30, 30));
    // Sector 150 of track 3 is read when the stop comes; the 150 before it were written in
    // whole blocks, the buffered sector is dropped.
    EXPECT_EQ(wavData(files.at(3)), imageBytes(60, 150));
    EXPECT_FALSE(files.count(4) || files.count(5));
}

// A track that does not fit on the disk: the import says so and ends, claims no completion,
// leaves no unfinished file, and the tracks before it stay.
TEST_F(CdImportRunTest, AFullDiskEndsTheImportWithItsReason)
{
    insertDisc({30, 300, 30});
    testsupport::MessageLog log;
    std::vector<int> started;
    bool completed = true;
    {
        testsupport::FileSizeLimit full(200000);  // 30 sectors fit, 300 do not
        completed = runCdImport(0, {0, 1, 2}, 0, settings, nullptr, [&](int row) { started.push_back(row); },
                                [](int) {}, ignoreProgress);
    }
    EXPECT_FALSE(completed);
    EXPECT_FALSE(CdImport.running);
    EXPECT_EQ(started, (std::vector<int>{0, 1}));
    const auto files = importedFiles();
    ASSERT_EQ(files.size(), 1u);
    EXPECT_EQ(wavData(files.at(1)), imageBytes(0, 30));
    int entries = 0;
    for ([[maybe_unused]] const auto& e : fs::directory_iterator(folder))
        ++entries;
    EXPECT_EQ(entries, 1) << "an unfinished track was left";
    ASSERT_EQ(log.heard.size(), 1u);
    EXPECT_EQ(log.heard[0].title, " ERROR");
    EXPECT_NE(log.heard[0].text.find("The CD Track could not be Imported to\n\n" + folder + "CD_TRACK_02_"),
              std::string::npos)
        << log.heard[0].text;
    EXPECT_NE(log.heard[0].text.find("The file is larger than the system allows"), std::string::npos);
}

TEST_F(CdImportRunTest, AnImportThatFindsOneRunningReturnsAtOnce)
{
    insertDisc({10});
    CdImport.running = true;
    int started = 0;
    EXPECT_FALSE(runCdImport(0, {0}, 0, settings, nullptr, [&](int) { ++started; }, [](int) {},
                             ignoreProgress));
    EXPECT_EQ(started, 0);
    EXPECT_TRUE(CdImport.running);
    EXPECT_TRUE(importedFiles().empty());
}

}  // namespace

namespace {

TEST_F(CdImportRunTest, WmaImportEncodesTheTrack)
{
    insertDisc({20, 375});  // track 2: five seconds
    settings.wmaBitrateIndex = 0;
    ASSERT_TRUE(runCdImport(0, {1}, 2, settings, nullptr, [](int) {}, [](int) {}, ignoreProgress));
    std::string path;
    for (const auto& entry : fs::directory_iterator(folder))
        path = entry.path().string();
    ASSERT_EQ(fs::path(path).filename().string().rfind("CD_TRACK_02_", 0), 0u);
    ASSERT_EQ(fs::path(path).extension(), ".wma");
    MediaReaderPtr reader = openMediaReader(path.c_str());
    ASSERT_TRUE(reader);
    uint64_t bytes = 0;
    MediaSample sample;
    while (nextMediaSample(*reader, sample))
        bytes += sample.length;
    const WavFormat format = mediaOutputFormat(*reader);
    EXPECT_EQ(format.samplesPerSec, 44100u);
    // The codec's round trip loses its first frame of 2048 samples and pads the last.
    EXPECT_NEAR(double(bytes) / format.blockAlign, 375.0 * 588, 4096.0);
}

TEST_F(CdImportRunTest, Mp3ImportEncodesTheTrackWithItsInfoTag)
{
    insertDisc({375});  // five seconds
    settings.mp3BitrateIndex = 2;
    settings.mp3VariableBitRate = 1;
    ASSERT_TRUE(runCdImport(0, {0}, 1, settings, nullptr, [](int) {}, [](int) {}, ignoreProgress));
    std::string path;
    for (const auto& entry : fs::directory_iterator(folder))
        path = entry.path().string();
    ASSERT_EQ(fs::path(path).extension(), ".mp3");
    std::vector<char> head(400);
    std::FILE* file = std::fopen(path.c_str(), "rb");
    ASSERT_TRUE(file);
    head.resize(std::fread(head.data(), 1, head.size(), file));
    std::fclose(file);
    EXPECT_NE(std::string(head.begin(), head.end()).find("Info"), std::string::npos);
    MediaReaderPtr reader = openMediaReader(path.c_str());
    ASSERT_TRUE(reader);
    uint64_t bytes = 0;
    MediaSample sample;
    while (nextMediaSample(*reader, sample))
        bytes += sample.length;
    // 128 kbps for five seconds, and the frames of the track (the decoder keeps the delay).
    EXPECT_NEAR(double(fs::file_size(path)), 128000.0 / 8 * 5, 4000.0);
    EXPECT_NEAR(double(bytes) / 4, 375.0 * 588, 2 * 1152.0);
}

}  // namespace
