/*
 * Presents a CUE sheet and the files it names as one run of 2352-byte sectors. loadCdImage parses
 * the sheet line by line, placing each FILE behind the one before and turning each INDEX 01 into a
 * track start on that common scale. readCdImageSectors then maps a sector range back to the files,
 * and cdImageTrackAt finds the track that holds a sector. The image keeps only paths, offsets and
 * sizes, so the files are opened again for each read and must stay in place.
 */
#include "cd/CdImage.h"

#include "engine/RegularFile.h"
#include "engine/WavFile.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <filesystem>
#include <sstream>

namespace {

constexpr uint32_t SectorBytes = 2352;

std::string upper(std::string s)
{
    for (char& c : s)
        c = char(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

// mm:ss:ff -> frames; false for anything else.
bool parseMsf(const std::string& text, uint32_t& frames)
{
    unsigned m = 0, s = 0, f = 0;
    char tail = 0;
    // The extra %c catches trailing text: "03:25:40x" converts four items, not three, and is
    // refused. "03:25:40" gives (3 * 60 + 25) * 75 + 40 = 15415 frames.
    if (std::sscanf(text.c_str(), "%u:%u:%u%c", &m, &s, &f, &tail) != 3 || s > 59 || f > 74 ||
        m > 99)
        return false;
    frames = (m * 60 + s) * 75 + f;
    return true;
}

// The FILE command's name: quoted (may hold spaces) or a single word.
bool parseFileName(std::istringstream& line, std::string& name)
{
    line >> std::ws;
    if (line.peek() == '"') {
        line.get();
        // Without a closing quote the rest of the line becomes the name, and the caller then fails
        // because no type follows.
        std::getline(line, name, '"');
        return !line.fail() && !name.empty();
    }
    line >> name;
    return !name.empty();
}

// A CUE sheet is a few lines of text; anything larger is not one.
constexpr long CueSheetLimit = 1 << 20;

bool readCueSheet(const std::string& path, std::istringstream& cue)
{
    std::FILE* file = openRegularFile(path.c_str());
    if (!file)
        return false;
    std::string text(CueSheetLimit, '\0');
    text.resize(std::fread(text.data(), 1, text.size(), file));
    // One more read tells a file that just fits from a longer one: exactly 1048576 bytes still
    // passes, one byte more does not.
    const bool whole = std::fgetc(file) == EOF && !std::ferror(file);
    std::fclose(file);
    cue.str(text);
    return whole;
}

// A WAVE file's samples: 16-bit stereo 44100 Hz PCM, as on the disc; the sectors are its
// data rounded up to whole sectors.
bool openWaveFile(CdImageFile& file, std::string& error)
{
    WavReaderPtr wav = openWav(file.path.c_str());
    if (!wav) {
        error = "cannot read " + file.path + " as a PCM WAV file";
        return false;
    }
    const WavFormat& f = wav->format;
    if (f.bitsPerSample != 16 || f.channels != 2 || f.samplesPerSec != 44100) {
        error = file.path + " holds " + std::to_string(f.bitsPerSample) + "-bit " +
                (f.channels == 1 ? "mono " : "stereo ") + std::to_string(f.samplesPerSec) +
                " Hz: a disc takes 16-bit stereo 44100 Hz";
        closeWav(wav);
        return false;
    }
    file.dataOffset = wav->dataOffset;
    file.dataBytes = wav->dataBytes;
    // 5000 data bytes become (5000 + 2351) / 2352 = 3 sectors. dataBytes stays at 5000, which
    // tells readCdImageSectors where the samples end and silence has to fill the sector.
    file.sectors = uint32_t((file.dataBytes + SectorBytes - 1) / SectorBytes);
    closeWav(wav);
    return true;
}

}  // namespace

bool loadCdImage(const std::string& cuePath, CdImage& image, std::string& error)
{
    // The caller's image is emptied at once and filled only at the end from result, so a failed
    // load never leaves a half-parsed image behind.
    image = CdImage{};
    std::istringstream cue;
    if (!readCueSheet(cuePath, cue)) {
        error = "cannot open " + cuePath;
        return false;
    }
    const std::filesystem::path folder = std::filesystem::path(cuePath).parent_path();
    CdImage result;
    // Starts true so that the first TRACK, which has no predecessor, passes the check for a
    // missing INDEX 01.
    bool trackHasIndex = true;
    std::string text;
    int lineNumber = 0;
    while (std::getline(cue, text)) {
        ++lineNumber;
        if (!text.empty() && text.back() == '\r')
            text.pop_back();
        std::istringstream line(text);
        std::string command;
        line >> command;
        command = upper(command);
        const std::string where = "line " + std::to_string(lineNumber) + ": ";
        if (command == "FILE") {
            std::string name, kind;
            if (!parseFileName(line, name) || !(line >> kind)) {
                error = where + "FILE needs a name and a type";
                return false;
            }
            kind = upper(kind);
            if (kind != "BINARY" && kind != "MOTOROLA" && kind != "WAVE") {
                error = where + "FILE of type " + kind + ": only BINARY, MOTOROLA and WAVE files are read";
                return false;
            }
            // A relative name is resolved against the sheet's own folder, not the working
            // directory.
            std::filesystem::path path(name);
            if (path.is_relative())
                path = folder / path;
            CdImageFile file;
            file.path = path.string();
            // Files lie end to end: with 1000 and then 500 sectors, the second starts at sector
            // 1000 and the total becomes 1500.
            file.firstSector = result.totalSectors;
            file.bigEndian = kind == "MOTOROLA";
            if (kind == "WAVE") {
                if (!openWaveFile(file, error)) {
                    error = where + error;
                    return false;
                }
            } else {
                std::error_code ec;
                const auto bytes = std::filesystem::file_size(path, ec);
                if (ec) {
                    error = where + "cannot read " + path.string();
                    return false;
                }
                // An incomplete sector at the end is dropped here, whereas a WAVE file is rounded
                // up. dataBytes is cut to match, so reads of these files need no silence.
                file.sectors = uint32_t(bytes / SectorBytes);
                file.dataBytes = uint64_t(file.sectors) * SectorBytes;
            }
            result.totalSectors += file.sectors;
            result.files.push_back(file);
        } else if (command == "TRACK") {
            int number = 0;
            std::string mode;
            // The first track may have any number from 1 to 99; each later one must be exactly one
            // higher.
            if (result.files.empty() || !(line >> number >> mode) || number < 1 || number > 99 ||
                (!result.tracks.empty() && number != result.tracks.back().number + 1)) {
                error = where + "TRACK needs a FILE before it and numbers rising by one";
                return false;
            }
            if (!trackHasIndex) {
                error = where + "the track before has no INDEX 01";
                return false;
            }
            mode = upper(mode);
            if (mode != "AUDIO" && mode != "MODE1/2352" && mode != "MODE2/2352") {
                error = where + "only 2352-byte sectors are read";
                return false;
            }
            // The start of 0 is a placeholder until this track's INDEX 01 arrives.
            result.tracks.push_back({number, mode == "AUDIO", 0});
            trackHasIndex = false;
        } else if (command == "INDEX") {
            int index = -1;
            std::string msf;
            uint32_t frames = 0;
            if (result.tracks.empty() || !(line >> index >> msf) || !parseMsf(msf, frames)) {
                error = where + "INDEX needs a TRACK before it and a time mm:ss:ff";
                return false;
            }
            // Other indexes, such as the pregap's INDEX 00, must be well formed but do not move
            // the track start.
            if (index != 1)
                continue;
            // Times count from the start of the latest FILE, even one named after the TRACK line.
            // In a file whose first sector is 1000, 00:02:00 gives 1000 + 150 = 1150.
            const CdImageFile& file = result.files.back();
            const uint32_t start = file.firstSector + frames;
            // The current track is already in the list, so size() - 2 is the one before it. Starts
            // must rise strictly, because cdImageTrackAt relies on their order.
            if (frames >= file.sectors ||
                (result.tracks.size() > 1 && start <= result.tracks[result.tracks.size() - 2].start)) {
                error = where + "INDEX 01 lies outside its file or before the track before";
                return false;
            }
            result.tracks.back().start = start;
            trackHasIndex = true;
        }
        // CATALOG, TITLE, PERFORMER, REM, FLAGS, ISRC, PREGAP, POSTGAP: nothing to read.
    }
    // The TRACK branch checks only the track before, so the last one has to be checked here.
    if (result.tracks.empty() || !trackHasIndex) {
        error = result.tracks.empty() ? "no tracks" : "the last track has no INDEX 01";
        return false;
    }
    image = std::move(result);
    return true;
}

bool readCdImageSectors(const CdImage& image, uint32_t lba, uint32_t count, uint8_t* buffer)
{
    // The sum is taken in 64 bits so that a large lba plus count cannot wrap round and pass the
    // test.
    if (uint64_t(lba) + count > image.totalSectors)
        return false;
    // Each pass serves the part of the range that lies in one file. With files at sectors 0-999
    // and 1000-1499, a read of 5 sectors from 998 takes 2 from the first and 3 from the second. If
    // a later pass fails, the buffer already holds the earlier sectors.
    while (count > 0) {
        const CdImageFile* file = nullptr;
        for (const CdImageFile& f : image.files)
            if (lba >= f.firstSector && lba < f.firstSector + f.sectors)
                file = &f;
        if (!file)
            return false;
        const uint32_t here = std::min(count, file->firstSector + file->sectors - lba);
        const uint64_t at = uint64_t(lba - file->firstSector) * SectorBytes;
        const size_t wanted = size_t(here) * SectorBytes;
        // Only the last sector of a WAVE file can hold less than wanted. With 5000 data bytes its
        // third sector starts at 4704, so 296 bytes are read and 2056 zeroed. The subtraction
        // cannot go below zero, as each sector of a file begins inside its data.
        const size_t held = size_t(std::min<uint64_t>(wanted, file->dataBytes - at));
        std::FILE* in = openRegularFile(file->path.c_str());
        if (!in)
            return false;
        const bool ok = std::fseek(in, long(file->dataOffset + at), SEEK_SET) == 0 &&
                        std::fread(buffer, 1, held, in) == held;
        std::fclose(in);
        if (!ok)
            return false;
        std::memset(buffer + held, 0, wanted - held);
        // MOTOROLA files store the high byte of each sample first; swapping the pairs gives
        // callers the same byte order as the other types.
        if (file->bigEndian)
            for (uint32_t i = 0; i + 1 < here * SectorBytes; i += 2)
                std::swap(buffer[i], buffer[i + 1]);
        buffer += size_t(here) * SectorBytes;
        lba += here;
        count -= here;
    }
    return true;
}

// Takes the last track that starts at or before lba: with starts 0, 1150 and 9000, sector 5000
// belongs to the second. The result is null before the first track's start and past the end of the
// image. It points into image.tracks, so it is valid only while that list is unchanged.
const CdImageTrack* cdImageTrackAt(const CdImage& image, uint32_t lba)
{
    const CdImageTrack* found = nullptr;
    for (const CdImageTrack& t : image.tracks)
        if (t.start <= lba)
            found = &t;
    return lba < image.totalSectors ? found : nullptr;
}
