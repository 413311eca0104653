#pragma once
// ImageDiscMaster: a disc recorder that burns into a folder. Its blank "disc" holds 80
// minutes (359847 sectors); recording writes the staged tracks back to back as
// audio-cd.bin with the CUE sheet audio-cd.cue, which the disc-image drive reads. A
// written image is a disc that is no longer blank until it is erased.
#include <memory>
#include <string>

#include "cd/DiscMaster.h"
#include "cd/StagedTracks.h"

constexpr long ImageDiscBlocks = 359847;

class ImageDiscMaster : public DiscMaster {
public:
    explicit ImageDiscMaster(std::string folder);
    ~ImageDiscMaster() override;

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

    // The CUE sheet a recording writes.
    std::string cuePath() const;
    std::string binPath() const;
    bool discWritten() const;
    DiscMasterProgressEvents* events() const { return events_; }

private:
    class Recorder;

    std::string folder_;
    bool opened_ = false;
    bool redBook_ = false;
    std::unique_ptr<Recorder> recorder_;
    DiscRecorder* active_ = nullptr;
    DiscMasterProgressEvents* events_ = nullptr;
    StagedTracks staged_;
};
