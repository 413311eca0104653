#include "sampler/SampleProcessing.h"

#include "engine/PcmConvert.h"
#include "engine/SampleBank.h"
#include "engine/ShellServices.h"
#include "sampler/SamplerDisplay.h"
#include "sampler/SlotMemory.h"
#include "sampler/SoundShaping.h"

#include <QCoreApplication>

#include <chrono>
#include <cstring>
#include <thread>

namespace {

void messagePass()
{
    if (shellServices.pumpMessages)
        shellServices.pumpMessages();
    else
        QCoreApplication::processEvents();
}

void showProgress(int percent)
{
    if (ProcessingProgress* progress = processingProgress())
        progress->showProcessingProgress(percent);
}

std::vector<uint8_t> unprocessedSound(uint32_t slot)
{
    const int16_t* samples = sampleBuffers[slot].unprocessed.load();
    const uint32_t bytes = samples ? sampleSlot(slot).unprocessedBytes : 0;
    std::vector<uint8_t> sound(bytes);
    if (bytes)
        std::memcpy(sound.data(), samples, bytes);
    return sound;
}

}  // namespace

void restoreProcessed(uint32_t slot)
{
    if (!sampleBuffers[slot].processed.load())
        return;
    releaseProcessed(slot);
    storeProcessed(slot, unprocessedSound(slot));
}

void applyParameters(uint32_t slot)
{
    showProgress(0);
    messagePass();
    if (!sampleBuffers[slot].processed.load())
        return;
    SampleSlot& s = sampleSlot(slot);
    releaseProcessed(slot);

    // The new sound is shaped aside and handed to the render only when it is finished.
    ResamplerState fresh;
    const std::vector<uint8_t> source = unprocessedSound(slot);
    std::vector<uint8_t> sound = resample(source, s.startPitch, s.endPitch, fresh);
    showProgress(33);
    messagePass();
    auto* samples = reinterpret_cast<int16_t*>(sound.data());
    applyAmplitude(samples, sound.size(), s.pan, s.volume);
    showProgress(66);
    applyFilter(samples, sound.size(), s.filterType, s.cutoff, s.resonance);
    storeProcessed(slot, sound);

    s.startIndex = 0;
    s.playIndex = 0;
    s.endIndex = s.processedBytes / 2;
    showProgress(99);
    messagePass();
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    showProgress(0);
    messagePass();
}
