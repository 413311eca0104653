#pragma once
// LibburnDiscMaster: real CD recorders through libburn. Staged tracks wait as raw sector
// files in a temporary folder and are written session-at-once as Red Book audio tracks;
// block progress is read from the drive's status while the burn runs.
#include <memory>
#include <vector>

#include "cd/DiscMaster.h"
#include "cd/StagedTracks.h"

namespace burn {
struct burn_drive_info;
}

class LibburnDiscMaster : public DiscMaster {
public:
    LibburnDiscMaster();
    ~LibburnDiscMaster() override;

    bool open() override;
    bool setActiveDiscMasterFormat() override;
    bool clearFormatContent() override;
    std::vector<DiscRecorder*> enumDiscRecorders(int most) override;
    bool progressAdvise(DiscMasterProgressEvents* events) override;
    bool progressUnadvise() override;
    bool setActiveDiscRecorder(DiscRecorder* recorder) override;
    bool recordDisc(bool simulate, bool ejectAfterBurn) override;
    bool close() override;

    bool totalAudioBlocks(long& blocks) override;
    bool createAudioTrack(long blocks) override;
    bool addAudioTrackBlocks(const uint8_t* pcm, long bytes) override;
    bool closeAudioTrack() override;

    class Recorder;

private:
    bool initialized_ = false;
    bool redBook_ = false;
    burn::burn_drive_info* drives_ = nullptr;
    unsigned driveCount_ = 0;
    std::vector<std::unique_ptr<Recorder>> recorders_;
    Recorder* active_ = nullptr;
    DiscMasterProgressEvents* events_ = nullptr;
    StagedTracks staged_;
};
