// Whole-file replacement, checked appends and the growing WAV writer, on a "disk" that
// runs full (a file-size limit) and with writers that die half-way.
#include "engine/FileWrites.h"
#include "engine/WavFile.h"
#include "engine/WavWriter.h"
#include "tests/engine/audio_fixtures.h"
#include "tests/support/file_size_limit.h"
#include "tests/support/test_home.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <filesystem>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;

namespace {

Bytes pattern(std::size_t size, std::uint8_t seed)
{
    Bytes b(size);
    for (std::size_t i = 0; i < size; ++i)
        b[i] = std::uint8_t(i * 31 + seed);
    return b;
}

std::size_t filesIn(const fs::path& folder)
{
    std::size_t n = 0;
    for ([[maybe_unused]] const auto& e : fs::directory_iterator(folder))
        ++n;
    return n;
}

}  // namespace

TEST(FileWrites, ReplacementThatFailsKeepsTheOldFileWholeAndLeavesNoTemporary)
{
    const fs::path folder = testsupport::homePath("keep");
    fs::create_directory(folder);
    const std::string path = (folder / "settings.dat").string();
    const Bytes old = pattern(3000, 1);
    ASSERT_EQ(replaceFile(path, old.data(), old.size()), 0);
    EXPECT_EQ(fixtures::readBytes(path), old);

    const Bytes bigger = pattern(9000, 2);
    {
        testsupport::FileSizeLimit full(5000);
        EXPECT_EQ(replaceFile(path, bigger.data(), bigger.size()), EFBIG);
        FileReplacement piecewise(path);
        EXPECT_TRUE(piecewise.write(bigger.data(), 4000));
        EXPECT_FALSE(piecewise.write(bigger.data() + 4000, 5000));
        EXPECT_FALSE(piecewise.write(bigger.data(), 1));  // the failure stays
        EXPECT_EQ(piecewise.commit(), EFBIG);
    }
    EXPECT_EQ(fixtures::readBytes(path), old);
    EXPECT_EQ(filesIn(folder), 1u);

    // A folder that does not exist, and one that refuses the write.
    EXPECT_EQ(replaceFile((folder / "gone" / "x.dat").string(), old.data(), old.size()), ENOENT);
    if (geteuid() != 0) {
        fs::permissions(folder, fs::perms::owner_read | fs::perms::owner_exec);
        EXPECT_EQ(replaceFile(path, bigger.data(), bigger.size()), EACCES);
        fs::permissions(folder, fs::perms::owner_all);
        EXPECT_EQ(fixtures::readBytes(path), old);
    }

    ASSERT_EQ(replaceFile(path, bigger.data(), bigger.size()), 0);
    EXPECT_EQ(fixtures::readBytes(path), bigger);
    EXPECT_EQ(filesIn(folder), 1u);
}

TEST(FileWrites, ReasonsSpeakPlainly)
{
    EXPECT_EQ(writeFailureReason(ENOSPC), "The disk is full");
    EXPECT_EQ(writeFailureReason(EROFS), "The disk is read-only");
    EXPECT_EQ(writeFailureReason(EACCES), "Permission denied");
    EXPECT_FALSE(writeFailureReason(ENOTCONN).empty());
}

TEST(FileWrites, AppendsStartAtTheLastWholeRecord)
{
    constexpr std::size_t R = 1812;
    const std::string path = testsupport::homePath("pool.dat").string();
    Bytes torn = pattern(2 * R + 700, 3);  // two records and a torn third
    ASSERT_TRUE(fixtures::writeBytes(path, torn));

    const Bytes first = pattern(R, 4), second = pattern(R, 5);
    ASSERT_EQ(appendToFile(path, first.data(), R, R), 0);
    ASSERT_EQ(appendToFile(path, second.data(), R, R), 0);
    Bytes expected(torn.begin(), torn.begin() + 2 * R);
    expected.insert(expected.end(), first.begin(), first.end());
    expected.insert(expected.end(), second.begin(), second.end());
    EXPECT_EQ(fixtures::readBytes(path), expected);

    // A full disk: the append fails and the file is as it was, with no torn record.
    {
        testsupport::FileSizeLimit full(4 * R + 100);
        EXPECT_EQ(appendToFile(path, first.data(), R, R), EFBIG);
    }
    EXPECT_EQ(fixtures::readBytes(path), expected);

    // Text appends (records of one byte) keep every byte.
    const std::string text = testsupport::homePath("genres.txt").string();
    ASSERT_EQ(appendToFile(text, "Rock\r\n", 6), 0);
    ASSERT_EQ(appendToFile(text, "Jazz\r\n", 6), 0);
    const Bytes both = fixtures::readBytes(text);
    EXPECT_EQ(std::string(both.begin(), both.end()), "Rock\r\nJazz\r\n");

    ASSERT_EQ(overwriteInFile(path, R, second.data(), R), 0);
    std::copy(second.begin(), second.end(), expected.begin() + R);
    EXPECT_EQ(fixtures::readBytes(path), expected);
    EXPECT_EQ(overwriteInFile(testsupport::homePath("none.dat").string(), 0, "x", 1), ENOENT);
}

TEST(WavWriter, FullDiskIsReportedAndDiscardRemovesTheFile)
{
    const std::string path = testsupport::homePath("export.wav").string();
    WavWriter wav;
    ASSERT_EQ(wav.open(path, 44100, 16, 2), 0);
    const Bytes chunk = pattern(65536, 6);
    {
        testsupport::FileSizeLimit full(3 * 65536);
        EXPECT_TRUE(wav.append(chunk.data(), chunk.size()));
        EXPECT_TRUE(wav.append(chunk.data(), chunk.size()));
        EXPECT_FALSE(wav.append(chunk.data(), chunk.size()));
        EXPECT_EQ(wav.error(), EFBIG);
        EXPECT_EQ(wav.finish(), EFBIG);
    }
    wav.discard();
    EXPECT_FALSE(fs::exists(path));
}

// A writer killed between two appends leaves a file that reads back as exactly what it
// had appended, and a header of a file whose sizes were never filled in (0) is read to the
// end of the file.
TEST(WavWriter, KilledWriterLeavesAValidWavOfWhatItWrote)
{
    const std::string path = testsupport::homePath("killed.wav").string();
    const Bytes chunk = pattern(40000, 7);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        WavWriter wav;
        wav.open(path, 22050, 16, 1);
        for (int i = 0; i < 3; ++i)
            wav.append(chunk.data(), chunk.size());
        raise(SIGKILL);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status));
    WavReaderPtr r = openWav(path.c_str());
    ASSERT_TRUE(r);
    EXPECT_EQ(r->format.samplesPerSec, 22050u);
    EXPECT_EQ(r->format.channels, 1);
    EXPECT_EQ(r->dataBytes, 3 * chunk.size());

    // The same file as a writer without patches would have left it.
    Bytes bytes = fixtures::readBytes(path);
    std::fill(bytes.begin() + 4, bytes.begin() + 8, 0);
    std::fill(bytes.begin() + 40, bytes.begin() + 44, 0);
    ASSERT_TRUE(fixtures::writeBytes(path, bytes));
    r = openWav(path.c_str());
    ASSERT_TRUE(r);
    EXPECT_EQ(r->dataBytes, 3 * chunk.size());
}
