// The deck loader bound to the real media pool, play list, message dialog, Settings and
// tempo library: what a load leaves in pool.dat, and where the tempo comes from.
#include "tests/support/test_home.h"

#include "engine/DeckLoader.h"
#include "engine/EngineOptions.h"
#include "engine/MediaInfo.h"
#include "engine/MediaRuntime.h"
#include "engine/MixerState.h"
#include "engine/ShellServices.h"
#include "engine/TempoBinding.h"
#include "engine/TempoFeed.h"
#include "engine/Transport.h"
#include "engine/WavFile.h"
#include "library/AutoScan.h"
#include "library/DeckLoaderBinding.h"
#include "library/DeckLoading.h"
#include "library/Import.h"
#include "library/MediaPool.h"
#include "library/Playlist.h"
#include "library/PlaylistDecks.h"
#include "ui/Settings.h"
#include "ui/UserDialogs.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <span>
#include <cstdio>
#include <numbers>
#include <vector>

#include <sys/inotify.h>
#include <unistd.h>

namespace {

// A 44100 Hz stereo WAV of `seconds` with a bass drum hit on every beat at `bpm`.
// 16-bit stereo PCM of `seconds` with a bass drum hit on every beat at `bpm`.
std::vector<int16_t> kickPcm(double bpm, double seconds)
{
    const size_t frames = size_t(seconds * 44100.0);
    const double beat = 60.0 / bpm * 44100.0;
    std::vector<int16_t> pcm(frames * 2);
    for (size_t i = 0; i < frames; ++i) {
        const double t = std::fmod(double(i), beat) / 44100.0;
        const double s = t < 0.12 ? 28000.0 * std::exp(-t * 30.0) * std::sin(2.0 * std::numbers::pi * 55.0 * t) : 0.0;
        pcm[2 * i] = pcm[2 * i + 1] = int16_t(s);
    }
    return pcm;
}

// The same as a 44100 Hz stereo WAV file in the test home.
std::string kickTrack(const char* name, double bpm, double seconds)
{
    const std::string path = testsupport::homePath(name).string();
    EXPECT_TRUE(createWav(path.c_str(), 44100, 16, 2));
    const std::vector<int16_t> pcm = kickPcm(bpm, seconds);
    std::FILE* f = std::fopen(path.c_str(), "ab");
    std::fwrite(pcm.data(), 2, pcm.size(), f);
    std::fclose(f);
    EXPECT_TRUE(finishWav(path.c_str()));
    return path;
}

class DeckLoaderBinding : public ::testing::Test {
protected:
    void SetUp() override
    {
        resetEngineToDefaults();
        setDefaultSettings(Settings);
        shellServices = ShellServices{};
        bindDeckLoaderToLibrary();
        ThePlaylist.count = 0;
    }
    void TearDown() override
    {
        freeDeckBuffers(decks[DeckA]);
        freeDeckBuffers(decks[DeckB]);
        shellServices = ShellServices{};
        engineOptions = EngineOptions{};
        TempoLibrary = TempoLibraryCalls{};
        resetEngineToDefaults();
    }
};

}  // namespace

TEST_F(DeckLoaderBinding, NewTrackIsInThePoolWithItsMeasuredTempo)
{
    ASSERT_TRUE(bindTempoLibrary(MIXORA_BIN_DIR "/libtempoprobe.so"));
    const std::string path = kickTrack("kick.wav", 125.0, 20.0);
    loadDeck(decks[DeckA], path.c_str(), DeckA);
    const std::optional<PoolRecord> record = findPoolRecord(path.c_str());
    ASSERT_TRUE(record);
    EXPECT_EQ(record->bpmKnown, 1u);
    EXPECT_EQ(record->bpm, decks[DeckA].bpm.load());
    EXPECT_NEAR(record->bpm, 125.0, 2.0);
    EXPECT_EQ(std::string(record->title), "kick");
    MediaInfo info;
    ASSERT_TRUE(readMediaInfo(path.c_str(), info));
    EXPECT_EQ(record->duration, uint64_t(info.duration));

    // Loaded again, the pool's tempo is used and no second record is written.
    decks[DeckA].bpm = 0.0;
    TempoLibrary = TempoLibraryCalls{};
    loadDeck(decks[DeckA], path.c_str(), DeckA);
    EXPECT_EQ(decks[DeckA].bpm.load(), record->bpm);
    EXPECT_EQ(readPool().size(), 1u);
}

// What the kernel saw done to the watched files: closed after writing, written, or only
// read.
struct FileWatch {
    int fd = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    ~FileWatch() { close(fd); }
    void watch(const std::string& path) { EXPECT_GE(inotify_add_watch(fd, path.c_str(), IN_ALL_EVENTS), 0); }
    uint32_t seen()
    {
        uint32_t mask = 0;
        alignas(inotify_event) char buffer[4096];
        for (ssize_t n; (n = read(fd, buffer, sizeof buffer)) > 0;)
            for (char* at = buffer; at < buffer + n; at += sizeof(inotify_event) + reinterpret_cast<inotify_event*>(at)->len)
                mask |= reinterpret_cast<inotify_event*>(at)->mask;
        return mask;
    }
};

TEST_F(DeckLoaderBinding, MediaNamedByAPlayListIsOnlyEverOpenedForReading)
{
    ASSERT_TRUE(bindTempoLibrary(MIXORA_BIN_DIR "/libtempoprobe.so"));
    const std::string wav = kickTrack("kick.wav", 125.0, 4.0);
    const std::string wma = testsupport::homePath("kick.wma").string();
    {
        const std::vector<int16_t> pcm = kickPcm(125.0, 4.0);
        WmaWriterPtr writer = beginWmaWriting(wma.c_str(), WmaProfile::Stereo128);
        ASSERT_TRUE(writer);
        ASSERT_TRUE(writeWmaSample(*writer, 0, reinterpret_cast<const uint8_t*>(pcm.data()), uint32_t(pcm.size() * 2)));
        ASSERT_TRUE(endWmaWriting(writer));
    }
    FileWatch watch;
    watch.watch(wav);
    watch.watch(wma);

    // Added to the play list, measured by AutoScan, loaded on both decks, listed by a search.
    for (const std::string& path : {wav, wma})
        ASSERT_EQ(importFile(path.c_str(), 0), ImportAdded) << path;
    for (PlaylistEntry& e : ThePlaylist.entries)
        e.bpmKnown = 0;
    Settings.autoScanEnabled = 1;
    Settings.autoScanSpeed = 10;
    AutoScanPosition = 0;
    for (int step = 0; step < 400 && !(ThePlaylist.entries[0].bpmKnown && ThePlaylist.entries[1].bpmKnown); ++step)
        autoScanStep();
    EXPECT_TRUE(ThePlaylist.entries[0].bpmKnown && ThePlaylist.entries[1].bpmKnown);
    loadDeck(decks[DeckA], wav.c_str(), DeckA);
    loadDeck(decks[DeckB], wma.c_str(), DeckB);
    EXPECT_TRUE(decks[DeckA].loadComplete.load() && decks[DeckB].loadComplete.load());
    EXPECT_TRUE(openWav(wav.c_str()));
    EXPECT_TRUE(readMediaAttribute(wma.c_str(), "Title"));

    const uint32_t seen = watch.seen();
    EXPECT_TRUE(seen & IN_CLOSE_NOWRITE) << "the watch saw the files read";
    EXPECT_FALSE(seen & IN_CLOSE_WRITE) << "a file was opened for writing";
    EXPECT_FALSE(seen & (IN_MODIFY | IN_ATTRIB)) << "a file was changed";
}

// The feed measures on its own thread what the loader hands it, in order and whole: the
// answer is, to the bit, that of the same chunks fed on the caller's thread.
TEST_F(DeckLoaderBinding, TempoFeedGivesTheAnswerOfTheSameFeedInLine)
{
    ASSERT_TRUE(bindTempoLibrary(MIXORA_BIN_DIR "/libtempoprobe.so"));
    const std::vector<int16_t> pcm = kickPcm(131.0, 12.0);
    const auto* bytes = reinterpret_cast<const uint8_t*>(pcm.data());
    const size_t total = pcm.size() * 2;
    auto chunks = [&](auto&& use) {  // uneven chunks of whole frames
        for (size_t at = 0, k = 0; at < total; ++k) {
            const size_t n = std::min(total - at, size_t(4 * (700 + 391 * (k % 7))));
            use(std::span<const uint8_t>(bytes + at, n));
            at += n;
        }
    };
    for (const bool slowed : {true, false}) {
        void* inLine = TempoLibrary.BPM_Create();
        TempoLibrary.BPM_setFFTParameter(inLine, 1, 16.0);
        ResamplerState state;
        chunks([&](std::span<const uint8_t> chunk) {
            const PcmBytes slow = slowed ? resample(chunk, 0.8, 0.8, state) : PcmBytes{};
            const std::span<const uint8_t> fed = slowed ? std::span<const uint8_t>(slow) : chunk;
            for (size_t i = 0; i + 4 <= fed.size(); i += 4) {
                int16_t s[2];
                std::memcpy(s, fed.data() + i, 4);
                TempoLibrary.BPM_AddSample(inLine, float((double(s[0]) + double(s[1])) * 0.5));
            }
        });
        const double expected = TempoLibrary.BPM_getParameter(inLine, 0) * (slowed ? 1.25 : 1.0);
        TempoLibrary.BPM_Destroy(inLine);

        void* handle = TempoLibrary.BPM_Create();
        TempoLibrary.BPM_setFFTParameter(handle, 1, 16.0);
        TempoFeed feed;
        feed.start(handle, slowed, 0.0);
        chunks([&](std::span<const uint8_t> chunk) { feed.add(chunk); });
        EXPECT_EQ(feed.finish(), std::min(expected, 200.0)) << slowed;
        EXPECT_NEAR(feed.bpm(), 131.0, 2.0);

        // Cancelled half-way, it stops without measuring the rest and can start again.
        feed.start(handle, slowed, 99.0);
        chunks([&](std::span<const uint8_t> chunk) { feed.add(chunk); });
        feed.cancel();
        EXPECT_FALSE(feed.running());
        TempoLibrary.BPM_Destroy(handle);
    }
}

TEST_F(DeckLoaderBinding, PoolTempoIsClampedAndAnUnknownOneIsMeasuredAgain)
{
    const std::string path = kickTrack("known.wav", 125.0, 2.0);
    PoolRecord r{};
    std::snprintf(r.path, sizeof r.path, "%s", path.c_str());
    struct Case {
        double bpm;
        uint32_t known;
        double ends;
    } cases[] = {{260.0, 1, 120.0}, {250.0, 1, 250.0}, {97.5, 1, 97.5}, {97.5, 0, 97.5}, {0.0, 0, 120.0}};
    for (const Case& c : cases) {
        std::remove(poolPath().c_str());
        r.bpm = c.bpm;
        r.bpmKnown = c.known;
        ASSERT_TRUE(appendPoolRecord(r));
        loadDeck(decks[DeckB], path.c_str(), DeckB);
        // Without the tempo library an unknown tempo stays what the pool said (0 becomes 120).
        EXPECT_EQ(decks[DeckB].bpm.load(), c.ends) << c.bpm << " " << c.known;
        EXPECT_EQ(readPool().size(), 1u);
    }
}

TEST_F(DeckLoaderBinding, PathsMatchThePoolWithoutRegardToCase)
{
    const std::string path = kickTrack("Case.wav", 125.0, 1.5);
    PoolRecord r{};
    std::string upper = path;
    for (char& ch : upper)
        ch = char(std::toupper(static_cast<unsigned char>(ch)));
    std::snprintf(r.path, sizeof r.path, "%s", upper.c_str());
    r.bpm = 133.0;
    r.bpmKnown = 1;
    ASSERT_TRUE(appendPoolRecord(r));
    loadDeck(decks[DeckA], path.c_str(), DeckA);
    EXPECT_EQ(decks[DeckA].bpm.load(), 133.0);
    EXPECT_EQ(readPool().size(), 1u);
}

TEST_F(DeckLoaderBinding, PlaylistEntryTempoAndRegionsWhenThePoolDoesNotKnowTheFile)
{
    const std::string path = kickTrack("entry.wav", 125.0, 3.0);
    PlaylistEntry& e = ThePlaylist.entries[4];
    e = PlaylistEntry{};
    std::snprintf(e.path, sizeof e.path, "%s", path.c_str());
    e.bpm = 141.86;
    e.bpmKnown = 1;
    e.regions[0][0] = 5000000;
    e.regions[0][1] = 15000000;
    ThePlaylist.count = 5;
    decks[DeckB].fromPlaylist = 1;
    decks[DeckB].playlistIndex = 4;
    loadDeck(decks[DeckB], path.c_str(), DeckB);
    EXPECT_EQ(decks[DeckB].bpm.load(), 141.86);
    EXPECT_EQ(decks[DeckB].regions[0].start.load(), 5000000);
    EXPECT_EQ(decks[DeckB].regions[0].end.load(), 15000000);
    const std::optional<PoolRecord> record = findPoolRecord(path.c_str());
    ASSERT_TRUE(record);
    EXPECT_EQ(record->bpm, 141.86);
}

// With the cross-fader rule on, every load after the first throws the fader to the other
// deck. Launch chooses Deck A for its first entry: after any earlier load of the run that
// choice still stands, or the set would start unheard.
TEST_F(DeckLoaderBinding, LaunchKeepsTheCrossFaderOnDeckAAfterAnEarlierLoad)
{
    Settings.autoCrossOnLoad = 1;
    copySettingsToEngine(Settings);
    const std::string first = kickTrack("first.wav", 125.0, 1.0);
    const std::string earlier = kickTrack("earlier.wav", 125.0, 1.0);
    std::memset(&ThePlaylist, 0, sizeof ThePlaylist);
    for (const std::string* path : {&first, &earlier}) {
        PlaylistEntry& e = ThePlaylist.entries[ThePlaylist.count++];
        std::snprintf(e.path, sizeof e.path, "%s", path->c_str());
        e.present = 1;
    }
    shellServices.loadOntoDeck = &loadOntoDeck;
    loadOntoDeck(DeckB, earlier.c_str());
    ASSERT_EQ(mixer.crossFader.load(), 1.0);
    ASSERT_TRUE(launchPlaylist(nullptr));
    shellServices.loadOntoDeck = nullptr;
    EXPECT_EQ(mixer.crossFader.load(), 0.0);
    EXPECT_DOUBLE_EQ(mixer.crossGainA.load(), 1.0);
    char loaded[kDeckPathBytes];
    readDeckPath(decks[DeckA], loaded);
    EXPECT_EQ(std::string(loaded), first);
    // The launch was the run's first load: the next one moves the fader as every later one.
    loadOntoDeck(DeckB, earlier.c_str());
    EXPECT_EQ(mixer.crossFader.load(), 0.0);
    loadOntoDeck(DeckA, earlier.c_str());
    EXPECT_EQ(mixer.crossFader.load(), 1.0);
}

TEST_F(DeckLoaderBinding, UnreadableFileShowsTheMessageDialog)
{
    std::vector<UserDialogRequest> asked;
    ScopedUserDialogResponder seam{[&](const UserDialogRequest& r) {
        asked.push_back(r);
        return UserDialogReply{};
    }};
    const std::string path = testsupport::homePath("nothing.wav").string();
    loadDeck(decks[DeckA], path.c_str(), DeckA);
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].kind, UserDialogKind::Message);
    EXPECT_EQ(asked[0].title, " Track Not Loaded");
    EXPECT_EQ(asked[0].text.rfind("nothing.wav\n\nBelow are Possible Reasons:", 0), 0u);
    EXPECT_TRUE(readPool().empty());
}

// The engine reads its own copy of the options, made when the settings are loaded or
// committed; the file gets back the pitch sync the engine switched.
TEST_F(DeckLoaderBinding, EngineReadsItsOwnCopyOfTheOptions)
{
    Settings.autoCrossSpeed = 7.5;
    Settings.loadCommitMode = 2;
    Settings.pitchSyncOn = 1;
    Settings.masterEqOff = 1;
    Settings.filterMode[1] = 2;
    EXPECT_EQ(engineOptions.autoCrossSpeed.load(), 15.0) << "not before the copy";
    copySettingsToEngine(Settings);
    EXPECT_EQ(engineOptions.autoCrossSpeed.load(), 7.5);
    EXPECT_EQ(engineOptions.loadCommitMode.load(), 2u);
    EXPECT_EQ(mixer.masterEqOff.load(), 1u);
    EXPECT_EQ(mixer.filterMode[1].load(), 2u);
    Settings.autoCrossSpeed = 20.0;  // the record alone changes nothing the engine reads
    EXPECT_EQ(engineOptions.autoCrossSpeed.load(), 7.5);
    togglePitchSync();
    EXPECT_EQ(Settings.pitchSyncOn, 1u);
    storeSettings();
    EXPECT_EQ(Settings.pitchSyncOn, 0u);
    loadSettings();
    EXPECT_EQ(Settings.pitchSyncOn, 0u);
    EXPECT_EQ(engineOptions.pitchSyncOn.load(), 0u);
}
