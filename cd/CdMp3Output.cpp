#include "cd/CdMp3Output.h"

#include "app/core/Settings.h"
#include "app/core/UserDialogs.h"
#include "cd/CdDrive.h"
#include "export/Mp3Encoder.h"

#include <algorithm>

namespace {
// Room for the frames of ten sectors (11760 samples) and what LAME holds back.
constexpr uint32_t OutputBytes = 23520;
}  // namespace

CdMp3Output::CdMp3Output(const SettingsRecord& settings, QWidget* owner)
    : infoTag_(settings.mp3VariableBitRate != 0), bitrateIndex_(settings.mp3BitrateIndex), owner_(owner)
{
}

CdMp3Output::~CdMp3Output() { release(); }

void CdMp3Output::release()
{
    if (file_)
        std::fclose(file_);
    file_ = nullptr;
    if (stream_)
        beCloseStream(stream_);
    stream_ = nullptr;
    unloadMp3Encoder(library_);
    library_ = nullptr;
}

bool CdMp3Output::prepare(const std::string& path)
{
    release();
    path_ = path;
    library_ = loadMp3Encoder();
    if (!library_) {
        ShowMessage(owner_, Mp3LibraryMissingText, " Error");
        return false;
    }
    std::FILE* probe = std::fopen(path.c_str(), "ab");
    if (!probe) {
        release();
        ShowMessage(owner_, "Cannot Open Output File.\n\nMake sure the file is\nnot in use by another Application",
                    " Error");
        return false;
    }
    std::fclose(probe);
    // Read and write: the Info tag is written from the stream's first frame.
    file_ = std::fopen(path.c_str(), "w+b");
    SettingsRecord settings{};
    settings.mp3BitrateIndex = bitrateIndex_;
    settings.mp3VariableBitRate = infoTag_ ? 1 : 0;
    uint32_t samples = 0;
    uint32_t bufferBytes = 0;
    if (!file_ || beInitStream(library_, mp3ExportConfig(settings), samples, bufferBytes, stream_) != BE_ERR_SUCCESSFUL) {
        release();
        return false;
    }
    out_.assign(std::max(OutputBytes, bufferBytes), 0);
    return true;
}

void CdMp3Output::write(const uint8_t* pcm, uint32_t sectors)
{
    if (!stream_ || sectors == 0)
        return;
    uint32_t written = 0;
    beEncodeChunk(stream_, sectors * (CdSectorBytes / 2), reinterpret_cast<const int16_t*>(pcm), out_.data(), written);
    std::fwrite(out_.data(), 1, written, file_);
}

void CdMp3Output::finish()
{
    if (!stream_)
        return;
    uint32_t written = 0;
    beDeinitStream(stream_, out_.data(), written);
    std::fwrite(out_.data(), 1, written, file_);
    std::fclose(file_);
    file_ = nullptr;
    if (infoTag_)
        beWriteInfoTag(stream_, path_.c_str());
    else
        beCloseStream(stream_);
    stream_ = nullptr;
    unloadMp3Encoder(library_);
    library_ = nullptr;
}
