#include "sampler/SampleImport.h"

#include "engine/AudioFileTypes.h"
#include "engine/SampleBank.h"
#include "sampler/SampleDecode.h"
#include "sampler/SamplerDisplay.h"
#include "sampler/SlotMemory.h"
#include "sampler/SlotPicture.h"
#include "sampler/SoundShaping.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

namespace {

void copyText(char* field, std::size_t size, const std::string& text)
{
    std::memset(field, 0, size);
    std::memcpy(field, text.data(), std::min(text.size(), size - 1));
}

}  // namespace

void resetSlotParameters(uint32_t slot)
{
    SampleSlot& s = sampleSlot(slot);
    s.filterType = SampleFilterOff;
    s.volume = 1.0;
    s.tiePitch = 1;
    s.cutoff = 7000.0;
    s.resonance = 0.0;
    s.pan = 0.5;
    s.startPitch = 1.0;
    s.endPitch = 1.0;
}

bool importSample(uint32_t slot, const char* path, ImportKeep keep)
{
    SampleSlot& s = sampleSlot(slot);
    s.sounding = 0;
    const std::string source(path);  // a bank load passes the slot's own sourcePath
    const std::string displayName = nameWithoutExtension(source.c_str());
    releaseSlotBuffers(slot);

    std::vector<uint8_t> sound;
    if (!decodeToMemory(resolveSamplePath(source.c_str()).c_str(), displayName, sound))
        return false;

    copyText(s.rawPath, sizeof s.rawPath, samplesFolder() + displayName + ".raw");
    std::memset(s.reserved2, 0, sizeof s.reserved2);

    normaliseSound(reinterpret_cast<int16_t*>(sound.data()), sound.size());
    storeUnprocessed(slot, sound);
    storeProcessed(slot, sound);
    SamplerDisplay* display = samplerDisplay();
    if (display)
        display->showMemoryText();

    s.startIndex = 0;
    s.playIndex = 0;
    s.endIndex = s.processedBytes / 2;
    if (!keep.parameters)
        resetSlotParameters(slot);
    if (!keep.name) {
        copyText(s.name, sizeof s.name, displayName);
        if (display)
            display->showTriggerText(slot, s.name);
    }
    copyText(s.sourcePath, sizeof s.sourcePath, source);
    s.loaded = 1;
    drawSlotPicture(slot);
    return true;
}
