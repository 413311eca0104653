#pragma once
// CdTrackOutput: where a ripped track goes. The rip hands it the CD's 44100 Hz 16-bit
// stereo sectors ten at a time (fewer at the end); each output converts or encodes them
// into its own kind of file.
#include "engine/FileWrites.h"

#include <cstdint>
#include <memory>
#include <string>

struct SettingsRecord;
class QWidget;

class CdTrackOutput {
public:
    virtual ~CdTrackOutput() = default;
    // Creates the file at path. False when the track cannot be written; the output has
    // told the user why where there is something to tell.
    virtual bool prepare(const std::string& path) = 0;
    // Appends `sectors` buffered sectors (sectors x 2352 bytes); false from the first
    // failed write on.
    virtual bool write(const uint8_t* pcm, uint32_t sectors) = 0;
    // Completes the file: 0, or the errno value of the first failed write.
    virtual WriteError finish() = 0;
};

// The output of an "Import As" format (0 WAV, 1 MP3, 2 WMA) with the export settings;
// nothing for a format that cannot be written. Messages are owned by `owner`.
std::unique_ptr<CdTrackOutput> makeCdTrackOutput(uint32_t formatIndex,
                                                 const SettingsRecord& settings, QWidget* owner);

// ".wav", ".mp3" or ".wma".
const char* cdTrackExtension(uint32_t formatIndex);
