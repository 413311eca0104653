#include "engine/ProgramFolder.h"

#include <cstdlib>
#include <filesystem>
#include <unistd.h>

namespace {

std::string withSlash(std::string path)
{
    if (path.empty() || path.back() != '/')
        path += '/';
    return path;
}

std::string homeFolder()
{
    const char* home = std::getenv("HOME");
    return withSlash(home && *home ? home : "/tmp");
}

}  // namespace

std::string ExecutableFolder()
{
    std::error_code ec;
    auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (ec)
        return "./";
    return withSlash(exe.parent_path().string());
}

std::string ProgramFolder()
{
    if (const char* home = std::getenv("MIXORA_HOME"); home && *home)
        return withSlash(home);
    std::string exeFolder = ExecutableFolder();
    if (access(exeFolder.c_str(), W_OK) == 0)
        return exeFolder;
    const char* xdg = std::getenv("XDG_DATA_HOME");
    std::string base = xdg && *xdg ? withSlash(xdg) : homeFolder() + ".local/share/";
    return base + "mixora/";
}

std::string MusicFolder() { return homeFolder() + "Music/"; }
