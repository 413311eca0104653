#pragma once
// The program states a controller's lights show: the decks playing, the monitor deck, the
// pitch sync, Auto DJ and the recording. A mapping names them ("lamp PlayA note 1 11");
// the main thread sends a light's message whenever its state changes, and all of them
// when a controller's port opens.
#include <string_view>

enum class ControllerLamp { PlayA, PlayB, MonitorA, MonitorB, PitchSync, AutoDj, Recording };

// The lamp a mapping calls by this name; false for none.
bool controllerLampNamed(std::string_view name, ControllerLamp& lamp);

// Whether the state it shows holds now. Main thread.
bool controllerLampLit(ControllerLamp lamp);
