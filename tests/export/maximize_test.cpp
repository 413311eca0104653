// Maximize: the gain from the largest magnitude, files of other formats and
// silent ones left alone, chunks after the data kept, a full disk that leaves the recording
// whole, the progress window.
#include <gtest/gtest.h>

#include "export/Maximize.h"
#include "tests/export/export_fixture.h"
#include "tests/support/file_size_limit.h"
#include "tests/support/test_home.h"
#include "ui/ImportProgressWindow.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <unistd.h>

using namespace exporttest;

namespace {

std::string path() { return testsupport::homePath("rec.wav").string(); }

std::vector<int16_t> samplesOf(const std::vector<uint8_t>& file, size_t offset, size_t count)
{
    std::vector<int16_t> s(count);
    std::memcpy(s.data(), file.data() + offset, count * 2);
    return s;
}

}  // namespace

TEST(Maximize, ScalesByTheLargestMagnitudeWithoutClipping)
{
    // 50000 frames over two blocks; the peak sits in the second block and is negative,
    // deeper than the positive one (a recording's usual shape).
    std::vector<int16_t> pcm(100000, 0);
    pcm[10] = 1000;
    pcm[11] = -1000;
    pcm[70001] = 16383;
    pcm[70002] = -16384;
    pcm[70003] = -20000;
    pcm[99999] = 8191;
    const std::vector<uint8_t> tail = {'k', 'e', 'e', 'p', ' ', 'm', 'e', '!'};
    writeWav(path(), 44100, 16, 2, bytesOf(pcm), tail);

    ImportProgressWindow* window = openImportProgress(nullptr, 1);
    EXPECT_TRUE(maximizeAudioFile(nullptr, path().c_str()));
    EXPECT_EQ(window->windowTitle(), " Maximize Audio File");
    closeImportProgress();

    const auto file = readFile(path());
    ASSERT_EQ(file.size(), 44 + 200000 + 8 + tail.size());
    const auto out = samplesOf(file, 44, pcm.size());
    const double gain = 32767.0 / 20000.0;
    EXPECT_EQ(out[70003], -32766);  // the peak itself reaches the limit
    EXPECT_EQ(out[70001], int16_t(16383 * gain));
    EXPECT_EQ(out[70002], int16_t(-16384 * gain));
    EXPECT_EQ(out[10], int16_t(1000 * gain));
    EXPECT_EQ(out[11], int16_t(-1000 * gain));  // toward zero
    EXPECT_EQ(out[99999], int16_t(8191 * gain));
    EXPECT_EQ(out[0], 0);
    // Nothing but the peak stands at the limit: no sample is clipped.
    EXPECT_EQ(std::count_if(out.begin(), out.end(), [](int16_t s) { return std::abs(s) >= 32766; }), 1);
    // The chunk behind the data is untouched.
    EXPECT_EQ(std::string(file.end() - 16, file.end()), std::string("LIST\x08\0\0\0keep me!", 16));

    // A recording of negative samples alone is raised just the same.
    writeWav(path(), 44100, 16, 2, bytesOf(std::vector<int16_t>(40000, -5)));
    EXPECT_TRUE(maximizeAudioFile(nullptr, path().c_str()));
    EXPECT_EQ(samplesOf(readFile(path()), 44, 1)[0], -32766);
}

TEST(Maximize, AFullDiskLeavesTheRecordingWhole)
{
    std::vector<int16_t> pcm(200000);
    for (size_t i = 0; i < pcm.size(); ++i)
        pcm[i] = int16_t((i % 200) * 50 - 5000);
    writeWav(path(), 44100, 16, 2, bytesOf(pcm));
    const auto before = readFile(path());
    {
        // The new version cannot grow past half of the recording.
        testsupport::FileSizeLimit full(before.size() / 2);
        EXPECT_FALSE(maximizeAudioFile(nullptr, path().c_str()));
    }
    EXPECT_EQ(readFile(path()), before);
    for (const auto& entry : std::filesystem::directory_iterator(testsupport::homePath("")))
        EXPECT_EQ(entry.path().filename().string().find("rec.wav."), std::string::npos)
            << "no temporary file is left: " << entry.path();
}

TEST(Maximize, LeavesOtherFilesUnchanged)
{
    std::vector<int16_t> quiet(40000, 0);
    quiet[7] = 3000;
    struct Case {
        const char* name;
        uint32_t rate;
        uint16_t channels;
        std::vector<int16_t> pcm;
    } cases[] = {
        {"22050 Hz", 22050, 2, quiet},
        {"mono", 44100, 1, quiet},
        {"silence", 44100, 2, std::vector<int16_t>(40000, 0)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        writeWav(path(), c.rate, 16, c.channels, bytesOf(c.pcm));
        const auto before = readFile(path());
        EXPECT_FALSE(maximizeAudioFile(nullptr, path().c_str()));
        EXPECT_EQ(readFile(path()), before);
    }
    EXPECT_FALSE(maximizeAudioFile(nullptr, testsupport::homePath("missing.wav").c_str()));
}

TEST(Maximize, ReadOnlyFileIsLeftAlone)
{
    if (geteuid() == 0)
        GTEST_SKIP() << "root writes into read-only files";
    std::vector<int16_t> pcm(40000, 100);
    writeWav(path(), 44100, 16, 2, bytesOf(pcm));
    std::filesystem::permissions(path(), std::filesystem::perms::owner_read);
    const auto before = readFile(path());
    EXPECT_FALSE(maximizeAudioFile(nullptr, path().c_str()));
    EXPECT_EQ(readFile(path()), before);
    std::filesystem::permissions(path(), std::filesystem::perms::owner_all);
}
