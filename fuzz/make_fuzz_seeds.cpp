// make_fuzz_seeds <corpus folder>: the seed inputs of every fuzz target, each made by the
// program's own writers (WAV, WMA and MP3 writers, play list, pool, search results, genres,
// settings, bank, packed samples) into <corpus folder>/fuzz_<target>/. Nothing binary is
// kept in the repository.
#include "cd/CdDrive.h"
#include "engine/MediaRuntime.h"
#include "engine/Mp3Encoder.h"
#include "engine/Mp3FileWriter.h"
#include "engine/SampleBank.h"
#include "engine/WavFile.h"
#include "fuzz/FuzzFile.h"
#include "library/GenreList.h"
#include "library/MediaPool.h"
#include "library/PlaylistFile.h"
#include "library/SearchResults.h"
#include "sampler/BankFile.h"
#include "sampler/PackedSamples.h"
#include "ui/Settings.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Set once by main before the seed functions run; seed builds every target folder under it.
fs::path corpus;

std::vector<std::uint8_t> fileBytes(const fs::path& path)
{
    // A file that cannot be opened yields an empty vector, not an error, so a writer that made
    // nothing ends up as an empty seed.
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void seed(const char* target, const std::string& name, const std::vector<std::uint8_t>& bytes)
{
    const fs::path folder = corpus / (std::string("fuzz_") + target);
    // Creating a folder that already exists is no error, so several seeds can share one target; a
    // real failure throws and ends the program.
    fs::create_directories(folder);
    writeFuzzFileAt((folder / name).string(), bytes.data(), bytes.size());
}

// Moves a file made by a writer into the corpus. The original is removed afterwards, so the next
// use of the same path starts from nothing instead of adding to old content.
void seedFile(const char* target, const std::string& name, const fs::path& made)
{
    seed(target, name, fileBytes(made));
    fs::remove(made);
}

void seedText(const char* target, const std::string& name, const std::string& text)
{
    // The bytes go in as written, line ends included and without a closing zero.
    seed(target, name, std::vector<std::uint8_t>(text.begin(), text.end()));
}

// A 220 Hz tone with clicks on the beat, `frames` long.
std::vector<std::int16_t> tone(std::uint32_t frames, std::uint16_t channels, std::uint32_t rate)
{
    std::vector<std::int16_t> pcm(std::size_t(frames) * channels);
    // The click raises the first 200 frames of every half second, which is 120 beats a minute.
    // Tone and click together peak at 9000 + 12000 = 21000, inside the 16-bit range. The rate must
    // be at least 2, or the remainder divides by zero.
    for (std::uint32_t f = 0; f < frames; ++f)
        for (std::uint16_t c = 0; c < channels; ++c)
            pcm[f * channels + c] = std::int16_t(9000 * std::sin(2 * M_PI * 220.0 * f / rate) +
                                                 (f % (rate / 2) < 200 ? 12000 : 0));
    return pcm;
}

fs::path makeWav(const std::string& name, std::uint32_t rate, std::uint16_t bits, std::uint16_t channels,
                 std::uint32_t frames)
{
    // The order matters: createWav makes the file, append mode keeps what it wrote, and the close
    // flushes the samples before finishWav opens the file by its path.
    const fs::path path = fuzzHome() + name;
    createWav(path.c_str(), rate, bits, channels);
    std::FILE* f = std::fopen(path.c_str(), "ab");
    const std::vector<std::int16_t> pcm = tone(frames, channels, rate);
    for (std::int16_t s : pcm) {
        // Eight-bit WAV samples are unsigned with silence at 128: 21000 becomes 128 + 82 = 210,
        // and -9000 becomes 128 - 35 = 93.
        if (bits == 8) {
            const std::uint8_t b = std::uint8_t(128 + s / 256);
            std::fwrite(&b, 1, 1, f);
        } else {
            std::fwrite(&s, 2, 1, f);
        }
    }
    std::fclose(f);
    finishWav(path.c_str());
    return path;
}

void wavSeeds()
{
    for (const char* target : {"wav", "aux_in"}) {
        // The WAVs are made anew for each target because seedFile removes them.
        seedFile(target, "stereo16.wav", makeWav("a.wav", 44100, 16, 2, 1200));
        seedFile(target, "mono8.wav", makeWav("b.wav", 8000, 8, 1, 3000));
        seedFile(target, "mono16-22050.wav", makeWav("c.wav", 22050, 16, 1, 1500));
    }
}

void mediaSeeds()
{
    // Half a second of stereo: 22050 frames, 44100 samples, 88200 bytes.
    const std::vector<std::int16_t> pcm = tone(44100 / 2, 2, 44100);
    for (WmaProfile profile : {WmaProfile::Stereo64, WmaProfile::Stereo128}) {
        const fs::path path = fuzzHome() + "seed.wma";
        WmaWriterPtr writer = beginWmaWriting(path.c_str(), profile, {"Seed", "Mixora", "Dance"});
        // Without a writer for this profile its seed is left out and the rest are still made.
        if (!writer)
            continue;
        // The whole tone goes in as one sample at time 0; the length is in bytes, hence twice the
        // sample count.
        writeWmaSample(*writer, 0, reinterpret_cast<const std::uint8_t*>(pcm.data()), std::uint32_t(pcm.size() * 2));
        endWmaWriting(writer);
        seedFile("media", "seed" + std::to_string(int(profile)) + ".wma", path);
    }
    if (Mp3EncoderLibrary* library = loadMp3Encoder()) {
        const fs::path path = fuzzHome() + "seed.mp3";
        Mp3FileWriter writer;
        if (writer.open(library, path.string(), mp3CbrConfig(128, true))) {
            // Only full chunks are encoded and a shorter rest is dropped. If a chunk were 2304
            // samples, 19 of them would take 43776 of the 44100.
            for (std::size_t at = 0; at + writer.chunkSamples() <= pcm.size(); at += writer.chunkSamples())
                writer.encode(pcm.data() + at, writer.chunkSamples());
            writer.finish();
            // Odd sizes take the .wma name in the target: one byte more keeps it an MP3 seed.
            std::vector<std::uint8_t> bytes = fileBytes(path);
            if (bytes.size() % 2)
                bytes.push_back(0);
            seed("media", "seed.mp3", bytes);
            // The bytes may have been padded in memory, so seed was used instead of seedFile and
            // the file has to be removed here.
            fs::remove(path);
        }
        unloadMp3Encoder(library);
    }
}

// Copies text into a fixed field, cutting it to N - 1 characters so that it always ends with a
// zero. N comes from the array type, so a plain pointer does not compile.
template <std::size_t N>
void put(char (&field)[N], const std::string& text)
{
    std::snprintf(field, N, "%s", text.c_str());
}

PlaylistEntry entry(int i)
{
    // Fields not set below stay zero.
    PlaylistEntry e{};
    e.present = 1;
    put(e.path, "/music/Track " + std::to_string(i) + (i % 2 ? ".mp3" : ".wav"));
    put(e.title, "Track " + std::to_string(i));
    put(e.artist, "Artist");
    put(e.genre, "Dance");
    // Each entry differs a little: entry 2 is a .wav with duration 1820000000 and tempo 122.
    e.duration = 1800000000ull + std::uint64_t(i) * 10000000ull;
    e.bpm = e.detectedBpm = 120.0 + i;
    e.bpmKnown = 1;
    // Every region spans the whole track.
    for (auto& region : e.regions) {
        region[0] = 0;
        region[1] = e.duration;
    }
    return e;
}

void libraryDataSeeds()
{
    static Playlist list{};
    for (int i = 0; i < 3; ++i)
        list.entries[i] = entry(i);
    list.count = 3;
    const std::vector<std::uint8_t> packed = packPlaylist(list);
    seed("playlist", "three.mxp", packed);
    // A play list that stops early, for the target's case of a file shorter than the block. The
    // packed list must be at least 3080 bytes long for this range to be valid.
    seed("playlist", "head.mxp", std::vector<std::uint8_t>(packed.begin(), packed.begin() + 3080));

    for (int i = 0; i < 3; ++i) {
        appendPoolRecord(poolRecordFromEntry(list.entries[i]));
        // The search records are the same tracks with the tempo unknown, while the pool records
        // keep 120, 121 and 122.
        PoolRecord found = poolRecordFromEntry(list.entries[i]);
        found.bpm = 0.0;
        found.bpmKnown = 0;
        appendSearchResult(found);
    }
    seedFile("pool", "three.dat", poolPath());
    seedFile("search", "three.dat", searchResultsPath());

    writeGenreFileIfMissing();
    seedFile("genres", "built-in.txt", genreFilePath());
    seedText("genres", "short.txt", "<None>\r\nRock\r\nTrance\r\n");

    static SettingsRecord settings;
    setDefaultSettings(settings);
    // The settings target copies its input straight over a SettingsRecord, so the seed is the
    // record's memory image and follows its layout in this build.
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(&settings);
    seed("settings", "defaults.dat", std::vector<std::uint8_t>(bytes, bytes + sizeof settings));
}

void samplerSeeds()
{
    for (std::uint32_t k = 0; k < kSampleSlots; ++k) {
        SampleSlot& slot = sampleSlot(k);
        put(slot.name, "Slot " + std::to_string(k));
        put(slot.sourcePath, "/samples/Slot " + std::to_string(k) + ".wav");
        slot.volume = 1.0;
        slot.pan = 0.5;
        slot.cutoff = 7000.0;
        slot.startPitch = slot.endPitch = 1.0;
        // The filter types run 0 to 4 and start again, so slot 5 has type 0.
        slot.filterType = k % 5;
    }
    // writeBankFile is given only a name, so the slots have to be filled before it.
    writeBankFile("seed");
    seedFile("bank", "eight.sbl", bankFilePath("seed"));

    const std::vector<std::int16_t> pcm = tone(2000, 2, 44100);
    std::vector<std::uint8_t> sound(reinterpret_cast<const std::uint8_t*>(pcm.data()),
                                    reinterpret_cast<const std::uint8_t*>(pcm.data() + pcm.size()));
    // One sound of 2000 stereo frames (8000 bytes) and one of 3 bytes, which is not even a whole
    // frame; the second archive holds no files.
    seed("packed_samples", "two.pack", packSamples({{"Kick.wav", sound}, {"Go.wav", {1, 2, 3}}}));
    seed("packed_samples", "empty.pack", packSamples({}));

    // In the order the raw target reads them: volume 1.004, pan 0.502, cutoff 7000, resonance 0,
    // start pitch 1.002, end pitch 1.284, filter type 1. The count must match its ParameterBytes,
    // or sound bytes are taken as parameters.
    std::vector<std::uint8_t> raw = {128, 128, 255, 0, 128, 200, 1};  // the parameter bytes
    raw.insert(raw.end(), sound.begin(), sound.end());
    seed("raw", "tone.raw", raw);
}

void cueSeeds()
{
    // The cue target supplies a.bin with 12 sectors and b.bin with 5, so the names and index times
    // here must fit those. Times are minutes:seconds:frames with one frame per sector: track 2
    // starts at sector 5, after a gap from sector 3.
    seedText("cue", "one-file.cue",
             "FILE \"a.bin\" BINARY\r\n  TRACK 01 AUDIO\r\n    INDEX 01 00:00:00\r\n  TRACK 02 AUDIO\r\n"
             "    INDEX 00 00:00:03\r\n    INDEX 01 00:00:05\r\n");
    // The PREGAP asks for two sectors that neither file holds.
    seedText("cue", "two-files.cue",
             "REM made by Mixora\nFILE \"a.bin\" BINARY\n  TRACK 01 AUDIO\n    INDEX 01 00:00:00\n"
             "FILE \"b.bin\" MOTOROLA\n  TRACK 02 AUDIO\n    PREGAP 00:00:02\n    INDEX 01 00:00:00\n");
    // The data track takes the first two sectors of b.bin and leaves three for audio.
    seedText("cue", "data-track.cue",
             "FILE \"b.bin\" BINARY\n  TRACK 01 MODE1/2352\n    INDEX 01 00:00:00\n  TRACK 02 AUDIO\n"
             "    INDEX 01 00:00:02\n");
}

void tempoSeeds()
{
    // Samples of a click every half second, then parameter writes of every id.
    std::vector<std::uint8_t> ops;
    for (int beat = 0; beat < 40; ++beat) {
        for (float value : {30000.0f, 0.0f}) {
            // The target feeds op % 64 * 16 + 1 samples with alternating sign: op 4 gives 65 of
            // the click and op 63 gives 1009 of silence. Ops for samples must stay below 0xF0.
            ops.push_back(value != 0.0f ? 4 : 63);
            const auto* b = reinterpret_cast<const std::uint8_t*>(&value);
            ops.insert(ops.end(), b, b + 4);
        }
    }
    seed("tempo", "clicks.ops", ops);
    // The list is not cleared, so the second seed replays the clicks (400 bytes) before its 18
    // writes of 10 bytes each: op, id, then the double. The lowest op bit picks the setter, 0xF0
    // for BPM_setParameter and 0xF1 for BPM_setFFTParameter.
    for (int id = 0; id <= 8; ++id) {
        for (std::uint8_t kind : {0xF0, 0xF1}) {
            ops.push_back(kind);
            ops.push_back(std::uint8_t(id));
            const double value = id == 0 ? 1024.0 : id;
            const auto* b = reinterpret_cast<const std::uint8_t*>(&value);
            ops.insert(ops.end(), b, b + 8);
        }
    }
    seed("tempo", "parameters.ops", ops);
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_fuzz_seeds <corpus folder>\n");
        return 2;
    }
    corpus = argv[1];
    // Called for its effect, as the pool, search and genres targets do before they ask for their
    // file paths.
    fuzzHome();
    wavSeeds();
    mediaSeeds();
    libraryDataSeeds();
    samplerSeeds();
    cueSeeds();
    tempoSeeds();
    return 0;
}
