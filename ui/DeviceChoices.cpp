#include "ui/DeviceChoices.h"

#include "engine/AudioDeviceNames.h"
#include "engine/AudioDevices.h"
#include "engine/ProgramFolder.h"

#include <fstream>

namespace {

std::string labelsPath() { return programFolder() + "devices.txt"; }

constexpr const char* MasterKey = "master=";
constexpr const char* MonitorKey = "monitor=";
constexpr const char* AuxInKey = "auxin=";

bool startsWith(const std::string& line, const char* key) { return line.rfind(key, 0) == 0; }

}  // namespace

DeviceLabels loadDeviceLabels()
{
    DeviceLabels labels;
    std::ifstream in(labelsPath());
    std::string line;
    while (std::getline(in, line)) {
        if (startsWith(line, MasterKey))
            labels.master = line.substr(std::char_traits<char>::length(MasterKey));
        else if (startsWith(line, MonitorKey))
            labels.monitor = line.substr(std::char_traits<char>::length(MonitorKey));
        else if (startsWith(line, AuxInKey))
            labels.auxIn = line.substr(std::char_traits<char>::length(AuxInKey));
    }
    return labels;
}

void storeDeviceLabels(const DeviceLabels& labels)
{
    std::ofstream out(labelsPath(), std::ios::trunc);
    if (!out)
        return;
    if (!labels.master.empty())
        out << MasterKey << labels.master << '\n';
    if (!labels.monitor.empty())
        out << MonitorKey << labels.monitor << '\n';
    if (!labels.auxIn.empty())
        out << AuxInKey << labels.auxIn << '\n';
}

bool rememberDeviceChoices(const SettingsRecord& before, const SettingsRecord& now, const DeviceChoicesMade& made)
{
    const DeviceLabels stored = loadDeviceLabels();
    DeviceLabels labels = stored;
    const std::vector<AudioDeviceInfo> outputs = audioDevices(AudioDeviceKind::Output);
    const std::vector<AudioDeviceInfo> inputs = audioDevices(AudioDeviceKind::Input);
    if (made.master || now.masterDevice != before.masterDevice)
        labels.master = audioSettingLabel(now.masterDevice, outputs);
    if (made.monitor || now.monitorDevice != before.monitorDevice)
        labels.monitor = audioSettingLabel(now.monitorDevice, outputs);
    if (made.auxIn || now.auxInDevice != before.auxInDevice)
        labels.auxIn = audioSettingLabel(now.auxInDevice, inputs);
    if (labels.master == stored.master && labels.monitor == stored.monitor && labels.auxIn == stored.auxIn)
        return false;
    storeDeviceLabels(labels);
    return true;
}

bool auxInHeldBack(const SettingsRecord& settings)
{
    return settings.auxInDevice == 1 && loadDeviceLabels().auxIn.empty() &&
           defaultInputMayBeMonitor(audioDevices(AudioDeviceKind::Input));
}

DevicesToOpen resolveDeviceChoices(SettingsRecord& settings)
{
    const DeviceLabels labels = loadDeviceLabels();
    const std::vector<AudioDeviceInfo> outputs = audioDevices(AudioDeviceKind::Output);
    const std::vector<AudioDeviceInfo> inputs = audioDevices(AudioDeviceKind::Input);
    DevicesToOpen open;
    auto note = [&open](const char* device, const std::string& label) {
        open.missing += (open.missing.empty() ? "" : ", ") + std::string(device) + ": " + label;
    };

    const AudioDeviceChoice master = findAudioDevice(settings.masterDevice, labels.master, outputs);
    settings.masterDevice = master.setting;
    open.master = master.missing ? 1 : master.setting;
    if (master.missing)
        note("Master Out Device", labels.master);

    const AudioDeviceChoice monitor = findAudioDevice(settings.monitorDevice, labels.monitor, outputs);
    settings.monitorDevice = monitor.setting;
    open.monitor = monitor.missing ? 0 : monitor.setting;
    if (monitor.missing)
        note("Monitor Device", labels.monitor);

    const AudioDeviceChoice auxIn = findAudioDevice(settings.auxInDevice, labels.auxIn, inputs);
    settings.auxInDevice = auxIn.setting;
    open.auxIn = auxIn.missing ? 0 : auxIn.setting;
    if (auxIn.missing)
        note("Aux In Device", labels.auxIn);
    // Never the feedback of an output's monitor by default: the default input opens only
    // once the user has chosen it.
    if (auxInHeldBack(settings))
        open.auxIn = 0;
    return open;
}
