#include "app/ControllerLamps.h"

#include "app/AutoDj.h"
#include "engine/Deck.h"
#include "engine/EngineOptions.h"
#include "engine/Recorder.h"

#include <utility>

namespace {

constexpr std::pair<const char*, ControllerLamp> NamedLamps[] = {
    {"PlayA", ControllerLamp::PlayA},         {"PlayB", ControllerLamp::PlayB},
    {"MonitorA", ControllerLamp::MonitorA},   {"MonitorB", ControllerLamp::MonitorB},
    {"PitchSync", ControllerLamp::PitchSync}, {"AutoDj", ControllerLamp::AutoDj},
    {"Recording", ControllerLamp::Recording},
};

}  // namespace

bool controllerLampNamed(std::string_view name, ControllerLamp& lamp)
{
    for (const auto& [lampName, l] : NamedLamps)
        if (name == lampName) {
            lamp = l;
            return true;
        }
    return false;
}

bool controllerLampLit(ControllerLamp lamp)
{
    switch (lamp) {
    case ControllerLamp::PlayA: return decks[DeckA].playing != 0;
    case ControllerLamp::PlayB: return decks[DeckB].playing != 0;
    case ControllerLamp::MonitorA: return decks[DeckA].onMonitor != 0;
    case ControllerLamp::MonitorB: return decks[DeckB].onMonitor != 0;
    case ControllerLamp::PitchSync: return engineOptions.pitchSyncOn != 0;
    case ControllerLamp::AutoDj: return AutoDjState.enabled != 0;
    case ControllerLamp::Recording: return Recorder.recording;
    }
    return false;
}
