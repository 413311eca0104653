/*
 * Maps the import format number to an output object and to a file extension. Both switches must
 * agree on the numbers, or a file gets the wrong extension.
 */
#include "cd/CdTrackOutput.h"

#include "cd/CdMp3Output.h"
#include "cd/CdWavOutput.h"
#include "cd/CdWmaOutput.h"
#include "ui/Settings.h"

std::unique_ptr<CdTrackOutput> makeCdTrackOutput(uint32_t formatIndex,
                                                 const SettingsRecord& settings, QWidget* owner)
{
    switch (formatIndex) {
    case 0:
        // The settings hold list indexes: depth index 1 means 1 x 8 + 8 = 16 bits, channel index 1
        // means stereo.
        return std::make_unique<CdWavOutput>(settings.wavSampleRate,
                                             uint16_t(settings.wavBitDepthIndex * 8 + 8),
                                             uint16_t(settings.wavChannelIndex + 1));
    case 1:
        return std::make_unique<CdMp3Output>(settings, owner);
    case 2:
        return std::make_unique<CdWmaOutput>(
            settings.wmaBitrateIndex == 0 ? WmaProfile::Stereo64 : WmaProfile::Stereo128, owner);
    default:
        return nullptr;
    }
}

const char* cdTrackExtension(uint32_t formatIndex)
{
    switch (formatIndex) {
    case 1: return ".mp3";
    case 2: return ".wma";
    default: return ".wav";
    }
}
