/*
 * Puts fuzz input on disk inside a temporary folder that is made on first use, announced through
 * MIXORA_HOME and removed at normal exit.
 */
#include "fuzz/FuzzFile.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <unistd.h>

bool writeFuzzFileAt(const std::string& path, const std::uint8_t* data, std::size_t size)
{
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f)
        return false;
    const bool ok = std::fwrite(data, 1, size, f) == size;
    // fclose stands first so that a short write still closes the file; a failed flush there also
    // counts as failure.
    return std::fclose(f) == 0 && ok;
}

std::string writeFuzzFile(const std::uint8_t* data, std::size_t size, const char* extension)
{
    // Inputs with the same extension share one path, so each call overwrites the previous input.
    const std::string path = fuzzHome() + "input" + extension;
    writeFuzzFileAt(path, data, size);
    return path;
}

const std::string& fuzzHome()
{
    static const std::string home = [] {
        const char* tmp = std::getenv("TMPDIR");
        std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/mixora-fuzz-XXXXXX";
        // mkdtemp replaces the X's in the string's own buffer.
        if (!mkdtemp(pattern.data()))
            std::abort();
        std::string folder = pattern + "/";
        for (const char* sub : {"SAMPLES", "PLAYLIST", "RECORDINGS", "UNDO", "COMPRESSED"})
            std::filesystem::create_directories(folder + sub);
        setenv("MIXORA_HOME", folder.c_str(), 1);
        // The folder goes when the fuzzer ends, whatever it leaves in it (the environment
        // outlives every static).
        std::atexit([] {
            std::error_code ec;
            std::filesystem::remove_all(std::getenv("MIXORA_HOME"), ec);
        });
        return folder;
    }();
    return home;
}
