#include "tests/engine/audio_fixtures.h"

#include "engine/MediaRuntime.h"
#include "engine/WavFile.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>

namespace fixtures {

std::vector<std::int16_t> sweep(std::size_t frames, std::uint32_t rate)
{
    std::vector<std::int16_t> out(frames * 2);
    double phase = 0.0;
    for (std::size_t i = 0; i < frames; ++i) {
        double f = 200.0 + 2800.0 * double(i) / double(frames);
        phase += 2.0 * M_PI * f / rate;
        auto s = static_cast<std::int16_t>(12000.0 * std::sin(phase));
        out[2 * i] = s;
        out[2 * i + 1] = static_cast<std::int16_t>(-s);
    }
    return out;
}

bool writeWav(const std::string& path, const std::vector<std::int16_t>& samples, std::uint32_t rate,
              std::uint16_t channels)
{
    if (!createWav(path.c_str(), rate, 16, channels))
        return false;
    std::FILE* f = std::fopen(path.c_str(), "ab");
    if (!f)
        return false;
    bool ok = std::fwrite(samples.data(), 2, samples.size(), f) == samples.size();
    ok = std::fclose(f) == 0 && ok;
    return ok && finishWav(path.c_str());
}

bool encodeMp3(const std::string& wavPath, const std::string& mp3Path, int kbps, const std::string& title,
               const std::string& artist, const std::string& genre)
{
    std::string command = "lame --quiet --cbr -b " + std::to_string(kbps);
    auto tag = [&](const char* option, const std::string& value) {
        if (!value.empty())
            command += std::string(" ") + option + " '" + value + "'";
    };
    tag("--tt", title);
    tag("--ta", artist);
    if (!genre.empty())
        command += " --ignore-tag-errors --tg '" + genre + "'";
    command += " '" + wavPath + "' '" + mp3Path + "'";
    return std::system(command.c_str()) == 0;
}

bool writeWma(const std::string& path, const std::vector<std::int16_t>& samples, int kbps, const std::string& title,
              const std::string& artist, const std::string& genre)
{
    WmaWriterPtr writer = beginWmaWriting(path.c_str(), kbps == 64 ? WmaProfile::Stereo64 : WmaProfile::Stereo128,
                                          MediaTags{title, artist, genre});
    if (!writer)
        return false;
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(samples.data());
    const std::size_t total = samples.size() * 2;
    std::int64_t time = 0;
    for (std::size_t at = 0; at < total; at += 32768) {
        std::uint32_t n = static_cast<std::uint32_t>(std::min<std::size_t>(32768, total - at));
        if (!writeWmaSample(*writer, time, bytes + at, n))
            return false;
        time += 1857596;
    }
    return endWmaWriting(writer);
}

bool decodeAll(const std::string& path, Decoded& out)
{
    MediaReaderPtr reader = openMediaReader(path.c_str());
    if (!reader)
        return false;
    out = Decoded{};
    out.format = mediaOutputFormat(*reader);
    MediaSample sample;
    std::int64_t expectedTime = 0;
    while (nextMediaSample(*reader, sample)) {
        if (std::llabs(sample.time - expectedTime) > 1)
            out.timesInOrder = false;
        expectedTime = sample.time + sample.duration;
        const auto* s = reinterpret_cast<const std::int16_t*>(sample.bytes);
        out.samples.insert(out.samples.end(), s, s + sample.length / 2);
        ++out.sampleBuffers;
    }
    return true;
}

double bestCorrelation(const std::vector<std::int16_t>& a, const std::vector<std::int16_t>& b, std::size_t from,
                       std::size_t window, int maxLag, int& lag)
{
    double best = -2.0;
    lag = 0;
    const std::size_t framesA = a.size() / 2, framesB = b.size() / 2;
    for (int l = -maxLag; l <= maxLag; ++l) {
        double ab = 0, aa = 0, bb = 0;
        for (std::size_t i = from; i < from + window; ++i) {
            long j = long(i) + l;
            if (i >= framesA || j < 0 || std::size_t(j) >= framesB)
                continue;
            double x = a[2 * i], y = b[2 * std::size_t(j)];
            ab += x * y;
            aa += x * x;
            bb += y * y;
        }
        double c = aa > 0 && bb > 0 ? ab / std::sqrt(aa * bb) : 0.0;
        if (c > best) {
            best = c;
            lag = l;
        }
    }
    return best;
}

bool writeBytes(const std::string& path, const std::vector<std::uint8_t>& bytes)
{
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    return bool(out);
}

std::vector<std::uint8_t> readBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

}  // namespace fixtures
