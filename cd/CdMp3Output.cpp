/*
 * Encodes ripped sectors into an MP3 file through a library held only while a track is open.
 * prepare loads it and opens the writer, write passes samples on, and finish completes the file
 * and unloads it; the destructor releases whatever an unfinished track left.
 */
#include "cd/CdMp3Output.h"

#include "cd/CdDrive.h"
#include "engine/Mp3Encoder.h"
#include "ui/ExportFormats.h"
#include "ui/Settings.h"
#include "ui/UserDialogs.h"

#include <cerrno>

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
    // The writer was opened on the library, so it must close before the library is unloaded.
    mp3_.close();
    unloadMp3Encoder(library_);
    library_ = nullptr;
}

bool CdMp3Output::prepare(const std::string& path)
{
    release();
    library_ = loadMp3Encoder();
    if (!library_) {
        showMessage(owner_, Mp3LibraryMissingText, " Error");
        return false;
    }
    // Append mode tests that the path is writable without truncating an existing file.
    std::FILE* probe = std::fopen(path.c_str(), "ab");
    if (!probe) {
        release();
        showMessage(owner_, "Cannot Open Output File.\n\nMake sure the file is\nnot in use by another Application",
                    " Error");
        return false;
    }
    std::fclose(probe);
    SettingsRecord settings{};
    settings.mp3BitrateIndex = bitrateIndex_;
    settings.mp3VariableBitRate = infoTag_ ? 1 : 0;
    if (!mp3_.open(library_, path, mp3ExportConfig(settings), OutputBytes)) {
        release();
        return false;
    }
    return true;
}

bool CdMp3Output::write(const uint8_t* pcm, uint32_t sectors)
{
    if (!mp3_.isOpen() || sectors == 0)
        return true;
    // The count covers both channels' 16-bit samples: ten sectors give 10 x 1176 = 11760.
    return mp3_.encode(reinterpret_cast<const int16_t*>(pcm), sectors * (CdSectorBytes / 2));
}

WriteError CdMp3Output::finish()
{
    if (!mp3_.isOpen())
        return EBADF;
    const WriteError error = mp3_.finish();
    unloadMp3Encoder(library_);
    library_ = nullptr;
    return error;
}
