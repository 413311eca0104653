#pragma once
// The controller mappings on disk: the shipped ones (beside the program, in its share
// folder, or in the source tree of a build that was not installed) and the user's own in
// programFolder() + "CONTROLLERS/"; a user file of the same name as a shipped one replaces
// it. Every "*.map" file is read; the lines that cannot be read are reported through
// `errors` as "file: line N: ..." and the rest of each file still loads.
#include "app/MidiMapping.h"

#include <string>
#include <vector>

inline constexpr const char* GenericMappingName = "Generic MIDI";

std::vector<MidiMapping> loadControllerMappings(std::vector<std::string>& errors);

// The mapping a port uses: the first that names it, else the Generic MIDI one (or none).
MidiMapping mappingForPort(const std::vector<MidiMapping>& mappings, const std::string& portName);
