#include "app/ControllerInput.h"

#include "app/ControllerMappings.h"
#include "app/KeyMap.h"
#include "app/MainWindow.h"
#include "app/MidiQueue.h"
#include "app/RefreshMouse.h"
#include "app/SkinControl.h"
#include "app/SkinDraw.h"
#include "app/SkinMouse.h"

#include <rtmidi/RtMidi.h>

#include <jack/jack.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <memory>

namespace {

using Clock = std::chrono::steady_clock;
constexpr auto RescanEvery = std::chrono::seconds(1);
constexpr const char* ClientName = "Mixora";

struct ControllerPort {
    std::string name;
    std::unique_ptr<RtMidiIn> in;
    MidiQueue queue;
    MidiTranslator translator;
};

std::vector<std::unique_ptr<ControllerPort>> ports;
std::unique_ptr<RtMidiIn> lister;  // lists the ports without opening one
std::vector<std::string> mappingErrors;
Clock::time_point nextScan{};

RtMidi::Api midiApi()
{
    std::error_code error;
    return std::filesystem::exists("/dev/snd/seq", error) ? RtMidi::LINUX_ALSA : RtMidi::UNIX_JACK;
}

// RtMidi's warnings (no server, a port gone) are the normal life of hot-plugging.
void quietError(RtMidiError::Type, const std::string&, void*) {}
void quietJack(const char*) {}

// RtMidi's thread: queue and return.
void received(double, std::vector<unsigned char>* message, void* queue)
{
    static_cast<MidiQueue*>(queue)->push(message->data(), message->size());
}

std::unique_ptr<RtMidiIn> newInput()
{
    try {
        auto in = std::make_unique<RtMidiIn>(midiApi(), ClientName);
        in->setErrorCallback(&quietError, nullptr);
        return in;
    } catch (const RtMidiError&) {
        return nullptr;
    }
}

std::vector<std::string> portNames()
{
    std::vector<std::string> names;
    if (!lister)
        lister = newInput();
    if (!lister)
        return names;
    try {
        const unsigned count = lister->getPortCount();
        for (unsigned i = 0; i < count; ++i) {
            const std::string name = lister->getPortName(i);
            // Our own ports are not controllers.
            if (!name.empty() && name.find(ClientName) != 0)
                names.push_back(name);
        }
    } catch (const RtMidiError&) {
    }
    return names;
}

void openPort(const std::string& name, unsigned index, const std::vector<MidiMapping>& mappings)
{
    auto port = std::make_unique<ControllerPort>();
    port->name = name;
    port->translator = MidiTranslator(mappingForPort(mappings, name));
    port->in = newInput();
    if (!port->in)
        return;
    try {
        port->in->setCallback(&received, &port->queue);
        port->in->openPort(index, "controller in");
    } catch (const RtMidiError&) {
        return;
    }
    if (!port->in->isPortOpen())
        return;
    ports.push_back(std::move(port));
}

void rescan()
{
    static bool quieted = false;
    if (!quieted) {
        jack_set_error_function(&quietJack);
        jack_set_info_function(&quietJack);
        quieted = true;
    }
    const std::vector<std::string> names = portNames();
    std::erase_if(ports, [&](const std::unique_ptr<ControllerPort>& p) {
        return std::find(names.begin(), names.end(), p->name) == names.end();
    });
    std::vector<std::string> errors;
    std::vector<MidiMapping> mappings;
    bool loaded = false;
    for (unsigned i = 0; i < names.size(); ++i) {
        const bool open = std::any_of(ports.begin(), ports.end(), [&](const auto& p) { return p->name == names[i]; });
        if (open)
            continue;
        if (!loaded) {
            mappings = loadControllerMappings(errors);
            for (const std::string& e : errors)
                if (std::find(mappingErrors.begin(), mappingErrors.end(), e) == mappingErrors.end())
                    std::fprintf(stderr, "mixora: controller mapping %s\n", e.c_str());
            mappingErrors = errors;
            loaded = true;
        }
        openPort(names[i], i, mappings);
    }
}

void applyValue(const ControllerAction& action)
{
    const int n = action.targetId;
    const SkinControl& c = SkinControls[n];
    const double low = c.minValue, high = c.maxValue;
    const double v = action.relative ? c.value + action.value * (high - low) : low + action.value * (high - low);
    SetControlValue(n, std::clamp(v, low, high));
    ApplyControlValue(n);
    RedrawControl(n);
}

}  // namespace

void ApplyControllerAction(const ControllerAction& action)
{
    switch (action.target) {
    case ControllerTarget::SkinValue:
        applyValue(action);
        break;
    case ControllerTarget::SkinButton:
        if (action.pressed)
            PressSkinButton(action.targetId);
        break;
    case ControllerTarget::MainCommand:
        if (action.pressed)
            SendCommand(Command(action.targetId));
        break;
    case ControllerTarget::Key:
        if (action.pressed)
            OnKeyDown(action.targetId, Qt::NoModifier);
        else
            OnKeyUp(action.targetId);
        break;
    }
}

void ControllerIdleStep()
{
    const Clock::time_point now = Clock::now();
    if (now >= nextScan) {
        nextScan = now + RescanEvery;
        rescan();
    }
    MidiQueueMessage m;
    for (const auto& port : ports)
        while (port->queue.pop(m))
            if (const auto action = port->translator.translate(m.bytes, m.size))
                ApplyControllerAction(*action);
}

void CloseControllers()
{
    ports.clear();
    lister.reset();
    nextScan = {};
}

std::vector<std::string> OpenControllerPorts()
{
    std::vector<std::string> names;
    for (const auto& port : ports)
        names.push_back(port->name);
    return names;
}

std::vector<std::string> ControllerMappingErrors() { return mappingErrors; }
