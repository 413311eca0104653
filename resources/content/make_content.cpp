// The content maker: builds the media the program carries for its first run and the source
// file that links them in. Run by the build:
//   mixora_content_maker <output folder> <speech folder> [--wav] [--report]
// The speech folder holds espeak-ng's rendering of every spoken sample (<stem>.wav).
// --wav also leaves each song as a WAV beside its WMA; --report prints what the songs cost.
#include "engine/MediaRuntime.h"
#include "engine/WavFile.h"
#include "resources/content/DemoSongs.h"
#include "resources/content/DrumSounds.h"
#include "resources/content/SongRender.h"
#include "resources/content/SpokenSamples.h"
#include "resources/content/SynthVoices.h"
#include "sampler/PackedSamples.h"

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

enum class Source { Synth, Speech };

// One record of the archive. Speech entries carry a null synth, so the source must be tested
// before synth is called.
struct ShippedSample {
    // Less its last four characters this is also the stem of the speech file, so it needs a dot
    // and a three-letter extension.
    const char* name;  // the file name in SAMPLES, with its letter case
    // Speech is converted to this rate. For a synthesised sound it only goes into the WAV header,
    // so it must be the rate the function really renders at.
    int rate;
    Source source;
    MonoSound (*synth)();
};

// The archive's records, in the archive's order.
const ShippedSample ShippedSamples[] = {
    {"123_HitIt.wav", 44100, Source::Speech, nullptr},
    {"BassDrum.wav", 44100, Source::Synth, bassDrumSound},
    {"Bassss.wav", 44100, Source::Speech, nullptr},
    {"BreakItDown.wav", 44100, Source::Speech, nullptr},
    {"Clap.wav", 44100, Source::Synth, clapSound},
    {"ClosedHat.wav", 44100, Source::Synth, closedHatSound},
    {"ComeOnYo.wav", 44100, Source::Speech, nullptr},
    {"Crash.wav", 44100, Source::Synth, crashSound},
    {"DigThis.WAV", 44100, Source::Speech, nullptr},
    {"DropTheBass.wav", 22050, Source::Speech, nullptr},
    {"Go.wav", 44100, Source::Speech, nullptr},
    {"JustWhatIsItThatYouWantToDo.WAV", 44100, Source::Speech, nullptr},
    {"LetTheBassKick.WAV", 44100, Source::Speech, nullptr},
    {"OhYeah.wav", 22050, Source::Speech, nullptr},
    {"OkayRollTheDrums.wav", 44100, Source::Speech, nullptr},
    {"OpenHat.wav", 44100, Source::Synth, openHatSound},
    {"PumpUpTheVolume.wav", 44100, Source::Speech, nullptr},
    {"Thud.wav", 44100, Source::Synth, thudSound},
    {"TimeToLayDownSomeSeriousSound.wav", 44100, Source::Speech, nullptr},
};

// Returns false in every case, so a caller can report and give up in one expression: return
// fail(...) or `step || fail(...)`.
bool fail(const std::string& what)
{
    std::fprintf(stderr, "mixora_content_maker: %s\n", what.c_str());
    return false;
}

// A file that cannot be opened gives an empty vector, just as an empty file does.
std::vector<std::uint8_t> readWhole(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Works in three steps on the same path: createWav starts the file, the samples are appended to
// it, and finishWav completes it. `samples` holds interleaved values, so its size is frames times
// channels.
bool writeWav(const std::string& path, const std::vector<std::int16_t>& samples, int rate, int channels)
{
    if (!createWav(path.c_str(), rate, 16, channels))
        return false;
    std::FILE* f = std::fopen(path.c_str(), "ab");
    if (!f)
        return false;
    const bool ok = std::fwrite(samples.data(), 2, samples.size(), f) == samples.size();
    // fclose stands first so that the stream is closed even after a short write; finishWav then
    // runs only on a file whose samples all got there.
    return std::fclose(f) == 0 && ok && finishWav(path.c_str());
}

// Clamps to -1..1 before scaling, because a larger value would not fit 16 bits. 0.89 becomes
// 29163, and -1.0 becomes -32767, not -32768.
std::vector<std::int16_t> toPcm(const MonoSound& sound)
{
    std::vector<std::int16_t> pcm(sound.size());
    for (size_t i = 0; i < sound.size(); ++i)
        pcm[i] = static_cast<std::int16_t>(std::lround(std::fmax(-1.0, std::fmin(1.0, sound[i])) * 32767.0));
    return pcm;
}

// Writes each sound as a WAV under samples/ and reads that file back, so the archive holds
// complete WAV files, headers included. The first sound that fails ends the run before any archive
// is written.
bool makeSamples(const std::string& out, const std::string& speech)
{
    std::filesystem::create_directories(out + "/samples");
    std::vector<PackedSample> records;
    for (const ShippedSample& s : ShippedSamples) {
        MonoSound sound;
        if (s.source == Source::Synth) {
            sound = s.synth();
            // spokenSample applies the same 0.89 itself, so only the synthesised sounds are
            // levelled here.
            normalizeSound(sound, 0.89);
        } else {
            const std::string name = s.name;
            // The extension is replaced by a lower-case one: DigThis.WAV is looked up as
            // DigThis.wav in the speech folder.
            sound = spokenSample(speech + "/" + name.substr(0, name.size() - 4) + ".wav", s.rate);
        }
        if (sound.empty())
            return fail(std::string("no sound for ") + s.name);
        const std::string path = out + "/samples/" + s.name;
        if (!writeWav(path, toPcm(sound), s.rate, 1))
            return fail("cannot write " + path);
        records.push_back({s.name, readWhole(path)});
    }
    const std::vector<std::uint8_t> archive = packSamples(records);
    std::ofstream(out + "/samples.pack", std::ios::binary)
        .write(reinterpret_cast<const char*>(archive.data()), static_cast<std::streamsize>(archive.size()));
    return true;
}

// Two bars of 120 BPM: a high tick on every first beat, lower ticks on the others. Eight
// whole beats, so the track loops on the beat.
bool makeMetronome(const std::string& path)
{
    // Half a second at 44100 Hz. Eight beats make 176400 frames, or 4 s, and the buffer holds two
    // values for each frame.
    const int beatFrames = 22050;
    std::vector<std::int16_t> pcm(8 * beatFrames * 2, 0);
    for (int beat = 0; beat < 8; ++beat) {
        const double f = beat % 4 == 0 ? 1760.0 : 1320.0;
        const double gain = beat % 4 == 0 ? 0.85 : 0.6;
        // A tick lasts 50 ms. By then the 12 ms decay has brought it down to about 1.5 % of its
        // level, so stopping there is hardly heard; the rest of the beat keeps the zeros the
        // buffer began with.
        for (int i = 0; i < 2205; ++i) {
            const double t = i / ContentRate;
            const double v = std::sin(2.0 * std::numbers::pi * f * t) * decay(t, 0.012) * rise(t, 0.0003) * gain;
            const auto s = static_cast<std::int16_t>(std::lround(v * 32767.0));
            pcm[2 * (beat * beatFrames + i)] = s;
            pcm[2 * (beat * beatFrames + i) + 1] = s;
        }
    }
    return writeWav(path, pcm, 44100, 2) || fail("cannot write " + path);
}

// Feeds the interleaved stereo samples to the writer in blocks of at most 8192 frames. The result
// counts as good only after endWmaWriting has succeeded.
bool encodeWma(const std::string& path, const DemoSong& song, const std::vector<std::int16_t>& pcm)
{
    WmaWriterPtr writer = beginWmaWriting(path.c_str(), WmaProfile::Stereo128, {song.title, song.artist, song.genre});
    if (!writer)
        return fail("cannot create " + path);
    const size_t chunkFrames = 8192;
    for (size_t frame = 0; frame < pcm.size() / 2; frame += chunkFrames) {
        // The last block takes whatever remains, so no frame past the end of pcm is read.
        const size_t frames = std::min(chunkFrames, pcm.size() / 2 - frame);
        // Time in units of 100 ns, worked out from the frame number and not summed block by block,
        // so rounding cannot build up. The second block starts at frame 8192, which gives 1857596.
        const auto time = static_cast<std::int64_t>(frame * 10000000.0 / 44100.0);
        // A frame is two 16-bit values: the pointer moves by 2 * frame elements, while the size is
        // frames * 4 bytes.
        if (!writeWmaSample(*writer, time, reinterpret_cast<const std::uint8_t*>(pcm.data() + 2 * frame),
                            static_cast<std::uint32_t>(frames * 4)))
            return fail("cannot encode " + path);
    }
    return endWmaWriting(writer) || fail("cannot finish " + path);
}

// Zero stands for every failure: no reader, no such attribute, or a value that is not 8 bytes
// long. makeSongs relies on that to reject the file.
std::uint64_t durationOf(const std::string& path)
{
    MediaReaderPtr reader = openMediaReader(path.c_str());
    MediaAttribute duration;
    std::uint64_t units = 0;
    if (reader && mediaAttribute(*reader, "Duration", duration) && duration.bytes.size() == 8)
        std::memcpy(&units, duration.bytes.data(), 8);
    return units;
}

// Renders and encodes both songs and fills `durations`, which writeSource later puts into the
// generated code. The array is taken by reference to keep its length of 2 in the type.
bool makeSongs(const std::string& out, bool keepWav, bool report, std::uint64_t (&durations)[2])
{
    for (int k = 0; k < 2; ++k) {
        const auto t0 = std::chrono::steady_clock::now();
        const std::vector<std::int16_t> pcm = renderSong(demoSongPlan(k));
        const auto t1 = std::chrono::steady_clock::now();
        const std::string path = out + "/song" + std::to_string(k) + ".wma";
        if (!encodeWma(path, DemoSongs[k], pcm))
            return false;
        const auto t2 = std::chrono::steady_clock::now();
        // Comes after t2 is taken, so writing the WAV does not count in the reported encoding
        // time.
        if (keepWav && !writeWav(out + "/song" + std::to_string(k) + ".wav", pcm, 44100, 2))
            return fail("cannot write the song WAV");
        // Taken from the finished WMA and not from pcm, so the figure is the one the encoded file
        // itself states.
        durations[k] = durationOf(path);
        if (durations[k] == 0)
            return fail("cannot read back " + path);
        if (report)
            std::printf("song %d: %.1f s of audio, synthesised in %.3f s, encoded in %.3f s\n", k,
                        pcm.size() / 2 / 44100.0, std::chrono::duration<double>(t1 - t0).count(),
                        std::chrono::duration<double>(t2 - t1).count());
    }
    return true;
}

// FNV-1a over the bytes, in hexadecimal.
std::string fingerprint(const std::vector<std::uint8_t>& bytes)
{
    // The standard 64-bit starting value. The multiplication below is meant to wrap, which
    // unsigned arithmetic defines.
    std::uint64_t h = 14695981039346656037ull;
    for (std::uint8_t b : bytes)
        h = (h ^ b) * 1099511628211ull;
    // Sixteen digits, zero-padded, and the closing NUL.
    char text[17];
    std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(h));
    return text;
}

// The source that links the files in: the assembler includes them whole, which costs the
// build nothing next to spelling them out as array initialisers.
bool writeSource(const std::string& out, const std::uint64_t (&durations)[2])
{
    // The path ends up inside .incbin, so it is made absolute to hold whatever folder the compiler
    // runs in.
    const std::string abs = std::filesystem::absolute(out).string();
    std::ofstream src(out + "/FirstRunMedia.cpp");
    src << "// Made by mixora_content_maker during the build.\n"
           "#include \"resources/FirstRunMedia.h\"\n\n";
    // The two lists are matched by index. The names in blobs become parts of symbols and must be
    // valid in identifiers, which a file name with a space is not.
    const char* blobs[] = {"song0", "song1", "metronome", "samples"};
    const char* files[] = {"song0.wma", "song1.wma", "Sync Metronome.wav", "samples.pack"};
    // The included files' fingerprints: a compiler cache that sees only this text must
    // still see every change of their content.
    for (const char* file : files)
        src << "// " << file << ": " << fingerprint(readWhole(out + "/" + file)) << "\n";
    src << "\n";
    src << "asm(\".section .rodata\\n\"\n";
    // Each file gets a label before and after its bytes, so its size is the distance between the
    // two. .global lets the declarations below find the labels, and .hidden keeps them from being
    // exported out of the linked program. The quotes around the path are escaped twice, since they
    // must still be escaped in the generated string.
    for (int i = 0; i < 4; ++i)
        src << "    \".balign 16\\n.global mixora_" << blobs[i] << "\\n.hidden mixora_" << blobs[i] << "\\nmixora_"
            << blobs[i] << ":\\n.incbin \\\"" << abs << "/" << files[i] << "\\\"\\n.global mixora_" << blobs[i]
            << "_end\\n.hidden mixora_" << blobs[i] << "_end\\nmixora_" << blobs[i] << "_end:\\n\"\n";
    // Returns to the section in use before the block; otherwise what the compiler emits next could
    // land in .rodata.
    src << "    \".previous\\n\");\n\n";
    // C linkage keeps the declared names unmangled, so that they match the assembler labels.
    src << "extern \"C\" {\n";
    for (const char* b : blobs)
        src << "extern const std::uint8_t mixora_" << b << "[], mixora_" << b << "_end[];\n";
    src << "}\n\n"
           "namespace {\n"
           "std::span<const std::uint8_t> blob(const std::uint8_t* begin, const std::uint8_t* end)\n"
           "{\n"
           "    return {begin, static_cast<size_t>(end - begin)};\n"
           "}\n"
           "}  // namespace\n\n"
           "std::span<const std::uint8_t> demoSongResource(int song)\n"
           "{\n"
           "    return song == 0 ? blob(mixora_song0, mixora_song0_end) : blob(mixora_song1, mixora_song1_end);\n"
           "}\n\n"
           "std::uint64_t demoSongDuration(int song)\n"
           "{\n"
           "    return song == 0 ? " << durations[0] << "ull : " << durations[1] << "ull;\n"
           "}\n\n"
           "std::span<const std::uint8_t> metronomeResource() { return blob(mixora_metronome, mixora_metronome_end); }\n\n"
           "std::span<const std::uint8_t> packedSampleResource() { return blob(mixora_samples, mixora_samples_end); }\n";
    return src.good() || fail("cannot write the source");
}

}  // namespace

// Exit code 0 means everything was made, 1 that a step failed and 2 that the arguments were too
// few.
int main(int argc, char** argv)
{
    if (argc < 3)
        return fail("usage: mixora_content_maker <output folder> <speech folder> [--wav] [--report]"), 2;
    const std::string out = argv[1];
    const std::string speech = argv[2];
    bool keepWav = false, report = false;
    // Options may come in any order after the two folders; unknown ones are ignored.
    for (int i = 3; i < argc; ++i) {
        keepWav |= std::strcmp(argv[i], "--wav") == 0;
        report |= std::strcmp(argv[i], "--report") == 0;
    }
    std::filesystem::create_directories(out);
    std::uint64_t durations[2] = {0, 0};
    // The order matters: writeSource fingerprints the files and prints the durations that the
    // earlier steps produce. The first failure skips the rest, so no new source is written for
    // media that could not be made.
    const bool ok = makeSamples(out, speech) && makeMetronome(out + "/Sync Metronome.wav") &&
                    makeSongs(out, keepWav, report, durations) && writeSource(out, durations);
    return ok ? 0 : 1;
}
