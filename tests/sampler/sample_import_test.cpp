/*
 * Imports generated audio files into sampler slots and checks the slot fields, both sample
 * buffers, the memory total and the user dialogs that result. An import passes through a transient
 * .raw file in the samples folder, so many tests finish by checking that none is left. Accepted
 * sound ends up as 16-bit stereo at 44100 Hz, 4 bytes a frame, held once unprocessed and once
 * processed; most expected sizes are derived from that. Refused files must leave the slot empty
 * and its memory released. One further test covers starting and stopping slots by trigger.
 */
#include "sampler/SampleImport.h"
#include "sampler/SamplerTriggers.h"
#include "tests/sampler/sampler_dialogs.h"
#include "tests/sampler/sampler_fixtures.h"
#include "tests/sampler/sampler_test_bank.h"
#include "tests/support/audio_type_files.h"
#include "tests/support/not_regular_files.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>

namespace fs = std::filesystem;
using samplerdialogs::DialogLog;
using samplerfixtures::writeSine;

namespace {

bool noRawFileLeft()
{
    // Looks only at the samples folder itself, not at subfolders. A symbolic link named .raw
    // counts too, since only the entry's name is examined.
    for (const auto& entry : fs::directory_iterator(samplesFolder()))
        if (entry.path().extension() == ".raw")
            return false;
    return true;
}

const int16_t* processed(uint32_t k) { return sampleBuffers[k].processed.load(); }

}  // namespace

using SampleImport = SamplerTest;

TEST_F(SampleImport, ThirtySecondsImportsAndOneFrameMoreIsRefused)
{
    const std::string exact = samplePath("Exact.wav");
    const std::string over = samplePath("Over.wav");
    // 30 * 44100 frames of 4 bytes are 5292000 bytes, the longest sound accepted; the second file
    // exceeds it by a single frame.
    ASSERT_TRUE(writeSine(exact, 44100, 2, 30 * 44100));
    ASSERT_TRUE(writeSine(over, 44100, 2, 30 * 44100 + 1));
    // Has to exist before the imports, since it both records the dialogs and answers them in place
    // of a user.
    DialogLog dialogs;

    ASSERT_TRUE(importSample(0, exact.c_str()));
    EXPECT_EQ(sampleSlot(0).processedBytes.load(), 5292000u);
    EXPECT_EQ(sampleSlot(0).unprocessedBytes, 5292000u);
    EXPECT_TRUE(dialogs.requests.empty());

    EXPECT_FALSE(importSample(1, over.c_str()));
    ASSERT_EQ(dialogs.requests.size(), 1u);
    EXPECT_EQ(dialogs.requests[0].kind, UserDialogKind::Message);
    EXPECT_EQ(dialogs.requests[0].text,
              "Sample length is more than 30 Seconds\n\nPlease choose a file that is up to\n30 seconds in length");
    EXPECT_EQ(dialogs.requests[0].title, " ERROR");
    EXPECT_EQ(sampleSlot(1).loaded.load(), 0u);
    EXPECT_EQ(processed(1), nullptr);
    // The total is doubled because a slot holds an unprocessed and a processed copy. The refused
    // file must not have added anything.
    EXPECT_EQ(sampleBank.sampleMemoryUsed, 2u * 5292000u) << "only slot 1's sound is counted";
    EXPECT_TRUE(noRawFileLeft());
}

TEST_F(SampleImport, ImportFillsTheSlot)
{
    const std::string path = samplePath("Snare Hit.wav");
    ASSERT_TRUE(writeSine(path, 44100, 2, 10000, 440.0, 9000.0));
    // Values that differ from the defaults, set before the import, show that it resets the
    // parameters instead of keeping those of an earlier sound.
    sampleSlot(2).volume = 0.3;
    sampleSlot(2).filterType = 2;
    sampleSlot(2).tiePitch = 0;
    ASSERT_TRUE(importSample(2, path.c_str()));
    const SampleSlot& s = sampleSlot(2);
    EXPECT_EQ(s.loaded.load(), 1u);
    EXPECT_EQ(s.sounding.load(), 0u);
    EXPECT_STREQ(s.name, "Snare Hit");
    EXPECT_STREQ(s.sourcePath, path.c_str());
    EXPECT_EQ(std::string(s.rawPath), samplesFolder() + "Snare Hit.raw");
    // 10000 stereo frames make 40000 bytes, or 20000 single samples, which is where endIndex
    // stands.
    EXPECT_EQ(s.processedBytes.load(), 40000u);
    EXPECT_EQ(s.endIndex.load(), 20000u);
    EXPECT_EQ(double(s.volume), 1.0);
    EXPECT_EQ(s.filterType, 0u);
    EXPECT_EQ(s.tiePitch, 1u);
    EXPECT_EQ(double(s.pan), 0.5);
    EXPECT_EQ(double(s.cutoff), 7000.0);
    // normalised: both buffers hold the same sound, whose loudest frame sums to ~65535
    const int16_t* a = sampleBuffers[2].unprocessed.load();
    const int16_t* b = processed(2);
    // The peak is taken per frame as |left| + |right|. Both channels carry the same sine, so each
    // has to reach at least 32765 of 32767 for the sum to pass 65530, although the file peaks at
    // only 9000.
    int peak = 0;
    for (uint32_t i = 0; i < 20000; i += 2) {
        ASSERT_EQ(a[i], b[i]);
        peak = std::max(peak, std::abs(a[i]) + std::abs(a[i + 1]));
    }
    EXPECT_GE(peak, 65530);
    EXPECT_TRUE(noRawFileLeft());
}

TEST_F(SampleImport, HalfRateMonoBecomesFullRateStereoOfTheSameDuration)
{
    const std::string path = samplePath("Low.wav");
    ASSERT_TRUE(writeSine(path, 22050, 1, 22050, 100.0));  // one second
    ASSERT_TRUE(importSample(0, path.c_str()));
    // One second stays one second: 22050 mono frames become 44100 stereo frames of 4 bytes, 176400
    // bytes in all.
    EXPECT_EQ(sampleSlot(0).processedBytes.load(), 44100u * 4);
    const int16_t* s = processed(0);
    for (uint32_t f = 0; f < 44100; f += 97)
        ASSERT_EQ(s[2 * f], s[2 * f + 1]) << "mono is copied to both channels";
    // still a 100 Hz wave: one cycle is 441 output frames
    EXPECT_GT(s[2 * 110], 30000);   // a quarter cycle in
    // Samples are interleaved, so frame f has its left sample at 2 * f. A quarter of 441 frames is
    // about 110 and three quarters about 331, and normalising lifts the file's peak of 12000
    // beyond 30000.
    EXPECT_LT(s[2 * 331], -30000);  // three quarters in
}

TEST_F(SampleImport, ImportOverALoadedSlotReleasesTheOldSoundFirst)
{
    const std::string longer = samplePath("Long.wav");
    const std::string shorter = samplePath("Short.wav");
    const std::string other = samplePath("Other.wav");
    ASSERT_TRUE(writeSine(longer, 44100, 2, 40000));
    ASSERT_TRUE(writeSine(shorter, 44100, 2, 5000));
    ASSERT_TRUE(writeSine(other, 44100, 2, 3000));
    ASSERT_TRUE(importSample(4, other.c_str()));
    ASSERT_TRUE(importSample(3, longer.c_str()));
    // Marked as sounding so the import has to stop a slot that is in use before it replaces the
    // sound.
    sampleSlot(3).sounding = 1;
    ASSERT_TRUE(importSample(3, shorter.c_str()));
    // Short.wav takes 5000 * 4 = 20000 bytes and Other.wav 3000 * 4 = 12000, each held twice. The
    // 160000 bytes of Long.wav must be gone from the total, and slot 4 must be unaffected.
    EXPECT_EQ(sampleBank.sampleMemoryUsed, 2u * 20000u + 2u * 12000u);
    EXPECT_EQ(sampleSlot(3).sounding.load(), 0u);
    EXPECT_STREQ(sampleSlot(3).name, "Short");

    // a failed import over a loaded slot leaves it empty and its memory released
    ASSERT_FALSE(importSample(3, samplePath("Missing.wav").c_str()));
    EXPECT_EQ(sampleSlot(3).loaded.load(), 0u);
    EXPECT_EQ(sampleBank.sampleMemoryUsed, 2u * 12000u);
}

TEST_F(SampleImport, UnreadableFilesLeaveTheSlotEmptyWithoutAMessage)
{
    // A fixed seed gives the same noise on each run, so a failure can be repeated.
    std::mt19937 random(7);
    std::vector<char> noise(70000);
    for (char& c : noise)
        c = char(random());
    // The stream is a temporary that closes at the end of the statement, so the data is on disk
    // before the import reads it.
    std::ofstream(samplePath("Noise.wav"), std::ios::binary).write(noise.data(), std::streamsize(noise.size()));
    std::ofstream(samplePath("Noise.mp3"), std::ios::binary).write(noise.data(), std::streamsize(noise.size()));
    std::ofstream(samplePath("Notes.txt")) << "not audio";
    ASSERT_TRUE(writeSine(samplePath("Tiny.wav"), 44100, 2, 500));  // under 2048 data bytes
    DialogLog dialogs;
    // Noise under two extensions, plain text, too little data and an absent file all have to fail
    // in the same quiet way; only the over-long sound in the first test brings up a message.
    for (const char* name : {"Noise.wav", "Noise.mp3", "Notes.txt", "Tiny.wav", "Missing.wav"}) {
        EXPECT_FALSE(importSample(0, samplePath(name).c_str())) << name;
        EXPECT_EQ(sampleSlot(0).loaded.load(), 0u) << name;
    }
    EXPECT_TRUE(dialogs.requests.empty());
    EXPECT_EQ(sampleBank.sampleMemoryUsed, 0u);
    EXPECT_TRUE(noRawFileLeft());
}

TEST_F(SampleImport, WhatIsNoRegularFileIsRefusedAndTheNextImportWorks)
{
    testsupport::HangGuard guard;
    ASSERT_TRUE(writeSine(samplePath("Kick.wav"), 44100, 2, 4000));
    DialogLog dialogs;
    for (testsupport::SpecialKind kind : testsupport::AllSpecialKinds) {
        for (const char* name : {"Special.wav", "Special.mp3", "Special.wma"}) {
            // Made afresh for each pass under an audio extension, so the name alone gives no
            // reason to refuse it.
            testsupport::SpecialFile special(kind, samplePath(name));
            ASSERT_TRUE(special.made());
            EXPECT_FALSE(importSample(0, special.path().c_str())) << testsupport::specialKindName(kind) << name;
            EXPECT_EQ(sampleSlot(0).loaded.load(), 0u);
            // A normal import directly after each refusal shows that the refusal left nothing
            // behind that blocks the next one. From the second pass on, this also replaces a
            // loaded slot.
            ASSERT_TRUE(importSample(1, samplePath("Kick.wav").c_str()));
        }
    }
    EXPECT_TRUE(dialogs.requests.empty());
    EXPECT_TRUE(noRawFileLeft());
}

TEST_F(SampleImport, ALinkPlacedAtTheTransientFileIsNotWrittenThrough)
{
    const std::string victim = samplePath("victim.txt");
    std::ofstream(victim) << "keep me";
    // The transient file is named after the source, so Snare.wav leads to Snare.raw. The link must
    // be in place before the import for it to meet one there.
    const std::string raw = samplesFolder() + "Snare.raw";
    ASSERT_EQ(::symlink(victim.c_str(), raw.c_str()), 0);
    ASSERT_TRUE(writeSine(samplePath("Snare.wav"), 44100, 2, 4000));

    ASSERT_TRUE(importSample(0, samplePath("Snare.wav").c_str()));
    EXPECT_EQ(sampleSlot(0).unprocessedBytes, 4000u * 4u);
    std::ifstream in(victim);
    std::string kept((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(kept, "keep me");
    // The link itself must be gone as well, since its own name ends in .raw.
    EXPECT_TRUE(noRawFileLeft());
}

TEST_F(SampleImport, FileNameIsFoundRegardlessOfLetterCase)
{
    ASSERT_TRUE(writeSine(samplePath("123_HitIt.wav"), 44100, 2, 4000));
    ASSERT_TRUE(writeSine(samplePath("LetTheBassKick.WAV"), 44100, 2, 4000));
    const std::string asStored = samplePath("123_hitIt.wav");
    // The file on disk is 123_HitIt.wav. The import finds it under the other spelling, yet the
    // slot's path and name follow the spelling it was given.
    ASSERT_TRUE(importSample(0, asStored.c_str()));
    EXPECT_STREQ(sampleSlot(0).sourcePath, asStored.c_str()) << "the bank's path is kept as given";
    EXPECT_STREQ(sampleSlot(0).name, "123_hitIt");
    ASSERT_TRUE(importSample(1, samplePath("LetTheBassKick.wav").c_str()));
}

TEST_F(SampleImport, MediaFilesDecodeThroughTheRuntime)
{
    // an MP3 made by the LAME command-line encoder from a WAV fixture
    const std::string wav = samplePath("Tone.wav");
    const std::string mp3 = samplePath("Tone.mp3");
    ASSERT_TRUE(writeSine(wav, 44100, 2, 44100));
    // The quotes keep each path a single argument even if the folder name contains spaces.
    const std::string command = "lame --quiet -b 128 '" + wav + "' '" + mp3 + "'";
    if (std::system(command.c_str()) != 0)
        GTEST_SKIP() << "lame is not installed";
    ASSERT_TRUE(importSample(5, mp3.c_str()));
    const uint32_t bytes = sampleSlot(5).processedBytes.load();
    // a second of audio plus the encoder's delay and padding
    EXPECT_GE(bytes, 44100u * 4);
    // 48000 frames leave room for 3900 frames beyond the second of audio.
    EXPECT_LT(bytes, 48000u * 4);
    EXPECT_STREQ(sampleSlot(5).name, "Tone");
}

TEST_F(SampleImport, TriggersStartStopAndRestart)
{
    ASSERT_TRUE(writeSine(samplePath("Kick.wav"), 44100, 2, 4000));
    ASSERT_TRUE(importSample(0, samplePath("Kick.wav").c_str()));
    ASSERT_TRUE(importSample(7, samplePath("Kick.wav").c_str()));
    SampleSlot& s = sampleSlot(0);
    // A start other than zero tells a return to startIndex apart from a plain reset to 0.
    s.startIndex = 10;

    toggleSlot(0);
    EXPECT_EQ(s.sounding.load(), 1u);
    EXPECT_EQ(s.playIndex.load(), 10u);
    s.playIndex = 500;  // the render has played on
    toggleSlot(0);
    EXPECT_EQ(s.sounding.load(), 0u) << "pressing a sounding trigger stops it";
    EXPECT_EQ(s.playIndex.load(), 10u);
    toggleSlot(0);
    EXPECT_EQ(s.sounding.load(), 1u) << "pressing it again restarts it";
    EXPECT_EQ(s.playIndex.load(), 10u);

    // F1 to F8 always restart; empty slots stay silent
    s.playIndex = 800;
    // Unlike toggleSlot, this keeps a sounding slot sounding and only moves it back to startIndex.
    triggerSlot(0);
    EXPECT_EQ(s.sounding.load(), 1u);
    EXPECT_EQ(s.playIndex.load(), 10u);
    triggerSlot(3);
    EXPECT_EQ(sampleSlot(3).sounding.load(), 0u);
    toggleSlot(3);
    EXPECT_EQ(sampleSlot(3).sounding.load(), 0u);
    triggerSlot(7);
    EXPECT_EQ(sampleSlot(7).sounding.load(), 1u);

    stopAllSlots();
    for (uint32_t k = 0; k < kSampleSlots; ++k)
        EXPECT_EQ(sampleSlot(k).sounding.load(), 0u) << k;
}

TEST_F(SampleImport, EveryAudioTypeImportsUnderItsNameWithItsLength)
{
    for (const audiotypes::AudioTypeCase& c : audiotypes::audioTypeCases()) {
        SCOPED_TRACE(c.name);
        // The sources lie in a subfolder while rawPath is expected directly in the samples folder,
        // so the transient file's place cannot come from the source's folder.
        const std::string path = audiotypes::makeFile(c, fs::path(samplesFolder()) / "sources");
        ASSERT_FALSE(path.empty());
        ASSERT_TRUE(importSample(3, path.c_str()));
        const SampleSlot& s = sampleSlot(3);
        EXPECT_EQ(s.loaded.load(), 1u);
        const std::string name = fs::path(path).stem().string();
        EXPECT_EQ(std::string(s.name), name) << "the extension goes with its dot, whatever its length";
        EXPECT_EQ(std::string(s.rawPath), samplesFolder() + name + ".raw");
        // 44100 frames of 4 bytes make 176400 bytes a second. The tolerance of 0.05 seconds, 2205
        // frames, allows for formats that do not keep the exact length.
        const double seconds = s.processedBytes.load() / 176400.0;
        EXPECT_NEAR(seconds, double(audiotypes::SourceFrames) / audiotypes::SourceRate, 0.05);
        EXPECT_TRUE(noRawFileLeft());
    }
}
