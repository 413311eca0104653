#include "sampler/SampleDecode.h"

#include "engine/AudioFileTypes.h"
#include "engine/MediaRuntime.h"
#include "engine/PathText.h"
#include "engine/PcmConvert.h"
#include "engine/ProgramFolder.h"
#include "engine/RegularFile.h"
#include "engine/WavFile.h"
#include "sampler/SamplerDisplay.h"
#include "ui/UserDialogs.h"

#include <QString>

#include <cstdio>
#include <cstring>
#include <filesystem>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr std::size_t WavChunkBytes = 65536;

void showStatus(const char* text)
{
    if (SamplerDisplay* display = samplerDisplay())
        display->showStatus(text);
}

void showProgress(int percent)
{
    if (SamplerDisplay* display = samplerDisplay())
        display->showImportProgress(percent);
}

enum class Decoded { Done, Failed, TooLong };

// Appends one converted piece to the .raw and runs the progress check.
class RawWriter {
public:
    explicit RawWriter(std::FILE* file) : file_(file) {}

    bool append(const PcmBytes& piece, double percent)
    {
        if (!piece.empty() && std::fwrite(piece.data(), 1, piece.size(), file_) != piece.size()) {
            failed_ = true;
            return false;
        }
        total_ += piece.size();
        if (total_ > MaxSampleBytes) {
            tooLong_ = true;
            return false;
        }
        showProgress(int(percent));
        return true;
    }

    Decoded outcome() const { return tooLong_ ? Decoded::TooLong : failed_ ? Decoded::Failed : Decoded::Done; }

private:
    std::FILE* file_;
    std::uint64_t total_ = 0;
    bool tooLong_ = false;
    bool failed_ = false;
};

Decoded decodeWav(const char* path, RawWriter& raw)
{
    WavReaderPtr wav = openWav(path);
    if (!wav || wav->format.formatTag != WavFormatPcm || wav->dataBytes < 2048)
        return Decoded::Failed;
    std::vector<std::uint8_t> chunk(WavChunkBytes);
    ResamplerState state;
    std::uint64_t bytesRead = 0;
    for (;;) {
        std::size_t got = std::fread(chunk.data(), 1, WavChunkBytes, wav->file);
        bytesRead += got;
        std::size_t use = got;
        if (bytesRead > wav->dataBytes)
            use = got - std::size_t(bytesRead - wav->dataBytes);
        PcmBytes piece = convertAudio(std::span(chunk.data(), use), wav->format, EngineFormat, 1.0, 1.0, state);
        double percent = percentOf(double(std::min<std::uint64_t>(bytesRead, wav->dataBytes)), wav->dataBytes);
        if (!raw.append(piece, percent))
            break;
        if (got < WavChunkBytes || use < got)
            break;
    }
    return raw.outcome();
}

Decoded decodeMedia(const char* path, RawWriter& raw)
{
    MediaReaderPtr reader = openMediaReader(path);
    if (!reader)
        return Decoded::Failed;
    const WavFormat format = mediaOutputFormat(*reader);
    double duration = 0.0;
    MediaAttribute attribute;
    if (mediaAttribute(*reader, "Duration", attribute) && attribute.bytes.size() >= 8) {
        std::int64_t units = 0;
        std::memcpy(&units, attribute.bytes.data(), 8);
        duration = double(units);
    }
    ResamplerState state;
    MediaSample sample;
    while (nextMediaSample(*reader, sample)) {
        PcmBytes piece = convertAudio(std::span(sample.bytes, sample.length), format, EngineFormat, 1.0, 1.0, state);
        double percent = duration > 0.0 ? percentOf(double(sample.time), duration) : 0.0;
        if (!raw.append(piece, percent))
            break;
    }
    return raw.outcome();
}

// The transient file is made new in the samples folder: whatever stood at its name (a
// left-over file, a link placed there) is removed first, and the file is created only where
// nothing stands, never through a link.
std::FILE* createRawFile(const std::string& rawPath)
{
    ::unlink(rawPath.c_str());
    const int fd = ::open(rawPath.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0)
        return nullptr;
    std::FILE* file = ::fdopen(fd, "wb+");
    if (!file)
        ::close(fd);
    return file;
}

}  // namespace

bool readRawSound(std::FILE* file, std::vector<std::uint8_t>& sound)
{
    sound.clear();
    struct stat st;
    if (!file || std::fflush(file) != 0 || ::fstat(::fileno(file), &st) != 0 || !S_ISREG(st.st_mode))
        return false;
    // Whole frames only: the slot plays four bytes at a time.
    const std::uint64_t size = std::uint64_t(st.st_size) / 4 * 4;
    if (size == 0 || size > MaxSampleBytes || std::fseek(file, 0, SEEK_SET) != 0)
        return false;
    sound.resize(size);
    // A file cut short under the reader reads as no sound at all.
    if (std::fread(sound.data(), 1, size, file) != size) {
        sound.clear();
        return false;
    }
    return true;
}

std::string samplesFolder() { return programFolder() + "SAMPLES/"; }

std::string resolveSamplePath(const char* path)
{
    std::error_code ec;
    std::filesystem::path given(path);
    if (std::filesystem::exists(given, ec))
        return path;
    const QString wanted = QString::fromStdString(given.filename().string());
    std::filesystem::path folder = given.parent_path();
    for (const auto& entry : std::filesystem::directory_iterator(folder.empty() ? "." : folder, ec)) {
        if (QString::fromStdString(entry.path().filename().string()).compare(wanted, Qt::CaseInsensitive) == 0)
            return (folder / entry.path().filename()).string();
    }
    return path;
}

bool decodeToMemory(const char* path, const std::string& displayName, std::vector<std::uint8_t>& sound)
{
    sound.clear();
    if (!isRegularFile(path))
        return false;

    showProgress(0);
    showStatus(" Importing Sample To Pool ...");
    const std::string rawPath = samplesFolder() + displayName + ".raw";
    std::FILE* rawFile = createRawFile(rawPath);
    if (!rawFile)
        return false;
    RawWriter raw(rawFile);
    const AudioRoute route = audioRouteOf(path);
    Decoded outcome = Decoded::Failed;
    if (route == AudioRoute::MediaRuntime)
        outcome = decodeMedia(path, raw);
    else if (route == AudioRoute::OwnWav)
        outcome = decodeWav(path, raw);
    // Read back through the same descriptor: the name is not looked up again.
    const bool ok = outcome == Decoded::Done && readRawSound(rawFile, sound);
    std::fclose(rawFile);

    if (outcome == Decoded::TooLong) {
        SamplerDisplay* display = samplerDisplay();
        showMessage(display ? display->ownerWindow() : nullptr,
                    "Sample length is more than 30 Seconds\n\nPlease choose a file that is up to\n30 seconds in length",
                    " ERROR");
        showProgress(0);
        showStatus(" Done");
        std::remove(rawPath.c_str());
        return false;
    }
    std::remove(rawPath.c_str());
    if (!ok)
        return false;
    showStatus(" Loading Sample to RAM (Memory) ...");
    showProgress(0);
    showStatus(" Done");
    return true;
}
