#include "fuzz/FuzzFile.h"

#include <cstdio>
#include <unistd.h>

std::string writeFuzzFile(const std::uint8_t* data, std::size_t size, const char* extension)
{
    std::string path = "/tmp/mixora-fuzz-" + std::to_string(getpid()) + extension;
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f)
        return path;
    std::fwrite(data, 1, size, f);
    std::fclose(f);
    return path;
}
