#pragma once
// What the device lists say and how a stored choice finds its device again.
//
// A device setting v means 0 no device, 1 the default device ("Wave Mapper"), v >= 2
// device v - 2 of the backend's list. The backend's numbering changes whenever a device
// comes or goes, so a choice is kept with its device's label as well, "pipewire (ALSA)",
// and looked up by that label when the devices are opened.
#include "engine/AudioBackend.h"

#include <cstdint>
#include <string>
#include <vector>

// "name (host API)".
std::string audioDeviceLabel(const AudioDeviceInfo& device);

// The entries of a device list: "<none>", "Wave Mapper", then "1  pipewire (ALSA)",
// "2  default (ALSA)", ... (entry v is setting v; its number is v - 1).
std::vector<std::string> audioDeviceEntries(const std::vector<AudioDeviceInfo>& devices);

// The label kept for setting v: "<none>", "Wave Mapper" or the device's label; empty when v
// names no device of the list.
std::string audioSettingLabel(uint32_t setting, const std::vector<AudioDeviceInfo>& devices);

struct AudioDeviceChoice {
    uint32_t setting = 0;  // the setting that names the device now
    bool missing = false;  // the stored device is not there: setting is the stored one
};

// Finds the device a stored choice names: by its label (the stored number first, then the
// nearest device of that label), else, without a label, the stored number as it stands.
AudioDeviceChoice findAudioDevice(uint32_t storedSetting, const std::string& storedLabel,
                                  const std::vector<AudioDeviceInfo>& devices);

// True when the default input may be the monitor of an output: a sound server (PipeWire,
// PulseAudio) serves the default device and chooses its source itself, and a server with
// no microphone hands out the monitor of its own output, which would feed the master back
// into itself.
bool defaultInputMayBeMonitor(const std::vector<AudioDeviceInfo>& inputs);
