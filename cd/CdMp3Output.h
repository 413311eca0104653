#pragma once
// CdMp3Output: a ripped track as an MP3 file with the export settings' bit rate and Info
// tag flag, encoded by the same MP3 encoder as audio export. The library is loaded when
// the track starts and unloaded when it is finished.
#include "cd/CdTrackOutput.h"

#include "engine/Mp3FileWriter.h"

class CdMp3Output : public CdTrackOutput {
public:
    CdMp3Output(const SettingsRecord& settings, QWidget* owner);
    ~CdMp3Output() override;

    bool prepare(const std::string& path) override;
    bool write(const uint8_t* pcm, uint32_t sectors) override;
    WriteError finish() override;

private:
    void release();

    bool infoTag_;
    uint32_t bitrateIndex_;
    QWidget* owner_;
    Mp3EncoderLibrary* library_ = nullptr;
    Mp3FileWriter mp3_;
};
