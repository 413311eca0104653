#pragma once
// One small file of every audio type the program opens, made by the ffmpeg tool from one
// generated WAV, with its tags written the container's own way (Vorbis comments, MP4 atoms,
// ID3 in AIFF, APE tags, RIFF INFO, ASF attributes) and a UTF-8 title; and the measures that
// compare decoded audio with the source.
#include "engine/WavFile.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <ostream>
#include <string>
#include <vector>

namespace audiotypes {

inline constexpr std::uint32_t SourceRate = 44100;
inline constexpr std::size_t SourceFrames = 110250;  // 2.5 s
inline const std::string Artist = "Zoë Ångström";

// Left: a sweep from 200 Hz to 3 kHz (no period, so the alignment has one answer); right: a
// quieter 660 Hz tone, so swapped channels show.
inline std::vector<std::int16_t> sourceSignal()
{
    std::vector<std::int16_t> out(SourceFrames * 2);
    double phase = 0.0;
    for (std::size_t i = 0; i < SourceFrames; ++i) {
        phase += 2.0 * M_PI * (200.0 + 2800.0 * double(i) / SourceFrames) / SourceRate;
        out[2 * i] = std::int16_t(12000.0 * std::sin(phase));
        out[2 * i + 1] = std::int16_t(6000.0 * std::sin(2.0 * M_PI * 660.0 * double(i) / SourceRate));
    }
    return out;
}

inline bool writeSourceWav(const std::string& path)
{
    const std::vector<std::int16_t> s = sourceSignal();
    if (!createWav(path.c_str(), SourceRate, 16, 2))
        return false;
    std::FILE* f = std::fopen(path.c_str(), "ab");
    if (!f)
        return false;
    const bool ok = std::fwrite(s.data(), 2, s.size(), f) == s.size();
    return std::fclose(f) == 0 && ok && finishWav(path.c_str());
}

struct AudioTypeCase {
    const char* name;
    const char* file;       // the name the file gets; its title tag is name + " – 東京の夜"
    const char* encode;     // the ffmpeg tool's output options
    const char* nativeTag;  // bytes the container's own tag form leaves in the file
    bool lossless;          // decodes to the source sample for sample
    double minSnrDb;        // lossy: the least signal-to-error ratio of the aligned audio
    int lag;                // frames the decoded audio is ahead of the source (wmav2 drops
                            // its first frame on a round trip)
};

inline void PrintTo(const AudioTypeCase& c, std::ostream* os) { *os << c.name; }

// Monkey's Audio is left out: the ffmpeg tool decodes it but has no encoder to make one.
inline const std::vector<AudioTypeCase>& audioTypeCases()
{
    static const std::vector<AudioTypeCase> cases = {
        {"FLAC", "song.flac", "-c:a flac", "title=", true, 0, 0},
        {"Ogg Vorbis", "song.ogg", "-c:a libvorbis -q:a 6", "title=", false, 30, 0},
        {"Opus", "song.opus", "-c:a libopus -b:a 160k", "OpusTags", false, 25, 0},
        {"M4A AAC", "song.m4a", "-c:a aac -b:a 192k", "\xA9nam", false, 28, 0},
        {"AIFF", "song.aiff", "-c:a pcm_s16be -write_id3v2 1", "ID3", true, 0, 0},
        {"WavPack", "song.wv", "-c:a wavpack", "APETAGEX", true, 0, 0},
        {"WAV 24-bit", "deep.wav", "-c:a pcm_s24le", "INAM", true, 0, 0},
        {"WAV float", "float.wav", "-c:a pcm_f32le", "INAM", true, 0, 0},
        {"MP3", "song.mp3", "-c:a libmp3lame -b:a 192k", "ID3", false, 24, 0},
        {"WMA", "song.wma", "-c:a wmav2 -b:a 192k", "", false, 35, -2048},
    };
    return cases;
}

inline std::string titleOf(const AudioTypeCase& c) { return std::string(c.name) + " – 東京の夜"; }

inline std::vector<char> fileBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// Makes the case's file in folder with title, artist and genre tags; "" when the tool
// fails or the file does not carry the container's own tag form.
inline std::string makeFile(const AudioTypeCase& c, const std::filesystem::path& folder)
{
    std::filesystem::create_directories(folder);
    const std::string source = (folder / "source.wav.tmp").string();
    const std::string path = (folder / c.file).string();
    if (!std::filesystem::exists(source) && !writeSourceWav(source))
        return {};
    const std::string command = "ffmpeg -v error -y -f wav -i '" + source + "' -map_metadata -1 " + c.encode +
                                " -metadata title='" + titleOf(c) + "' -metadata artist='" + Artist +
                                "' -metadata genre='Techno' '" + path + "'";
    if (std::system(command.c_str()) != 0)
        return {};
    const std::vector<char> bytes = fileBytes(path);
    const std::string tag = c.nativeTag;
    if (!tag.empty() && std::search(bytes.begin(), bytes.end(), tag.begin(), tag.end()) == bytes.end())
        return {};
    return path;
}

// The frames the ffmpeg tool decodes from the file, as 16-bit stereo at the file's rate.
inline long cliFrames(const std::string& path)
{
    const std::string pcm = path + ".cli.pcm";
    const std::string command = "ffmpeg -v error -y -i '" + path + "' -ac 2 -f s16le '" + pcm + "'";
    if (std::system(command.c_str()) != 0)
        return -1;
    std::error_code error;
    const auto bytes = std::filesystem::file_size(pcm, error);
    std::filesystem::remove(pcm, error);
    return long(bytes / 4);
}

// The lag (decoded[i + lag] follows source[i]) within ±range frames at which the left
// channels match best, measured over a window in the middle of the source.
inline int bestLag(const std::vector<std::int16_t>& source, const std::vector<std::int16_t>& decoded, int range)
{
    const std::size_t from = SourceFrames / 3, window = 4096;
    const long decodedFrames = long(decoded.size() / 2);
    double best = -1e300;
    int bestAt = 0;
    for (int lag = -range; lag <= range; ++lag) {
        double sum = 0.0;
        for (std::size_t i = from; i < from + window; ++i) {
            const long j = long(i) + lag;
            if (j >= 0 && j < decodedFrames)
                sum += double(source[2 * i]) * double(decoded[2 * std::size_t(j)]);
        }
        if (sum > best) {
            best = sum;
            bestAt = lag;
        }
    }
    return bestAt;
}

// Signal-to-error ratio in dB of the decoded audio against the source at the given lag,
// over both channels of the middle 80 % of the first `frames` source frames (the codecs'
// first and last frames fade).
inline double snrDb(const std::vector<std::int16_t>& source, const std::vector<std::int16_t>& decoded, int lag,
                    std::size_t frames = SourceFrames)
{
    double signal = 0.0, error = 0.0;
    const long decodedFrames = long(decoded.size() / 2);
    for (std::size_t i = frames / 10; i < frames * 9 / 10; ++i) {
        const long j = long(i) + lag;
        for (int ch = 0; ch < 2; ++ch) {
            const double s = source[2 * i + ch];
            const double d = j >= 0 && j < decodedFrames ? decoded[2 * std::size_t(j) + ch] : 0.0;
            signal += s * s;
            error += (s - d) * (s - d);
        }
    }
    return error > 0.0 ? 10.0 * std::log10(signal / error) : 200.0;
}

}  // namespace audiotypes
