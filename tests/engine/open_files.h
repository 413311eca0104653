#pragma once
// Counts this process's open file descriptors, so tests can tell that a reader left
// nothing open.
#include <filesystem>

namespace fixtures {

inline int openFileCount()
{
    int n = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator("/proc/self/fd"))
        ++n;
    return n;
}

}  // namespace fixtures
