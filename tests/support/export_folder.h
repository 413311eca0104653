#pragma once
// The folder an export or CD import test writes its files into.
#include "tests/support/test_home.h"
#include "ui/Settings.h"

#include <cstdio>
#include <filesystem>
#include <string>

namespace testsupport {

// Creates the folder `name` in the test home and makes it the record's export folder;
// returns its path with a trailing slash.
inline std::string useExportFolder(SettingsRecord& settings, const std::string& name)
{
    const std::string folder = testHome() + name + "/";
    std::filesystem::create_directories(folder);
    std::snprintf(settings.exportFolder, sizeof settings.exportFolder, "%s", folder.c_str());
    return folder;
}

}  // namespace testsupport
