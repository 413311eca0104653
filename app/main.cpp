// mixora2: the program entry. One copy runs at a time; a second one says so and ends
// without touching anything.
#include "app/Application.h"
#include "app/ExitSignals.h"
#include "app/SingleInstance.h"

#include <QApplication>
#include <QMessageBox>

#include <cstdio>

namespace {

const char* const AlreadyRunningText =
    "An Instance of Mixora is already running.\n\nTo Fully close it do the Following:\n\n"
    "1. Open the System Monitor (or a terminal)\n\n2. Select 'mixora2' (in a terminal: pkill -x mixora2)\n\n"
    "3. Click 'End Process'";

}  // namespace

int main(int argc, char** argv)
{
    QApplication application(argc, argv);
    QApplication::setApplicationName("Mixora");
    // The program ends through its own hand-shake, never because a window closed.
    QApplication::setQuitOnLastWindowClosed(false);
    InstallExitSignals();

    if (!AcquireSingleInstance()) {
        std::fprintf(stderr, "mixora2: another copy is already running\n");
        QMessageBox box(QMessageBox::Information, "Mixora Already Running", AlreadyRunningText, QMessageBox::Ok);
        box.exec();
        return 0;
    }

    RunApplication();
    RemoveExitSignals();
    ReleaseSingleInstance();
    return 0;
}
