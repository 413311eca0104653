// mixora2: the program entry. One copy runs at a time; a second one hands the files named
// on its command line to the running copy, or, with none, says that a copy runs and ends
// without touching anything.
#include "app/Application.h"
#include "app/CommandLine.h"
#include "app/ExitSignals.h"
#include "app/FileHandover.h"
#include "app/MixRender.h"
#include "app/SingleInstance.h"

#include <QApplication>
#include <QMessageBox>

#include <cstdio>
#include <cstdlib>
#include <filesystem>

namespace {

const char* const AlreadyRunningText =
    "An Instance of Mixora is already running.\n\nTo Fully close it do the Following:\n\n"
    "1. Open the System Monitor (or a terminal)\n\n2. Select 'mixora2' (in a terminal: pkill -x mixora2)\n\n"
    "3. Click 'End Process'";

std::string workingFolder()
{
    std::error_code error;
    return std::filesystem::current_path(error).string();
}

}  // namespace

int main(int argc, char** argv)
{
    // --help and --version answer before Qt starts: they need no display.
    const CommandLine early = parseCommandLine(std::vector<std::string>(argv + 1, argv + argc), workingFolder());
    if (early.help) {
        std::fputs(UsageText, stdout);
        return 0;
    }
    if (early.version) {
        std::fputs(versionText(findTempoLibrary()).c_str(), stdout);
        return 0;
    }

    // A mix render shows no window and needs no display.
    if (!early.renderMixList.empty())
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QApplication application(argc, argv);
    QApplication::setApplicationName("Mixora");
    QApplication::setApplicationVersion(MIXORA_VERSION);
    // The window manager matches the window to the desktop entry and its icon.
    QGuiApplication::setDesktopFileName("mixora");
    // What QApplication left are our own arguments.
    const CommandLine line = parseCommandLine(std::vector<std::string>(argv + 1, argv + argc), workingFolder());
    if (!line.badOption.empty()) {
        std::fprintf(stderr, "mixora2: unknown option '%s'\nTry 'mixora2 --help'.\n", line.badOption.c_str());
        return 2;
    }
    // The program ends through its own hand-shake, never because a window closed.
    QApplication::setQuitOnLastWindowClosed(false);
    if (!line.renderMixList.empty())
        return runMixRender(line.renderMixList, line.renderMixOutput);
    installExitSignals();

    if (!acquireSingleInstance()) {
        if (!line.files.empty() && handOverFiles(line.files))
            return 0;
        std::fprintf(stderr, "mixora2: another copy is already running\n");
        QMessageBox box(QMessageBox::Information, "Mixora Already Running", AlreadyRunningText, QMessageBox::Ok);
        box.exec();
        return 0;
    }

    runApplication(line.files);
    stopAcceptingHandedOverFiles();
    removeExitSignals();
    releaseSingleInstance();
    return 0;
}
