#include "app/ExitSignals.h"

#include "app/MainWindow.h"

#include <QApplication>
#include <QDialog>
#include <QSocketNotifier>
#include <QTimer>

#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace {

int signalPipe[2] = {-1, -1};
QSocketNotifier* notifier = nullptr;
bool pending = false;

void onSignal(int)
{
    const char byte = 1;
    // Nothing more is allowed in a signal handler; a full pipe already holds a request.
    [[maybe_unused]] const ssize_t n = write(signalPipe[1], &byte, 1);
}

}  // namespace

void CloseForPendingSignal()
{
    if (!pending || QApplication::activeModalWidget() || !TheMainWindow || TheMainWindow->closed())
        return;
    pending = false;
    TheMainWindow->close();
}

void HandleExitSignal()
{
    pending = true;
    if (QWidget* modal = QApplication::activeModalWidget()) {
        if (auto* dialog = qobject_cast<QDialog*>(modal))
            dialog->reject();
        else
            modal->close();
        // The window closes once the dialog's own loop has ended.
        QTimer::singleShot(0, &CloseForPendingSignal);
        return;
    }
    CloseForPendingSignal();
}

bool ExitSignalPending() { return pending; }

void InstallExitSignals()
{
    if (notifier)
        return;
    pending = false;
    if (pipe2(signalPipe, O_CLOEXEC | O_NONBLOCK) != 0)
        return;
    notifier = new QSocketNotifier(signalPipe[0], QSocketNotifier::Read);
    QObject::connect(notifier, &QSocketNotifier::activated, [] {
        char buffer[16];
        while (read(signalPipe[0], buffer, sizeof buffer) > 0) {
        }
        HandleExitSignal();
    });
    struct sigaction action {};
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
}

void RemoveExitSignals()
{
    if (!notifier)
        return;
    signal(SIGINT, SIG_DFL);
    signal(SIGTERM, SIG_DFL);
    delete notifier;
    notifier = nullptr;
    close(signalPipe[0]);
    close(signalPipe[1]);
    signalPipe[0] = signalPipe[1] = -1;
}
