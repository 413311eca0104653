#pragma once
// Each test gets a fresh, empty MIXORA_HOME folder, removed when the test ends.
#include <filesystem>
#include <string>

namespace testsupport {

// The current test's MIXORA_HOME, with a trailing slash.
const std::string& testHome();

// A path inside the current test's home.
std::filesystem::path homePath(const std::string& name);

}  // namespace testsupport
