#pragma once
// The spoken samples: speech rendered by espeak-ng during the build (22050 Hz mono WAV),
// trimmed to the voice, levelled and brought to the rate the sample ships at.
#include "resources/content/DrumSounds.h"

#include <string>

// Reads the speech file, cuts the silence around the voice, normalises it and converts it
// to `rate` (22050 or 44100). Empty when the file cannot be read.
MonoSound spokenSample(const std::string& speechWav, int rate);
