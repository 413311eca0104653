#pragma once
// The synthesised drum sounds: mono, 44100 Hz, peak near 1.0. The songs play them and the
// sampler ships them as WAV files.
#include <vector>

using MonoSound = std::vector<double>;

MonoSound bassDrumSound();
MonoSound clapSound();
MonoSound closedHatSound();
MonoSound openHatSound();
MonoSound crashSound();
MonoSound thudSound();

// Scales a sound so that its largest sample is `peak`.
void normalizeSound(MonoSound& sound, double peak);
