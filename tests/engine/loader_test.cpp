// The deck loader over real files made here: WAV through our writer, MP3 through lame, WMA
// through our WMA writer; decoding, sizes, progressive play, cancel and reload, markers and
// the tempo clamp.
#include "engine/ShellServices.h"
#include "tests/engine/audio_fixtures.h"
#include "tests/engine/deck_fixture.h"
#include "tests/support/not_regular_files.h"
#include "tests/support/test_home.h"

#include "engine/AudioDevices.h"
#include "engine/DeckLoader.h"
#include "engine/EngineFlags.h"
#include "engine/MediaInfo.h"
#include "engine/MixerState.h"
#include "engine/Render.h"
#include "engine/VirtualAudio.h"
#include "engine/WavFile.h"

#include <chrono>
#include <thread>

#include <cmath>
#include <cstdio>
#include <numbers>

using decktest::seen;

namespace {

// Audio files are written to the test home, loaded with loadDeck or loadOntoDeck on the test's own
// thread, and the shared deck state is checked once the call returns. To act in the middle of a
// load, a test sets seen().onPump, which the loader runs between pieces of decoding; from there it
// renders, asks for another load, requests exit or shortens the file. Deck sizes and positions are
// bytes of 44100 Hz 16-bit stereo, 176400 a second, whatever the source format. Messages, lamps
// and pump counts are read back from seen().
std::string home(const char* name)
{
    return testsupport::homePath(name).string();
}

// An 8-bit or 16-bit WAV of any rate and channel count with `frames` frames of a 220 Hz
// sine (8-bit samples are unsigned around 128).
std::string makeWav(const char* name, uint32_t rate, uint16_t bits, uint16_t channels, uint32_t frames)
{
    const std::string path = home(name);
    EXPECT_TRUE(createWav(path.c_str(), rate, bits, channels));
    // Append mode puts the samples behind what createWav has already written.
    std::FILE* f = std::fopen(path.c_str(), "ab");
    for (uint32_t i = 0; i < frames; ++i) {
        const double s = std::sin(2.0 * std::numbers::pi * 220.0 * i / rate);
        for (uint16_t c = 0; c < channels; ++c) {
            if (bits == 8) {
                // The result stays between 28 and 228, so the cast to a byte cannot wrap.
                const uint8_t b = uint8_t(128 + int(s * 100.0));
                std::fwrite(&b, 1, 1, f);
            } else {
                const int16_t v = int16_t(s * 12000.0);
                std::fwrite(&v, 2, 1, f);
            }
        }
    }
    // finishWav gets only the path, so the samples still buffered in the stream must reach the
    // file before it runs.
    std::fclose(f);
    EXPECT_TRUE(finishWav(path.c_str()));
    return path;
}

// 44100 Hz stereo: silence with loud 60 Hz bursts of 50 ms starting at the given seconds.
std::vector<int16_t> bassHits(double seconds, std::initializer_list<double> hits)
{
    std::vector<int16_t> v(size_t(seconds * 44100.0) * 2, 0);
    for (double at : hits) {
        const size_t first = size_t(at * 44100.0);
        // 2205 frames are 50 ms, three whole periods of 60 Hz, so a burst starts and ends close to
        // zero without a click. The second condition cuts off a burst that would run past the end.
        for (size_t i = 0; i < 2205 && first + i < v.size() / 2; ++i) {
            const auto s = int16_t(30000.0 * std::sin(2.0 * std::numbers::pi * 60.0 * double(i) / 44100.0));
            v[2 * (first + i)] = v[2 * (first + i) + 1] = s;
        }
    }
    return v;
}

class LoaderTest : public decktest::DeckTest {};

}  // namespace

TEST_F(LoaderTest, WavSizesFollowRateChannelsAndSampleSize)
{
    struct Case {
        uint32_t rate;
        uint16_t bits, channels;
        uint32_t frames;
    } cases[] = {{22050, 8, 1, 22050}, {44100, 16, 2, 30000}, {11025, 16, 1, 5000}, {48000, 8, 2, 12345}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rate);
        const std::string path = makeWav("case.wav", c.rate, c.bits, c.channels, c.frames);
        loadDeck(decks[DeckA], path.c_str(), DeckA);
        const uint32_t blockAlign = c.bits / 8 * c.channels;
        const double data = double(c.frames) * blockAlign;
        // The size is scaled to the deck format, cut to whole 4-byte frames, and one more frame is
        // added. For 12345 frames of 48000 Hz 8-bit stereo: 24690 * 0.91875 * 2 = 45367.875, cut
        // to 45364, plus 4 gives 45368.
        const double wanted = std::floor(std::trunc(data * (44100.0 / c.rate) * (4.0 / blockAlign)) / 4.0) * 4.0 + 4.0;
        EXPECT_EQ(decks[DeckA].pcmBytes.load(), uint32_t(wanted));
        // The overview takes 232 bytes for 352800 bytes of audio, which is two seconds; 45368
        // bytes of audio give 29.
        EXPECT_EQ(decks[DeckA].overviewBytes.load(), uint32_t(std::trunc(wanted / 352800.0 * 232.0)));
        EXPECT_EQ(decks[DeckA].endPos.load(), wanted);
        EXPECT_TRUE(decks[DeckA].loadComplete.load());
        EXPECT_TRUE(decks[DeckA].hasAudio.load());
        EXPECT_FALSE(decks[DeckA].loading.load());
    }
    // 22050 Hz mono 8-bit: data size x 2 x 4, plus 4.
    const std::string path = makeWav("mono8.wav", 22050, 8, 1, 22050);
    loadDeck(decks[DeckB], path.c_str(), DeckB);
    EXPECT_EQ(decks[DeckB].pcmBytes.load(), 22050u * 8u + 4u);
    EXPECT_EQ(decks[DeckB].sourceRate.load(), 22050u);
    EXPECT_EQ(decks[DeckB].sourceFormat.load(), 1u | (1u << 16));
    // The converted sine reaches the buffer: 8-bit 100 steps become about 25600 per channel.
    const int16_t* pcm = decks[DeckB].pcm.load();
    int peak = 0;
    // This covers 44100 samples, the first half second of the converted stereo audio.
    for (uint32_t i = 0; i < 22050u * 2; ++i)
        peak = std::max(peak, int(pcm[i]));
    // One 8-bit step becomes 256, so the tolerance of 600 is a little over two source steps.
    EXPECT_NEAR(peak, 100 * 256, 600);
    // The last column closes only when the whole buffer is decoded; the WAV rule adds 4 bytes.
    EXPECT_GE(seen().liveColumns[DeckB], 347);
}

TEST_F(LoaderTest, Mp3OfThreeMinutesTwentyPointNineLoadsAsTwoHundredSeconds)
{
    const std::string wav = home("long.wav");
    ASSERT_TRUE(fixtures::writeWav(wav, fixtures::sweep(size_t(200.9 * 44100), 44100), 44100, 2));
    const std::string mp3 = home("long.mp3");
    ASSERT_TRUE(fixtures::encodeMp3(wav, mp3, 64, "Long Song", "Some Artist"));
    MediaInfo info;
    ASSERT_TRUE(readMediaInfo(mp3.c_str(), info));
    // The duration counts units of 100 ns. The division drops the 0.9 second, and the sizes below
    // rest on the 200 that remains.
    ASSERT_EQ(info.duration / 10000000, 200);

    loadDeck(decks[DeckA], mp3.c_str(), DeckA);
    const Deck& d = decks[DeckA];
    // 200 whole seconds * 176400 = 35280000, without the extra 4 bytes a WAV gets.
    EXPECT_EQ(d.pcmBytes.load(), 35280000u);
    EXPECT_EQ(d.endPos.load(), 35280000.0);
    EXPECT_EQ(d.overviewBytes.load(), uint32_t(std::trunc(35280000.0 / 352800.0 * 232.0)));
    EXPECT_TRUE(d.loadComplete.load());
    // Decoded audio is in the buffer near the end, and the overview saw the sweep.
    const int16_t* pcm = d.pcm.load();
    int peak = 0;
    // Byte offsets are halved to index 16-bit samples; the range is the last 280000 bytes, about
    // 1.6 seconds.
    for (uint32_t i = 35000000 / 2; i < 35280000 / 2; ++i)
        peak = std::max(peak, int(pcm[i]));
    EXPECT_GT(peak, 5000);
    EXPECT_GE(d.loadedBytes.load(), 35280000.0);
    // rfind with position 0 tests only the start of the text, so whatever follows the artist and
    // title may vary.
    EXPECT_EQ(seen().trackText[DeckA].rfind("  Some Artist     Long Song     ", 0), 0u);
    EXPECT_GT(seen().progressCalls, 10);
}

TEST_F(LoaderTest, WmaFromOurWriterLoadsWholeSeconds)
{
    const std::string wma = home("song.wma");
    ASSERT_TRUE(fixtures::writeWma(wma, fixtures::sweep(44100 * 6 + 1000, 44100), 128, "Wma Title", "Wma Artist"));
    MediaInfo info;
    ASSERT_TRUE(readMediaInfo(wma.c_str(), info));
    loadDeck(decks[DeckB], wma.c_str(), DeckB);
    const Deck& d = decks[DeckB];
    // The size is taken from the duration the file itself reports, since an encoder may pad the
    // audio. The integer division comes first, so a part of a second adds nothing.
    EXPECT_EQ(d.pcmBytes.load(), uint32_t(info.duration / 10000000) * 176400u);
    EXPECT_TRUE(d.loadComplete.load());
    const int16_t* pcm = d.pcm.load();
    int peak = 0;
    for (uint32_t i = 0; i < d.pcmBytes.load() / 2; ++i)
        peak = std::max(peak, int(pcm[i]));
    EXPECT_GT(peak, 8000);
    char path[kDeckPathBytes];
    readDeckPath(d, path);
    EXPECT_EQ(std::string(path), wma);
}

TEST_F(LoaderTest, DeckSoundsBeforeTheLoadFinishes)
{
    const std::string path = makeWav("early.wav", 44100, 16, 2, 44100 * 20);
    bool heard = false;
    double loadedWhenHeard = 0.0;
    // This runs inside loadDeck below, on the same thread, and captures the test's locals by
    // reference.
    seen().onPump = [&] {
        Deck& d = decks[DeckA];
        // Waits until the deck plays and 200000 bytes, a little over a second, are decoded; once
        // sound has been heard it does nothing more.
        if (heard || !d.hasAudio.load() || !d.playing.load() || d.loadedBytes.load() < 200000.0)
            return;
        // The motor is up to speed; the render plays the part already decoded.
        d.speed = 1.0;
        // The smoothed rate is set along with the speed, so the single block rendered here does
        // not have to wait for it to catch up.
        renderState.deck[DeckA].rateSmooth = 1.0;
        std::vector<int16_t> block(4096);
        // The length is in bytes: 4096 samples of 2 bytes are 8192.
        renderBlock(block.data(), 8192);
        for (int16_t s : block)
            heard = heard || s != 0;
        loadedWhenHeard = d.loadedBytes.load();
        EXPECT_TRUE(d.loading.load());
    };
    // With the auxiliary input off, a non-zero sample cannot have come from there.
    mixer.auxInOn = 0;
    loadDeck(decks[DeckA], path.c_str(), DeckA);
    EXPECT_TRUE(heard);
    EXPECT_LT(loadedWhenHeard, double(decks[DeckA].pcmBytes.load()) / 2.0);
    EXPECT_EQ(mixer.toneArm[DeckA].load(), 0.54);
    EXPECT_TRUE(seen().lamps[43]);
}

TEST_F(LoaderTest, CueRegionOneOnLoadKeepsTheDeckStopped)
{
    engineOptions.cueRegion1OnLoad = 1;
    // The deck is playing beforehand, so the load itself has to stop it for the checks to hold.
    decks[DeckA].playing = 1;
    const std::string path = makeWav("cue.wav", 44100, 16, 2, 44100 * 3);
    loadDeck(decks[DeckA], path.c_str(), DeckA);
    EXPECT_FALSE(decks[DeckA].playing.load());
    EXPECT_FALSE(seen().lamps[43]);
}

TEST_F(LoaderTest, SecondLoadCancelsTheFirstAndThenLoadsTheSecond)
{
    const std::string first = makeWav("first.wav", 44100, 16, 2, 44100 * 10);
    const std::string second = makeWav("second.wav", 22050, 16, 2, 22050 * 2);
    bool asked = false;
    seen().onPump = [&] {
        if (!asked && decks[DeckA].loadedBytes.load() > 100000.0) {
            asked = true;
            // A request made while the deck is loading does not load at once: it parks the path
            // and sets cancelLoad, and the running load then stops by itself.
            loadOntoDeck(DeckA, second.c_str());
            EXPECT_TRUE(decks[DeckA].cancelLoad.load());
        }
    };
    loadOntoDeck(DeckA, first.c_str());
    // If the first load had finished before the hook acted, the checks below would describe an
    // ordinary load, so the test ends here.
    ASSERT_TRUE(asked);
    // The first load has stopped: silent, empty, not complete, cancel honoured.
    Deck& d = decks[DeckA];
    EXPECT_FALSE(d.hasAudio.load());
    EXPECT_FALSE(d.loading.load());
    EXPECT_FALSE(d.loadComplete.load());
    EXPECT_FALSE(d.cancelLoad.load());
    EXPECT_EQ(d.pcm.load(), nullptr);
    EXPECT_EQ(seen().trackText[DeckA], "");

    // The idle work sees the parked path once, and command 777 loads it.
    seen().onPump = nullptr;
    // Taking the pending load also clears it, so the same request cannot start two loads.
    ASSERT_TRUE(takePendingLoad(DeckA));
    EXPECT_FALSE(takePendingLoad(DeckA));
    loadPendingPath(DeckA);
    char path[kDeckPathBytes];
    readDeckPath(d, path);
    EXPECT_EQ(std::string(path), second);
    EXPECT_TRUE(d.loadComplete.load());
    // Two seconds at 22050 Hz are 44100 frames of 4 bytes; doubling the rate makes 352800, plus 4.
    EXPECT_EQ(d.pcmBytes.load(), 22050u * 2u * 4u * 2u + 4u);
}

TEST_F(LoaderTest, ExitDuringTheLoadStopsItLikeACancel)
{
    const std::string path = makeWav("exit.wav", 44100, 16, 2, 44100 * 5);
    seen().onPump = [] {
        if (decks[DeckB].loadedBytes.load() > 50000.0)
            ExitRequested = 1;
    };
    loadDeck(decks[DeckB], path.c_str(), DeckB);
    // The flag is global and would stop later loads as well, so it is cleared before anything else
    // is checked.
    ExitRequested = 0;
    EXPECT_FALSE(decks[DeckB].hasAudio.load());
    EXPECT_FALSE(decks[DeckB].loadComplete.load());
    EXPECT_NE(decks[DeckB].overview.load(), nullptr);  // kept until the next load
}

TEST_F(LoaderTest, BassHitsCloserThanTheHoldOffMakeOneMarker)
{
    struct Case {
        std::initializer_list<double> hits;
        uint32_t markers;
    };
    // The count includes the marker at the start of the track, so silence gives 1. Hits 0.2 s
    // apart merge into one marker, while hits 0.5 s apart keep one each.
    const Case cases[] = {{{0.5, 0.7}, 2}, {{0.5, 1.0}, 3}, {{}, 1}};
    for (const Case& c : cases) {
        const std::string path = home("hits.wav");
        ASSERT_TRUE(fixtures::writeWav(path, bassHits(2.0, c.hits), 44100, 2));
        loadDeck(decks[DeckA], path.c_str(), DeckA);
        const Deck& d = decks[DeckA];
        // An assertion that stops the test, because the loop below indexes the markers and walks
        // the hits by this count.
        ASSERT_EQ(d.markerCount.load(), c.markers);
        EXPECT_EQ(d.markers.load()[0].load(), 0u);
        // Each marker lies within the first 20 ms of its hit.
        auto hit = c.hits.begin();
        for (uint32_t m = 1; m < c.markers; ++m, ++hit) {
            // Markers are byte positions; 88200 / 176400 is 0.5 s.
            const double at = d.markers.load()[m].load() / 176400.0;
            EXPECT_GE(at, *hit);
            EXPECT_LT(at, *hit + 0.02);
        }
    }
}

TEST_F(LoaderTest, TempoOutsideTwentyToTwoHundredFiftyBecomesOneHundredTwenty)
{
    // Static, so that the lambdas can reach it without capturing; the loop below changes the value
    // between loads.
    static double poolTempo = 0.0;
    shellServices.findPoolTempo = [](const char*, double& bpm, bool& known) {
        bpm = poolTempo;
        known = true;
        return true;
    };
    static int added = 0;
    shellServices.addPoolRecord = [](const MediaInfo&, double) { added += 1; };
    const std::string path = makeWav("tempo.wav", 44100, 16, 2, 44100);
    struct Case {
        // Both limits belong to the range: 20.0 and 250.0 are kept, while 19.99 and 260.0 fall
        // back to 120.
        double given, ends;
    } cases[] = {{260.0, 120.0}, {250.0, 250.0}, {20.0, 20.0}, {19.99, 120.0}, {128.5, 128.5}};
    for (const Case& c : cases) {
        poolTempo = c.given;
        loadDeck(decks[DeckA], path.c_str(), DeckA);
        EXPECT_EQ(decks[DeckA].bpm.load(), c.ends) << c.given;
    }
    EXPECT_EQ(added, 0);  // known files are not added again
}

TEST_F(LoaderTest, PlaylistEntryGivesTempoAndRegions)
{
    shellServices.playlistEntry = [](uint32_t index, DeckEntryInfo& e) {
        // Other indexes are refused, so the tempo and regions below can only come through if the
        // deck's playlistIndex was passed on.
        if (index != 7)
            return false;
        e.bpm = 133.0;
        e.bpmKnown = true;
        for (int r = 0; r < 5; ++r) {
            e.regions[r][0] = 1000000 * r;
            e.regions[r][1] = 1000000 * r + 500000;
        }
        return true;
    };
    const std::string path = makeWav("entry.wav", 44100, 16, 2, 44100);
    decks[DeckB].fromPlaylist = 1;
    decks[DeckB].playlistIndex = 7;
    loadDeck(decks[DeckB], path.c_str(), DeckB);
    EXPECT_EQ(decks[DeckB].bpm.load(), 133.0);
    EXPECT_EQ(decks[DeckB].regions[3].start.load(), 3000000);
    EXPECT_EQ(decks[DeckB].regions[3].end.load(), 3500000);

    // Not from the play list: every region is the whole track.
    decks[DeckB].fromPlaylist = 0;
    loadDeck(decks[DeckB], path.c_str(), DeckB);
    // Regions are kept in their own units, so the deck's byte size is converted and truncated in
    // the same way before comparing.
    const int64_t whole = int64_t(std::trunc(double(decks[DeckB].pcmBytes.load()) * kUnitsPerByte));
    for (const DeckRegion& r : decks[DeckB].regions) {
        EXPECT_EQ(r.start.load(), 0);
        EXPECT_EQ(r.end.load(), whole);
    }
    // No tempo library bound and nothing known: 0 before the clamp, so 120.
    EXPECT_EQ(decks[DeckB].bpm.load(), 120.0);
}

TEST_F(LoaderTest, UnreadableFilesAreReportedAndLeaveTheDeckAlone)
{
    const std::string good = makeWav("good.wav", 44100, 16, 2, 44100);
    loadDeck(decks[DeckA], good.c_str(), DeckA);
    // The pointer is kept to show that a failed load neither frees nor replaces the buffer of the
    // track already on the deck.
    const int16_t* pcm = decks[DeckA].pcm.load();

    const std::string garbage = home("noise.mp3");
    ASSERT_TRUE(fixtures::writeBytes(garbage, std::vector<uint8_t>(5000, 0x5A)));
    const std::string truncated = home("cut.wav");
    std::vector<uint8_t> header = fixtures::readBytes(good);
    // 30 bytes end inside the 44-byte WAV header, so there is no data chunk to find.
    header.resize(30);
    ASSERT_TRUE(fixtures::writeBytes(truncated, header));
    for (const std::string& bad : {garbage, truncated, home("missing.wma")}) {
        seen().messages.clear();
        loadDeck(decks[DeckA], bad.c_str(), DeckA);
        ASSERT_EQ(seen().messages.size(), 1u) << bad;
        EXPECT_EQ(seen().messages[0].caption, " Track Not Loaded");
        // The message names the file without its folder.
        const std::string name = bad.substr(bad.rfind('/') + 1);
        EXPECT_EQ(seen().messages[0].text,
                  name + "\n\nBelow are Possible Reasons:\n\n1. The File Format is Incorrect\n2. The File Data is "
                         "Corrupted\n3. The File has Copy-Protection\n4. The Path is Incorrect\n5. The File Has been "
                         "Removed");
        EXPECT_EQ(decks[DeckA].pcm.load(), pcm);
        EXPECT_TRUE(decks[DeckA].hasAudio.load());
        char path[kDeckPathBytes];
        readDeckPath(decks[DeckA], path);
        EXPECT_EQ(std::string(path), good);
    }
}

TEST_F(LoaderTest, WhatIsNoRegularFileIsNotLoadedAndTheDeckLoadsOnAfterwards)
{
    testsupport::HangGuard guard;
    const std::string good = makeWav("good.wav", 44100, 16, 2, 44100);
    for (testsupport::SpecialKind kind : testsupport::AllSpecialKinds) {
        for (const char* name : {"special.wav", "special.mp3", "special.wma"}) {
            testsupport::SpecialFile special(kind, home(name));
            ASSERT_TRUE(special.made());
            seen().messages.clear();
            loadDeck(decks[DeckA], special.path().c_str(), DeckA);
            ASSERT_EQ(seen().messages.size(), 1u) << testsupport::specialKindName(kind) << " " << name;
            EXPECT_EQ(seen().messages[0].caption, " Track Not Loaded");
            EXPECT_FALSE(decks[DeckA].loading.load());
            // A good load after each refusal shows that the deck was not left marked as loading or
            // otherwise stuck.
            loadDeck(decks[DeckA], good.c_str(), DeckA);
            EXPECT_TRUE(decks[DeckA].loadComplete.load()) << testsupport::specialKindName(kind) << " " << name;
        }
    }
}

TEST_F(LoaderTest, AFileThatShrinksWhileItLoadsEndsWhereItsDataEnds)
{
    const std::string path = makeWav("shrinking.wav", 44100, 16, 2, 44100 * 10);
    const off_t cut = 44 + 44100 * 4;  // one second left
    bool shrunk = false;
    seen().onPump = [&] {
        // The cut comes early, with the load well short of the one second that stays in the file.
        if (!shrunk && decks[DeckA].loadedBytes.load() > 10000.0) {
            shrunk = true;
            // A fatal assertion is allowed in this lambda because it returns nothing.
            ASSERT_EQ(truncate(path.c_str(), cut), 0);
        }
    };
    loadDeck(decks[DeckA], path.c_str(), DeckA);
    ASSERT_TRUE(shrunk);
    Deck& d = decks[DeckA];
    EXPECT_FALSE(d.loading.load());
    // What was read is kept (at least the second still in the file); nothing beyond the
    // cut was read, so the rest of the deck's buffer stays silent.
    const uint32_t bytes = d.pcmBytes.load();
    // The size still follows the ten seconds found when the load began; the shorter file does not
    // shrink the buffer.
    ASSERT_EQ(bytes, 44100u * 10u * 4u + 4u);
    const int16_t* pcm = d.pcm.load();
    ASSERT_NE(pcm, nullptr);
    const size_t lastRead = size_t(d.loadedBytes.load()) / 2;
    EXPECT_GE(lastRead, size_t(cut - 44) / 2);
    // The margin of 65536 samples allows for audio that was already read when the file was cut.
    EXPECT_LE(lastRead, size_t(cut - 44) / 2 + 65536);
    // Stops at the first sample that is not silent instead of reporting a failure for each one.
    for (size_t i = lastRead; i < bytes / 2; ++i)
        ASSERT_EQ(pcm[i], 0) << i;
}

TEST_F(LoaderTest, CommitModesPumpAtTheirRates)
{
    const std::string path = makeWav("pump.wav", 44100, 16, 2, 44100 * 4);
    struct Case {
        uint32_t mode, pumpWhileLoading;
        int least, most;
    } cases[] = {
        // Maximum: only the pump before the load and one every tenth chunk.
        {0, 0, 1, 5},
        // Medium: every 1024 frames, plus once per chunk.
        {1, 1, 176400 / 1024, 176400 / 1024 + 20},
        // AUTO keeps 64 frames for WAV files.
        {2, 1, 176400 / 64, 176400 / 64 + 20},
    };
    for (const Case& c : cases) {
        engineOptions.loadCommitMode = c.mode;
        engineOptions.pumpWhileLoading = c.pumpWhileLoading;
        seen().pumps = 0;
        loadDeck(decks[DeckA], path.c_str(), DeckA);
        EXPECT_GE(seen().pumps, c.least) << c.mode;
        EXPECT_LE(seen().pumps, c.most) << c.mode;
    }
}

TEST_F(LoaderTest, ReloadingWhileTheDeviceRendersSwapsBuffersSafely)
{
    // The virtual device renders on its own clock thread while the deck is loaded again and
    // again: each load frees the buffer the render has just been playing.
    setVirtualAudioManual(false);
    mixer.auxInOn = 0;
    const std::string a = makeWav("a.wav", 44100, 16, 2, 44100 / 2);
    const std::string b = makeWav("b.wav", 22050, 8, 1, 22050 / 2);
    AudioOutput* master = openAudio(44100, 1024, 4, 2, &renderBlock);
    ASSERT_TRUE(master);
    const uint64_t before = audioCounters.masterBlocksPlayed.load();
    for (int i = 0; i < 12; ++i) {
        loadOntoDeck(DeckA, (i % 2 ? b : a).c_str());
        decks[DeckA].speed = 1.0;
        ASSERT_TRUE(decks[DeckA].loadComplete.load());
        ASSERT_TRUE(decks[DeckA].playing.load());
    }
    // The render went on between the loads.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(2);
    while (audioCounters.masterBlocksPlayed.load() < before + 12 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    EXPECT_GE(audioCounters.masterBlocksPlayed.load(), before + 12);
    closeAudio(master);
    AudioClosedAck = 0;
}

TEST_F(LoaderTest, ALoadStartedInTheFirstPumpWins)
{
    // The first pump comes before the deck is marked as loading: a command run there loads
    // the deck itself, and the older request then gives way.
    const std::string first = makeWav("older.wav", 44100, 16, 2, 4410);
    const std::string second = makeWav("newer.wav", 44100, 16, 2, 8820);
    bool nested = false;
    seen().onPump = [&] {
        if (!nested) {
            nested = true;
            loadDeck(decks[DeckB], second.c_str(), DeckB);
        }
    };
    loadDeck(decks[DeckB], first.c_str(), DeckB);
    char path[kDeckPathBytes];
    readDeckPath(decks[DeckB], path);
    EXPECT_EQ(std::string(path), second);
    EXPECT_EQ(decks[DeckB].pcmBytes.load(), 8820u * 4u + 4u);
    EXPECT_TRUE(decks[DeckB].loadComplete.load());
}
