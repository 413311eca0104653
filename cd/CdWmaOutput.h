#pragma once
// CdWmaOutput: a ripped track as a WMA file of the export settings' bit rate. The CD's
// PCM goes to the encoder unchanged.
#include "cd/CdTrackOutput.h"
#include "engine/MediaRuntime.h"

class CdWmaOutput : public CdTrackOutput {
public:
    CdWmaOutput(WmaProfile profile, QWidget* owner);

    bool prepare(const std::string& path) override;
    bool write(const uint8_t* pcm, uint32_t sectors) override;
    WriteError finish() override;

private:
    WmaProfile profile_;
    QWidget* owner_;
    WmaWriterPtr writer_;
    int64_t sampleTime_ = 0;
    WriteError error_ = 0;
};
