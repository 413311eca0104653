#include "engine/AudioDeviceNames.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>

namespace {

constexpr const char* NoneEntry = "<none>";
constexpr const char* DefaultEntry = "Wave Mapper";

std::string lowered(std::string text)
{
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return text;
}

}  // namespace

std::string audioDeviceLabel(const AudioDeviceInfo& device)
{
    return device.hostApi.empty() ? device.name : device.name + " (" + device.hostApi + ")";
}

std::vector<std::string> audioDeviceEntries(const std::vector<AudioDeviceInfo>& devices)
{
    std::vector<std::string> entries{NoneEntry, DefaultEntry};
    for (std::size_t i = 0; i < devices.size(); ++i)
        entries.push_back(std::to_string(i + 1) + "  " + audioDeviceLabel(devices[i]));
    return entries;
}

std::string audioSettingLabel(uint32_t setting, const std::vector<AudioDeviceInfo>& devices)
{
    if (setting == 0)
        return NoneEntry;
    if (setting == 1)
        return DefaultEntry;
    return setting - 2 < devices.size() ? audioDeviceLabel(devices[setting - 2]) : "";
}

AudioDeviceChoice findAudioDevice(uint32_t storedSetting, const std::string& storedLabel,
                                  const std::vector<AudioDeviceInfo>& devices)
{
    if (storedLabel.empty() || storedLabel == NoneEntry || storedLabel == DefaultEntry)
        return {storedSetting, false};
    if (audioSettingLabel(storedSetting, devices) == storedLabel)
        return {storedSetting, false};
    const long stored = long(storedSetting) - 2;
    long best = -1;
    for (long i = 0; i < long(devices.size()); ++i)
        if (audioDeviceLabel(devices[std::size_t(i)]) == storedLabel &&
            (best < 0 || std::labs(i - stored) < std::labs(best - stored)))
            best = i;
    if (best < 0)
        return {storedSetting, true};
    return {uint32_t(best + 2), false};
}

bool defaultInputMayBeMonitor(const std::vector<AudioDeviceInfo>& inputs)
{
    // PortAudio's ALSA list shows the servers' bridges by these names; their default
    // device is the server's default source.
    return std::any_of(inputs.begin(), inputs.end(), [](const AudioDeviceInfo& d) {
        const std::string name = lowered(d.name);
        return d.hostApi == "ALSA" && (name == "pipewire" || name == "pulse");
    });
}
