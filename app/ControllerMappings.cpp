#include "app/ControllerMappings.h"

#include "engine/ProgramFolder.h"

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

namespace fs = std::filesystem;

namespace {

std::string shippedFolder()
{
    const std::string beside = executableFolder() + "controllers";
    const std::string installed = executableFolder() + "../share/mixora/controllers";
    const std::string source = std::string(MIXORA_SOURCE_DIR) + "/resources/controllers";
    for (const std::string& candidate : {beside, installed, source}) {
        std::error_code error;
        if (fs::is_directory(candidate, error))
            return candidate;
    }
    return {};
}

// The *.map files of a folder by file name.
void addFiles(const std::string& folder, std::map<std::string, fs::path>& files)
{
    std::error_code error;
    if (folder.empty() || !fs::is_directory(folder, error))
        return;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder, error))
        if (entry.path().extension() == ".map" && entry.is_regular_file(error))
            files[entry.path().filename().string()] = entry.path();
}

}  // namespace

std::vector<MidiMapping> loadControllerMappings(std::vector<std::string>& errors)
{
    std::map<std::string, fs::path> files;
    addFiles(shippedFolder(), files);
    addFiles(programFolder() + "CONTROLLERS", files);
    std::vector<MidiMapping> mappings;
    for (const auto& [name, path] : files) {
        std::ifstream in(path);
        std::stringstream text;
        text << in.rdbuf();
        MidiMapping mapping = parseMidiMapping(text.str());
        for (const std::string& error : mapping.errors)
            errors.push_back(name + ": " + error);
        if (mapping.name.empty())
            mapping.name = path.stem().string();
        mappings.push_back(std::move(mapping));
    }
    return mappings;
}

MidiMapping mappingForPort(const std::vector<MidiMapping>& mappings, const std::string& portName)
{
    for (const MidiMapping& mapping : mappings)
        if (mappingFitsPort(mapping, portName))
            return mapping;
    for (const MidiMapping& mapping : mappings)
        if (mapping.name == GenericMappingName)
            return mapping;
    return {};
}
