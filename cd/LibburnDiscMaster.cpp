/*
 * Drives real recorders through libburn, and chooses at run time between them and the folder
 * image. open() starts the library, enumDiscRecorders wraps each scanned drive in a Recorder, and
 * the selected one is grabbed when it is first needed. Tracks collect in staged_ until recordDisc
 * builds a libburn disc from them. libburn works in the background, so erase and recordDisc block
 * in waitWhileBusy, which polls the drive. close() gives up recorders, drive list and library in
 * that order, and the destructor calls it.
 */
#include "cd/LibburnDiscMaster.h"

#include <unistd.h>

#include <cstdlib>

// In C++ the library declares its API inside namespace burn.
#include <libburn/libburn.h>

#include "cd/ImageDiscMaster.h"

namespace {

// How often a running burn or erase is looked at.
constexpr useconds_t PollMicroseconds = 100000;

// Waits out the start-up phase without reporting, then passes on sector counts until the drive is
// idle. There is no time limit, and a null events, as erase passes, just silences the progress.
void waitWhileBusy(burn::burn_drive* drive, DiscMasterProgressEvents* events)
{
    burn::burn_progress progress{};
    while (burn::burn_drive_get_status(drive, &progress) == burn::BURN_DRIVE_SPAWNING)
        ::usleep(PollMicroseconds);
    while (burn::burn_drive_get_status(drive, &progress) != burn::BURN_DRIVE_IDLE) {
        if (events && progress.sectors > 0 && progress.sector >= 0)
            events->notifyBlockProgress(progress.sector, progress.sectors);
        ::usleep(PollMicroseconds);
    }
}

}  // namespace

class LibburnDiscMaster::Recorder : public DiscRecorder {
public:
    // info_ refers into the drives_ array, so a Recorder has to be destroyed before that array is
    // freed.
    Recorder(burn::burn_drive_info& info, LibburnDiscMaster& master) : info_(info), master_(master) {}
    ~Recorder() override { close(); }

    burn::burn_drive* drive() const { return info_.drive; }

    int recorderType() override
    {
        if (info_.write_cdrw)
            return RecorderTypeCdrw;
        return info_.write_cdr ? RecorderTypeCdr : 0;
    }
    bool openExclusive() override
    {
        // grabbed_ keeps repeated calls from grabbing twice, so totalAudioBlocks, recordDisc and
        // eject can call this without knowing whether the drive is held. The 1 asks libburn to
        // load the tray.
        if (!grabbed_)
            grabbed_ = burn::burn_drive_grab(info_.drive, 1) == 1;
        return grabbed_;
    }
    bool displayNames(std::string& vendor, std::string& product, std::string& revision) override
    {
        vendor = info_.vendor;
        product = info_.product;
        revision = info_.revision;
        return true;
    }
    bool erase(bool fullErase) override
    {
        if (!grabbed_ || !burn::burn_disc_erasable(info_.drive))
            return false;
        // libburn's argument means fast, the opposite of fullErase, hence the swapped 0 and 1.
        burn::burn_disc_erase(info_.drive, fullErase ? 0 : 1);
        waitWhileBusy(info_.drive, nullptr);
        // A good write status is not enough; the disc must also read as blank.
        const bool ok = burn::burn_drive_wrote_well(info_.drive) &&
                        burn::burn_disc_get_status(info_.drive) == burn::BURN_DISC_BLANK;
        if (master_.events_)
            master_.events_->notifyEraseComplete(ok);
        return ok;
    }
    bool eject() override
    {
        // The tray opens as part of releasing the drive, and only a grabbed drive can be released,
        // so it is grabbed first if need be.
        if (!openExclusive())
            return false;
        burn::burn_drive_release(info_.drive, 1);
        grabbed_ = false;
        return true;
    }
    bool close() override
    {
        if (grabbed_)
            burn::burn_drive_release(info_.drive, 0);
        grabbed_ = false;
        return true;
    }

private:
    burn::burn_drive_info& info_;
    LibburnDiscMaster& master_;
    bool grabbed_ = false;
};

LibburnDiscMaster::LibburnDiscMaster() = default;

LibburnDiscMaster::~LibburnDiscMaster()
{
    close();
}

bool LibburnDiscMaster::open()
{
    if (!initialized_) {
        initialized_ = burn::burn_initialize() == 1;
        // NEVER keeps messages out of libburn's queue, and FATAL limits what it prints to stderr.
        if (initialized_)
            burn::burn_msgs_set_severities(const_cast<char*>("NEVER"), const_cast<char*>("FATAL"),
                                           const_cast<char*>("libburn: "));
    }
    return initialized_;
}

bool LibburnDiscMaster::setActiveDiscMasterFormat()
{
    redBook_ = initialized_;
    return redBook_;
}

bool LibburnDiscMaster::clearFormatContent()
{
    staged_.clear();
    return redBook_;
}

std::vector<DiscRecorder*> LibburnDiscMaster::enumDiscRecorders(int most)
{
    if (!initialized_)
        return {};
    if (!drives_) {
        if (burn::burn_drive_scan(&drives_, &driveCount_) != 1) {
            drives_ = nullptr;
            driveCount_ = 0;
        }
        for (unsigned i = 0; i < driveCount_; ++i)
            recorders_.push_back(std::make_unique<Recorder>(drives_[i], *this));
    }
    std::vector<DiscRecorder*> found;
    // most limits what is returned, not what recorders_ keeps. The cast keeps the comparison
    // signed, so a negative most gives an empty list.
    for (auto& r : recorders_)
        if (int(found.size()) < most)
            found.push_back(r.get());
    return found;
}

bool LibburnDiscMaster::progressAdvise(DiscMasterProgressEvents* events)
{
    events_ = events;
    return true;
}

bool LibburnDiscMaster::progressUnadvise()
{
    events_ = nullptr;
    return true;
}

bool LibburnDiscMaster::setActiveDiscRecorder(DiscRecorder* recorder)
{
    for (auto& r : recorders_)
        if (r.get() == recorder) {
            active_ = r.get();
            return true;
        }
    return false;
}

bool LibburnDiscMaster::totalAudioBlocks(long& blocks)
{
    if (!active_ || !active_->openExclusive())
        return false;
    burn::burn_drive* drive = active_->drive();
    burn::burn_disc_status status;
    while ((status = burn::burn_disc_get_status(drive)) == burn::BURN_DISC_UNREADY)
        ::usleep(PollMicroseconds);
    // Zero blocks with a true result means a disc that is not blank; false means no usable drive.
    // Free space comes in bytes: 737280000 of them give 360000 blocks.
    blocks = 0;
    if (status == burn::BURN_DISC_BLANK) {
        burn::burn_write_opts* opts = burn::burn_write_opts_new(drive);
        burn::burn_write_opts_set_write_type(opts, burn::BURN_WRITE_SAO, burn::BURN_BLOCK_SAO);
        blocks = long(burn::burn_disc_available_space(drive, opts) / 2048);
        burn::burn_write_opts_free(opts);
    }
    return true;
}

bool LibburnDiscMaster::createAudioTrack(long)
{
    return redBook_ && active_ && staged_.createTrack();
}

bool LibburnDiscMaster::addAudioTrackBlocks(const uint8_t* pcm, long bytes)
{
    return staged_.append(pcm, bytes);
}

bool LibburnDiscMaster::closeAudioTrack()
{
    return staged_.closeTrack();
}

bool LibburnDiscMaster::recordDisc(bool simulate, bool ejectAfterBurn)
{
    if (!active_ || staged_.trackOpen() || !active_->openExclusive())
        return false;
    burn::burn_drive* drive = active_->drive();
    burn::burn_disc* disc = burn::burn_disc_create();
    burn::burn_session* session = burn::burn_session_create();
    burn::burn_disc_add_session(disc, session, BURN_POS_END);
    std::vector<burn::burn_track*> tracks;
    bool ok = true;
    for (const StagedTracks::Track& staged : staged_.tracks()) {
        burn::burn_track* track = burn::burn_track_create();
        tracks.push_back(track);
        // Red Book audio: 2352-byte sectors of little-endian 16-bit stereo, as staged.
        burn::burn_track_define_data(track, 0, 0, 1, BURN_AUDIO);
        burn::burn_source* source = burn::burn_file_source_new(staged.path.c_str(), nullptr);
        // ok comes last so that each track still gets its source after an earlier failure, while
        // one failure keeps the result false.
        ok = source && burn::burn_track_set_source(track, source) == burn::BURN_SOURCE_OK && ok;
        if (source)
            burn::burn_source_free(source);
        burn::burn_session_add_track(session, track, BURN_POS_END);
    }
    burn::burn_write_opts* opts = burn::burn_write_opts_new(drive);
    // If a source failed, the burn is skipped, but the cleanup below still runs and the listener
    // is told false.
    if (ok && opts) {
        burn::burn_write_opts_set_write_type(opts, burn::BURN_WRITE_SAO, burn::BURN_BLOCK_SAO);
        burn::burn_write_opts_set_simulate(opts, simulate ? 1 : 0);
        burn::burn_write_opts_set_underrun_proof(opts, 1);
        burn::burn_write_opts_set_perform_opc(opts, 0);
        if (events_)
            events_->notifyPreparingBurn(0);
        burn::burn_disc_write(opts, disc);
        waitWhileBusy(drive, events_);
        ok = burn::burn_drive_wrote_well(drive) == 1;
        // Polling can miss the last sectors, so a good burn ends with an explicit full count.
        const long total = long(staged_.totalSectors());
        if (ok && events_ && total > 0)
            events_->notifyBlockProgress(total, total);
    }
    if (opts)
        burn::burn_write_opts_free(opts);
    for (burn::burn_track* track : tracks)
        burn::burn_track_free(track);
    burn::burn_session_free(session);
    burn::burn_disc_free(disc);
    // The sources read the staged files during the burn, so these are cleared only after the drive
    // is idle.
    staged_.clear();
    if (events_)
        events_->notifyBurnComplete(ok);
    if (ejectAfterBurn)
        active_->eject();
    return ok;
}

bool LibburnDiscMaster::close()
{
    // Recorders go before drives_, which they refer to, and the library stops last. Each step
    // copes with having nothing to do, so the destructor can follow an explicit close().
    staged_.clear();
    active_ = nullptr;
    recorders_.clear();  // each releases its drive
    if (drives_)
        burn::burn_drive_info_free(drives_);
    drives_ = nullptr;
    driveCount_ = 0;
    if (initialized_)
        burn::burn_finish();
    initialized_ = false;
    redBook_ = false;
    return true;
}

std::unique_ptr<DiscMaster> createDiscMaster()
{
    const char* folder = std::getenv("MIXORA_BURN_IMAGE");
    // An empty variable counts as unset and selects the real recorders.
    if (folder && *folder)
        return std::make_unique<ImageDiscMaster>(folder);
    return std::make_unique<LibburnDiscMaster>();
}
