// BPM AutoScan over a real tempo library: slices per step, the tempo readout every 25
// slices, the measured tempo, the stop request, and a list without the library.
#include "engine/TempoBinding.h"
#include "library/AutoScan.h"
#include "library/Import.h"
#include "library/MediaPool.h"
#include "library/Playlist.h"
#include "tests/support/not_regular_files.h"
#include "tests/support/test_home.h"
#include "tests/support/wav_header.h"
#include "ui/Settings.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <fstream>
#include <memory>
#include <vector>

namespace {

// A kick drum at `bpm` for `seconds`, 16-bit stereo 44100 Hz.
std::string makeBeat(const std::string& name, double bpm, double seconds)
{
    const std::string path = testsupport::homePath(name).string();
    const uint32_t frames = uint32_t(seconds * 44100);
    // A frame is two 16-bit samples, 4 bytes. 30 seconds give 1323000 frames and 5292000 bytes,
    // the figure the step count below rests on.
    const uint32_t dataBytes = frames * 4;
    std::vector<uint8_t> file(44 + dataBytes);
    const auto header = wavfixture::header(1, 2, 44100, 16, dataBytes);
    std::memcpy(file.data(), header.data(), header.size());
    // memcpy writes the two bytes without needing an aligned uint16_t in the byte vector.
    auto put16 = [&](size_t at, uint16_t v) { std::memcpy(&file[at], &v, 2); };
    // The beat length stays fractional, 20671.875 frames at 128 BPM. Rounding it to whole frames
    // would shift the tempo slightly, and fmod below keeps each beat's start exact.
    const double beat = 60.0 / bpm * 44100;
    for (uint32_t f = 0; f < frames; ++f) {
        const double t = std::fmod(f, beat) / 44100;  // seconds since the last beat
        // Each kick fades with a time constant of 60 ms while its pitch factor falls from 115
        // towards 55. The sharp start gives the analysis a clear onset once per beat.
        const double kick = std::exp(-t / 0.06) * std::sin(2 * M_PI * (55 + 60 * std::exp(-t / 0.02)) * t);
        // The kick stays between -1 and 1, so a peak of 26000 fits in 16 bits.
        const int16_t v = int16_t(std::lround(26000 * kick));
        put16(44 + f * 4, uint16_t(v));
        put16(46 + f * 4, uint16_t(v));
    }
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(file.data()), std::streamsize(file.size()));
    return path;
}

// The scan keeps its state in globals that outlive a single test. The fixture therefore ends any
// run before and after each test, by raising the stop request and taking the one step that carries
// it out.
class AutoScan : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A failed ASSERT in SetUp also keeps the test body from running, so no test goes on
        // without a bound library.
        ASSERT_TRUE(bindTempoLibrary(MIXORA_BIN_DIR "/libtempoprobe.so"));
        std::memset(&ThePlaylist, 0, sizeof ThePlaylist);
        Settings.autoScanEnabled = 1;
        Settings.autoScanSpeed = 10;
        Settings.slowTempoAnalysis = 1;
        AutoScanStopRequest = true;
        autoScanStep();  // start from a clean run
        // Set after the stop step, so that the test starts at the first entry whatever that step
        // did to the position.
        AutoScanPosition = 0;
    }
    void TearDown() override
    {
        AutoScanStopRequest = true;
        autoScanStep();
    }
};

TEST_F(AutoScan, FastReadsTenSlicesAStepAndMeasures128Bpm)
{
    const std::string path = makeBeat("beat128.wav", 128.0, 30.0);
    ASSERT_EQ(importFile(path.c_str(), 0), ImportAdded);
    // A reference into the list, not a copy: the checks below see each change a step makes to the
    // entry.
    const PlaylistEntry& e = ThePlaylist.entries[0];

    autoScanStep();
    // Ten slices of 16384 bytes make one fast step of 163840 bytes.
    EXPECT_EQ(autoScanProgress().bytesRead, 163840u);
    EXPECT_EQ(e.scanning, 1u);
    autoScanStep();
    EXPECT_EQ(autoScanProgress().bytesRead, 2 * 163840u);
    EXPECT_EQ(e.bpm, 0.0);  // 20 slices: not read yet
    EXPECT_GT(e.scanProgress, 0.0);
    autoScanStep();
    EXPECT_EQ(autoScanProgress().slices, 30u);
    // The third step covers slices 21 to 30 and so passes slice 25. The entry shows the same
    // interim tempo as the progress, while the scan is still under way.
    EXPECT_EQ(e.bpm, autoScanProgress().lastTempo);  // read at slice 25

    int steps = 3;
    // The limit of 200 only ends the loop if the tempo never becomes known; the ASSERT after it
    // then reports the failure.
    while (e.bpmKnown == 0 && steps < 200) {
        autoScanStep();
        ++steps;
    }
    ASSERT_EQ(e.bpmKnown, 1u);
    // 30 s of audio is 5292000 bytes, 33 steps of 163840 (the last one finds the end).
    EXPECT_EQ(steps, 33);
    // The tolerance is one percent of 128.
    EXPECT_NEAR(e.bpm, 128.0, 1.28);
    EXPECT_EQ(e.detectedBpm, e.bpm);
    EXPECT_EQ(e.scanning, 0u);
    EXPECT_FALSE(autoScanProgress().scanning);
    // The finished tempo must reach the media pool as well as the play list, or a later import of
    // the same file would not find it there.
    const auto pooled = findPoolRecord(path.c_str());
    ASSERT_TRUE(pooled);
    EXPECT_EQ(pooled->bpmKnown, 1u);
    EXPECT_EQ(pooled->bpm, e.bpm);
    // With every tempo known the walk just cycles.
    autoScanStep();
    // With a single entry the walk wraps straight back to index 0, and no scan starts because its
    // tempo is known.
    EXPECT_EQ(AutoScanPosition, 0u);
    EXPECT_FALSE(autoScanProgress().scanning);
}

TEST_F(AutoScan, SlowReadsOneSliceAndAStopForgetsThePartialAnalysis)
{
    const std::string a = makeBeat("a.wav", 120.0, 4.0);
    const std::string b = makeBeat("b.wav", 120.0, 4.0);
    ASSERT_EQ(importFile(a.c_str(), 0), ImportAdded);
    ASSERT_EQ(importFile(b.c_str(), 1), ImportAdded);
    ThePlaylist.entries[0].bpmKnown = 1;  // stepped over
    autoScanSlow(-1);
    // Passing over an entry with a known tempo uses up a whole step: the position moves to 1, but
    // nothing is read until the next step.
    autoScanStep();
    EXPECT_EQ(AutoScanPosition, 1u);
    EXPECT_FALSE(autoScanProgress().scanning);
    autoScanStep();
    autoScanStep();
    // In slow mode each step reads one slice, so two steps give 32768 bytes.
    EXPECT_EQ(autoScanProgress().bytesRead, 2 * 16384u);
    EXPECT_EQ(ThePlaylist.entries[1].scanning, 1u);

    // Switching off changes the setting at once, but the scan in progress is only dropped by the
    // next step. That step clears the entry's marks and leaves the position where it was.
    autoScanOff();
    EXPECT_EQ(Settings.autoScanEnabled, 0u);
    autoScanStep();  // carries out the stop
    EXPECT_FALSE(autoScanProgress().scanning);
    EXPECT_EQ(ThePlaylist.entries[1].scanning, 0u);
    EXPECT_EQ(ThePlaylist.entries[1].scanProgress, 0.0);
    EXPECT_EQ(AutoScanPosition, 1u);

    autoScanFast(1);  // the current entry's tempo is unknown: scan it from its start
    // Changing to fast also goes through a stop request. The first step below serves it and the
    // second reads the first ten slices, so the total is one step's 163840 bytes and not more.
    EXPECT_TRUE(AutoScanStopRequest.load());
    autoScanStep();
    autoScanStep();
    EXPECT_EQ(autoScanProgress().bytesRead, 163840u);
}

TEST_F(AutoScan, UnreadableFilesAreSkippedAndRetriedAndNothingRunsWithoutTheLibrary)
{
    const std::string good = makeBeat("good.wav", 120.0, 2.0);
    ASSERT_EQ(importFile(good.c_str(), 0), ImportAdded);
    ASSERT_EQ(importFile(makeBeat("gone.wav", 120.0, 2.0).c_str(), 1), ImportAdded);
    // Removed only after the import, so the entry is in the list but its file can no longer be
    // opened.
    std::filesystem::remove(testsupport::homePath("gone.wav"));
    AutoScanPosition = 1;
    autoScanStep();
    // The failed entry is the last one, so the position wraps from 1 to 0. Its tempo stays
    // unknown, which leaves it to be tried again on the next round.
    EXPECT_EQ(AutoScanPosition, 0u);
    EXPECT_EQ(ThePlaylist.entries[1].bpmKnown, 0u);
    EXPECT_EQ(ThePlaylist.entries[1].scanning, 0u);

    ImportBusy = true;  // an import is running: no step
    autoScanStep();
    EXPECT_FALSE(autoScanProgress().scanning);
    ImportBusy = false;

    // The binding is global, so it is saved here and put back at the end; with empty calls a step
    // must do nothing at all.
    const TempoLibraryCalls bound = TempoLibrary;
    TempoLibrary = TempoLibraryCalls{};
    autoScanStep();
    EXPECT_FALSE(autoScanProgress().scanning);
    EXPECT_EQ(ThePlaylist.entries[0].bpmKnown, 0u);
    TempoLibrary = bound;
}

TEST_F(AutoScan, WhatIsNoRegularFileIsNeitherImportedNorScannedAndTheScanGoesOn)
{
    testsupport::HangGuard guard;
    // The vector owns the special files and keeps them until the test ends. Its size before each
    // push also numbers them, so no two share a name.
    std::vector<std::unique_ptr<testsupport::SpecialFile>> specials;
    for (testsupport::SpecialKind kind : testsupport::AllSpecialKinds)
        for (const char* extension : {".wav", ".mp3", ".wma"}) {
            const std::string name = "special" + std::to_string(specials.size()) + extension;
            specials.push_back(std::make_unique<testsupport::SpecialFile>(kind, testsupport::homePath(name).string()));
            ASSERT_TRUE(specials.back()->made());
        }
    for (const auto& special : specials)
        EXPECT_EQ(importFile(special->path().c_str(), 0), ImportUnreadable) << special->path();
    EXPECT_EQ(ThePlaylist.count, 0u);

    // A play list read from a file can still name them: the scan steps over each one.
    for (uint32_t i = 0; i < specials.size(); ++i) {
        PlaylistEntry& e = ThePlaylist.entries[i];
        // importFile has just refused these files, so the entries are filled in by hand. The list
        // was zeroed in SetUp, and copying one byte less than the field holds leaves the path
        // terminated.
        e.present = 1;
        std::strncpy(e.path, specials[i]->path().c_str(), sizeof e.path - 1);
    }
    // The count must be set before the next import, which appends the good file behind the special
    // ones instead of over them.
    ThePlaylist.count = uint32_t(specials.size());
    const std::string good = makeBeat("good.wav", 120.0, 2.0);
    ASSERT_EQ(importFile(good.c_str(), 0), ImportAdded);
    const uint32_t last = ThePlaylist.count - 1;
    // One step per unreadable entry: the position moves on by exactly one each time and no scan is
    // left open, until the good file at the end is reached.
    for (uint32_t i = 0; i < last; ++i) {
        autoScanStep();
        EXPECT_EQ(AutoScanPosition, i + 1) << specials[i]->path();
        EXPECT_EQ(ThePlaylist.entries[i].bpmKnown, 0u);
        EXPECT_EQ(ThePlaylist.entries[i].scanning, 0u);
        EXPECT_FALSE(autoScanProgress().scanning);
    }
    autoScanStep();
    EXPECT_TRUE(autoScanProgress().scanning);
    EXPECT_EQ(ThePlaylist.entries[last].scanning, 1u);
}

}  // namespace

// Each case is one string, split at its first space: "beat.flac -c:a flac" gives the file name
// "beat.flac" and the ffmpeg options "-c:a flac".
TEST_F(AutoScan, TheTempoOfEveryDecodedTypeIsMeasured)
{
    const std::string wav = makeBeat("beat128.wav", 128.0, 20.0);
    for (const char* encoded : {"beat.flac -c:a flac", "beat.ogg -c:a libvorbis", "beat.wav -c:a pcm_s24le"}) {
        SCOPED_TRACE(encoded);
        const std::string name(encoded, std::strchr(encoded, ' '));
        const std::string path = testsupport::homePath(name).string();
        // The ffmpeg tool must be on the path. The source is beat128.wav, so writing beat.wav in
        // the last case doesn't overwrite it.
        ASSERT_EQ(std::system(("ffmpeg -v error -y -i '" + wav + "' " + (std::strchr(encoded, ' ') + 1) + " '" +
                               path + "'")
                                  .c_str()),
                  0);
        // Clearing the list and the position makes each encoded file entry 0 and the next to be
        // scanned.
        std::memset(&ThePlaylist, 0, sizeof ThePlaylist);
        AutoScanPosition = 0;
        ASSERT_EQ(importFile(path.c_str(), 0), ImportAdded);
        const PlaylistEntry& e = ThePlaylist.entries[0];
        for (int steps = 0; e.bpmKnown == 0 && steps < 2000; ++steps)
            autoScanStep();
        ASSERT_EQ(e.bpmKnown, 1u);
        // The same one percent as for the plain WAV: decoding must not shift the measured tempo.
        EXPECT_NEAR(e.bpm, 128.0, 1.28);
    }
}
