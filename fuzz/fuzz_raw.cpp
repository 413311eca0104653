// A slot's transient .raw file of arbitrary bytes, read back and turned into a playing
// sound as the sample import does: normalised, stored, and shaped by the processing chain
// (pitch glide, pan and volume, filter) with parameters from the input's first bytes,
// inside the ranges a bank or the editor gives them. The chain is run step by step, as
// applyParameters runs it, without the pause it makes for the eye. The slot ends with
// whole frames and an end inside its sound.
#include "engine/PcmConvert.h"
#include "engine/SampleBank.h"
#include "fuzz/FuzzFile.h"
#include "sampler/SampleDecode.h"
#include "sampler/SlotMemory.h"
#include "sampler/SoundShaping.h"

#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

double between(std::uint8_t byte, double low, double high) { return low + (high - low) * byte / 255.0; }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    constexpr std::size_t ParameterBytes = 7;
    if (size < ParameterBytes)
        return 0;
    std::FILE* file = std::tmpfile();
    if (!file)
        return 0;
    std::fwrite(data + ParameterBytes, 1, size - ParameterBytes, file);
    std::vector<std::uint8_t> sound;
    const bool read = readRawSound(file, sound);
    std::fclose(file);
    if (!read)
        return 0;
    if (sound.size() % 4 != 0 || sound.size() > MaxSampleBytes)
        std::abort();

    SampleSlot& s = sampleSlot(0);
    s.volume = between(data[0], 0.0, 2.0);
    s.pan = between(data[1], 0.0, 1.0);
    s.cutoff = between(data[2], 0.0, 7000.0);
    s.resonance = between(data[3], 0.0, 1.0);
    s.startPitch = between(data[4], 0.5, 1.5);
    s.endPitch = between(data[5], 0.5, 1.5);
    s.filterType = data[6] % 5;
    normaliseSound(reinterpret_cast<std::int16_t*>(sound.data()), sound.size());
    storeUnprocessed(0, sound);
    ResamplerState state;
    std::vector<std::uint8_t> shaped = resample(sound, s.startPitch, s.endPitch, state);
    auto* samples = reinterpret_cast<std::int16_t*>(shaped.data());
    applyAmplitude(samples, shaped.size(), s.pan, s.volume);
    applyFilter(samples, shaped.size(), s.filterType, s.cutoff, s.resonance);
    storeProcessed(0, shaped);
    s.startIndex = 0;
    s.playIndex = 0;
    s.endIndex = s.processedBytes / 2;
    if (s.processedBytes % 4 != 0 || std::uint64_t(s.endIndex) * 2 > s.processedBytes)
        std::abort();
    releaseSlotBuffers(0);
    return 0;
}
