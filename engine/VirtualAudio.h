#pragma once
// The virtual sound device: how headless runs and tests hear the program.
//
// It lists two output devices and one input device. Each open stream runs on its own
// clock thread that calls back every framesPerCallback / rate seconds, on absolute
// steady_clock deadlines (no drift). With MIXORA_AUDIO_CAPTURE naming a WAV file, every
// frame the master output plays is appended to it (created at the first open of the run,
// valid after every close). With MIXORA_AUX_IN naming a WAV file, the aux-in input plays
// that file (converted to 44100 Hz 16-bit stereo) and silence after its end.
//
// In manual mode no clock runs: a test advances every open stream by whole callbacks,
// deterministically and at once.
#include <cstdint>
#include <string>
#include <vector>

// A callback that ends after the next one was due counts as an underrun.
//
// Manual mode for the streams opened from now on.
void setVirtualAudioManual(bool manual);

// Manual mode: runs `callbacks` callbacks of every open virtual stream, in the order the
// streams were opened. Returns the number of streams advanced.
int advanceVirtualAudio(uint32_t callbacks = 1);

// Makes the devices vanish (every open stream fails and calls back no more; nothing opens)
// or come back.
void setVirtualDevicesGone(bool gone);

// The virtual streams open right now.
int openVirtualStreams();

// The aux-in source: the WAV file at path as 44100 Hz 16-bit stereo samples (none when it
// cannot be read as WAV).
std::vector<int16_t> loadAuxSource(const std::string& path);
