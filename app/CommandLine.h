#pragma once
// The command line of mixora2: --help, --version, and the files to add to the play list
// (the desktop entry passes the files the file manager opens with). Qt's own options are
// taken out by QApplication before this reads what is left.
#include <string>
#include <vector>

struct CommandLine {
    bool help = false;
    bool version = false;
    std::vector<std::string> files;  // absolute paths, in the order given
    // --render-mix LIST OUT: the play list to render as an Auto DJ mix, and the file it
    // becomes (absolute paths; both empty without the option).
    std::string renderMixList, renderMixOutput;
    std::string badOption;           // the first option we do not know, when there is one
};

// args: the arguments after the program name. Relative paths are taken from
// workingFolder; file: URLs become their local paths.
CommandLine parseCommandLine(const std::vector<std::string>& args, const std::string& workingFolder);

// What --help prints.
extern const char* const UsageText;

// What --version prints: the version, and the tempo library the program binds (or that
// none was found), so that an installed copy can be checked from a terminal.
std::string versionText(const std::string& tempoLibraryPath);
