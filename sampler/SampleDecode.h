#pragma once
// Decoding one audio file (any type of AudioFileTypes.h) into a slot's sound: 16-bit stereo at 44100 Hz,
// at most 30 seconds, written through the slot's transient .raw file in the SAMPLES
// folder and read back whole.
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

// 30 seconds of 16-bit stereo at 44100 Hz: the longest sound a slot takes.
inline constexpr std::uint32_t MaxSampleBytes = 5292000;

// programFolder + "SAMPLES/".
std::string samplesFolder();

// path when it names an existing file; otherwise the one file in its folder whose name
// matches regardless of letter case (bank files made where names were matched that way
// name "123_hitIt.wav" for "123_HitIt.wav"); otherwise path unchanged.
std::string resolveSamplePath(const char* path);

// Decodes path into sound through SAMPLES folder + displayName + ".raw", which is always
// deleted again. Shows progress and status on the open panel. False when the file cannot
// be opened or decoded or yields no audio (no message), or is longer than 30 seconds (the
// " ERROR" message about the 30-second limit is shown).
bool decodeToMemory(const char* path, const std::string& displayName, std::vector<std::uint8_t>& sound);

// Reads a slot's transient .raw file back whole from its start: whole 4-byte frames, at
// most MaxSampleBytes. False (and no sound) when it holds nothing or more than that.
bool readRawSound(std::FILE* file, std::vector<std::uint8_t>& sound);
