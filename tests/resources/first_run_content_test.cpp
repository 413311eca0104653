// The first-run content in a fresh program folder: exactly the files the first run
// promises, their layouts, the demo songs as the deck loader and the tempo library meet
// them, and files that cannot be created left out without stopping the rest.
#include "engine/MediaRuntime.h"
#include "engine/PcmConvert.h"
#include "engine/SampleBank.h"
#include "engine/TempoBinding.h"
#include "engine/WavFile.h"
#include "library/PlaylistFile.h"
#include "resources/FirstRunContent.h"
#include "resources/FirstRunMedia.h"
#include "resources/content/DemoSongs.h"
#include "sampler/BankFile.h"
#include "sampler/SampleImport.h"
#include "tests/support/test_home.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using testsupport::homePath;
using testsupport::testHome;

namespace {

// Folders that must exist before writeFirstRunContent runs.
// FileThatCannotBeCreatedIsSkippedAndTheRestWritten leaves COMPRESSED out and finds it still
// absent afterwards, so a test that needs the songs has to create it here first.
const char* const ProgramFolders[] = {"PCM", "PLAYLIST", "POOL", "RECORDINGS", "COMPRESSED", "SAMPLES", "UNDO"};

// One expected sound in SAMPLES: its exact file name and its sample rate in Hz.
struct ShippedSampleFormat {
    const char* name;
    uint32_t rate;
};

// Spelling matters, including the mix of .wav and .WAV, because the names are compared as map keys
// with case and opened as paths. DropTheBass.wav and OhYeah.wav are the two at 22050 Hz. A sound
// added to or removed from the shipped content needs the same change here, or the exact file
// listing fails.
const ShippedSampleFormat SampleFormats[] = {
    {"123_HitIt.wav", 44100}, {"BassDrum.wav", 44100}, {"Bassss.wav", 44100},
    {"BreakItDown.wav", 44100}, {"Clap.wav", 44100}, {"ClosedHat.wav", 44100},
    {"ComeOnYo.wav", 44100}, {"Crash.wav", 44100}, {"DigThis.WAV", 44100},
    {"DropTheBass.wav", 22050}, {"Go.wav", 44100}, {"JustWhatIsItThatYouWantToDo.WAV", 44100},
    {"LetTheBassKick.WAV", 44100}, {"OhYeah.wav", 22050}, {"OkayRollTheDrums.wav", 44100},
    {"OpenHat.wav", 44100}, {"PumpUpTheVolume.wav", 44100}, {"Thud.wav", 44100},
    {"TimeToLayDownSomeSeriousSound.wav", 44100},
};

// Creates the program folders under the test home except those named in leaveOut, which are
// matched by exact spelling. With no argument all seven are made.
void makeProgramFolders(const std::set<std::string>& leaveOut = {})
{
    for (const char* folder : ProgramFolders)
        if (!leaveOut.count(folder))
            fs::create_directories(homePath(folder));
}

// Every regular file under the home, by its path relative to the home.
std::map<std::string, uintmax_t> filesInHome()
{
    std::map<std::string, uintmax_t> files;
    // Directories are walked into but not recorded, so an empty folder, or a folder standing where
    // a file should be, does not show up in the map.
    for (const auto& item : fs::recursive_directory_iterator(testHome()))
        if (item.is_regular_file())
            files[fs::relative(item.path(), testHome()).string()] = item.file_size();
    return files;
}

std::string upper(std::string s)
{
    // The lambda takes unsigned char because toupper is undefined for negative values other than
    // EOF, which a plain char above 127 could become.
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return std::toupper(c); });
    return s;
}

std::vector<uint8_t> readBytes(const fs::path& path)
{
    // A file that cannot be opened gives an empty vector, so callers check the size before they
    // use the bytes.
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Duration of a media file in units of 100 ns, so 600000000 is one minute. The result is 0 when
// the file does not open, has no Duration attribute or holds one that is not 8 bytes long.
uint64_t mediaDuration(const std::string& path)
{
    MediaReaderPtr reader = openMediaReader(path.c_str());
    MediaAttribute value;
    uint64_t units = 0;
    // The size test comes before the copy so that exactly 8 bytes are read from the attribute.
    if (reader && mediaAttribute(*reader, "Duration", value) && value.bytes.size() == 8)
        std::memcpy(&units, value.bytes.data(), 8);
    return units;
}

// The whole song as the media reader yields it, 16-bit stereo at 44100 Hz.
std::vector<int16_t> decodeSong(const std::string& path)
{
    std::vector<int16_t> pcm;
    MediaReaderPtr reader = openMediaReader(path.c_str());
    if (!reader)
        return pcm;
    // Any other output format returns an empty vector, because the callers count frames and
    // measure tempo on the assumption of interleaved stereo at 44100 Hz. They then fail on the
    // empty result.
    const WavFormat format = mediaOutputFormat(*reader);
    if (format.channels != 2 || format.samplesPerSec != 44100 || format.bitsPerSample != 16)
        return pcm;
    MediaSample sample;
    while (nextMediaSample(*reader, sample)) {
        const auto* values = reinterpret_cast<const int16_t*>(sample.bytes);
        // The sample length is in bytes, so half of it is the number of 16-bit values. The values
        // are copied because the same sample object is filled again by the next read.
        pcm.insert(pcm.end(), values, values + sample.length / 2);
    }
    return pcm;
}

// The tempo the deck loader measures: the audio slowed to 0.8 of its speed, the channels
// averaged into the library, the answer scaled back by 1.25.
double loaderTempo(const std::vector<int16_t>& pcm)
{
    // The calls go through the TempoLibrary table, so bindTempoLibrary must have succeeded before
    // this function is used.
    void* handle = TempoLibrary.BPM_Create();
    TempoLibrary.BPM_setFFTParameter(handle, 1, 16.0);
    // The resampler state lives outside the loop and is handed to each call, so the chunks are
    // treated as one continuous stream and not as separate pieces.
    ResamplerState state;
    double bpm = 0.0;
    // Counted in 16-bit values: 8192 stereo frames, or 32768 bytes. An even count keeps the left
    // and right values of a frame in the same chunk.
    const size_t chunk = 8192 * 2;
    for (size_t at = 0; at < pcm.size(); at += chunk) {
        const size_t count = std::min(chunk, pcm.size() - at);
        const PcmBytes slowed = resample({reinterpret_cast<const uint8_t*>(pcm.data() + at), count * 2}, 0.8, 0.8, state);
        const auto* frames = reinterpret_cast<const int16_t*>(slowed.data());
        // A stereo frame takes 4 bytes. The slowed block has its own length, so the loop counts
        // its frames and not those of the input chunk.
        for (size_t f = 0; f < slowed.size() / 4; ++f) {
            TempoLibrary.BPM_AddSample(handle, static_cast<float>((frames[2 * f] + frames[2 * f + 1]) * 0.5));
            // Slowing the audio to 0.8 lowers the tempo by the same factor: a song at 140 is heard
            // as 112, and 112 * 1.25 gives 140 again. The value is read after each frame and the
            // last reading is the one returned.
            bpm = TempoLibrary.BPM_getParameter(handle, 0) * 1.25;
        }
    }
    TempoLibrary.BPM_Destroy(handle);
    return bpm;
}

// Supplies the two folder paths the tests build on. Both end in a slash, as testHome() itself
// does, so a file name can be appended directly.
class FirstRunContent : public ::testing::Test {
protected:
    std::string compressed() const { return testHome() + "COMPRESSED/"; }
    std::string samples() const { return testHome() + "SAMPLES/"; }
};

// Compares the complete listing of the home with an expected map, so an extra file fails the test
// just as a missing one does.
TEST_F(FirstRunContent, FreshFolderEndsWithExactlyTheFirstRunFiles)
{
    makeProgramFolders();
    writeFirstRunContent();

    std::map<std::string, uintmax_t> expected = {
        {"PLAYLIST/Demo Playlist.mxp", mxp::FileSize},
        {"Sample_Bank_Drums.sbl", sizeof(SampleBank)},
        {"Sample_Bank_Vocals.sbl", sizeof(SampleBank)},
        {"Sync Metronome.wav", metronomeResource().size()},
        {"fts.000", 0},
    };
    for (int k = 0; k < 2; ++k)
        expected[std::string("COMPRESSED/") + DemoSongs[k].fileName] = demoSongResource(k).size();
    const std::map<std::string, uintmax_t> found = filesInHome();
    // The sizes of the sounds are taken from the listing itself, so for them this test proves
    // presence only. Their content is checked by SamplesAreMonoSixteenBitAtTheirRatesAndAudible.
    for (const ShippedSampleFormat& s : SampleFormats) {
        const std::string name = std::string("SAMPLES/") + s.name;
        // Must be fatal, because found.at(name) throws for a name that is not in the map.
        ASSERT_TRUE(found.count(name)) << name;
        expected[name] = found.at(name);
    }
    EXPECT_EQ(found, expected);
    // A bank file is the raw image of SampleBank, so a change in the size of the struct changes
    // the file format. The literal makes such a change show up here.
    EXPECT_EQ(sizeof(SampleBank), 19996u);
    // The songs are real media of a minute or more, not placeholders.
    EXPECT_GT(demoSongResource(0).size(), 500000u);
    EXPECT_GT(demoSongResource(1).size(), 500000u);
}

TEST_F(FirstRunContent, DemoPlaylistPointsIntoCompressedWithTempiAndRegions)
{
    makeProgramFolders();
    writeFirstRunContent();

    auto list = std::make_unique<Playlist>();
    ASSERT_TRUE(readPlaylistFile(testHome() + "PLAYLIST/Demo Playlist.mxp", *list));
    ASSERT_EQ(list->count, 2u);
    EXPECT_EQ(list->topRow, 0u);
    const double tempi[2] = {140.0, 141.86};
    for (int k = 0; k < 2; ++k) {
        SCOPED_TRACE(k);
        const PlaylistEntry& e = list->entries[k];
        const std::string path = compressed() + DemoSongs[k].fileName;
        EXPECT_EQ(e.present, 1u);
        EXPECT_EQ(e.selected, 0u);
        // The stored paths are absolute and start with the current home, so the playlist has to be
        // built for the folder it is written into.
        EXPECT_STREQ(e.path, path.c_str());
        EXPECT_STREQ(e.folder, compressed().c_str());
        EXPECT_TRUE(fs::is_regular_file(e.path));
        EXPECT_NEAR(e.bpm, tempi[k], 1e-9);
        EXPECT_NEAR(e.detectedBpm, tempi[k], 1e-9);
        EXPECT_EQ(e.bpmKnown, 1u);
        EXPECT_GT(std::strlen(e.title), 0u);
        // The stored duration is the one the media runtime reports for the written file.
        EXPECT_EQ(e.duration, mediaDuration(e.path));
        EXPECT_GE(e.duration, 600000000u);
        // Region 0 spans the whole song. Regions 1 to 4 are the four-bar loops checked below.
        EXPECT_EQ(e.regions[0][0], 0u);
        EXPECT_EQ(e.regions[0][1], e.duration);
        // Four bars of four beats are 16 beats, turned into 100 ns units. At 140 BPM this is 16 *
        // 60 / 140 = 6.857 seconds, about 68571429 units. The tolerance of 1e4 used below is one
        // millisecond.
        const double fourBars = 16 * 60.0 / tempi[k] * 1e7;
        for (int r = 1; r < 5; ++r) {
            SCOPED_TRACE(r);
            EXPECT_LT(e.regions[r][1], e.duration);
            EXPECT_NEAR(static_cast<double>(e.regions[r][1] - e.regions[r][0]), fourBars, 1e4);
            // Loop starts must rise strictly. The comparison begins at region 2 because region 0
            // is the whole song and not a loop.
            if (r > 1) {
                EXPECT_GT(e.regions[r][0], e.regions[r - 1][0]);
            }
        }
    }
    // The remaining slots must be empty. A fatal check stops at the first bad slot instead of
    // reporting a long run of them.
    for (int k = 2; k < PlaylistSlots; ++k)
        ASSERT_EQ(list->entries[k].present, 0u) << k;

    // The in-memory list is the demo list, named after its file.
    EXPECT_EQ(packPlaylist(ThePlaylist), packPlaylist(*list));
    EXPECT_TRUE(PlaylistFileKnown);
    EXPECT_EQ(PlaylistFilePath, testHome() + "PLAYLIST/Demo Playlist.mxp");
}

// Reads the two bank files as raw images, without readBankFile, so that the stored values are seen
// before any reset or range limit of the loader.
TEST_F(FirstRunContent, BanksPointIntoSamplesAndFindEverySound)
{
    makeProgramFolders();
    writeFirstRunContent();

    std::set<std::string> unpacked;
    for (const auto& item : fs::directory_iterator(samples()))
        unpacked.insert(upper(item.path().filename().string()));

    for (const char* file : {"Sample_Bank_Drums.sbl", "Sample_Bank_Vocals.sbl"}) {
        SCOPED_TRACE(file);
        const std::vector<uint8_t> image = readBytes(homePath(file));
        ASSERT_EQ(image.size(), 19996u);
        SampleBank bank;
        // The image length was asserted above, so the copy fills the bank exactly. The cast to
        // void* states that raw bytes are meant to go over a type with atomic members.
        std::memcpy(static_cast<void*>(&bank), image.data(), image.size());
        for (uint32_t k = 0; k < kSampleSlots; ++k) {
            SCOPED_TRACE(k);
            const SampleSlot& s = bank.slots[k];
            const std::string source = s.sourcePath;
            // rfind with start position 0 can match only at the beginning, so this is a prefix
            // test. It is fatal because the next line cuts off that prefix by its length.
            ASSERT_EQ(source.rfind(samples(), 0), 0u) << source;
            const std::string fileName = source.substr(samples().size());
            // Found where names are matched without regard to case, as the sample loader does.
            EXPECT_TRUE(unpacked.count(upper(fileName))) << fileName;
            // The slot name is the file name without its four-character extension, cut to 16
            // characters. Clap.wav gives Clap, while a name like JustWhatIsItThatYouWantToDo.WAV
            // would give JustWhatIsItThat.
            EXPECT_EQ(upper(s.name), upper(fileName.substr(0, std::min<size_t>(fileName.size() - 4, 16))));
            // The raw path is the source path with its last four characters replaced by .raw.
            EXPECT_EQ(std::string(s.rawPath), source.substr(0, source.size() - 4) + ".raw");
            EXPECT_GE(double(s.volume), 0.0);
            EXPECT_LE(double(s.volume), 2.0);
            EXPECT_EQ(double(s.pan), 0.5);
            EXPECT_EQ(double(s.cutoff), 7000.0);
            EXPECT_EQ(double(s.resonance), 0.0);
            EXPECT_EQ(double(s.startPitch), double(s.endPitch));
            EXPECT_GE(double(s.startPitch), 0.5);
            EXPECT_LE(double(s.startPitch), 1.5);
            EXPECT_EQ(s.tiePitch, 1u);
            EXPECT_EQ(s.filterType, 0u);
            // The sounds are not in memory until they are imported, so a shipped bank must not
            // claim that a slot is loaded or sounding.
            EXPECT_EQ(s.loaded.load(), 0u);
            EXPECT_EQ(s.sounding.load(), 0u);
        }
        EXPECT_EQ(bank.selectedBank, 0u);
        EXPECT_EQ(bank.samplerToMonitor.load(), 0u);
    }
}

TEST_F(FirstRunContent, ShippedBanksLoadAllEightSoundsThroughTheSampler)
{
    makeProgramFolders();
    writeFirstRunContent();
    for (const char* bank : {"Sample_Bank_Drums", "Sample_Bank_Vocals"}) {
        SCOPED_TRACE(bank);
        // The sample bank is global, so the sounds of the previous bank are released before the
        // next one is read.
        clearBank();
        ASSERT_TRUE(readBankFile(bank));
        for (uint32_t k = 0; k < kSampleSlots; ++k) {
            // Name and volume are copied out before the import, which works on the same slot. The
            // comparison afterwards shows that the import kept what the bank file had set.
            const std::string name = sampleSlot(k).name;
            const double volume = sampleSlot(k).volume;
            EXPECT_TRUE(importSample(k, sampleSlot(k).sourcePath, ImportKeep{true, true})) << k;
            EXPECT_EQ(sampleSlot(k).loaded.load(), 1u) << k;
            EXPECT_GT(sampleSlot(k).processedBytes.load(), 4000u) << k;
            EXPECT_EQ(name, sampleSlot(k).name);
            EXPECT_EQ(volume, double(sampleSlot(k).volume));
        }
    }
    // Releases the imported sounds so the global bank does not carry them into later tests.
    clearBank();
}

TEST_F(FirstRunContent, SamplesAreMonoSixteenBitAtTheirRatesAndAudible)
{
    makeProgramFolders();
    writeFirstRunContent();

    for (const ShippedSampleFormat& s : SampleFormats) {
        SCOPED_TRACE(s.name);
        WavReaderPtr wav = openWav((samples() + s.name).c_str());
        ASSERT_TRUE(wav);
        EXPECT_EQ(wav->format.formatTag, WavFormatPcm);
        EXPECT_EQ(wav->format.channels, 1u);
        EXPECT_EQ(wav->format.bitsPerSample, 16u);
        EXPECT_EQ(wav->format.samplesPerSec, s.rate);
        std::vector<int16_t> pcm(wav->dataBytes / 2);
        // The reader leaves the file position at the first data byte, so the samples can be read
        // straight away. A short read means the header promises more data than the file has.
        ASSERT_EQ(std::fread(pcm.data(), 2, pcm.size(), wav->file), pcm.size());
        // The sounds are mono, so values and frames are the same count. A twentieth of the rate is
        // 50 ms: 2205 values at 44100 Hz and 1102 at 22050 Hz.
        EXPECT_GE(pcm.size(), s.rate / 20) << "shorter than 50 ms";
        EXPECT_LE(pcm.size(), s.rate * 5) << "longer than a sampler sound needs";
        int peak = 0;
        for (int16_t v : pcm)
            peak = std::max(peak, std::abs(static_cast<int>(v)));
        // Full scale is 32767, so the loudest value has to reach about half of it.
        EXPECT_GT(peak, 16000);
        // Each sound begins and ends in silence, so a trigger never clicks.
        EXPECT_LT(std::abs(pcm.front()), 500);
        EXPECT_LT(std::abs(pcm.back()), 500);
    }
}

TEST_F(FirstRunContent, SongsDecodeToAMinuteOrMore)
{
    makeProgramFolders();
    writeFirstRunContent();
    for (int k = 0; k < 2; ++k) {
        SCOPED_TRACE(k);
        const std::vector<int16_t> pcm = decodeSong(compressed() + DemoSongs[k].fileName);
        // Two values make a frame, so a minute is 60 * 44100 = 2646000 frames. A song that failed
        // to decode has none and fails here.
        EXPECT_GE(pcm.size() / 2, 60u * 44100u);
        int peak = 0;
        for (int16_t v : pcm)
            peak = std::max(peak, std::abs(static_cast<int>(v)));
        EXPECT_GT(peak, 20000);
        // The tags the import reads agree with the demo list.
        MediaReaderPtr reader = openMediaReader((compressed() + DemoSongs[k].fileName).c_str());
        ASSERT_TRUE(reader);
        MediaAttribute title, author;
        ASSERT_TRUE(mediaAttribute(*reader, "Title", title));
        ASSERT_TRUE(mediaAttribute(*reader, "Author", author));
        EXPECT_EQ(title.bytes, DemoSongs[k].title);
        EXPECT_EQ(author.bytes, DemoSongs[k].artist);
    }
}

TEST_F(FirstRunContent, TempoLibraryFindsEachSongsTempoAsTheLoaderFeedsIt)
{
    // Fills the TempoLibrary table that loaderTempo calls through, so it has to come first and its
    // failure must end the test.
    ASSERT_TRUE(bindTempoLibrary(MIXORA_BIN_DIR "/libtempoprobe.so"));
    makeProgramFolders();
    writeFirstRunContent();
    for (int k = 0; k < 2; ++k) {
        SCOPED_TRACE(k);
        const std::vector<int16_t> pcm = decodeSong(compressed() + DemoSongs[k].fileName);
        // An empty song would leave the measured tempo at 0.0, so this check separates a decoding
        // failure from a wrong tempo.
        ASSERT_FALSE(pcm.empty());
        EXPECT_NEAR(loaderTempo(pcm), DemoSongs[k].bpm, 0.5);
    }
}

TEST_F(FirstRunContent, MetronomeTicksEvenlyInTheEngineFormat)
{
    makeProgramFolders();
    writeFirstRunContent();
    WavReaderPtr wav = openWav((testHome() + "Sync Metronome.wav").c_str());
    ASSERT_TRUE(wav);
    // Only the first 16 bytes of the format are compared, so fields behind them do not take part.
    EXPECT_EQ(std::memcmp(&wav->format, &EngineFormat, 16), 0);
    std::vector<int16_t> pcm(wav->dataBytes / 2);
    ASSERT_EQ(std::fread(pcm.data(), 2, pcm.size(), wav->file), pcm.size());
    // Tick onsets: the first sound after 50 ms of quiet, loud within its first millisecond.
    std::vector<size_t> ticks;
    // Starts above the 2205-frame threshold so that a tick on the very first frame counts as an
    // onset.
    size_t quiet = 44100;
    for (size_t f = 0; f < pcm.size() / 2; ++f) {
        // Only the left channel is examined. Values up to 300 count as quiet.
        const bool sound = std::abs(pcm[2 * f]) > 300;
        if (sound && quiet >= 2205) {
            int peak = 0;
            // 44 frames are about one millisecond at 44100 Hz. The limit keeps the look-ahead
            // inside the track when a tick starts near its end.
            for (size_t i = f; i < std::min(f + 44, pcm.size() / 2); ++i)
                peak = std::max(peak, std::abs(static_cast<int>(pcm[2 * i])));
            EXPECT_GT(peak, 8000) << f;
            ticks.push_back(f);
        }
        // A loud frame resets the count, so the ringing of a tick does not register as another
        // onset. Only 2205 quiet frames in a row, 50 ms, arm the detector again.
        quiet = sound ? 0 : quiet + 1;
    }
    // Fatal because the mean below divides by the number of gaps, which is one less than the
    // number of ticks.
    ASSERT_GE(ticks.size(), 4u);
    // Mean distance between ticks in frames. Four ticks at 0, 22050, 44100 and 66150 give 66150 /
    // 3 = 22050, and the track would then have to be 4 * 22050 = 88200 frames long.
    const double beat = static_cast<double>(ticks.back() - ticks.front()) / (ticks.size() - 1);
    for (size_t i = 1; i < ticks.size(); ++i)
        EXPECT_NEAR(static_cast<double>(ticks[i] - ticks[i - 1]), beat, 2.0) << i;
    // The track is a whole number of beats, so a loop of all of it keeps the beat.
    EXPECT_NEAR(static_cast<double>(pcm.size() / 2), ticks.size() * beat, 2.0);
}

TEST_F(FirstRunContent, FileThatCannotBeCreatedIsSkippedAndTheRestWritten)
{
    // Without its folder neither song can be written, which exercises a missing parent folder. The
    // metronome case on the next line exercises a path that is already taken.
    makeProgramFolders({"COMPRESSED"});
    fs::create_directories(homePath("Sync Metronome.wav"));  // a folder in the file's place
    writeFirstRunContent();

    const std::map<std::string, uintmax_t> found = filesInHome();
    EXPECT_FALSE(fs::exists(homePath("COMPRESSED")));
    EXPECT_TRUE(fs::is_directory(homePath("Sync Metronome.wav")));
    // The playlist is still written although the songs it names are absent, so its creation does
    // not depend on theirs.
    EXPECT_EQ(found.count("PLAYLIST/Demo Playlist.mxp"), 1u);
    EXPECT_EQ(found.count("Sample_Bank_Drums.sbl"), 1u);
    EXPECT_EQ(found.count("Sample_Bank_Vocals.sbl"), 1u);
    for (const ShippedSampleFormat& s : SampleFormats)
        EXPECT_EQ(found.count(std::string("SAMPLES/") + s.name), 1u) << s.name;
    // Must be fatal, because at() on the next line throws for a missing key.
    ASSERT_EQ(found.count("fts.000"), 1u);
    EXPECT_EQ(found.at("fts.000"), 0u);
}

TEST_F(FirstRunContent, WritingAgainOverwritesEveryFile)
{
    makeProgramFolders();
    // Left-overs of an older run, longer than the files that replace them.
    std::ofstream(homePath("PLAYLIST/Demo Playlist.mxp"), std::ios::binary) << std::string(mxp::FileSize + 100, 'x');
    // Each stream is a temporary that is closed at the end of its statement, so the old content is
    // on disk before the first run writes over it.
    std::ofstream(homePath("Sample_Bank_Drums.sbl"), std::ios::binary) << std::string(30000, 'x');
    std::ofstream(homePath("SAMPLES/Go.wav"), std::ios::binary) << std::string(500000, 'x');
    std::ofstream(homePath("fts.000"), std::ios::binary) << "old";
    writeFirstRunContent();

    EXPECT_EQ(fs::file_size(homePath("PLAYLIST/Demo Playlist.mxp")), mxp::FileSize);
    EXPECT_EQ(fs::file_size(homePath("Sample_Bank_Drums.sbl")), 19996u);
    EXPECT_EQ(fs::file_size(homePath("fts.000")), 0u);
    WavReaderPtr go = openWav((samples() + "Go.wav").c_str());
    ASSERT_TRUE(go);
    // Opening as a WAV shows that the start of the file was replaced, and the smaller size shows
    // that no tail of the old 500000 bytes was left behind.
    EXPECT_LT(fs::file_size(homePath("SAMPLES/Go.wav")), 500000u);
}

}  // namespace
