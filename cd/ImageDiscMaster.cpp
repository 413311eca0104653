/*
 * Imitates a CD recorder on top of a folder, with two files standing for the disc. A caller opens
 * it, sets the format, enumerates and selects the one recorder, then creates, fills and closes
 * tracks in staged_ before recordDisc copies them into the image. No member remembers that a disc
 * was burned: the existence of the CUE file does, so burning, erasing and the free-block count all
 * ask discWritten().
 */
#include "cd/ImageDiscMaster.h"

#include <filesystem>
#include <fstream>

#include "cd/CdDrive.h"
#include "engine/RegularFile.h"

namespace fs = std::filesystem;

class ImageDiscMaster::Recorder : public DiscRecorder {
public:
    explicit Recorder(ImageDiscMaster& master) : master_(master) {}

    int recorderType() override { return RecorderTypeCdrw; }
    bool openExclusive() override
    {
        open_ = true;
        return true;
    }
    bool displayNames(std::string& vendor, std::string& product, std::string& revision) override
    {
        vendor = "VIRTUAL";
        product = "CD-RW IMAGE RECORDER";
        revision = "1.0";
        return true;
    }
    bool erase(bool) override
    {
        if (!open_)
            return false;
        std::error_code ec;
        fs::remove(master_.cuePath(), ec);
        fs::remove(master_.binPath(), ec);
        // Success is judged by the CUE file being gone, not by the remove calls, so erasing a disc
        // that is already blank also reports true.
        const bool ok = !master_.discWritten();
        if (master_.events())
            master_.events()->notifyEraseComplete(ok);
        return ok;
    }
    bool eject() override { return open_; }
    bool close() override
    {
        open_ = false;
        return true;
    }

private:
    ImageDiscMaster& master_;
    bool open_ = false;
};

ImageDiscMaster::ImageDiscMaster(std::string folder) : folder_(std::move(folder)) {}

ImageDiscMaster::~ImageDiscMaster() = default;

bool ImageDiscMaster::open()
{
    std::error_code ec;
    fs::create_directories(folder_, ec);
    // create_directories returns false for a folder that already exists, so is_directory decides
    // instead.
    opened_ = fs::is_directory(folder_, ec);
    return opened_;
}

bool ImageDiscMaster::setActiveDiscMasterFormat()
{
    redBook_ = opened_;
    return redBook_;
}

bool ImageDiscMaster::clearFormatContent()
{
    staged_.clear();
    return redBook_;
}

std::vector<DiscRecorder*> ImageDiscMaster::enumDiscRecorders(int most)
{
    if (!opened_ || most < 1)
        return {};
    // Built once and kept even by close(), because callers hold this raw pointer and
    // setActiveDiscRecorder compares against it.
    if (!recorder_)
        recorder_ = std::make_unique<Recorder>(*this);
    return {recorder_.get()};
}

bool ImageDiscMaster::progressAdvise(DiscMasterProgressEvents* events)
{
    events_ = events;
    return true;
}

bool ImageDiscMaster::progressUnadvise()
{
    events_ = nullptr;
    return true;
}

bool ImageDiscMaster::setActiveDiscRecorder(DiscRecorder* recorder)
{
    if (!recorder || recorder != recorder_.get())
        return false;
    active_ = recorder;
    return true;
}

bool ImageDiscMaster::totalAudioBlocks(long& blocks)
{
    if (!active_)
        return false;
    // A written disc is a successful answer of 0 blocks; false means that no recorder is selected.
    blocks = discWritten() ? 0 : ImageDiscBlocks;
    return true;
}

bool ImageDiscMaster::createAudioTrack(long)
{
    return redBook_ && active_ && staged_.createTrack();
}

// Whole sectors are counted and an exact fit is allowed: with 359800 staged, 47 more pass and 48
// are refused.
bool ImageDiscMaster::addAudioTrackBlocks(const uint8_t* pcm, long bytes)
{
    // The disc holds what it holds; a track that does not fit is refused here already.
    if (staged_.totalSectors() + uint64_t(bytes) / CdSectorBytes > uint64_t(ImageDiscBlocks))
        return false;
    return staged_.append(pcm, bytes);
}

bool ImageDiscMaster::closeAudioTrack()
{
    return staged_.closeTrack();
}

bool ImageDiscMaster::recordDisc(bool simulate, bool)
{
    const auto& tracks = staged_.tracks();
    if (!active_ || staged_.trackOpen() || discWritten() || tracks.empty()) {
        if (events_)
            events_->notifyBurnComplete(false);
        return false;
    }
    const long total = long(staged_.totalSectors());
    if (events_)
        events_->notifyPreparingBurn(0);
    // A simulated burn reads the staged files and reports the same progress, but bin stays null
    // and nothing is written.
    std::FILE* bin = simulate ? nullptr : std::fopen(binPath().c_str(), "wb");
    if (!simulate && !bin)
        return false;
    long done = 0;
    bool ok = true;
    std::vector<uint8_t> block(AudioBlockBytes);
    for (size_t t = 0; t < tracks.size() && ok; ++t) {
        if (events_)
            events_->notifyTrackProgress(long(t + 1), long(tracks.size()));
        std::FILE* in = openRegularFile(tracks[t].path.c_str());
        ok = in != nullptr;
        size_t got = 0;
        while (ok && (got = std::fread(block.data(), 1, block.size(), in)) > 0) {
            if (bin)
                ok = std::fwrite(block.data(), 1, got, bin) == got;
            done += long(got / CdSectorBytes);
            if (events_)
                events_->notifyBlockProgress(done, total);
        }
        if (in)
            std::fclose(in);
    }
    // fclose comes first in the expression so that the file is closed even after a failure. It
    // also flushes, so a full disk may show only here.
    if (bin)
        ok = std::fclose(bin) == 0 && ok;
    // The CUE sheet follows the complete data, since its presence marks the disc as written.
    if (ok && !simulate) {
        std::ofstream cue(cuePath());
        cue << "FILE \"" << fs::path(binPath()).filename().string() << "\" BINARY\n";
        uint32_t lba = 0;
        for (size_t t = 0; t < tracks.size(); ++t) {
            char line[64];
            // 75 sectors make a second and 4500 a minute: lba 20000 becomes 04:26:50. Positions
            // count from the start of the bin file, so track 1 begins at 00:00:00.
            std::snprintf(line, sizeof line, "  TRACK %02zu AUDIO\n    INDEX 01 %02u:%02u:%02u\n",
                          t + 1, lba / 4500, lba / 75 % 60, lba % 75);
            cue << line;
            lba += tracks[t].sectors;
        }
        ok = bool(cue.flush());
    }
    // A failed burn takes both files away, so that no partial image passes for a written disc.
    if (!ok) {
        std::error_code ec;
        fs::remove(binPath(), ec);
        fs::remove(cuePath(), ec);
    }
    if (events_) {
        events_->notifyClosingDisc(0);
        events_->notifyBurnComplete(ok);
    }
    staged_.clear();
    return ok;
}

bool ImageDiscMaster::close()
{
    staged_.clear();
    active_ = nullptr;
    opened_ = false;
    redBook_ = false;
    return true;
}

std::string ImageDiscMaster::cuePath() const
{
    return folder_ + "/audio-cd.cue";
}

std::string ImageDiscMaster::binPath() const
{
    return folder_ + "/audio-cd.bin";
}

bool ImageDiscMaster::discWritten() const
{
    std::error_code ec;
    return fs::exists(cuePath(), ec);
}
