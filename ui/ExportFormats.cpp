/*
 * Turns the saved export settings into the numbers that the summary line and the MP3 encoder
 * configuration need. exportSummary and mp3ExportConfig both go through exportValues, so its index
 * capping covers them; applyWavTemplate goes the other way and writes into the record.
 */
#include "ui/ExportFormats.h"

#include <algorithm>
#include <cstdio>

ExportValues exportValues(const SettingsRecord& s)
{
    ExportValues v{};
    v.wavRate = s.wavSampleRate;
    // Index 1 gives 1 * 8 + 8 = 16 bits, index 0 gives 8.
    v.wavBits = uint16_t(std::min<uint32_t>(s.wavBitDepthIndex, 1) * 8 + 8);
    v.wavChannels = uint16_t(std::min<uint32_t>(s.wavChannelIndex, 1) + 1);
    v.mp3Kbps = BitrateTable[std::min<uint32_t>(s.mp3BitrateIndex, 4)];
    v.wmaKbps = BitrateTable[std::min<uint32_t>(s.wmaBitrateIndex, 4)];
    return v;
}

std::string exportSummary(uint32_t format, const SettingsRecord& settings)
{
    const ExportValues v = exportValues(settings);
    char text[160];
    if (format == ExportMp3)
        std::snprintf(text, sizeof text, " Summary:  MPEG Layer III (MP3) / %u kBps", v.mp3Kbps);
    else if (format == ExportWma)
        std::snprintf(text, sizeof text, " Summary:  Windows Media Audio (WMA) / %u kBps", 2 * v.wmaKbps);
    else
        std::snprintf(text, sizeof text, " Summary:  WAV  /  %uHz  /  %u-Bit  /  %s", v.wavRate, unsigned(v.wavBits),
                      v.wavChannels == 1 ? "MONO  " : "STEREO");
    return text;
}

void applyWavTemplate(SettingsRecord& settings, int entry)
{
    if (entry <= 0 || entry >= int(std::size(WavTemplates)))
        return;
    // Entry 5 stores rate 22050, depth index 1 and channel index 0, which exportValues reads back
    // as 16-bit mono.
    const WavTemplate& t = WavTemplates[entry];
    settings.wavSampleRate = t.rate;
    settings.wavBitDepthIndex = t.bits == 16 ? 1 : 0;
    settings.wavChannelIndex = t.channels - 1;
}

BE_CONFIG mp3ExportConfig(const SettingsRecord& settings)
{
    return mp3CbrConfig(exportValues(settings).mp3Kbps, settings.mp3VariableBitRate != 0);
}
