#pragma once
// The output formats that audio export and CD import share: the bit-rate table, the WAV
// templates, the values derived from the saved export settings and the summary line.
#include "engine/Mp3Encoder.h"
#include "ui/Settings.h"

#include <cstdint>
#include <string>

enum ExportFormat : uint32_t { ExportWav = 0, ExportMp3 = 1, ExportWma = 2 };

// MP3 bit rates in kbps by the MP3 index; the WMA index picks a profile by its value here.
inline constexpr uint32_t BitrateTable[5] = {32, 64, 128, 192, 256};

// One entry of the WAV settings' "Template" list (entry 0 sets nothing).
struct WavTemplate {
    const char* text;
    uint32_t rate;
    uint32_t bits;
    uint32_t channels;
};
inline constexpr WavTemplate WavTemplates[13] = {
    {" < Choose a Template >", 0, 0, 0},
    {" 44100Hz : 16-BIT : STEREO (DEFAULT)", 44100, 16, 2},
    {" 22050Hz : 16-BIT : STEREO", 22050, 16, 2},
    {" 11025Hz : 16-BIT : STEREO", 11025, 16, 2},
    {" 44100Hz : 16-BIT : MONO", 44100, 16, 1},
    {" 22050Hz : 16-BIT : MONO", 22050, 16, 1},
    {" 11025Hz : 16-BIT : MONO", 11025, 16, 1},
    {" 44100Hz : 8-BIT : STEREO", 44100, 8, 2},
    {" 22050Hz : 8-BIT : STEREO", 22050, 8, 2},
    {" 11025Hz : 8-BIT : STEREO", 11025, 8, 2},
    {" 44100Hz : 8-BIT : MONO", 44100, 8, 1},
    {" 22050Hz : 8-BIT : MONO", 22050, 8, 1},
    {" 11025Hz : 8-BIT : MONO", 11025, 8, 1},
};

inline constexpr uint32_t MinWavRate = 2000;
inline constexpr uint32_t MaxWavRate = 88200;

// The values the summary and the workers use, derived from the settings record. Indexes
// beyond their lists read as their last entry.
struct ExportValues {
    uint32_t wavRate;
    uint16_t wavBits;      // bit-depth index x 8 + 8
    uint16_t wavChannels;  // channel index + 1
    uint32_t mp3Kbps;
    uint32_t wmaKbps;      // the table value; the summary shows twice it
};
ExportValues exportValues(const SettingsRecord& settings);

// The status-line summary of a format: " Summary:  WAV  /  44100Hz  /  16-Bit  /  STEREO".
std::string exportSummary(uint32_t format, const SettingsRecord& settings);

// Writes a WAV template's three values into the settings (entry 0 writes nothing).
void applyWavTemplate(SettingsRecord& settings, int entry);

// The MP3 configuration of an export or CD import: CBR at the MP3 index's bit rate, the
// Info tag when the MP3 flag is set.
BE_CONFIG mp3ExportConfig(const SettingsRecord& settings);
