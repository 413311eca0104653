#pragma once
// The chosen sound devices by name: devices.txt in the data folder keeps, beside the
// numbers in settings.dat (whose layout stays as it is), the label of each chosen device
// ("master=pipewire (ALSA)"). The backend's numbering shifts when a device comes or goes;
// by its label the same device is found again, and a device missing at one start keeps
// its choice and is used again when it returns.
#include "ui/Settings.h"

#include <cstdint>
#include <string>

struct DeviceLabels {
    std::string master, monitor, auxIn;  // empty: nothing stored for that device
};

// Reads devices.txt (all empty when it is missing). Main thread.
DeviceLabels loadDeviceLabels();
// Writes devices.txt; a file that cannot be written is left alone.
void storeDeviceLabels(const DeviceLabels& labels);

// The device lists the user picked an entry in (even the one that was selected).
struct DeviceChoicesMade {
    bool master = false, monitor = false, auxIn = false;
};

// Stores the labels of the device choices of `now` that differ from `before` or that the
// user picked (the settings panel's commit): only a choice the user made is written down.
// True when a stored label changed (the devices then open anew).
bool rememberDeviceChoices(const SettingsRecord& before, const SettingsRecord& now, const DeviceChoicesMade& made);

// True when the aux-in's choice is the default input, nobody has chosen it, and the
// default may be an output's monitor: the aux-in then stays closed (resolveDeviceChoices).
bool auxInHeldBack(const SettingsRecord& settings);

// The devices to open now, from Settings and the stored labels. A device found at another
// number moves its setting there; a missing one keeps its setting and is left out (the
// master plays on the default device meanwhile). The aux-in stays closed on the default
// input while nobody has chosen it and the default may be an output's monitor.
struct DevicesToOpen {
    uint32_t master = 0, monitor = 0, auxIn = 0;
    std::string missing;  // "Master Out Device: USB Card (ALSA)", empty when all are there
};
DevicesToOpen resolveDeviceChoices(SettingsRecord& settings);
