#include "engine/ProgramFolder.h"

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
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

std::string executableFolder()
{
    std::error_code ec;
    auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (ec)
        return "./";
    return withSlash(exe.parent_path().string());
}

std::string programFolder()
{
    if (const char* home = std::getenv("MIXORA_HOME"); home && *home)
        return withSlash(home);
    std::string exeFolder = executableFolder();
    std::error_code ec;
    if (std::filesystem::is_regular_file(exeFolder + "portable", ec))
        return exeFolder;
    // The XDG rules: a relative XDG_DATA_HOME is to be ignored.
    const char* xdg = std::getenv("XDG_DATA_HOME");
    std::string base = xdg && *xdg == '/' ? withSlash(xdg) : homeFolder() + ".local/share/";
    return base + "mixora/";
}

WriteError prepareProgramFolder()
{
    const std::string folder = programFolder();
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    WriteError error = ec.value();
    if (error == 0 && !std::filesystem::is_directory(folder, ec))
        error = ENOTDIR;
    if (error == 0 && access(folder.c_str(), W_OK | X_OK) != 0)
        error = errno;
    ProgramFolderUsable = error == 0;
    return error;
}

namespace {

// A value as user-dirs.dirs writes it: "$HOME/Musik" or an absolute path, in double quotes.
// Anything else (a relative path, a stray variable) is not a folder we can trust.
std::string expandUserDir(std::string value)
{
    if (value.size() >= 2 && value.front() == '"' && value.back() == '"')
        value = value.substr(1, value.size() - 2);
    if (value.rfind("$HOME", 0) == 0)
        value = homeFolder() + value.substr(value.size() > 5 && value[5] == '/' ? 6 : 5);
    if (value.empty() || value.front() != '/')
        return {};
    value = withSlash(value);
    // The home folder itself means the user has switched the music folder off.
    return value == homeFolder() ? std::string() : value;
}

// XDG_MUSIC_DIR as the user's user-dirs.dirs sets it; empty when the file does not.
std::string musicDirFromUserDirs()
{
    const char* config = std::getenv("XDG_CONFIG_HOME");
    const std::string folder = config && *config ? withSlash(config) : homeFolder() + ".config/";
    std::ifstream file(folder + "user-dirs.dirs");
    std::string line;
    std::string found;
    while (std::getline(file, line)) {
        const size_t start = line.find_first_not_of(" \t");
        if (start == std::string::npos || line[start] == '#')
            continue;
        const std::string key = "XDG_MUSIC_DIR=";
        if (line.compare(start, key.size(), key) == 0) {
            std::string value = line.substr(start + key.size());
            value.erase(value.find_last_not_of(" \t\r") + 1);
            found = value;  // the last assignment wins, as when the shell reads the file
        }
    }
    return found.empty() ? std::string() : expandUserDir(found);
}

}  // namespace

std::string musicFolder()
{
    std::string folder = musicDirFromUserDirs();
    if (folder.empty())
        if (const char* env = std::getenv("XDG_MUSIC_DIR"); env && *env)
            folder = expandUserDir(env);
    return folder.empty() ? homeFolder() + "Music/" : folder;
}
