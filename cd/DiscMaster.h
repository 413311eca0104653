#pragma once
// DiscMaster: the disc-mastering calls of the burn dialog, in the order a Red Book audio
// burn makes them: open, choose the Red Book format, clear the content, list the
// recorders, register for progress, choose a recorder, stage audio tracks block by block,
// record the disc, close. Two backends: libburn for real recorders and a disc-image
// recorder that writes a BIN/CUE image (MIXORA_BURN_IMAGE=folder).
// All calls come from the user-interface thread; progress arrives on it too, from inside
// recordDisc and erase.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// What a burn or an erase reports while it runs, in the order of the progress interface.
class DiscMasterProgressEvents {
public:
    virtual ~DiscMasterProgressEvents() = default;
    virtual bool queryCancel() { return false; }
    virtual void notifyPnPActivity() {}
    virtual void notifyAddProgress(long /*completed*/, long /*total*/) {}
    virtual void notifyBlockProgress(long /*completed*/, long /*total*/) {}
    virtual void notifyTrackProgress(long /*current*/, long /*total*/) {}
    virtual void notifyPreparingBurn(long /*estimatedSeconds*/) {}
    virtual void notifyClosingDisc(long /*estimatedSeconds*/) {}
    virtual void notifyBurnComplete(bool /*ok*/) {}
    virtual void notifyEraseComplete(bool /*ok*/) {}
};

// Recorder types: only CD-RW recorders are offered for burning.
constexpr int RecorderTypeCdr = 1;
constexpr int RecorderTypeCdrw = 2;

// One audio block handed to the Red Book format: 16 sectors of 2352 bytes.
constexpr long AudioBlockBytes = 37632;

class DiscRecorder {
public:
    virtual ~DiscRecorder() = default;
    virtual int recorderType() = 0;
    virtual bool openExclusive() = 0;
    virtual bool displayNames(std::string& vendor, std::string& product, std::string& revision) = 0;
    // Blanks the disc (fullErase false: the quick way); notifies EraseComplete.
    virtual bool erase(bool fullErase) = 0;
    virtual bool eject() = 0;
    virtual bool close() = 0;
};

class DiscMaster {
public:
    virtual ~DiscMaster() = default;

    virtual bool open() = 0;
    virtual bool setActiveDiscMasterFormat() = 0;  // Red Book audio
    virtual bool clearFormatContent() = 0;         // drops every staged track
    // Up to `most` recorders; the master owns them.
    virtual std::vector<DiscRecorder*> enumDiscRecorders(int most) = 0;
    virtual bool progressAdvise(DiscMasterProgressEvents* events) = 0;
    virtual bool progressUnadvise() = 0;
    virtual bool setActiveDiscRecorder(DiscRecorder* recorder) = 0;
    virtual bool recordDisc(bool simulate, bool ejectAfterBurn) = 0;
    virtual bool close() = 0;

    // The Red Book format. Blocks here are sectors of the blank disc in the active recorder
    // (0 when the disc is not blank).
    virtual bool totalAudioBlocks(long& blocks) = 0;
    virtual bool createAudioTrack(long blocks) = 0;
    // Appends whole sectors (bytes a multiple of 2352) to the open track.
    virtual bool addAudioTrackBlocks(const uint8_t* pcm, long bytes) = 0;
    virtual bool closeAudioTrack() = 0;
};

// The image recorder when MIXORA_BURN_IMAGE names a folder, libburn otherwise. Nothing
// when the backend cannot be set up at all.
std::unique_ptr<DiscMaster> createDiscMaster();
