#include "app/CommandLine.h"

#include <QUrl>

#include <filesystem>

const char* const UsageText =
    "Usage: mixora2 [OPTION]... [FILE]...\n"
    "Mixora, a DJ mixing program: two turntable decks, a mixer, a sampler and a play list.\n"
    "\n"
    "The FILEs (WAV, MP3, WMA, FLAC, Ogg, Opus, M4A, AIFF, ...) are added to the play list.\n"
    "When Mixora already runs, they are added to the play list of the running copy.\n"
    "\n"
    "  -h, --help      show this help and end\n"
    "  -v, --version   show the version and the tempo library found, and end\n"
    "  --render-mix LIST OUT\n"
    "                  render the play list LIST (.mxp) as Auto DJ plays it, faster than\n"
    "                  real time, into OUT (.wav, .mp3 or .wma) with OUT.cue beside it;\n"
    "                  Ctrl+C ends it early with a shorter, complete file\n"
    "  --              everything after this is a FILE, even when it begins with '-'\n"
    "\n"
    "Qt's own options (-platform, -display, -style, ...) are understood as well.\n"
    "Environment variables, folders and files: see mixora2(1).\n";

std::string versionText(const std::string& tempoLibraryPath)
{
    return std::string("mixora2 ") + MIXORA_VERSION + "\ntempo library: " +
           (tempoLibraryPath.empty() ? std::string("not found (no tempo detection)") : tempoLibraryPath) + "\n";
}

namespace {

std::string absoluteFile(const std::string& arg, const std::string& workingFolder)
{
    std::string path = arg;
    if (arg.rfind("file:", 0) == 0)
        path = QUrl(QString::fromStdString(arg)).toLocalFile().toStdString();
    std::filesystem::path p(path);
    if (p.is_relative())
        p = std::filesystem::path(workingFolder) / p;
    return p.lexically_normal().string();
}

}  // namespace

CommandLine parseCommandLine(const std::vector<std::string>& args, const std::string& workingFolder)
{
    CommandLine line;
    bool filesOnly = false;
    for (size_t n = 0; n < args.size(); ++n) {
        const std::string& arg = args[n];
        if (arg.empty())
            continue;
        if (filesOnly || arg[0] != '-') {
            line.files.push_back(absoluteFile(arg, workingFolder));
        } else if (arg == "--") {
            filesOnly = true;
        } else if (arg == "-h" || arg == "--help") {
            line.help = true;
        } else if (arg == "-v" || arg == "--version") {
            line.version = true;
        } else if (arg == "--render-mix" && n + 2 < args.size() && !args[n + 1].empty() && !args[n + 2].empty()) {
            line.renderMixList = absoluteFile(args[n + 1], workingFolder);
            line.renderMixOutput = absoluteFile(args[n + 2], workingFolder);
            n += 2;
        } else if (line.badOption.empty()) {
            line.badOption = arg;
        }
    }
    return line;
}
