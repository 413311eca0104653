#pragma once
// Each fuzz input becomes a real file, because the readers under test open paths.
#include <cstddef>
#include <cstdint>
#include <string>

// Writes the input to a per-process file with the given extension; returns its path.
std::string writeFuzzFile(const std::uint8_t* data, std::size_t size, const char* extension);

// Writes the input to path (created or truncated); false when it cannot.
bool writeFuzzFileAt(const std::string& path, const std::uint8_t* data, std::size_t size);

// A private data folder for this process (MIXORA_HOME), made once, with a trailing slash.
const std::string& fuzzHome();
