#include "app/ExitSignals.h"

#include "app/MainLoop.h"
#include "app/MainWindow.h"
#include "engine/AudioDevices.h"
#include "engine/EngineFlags.h"
#include "engine/Recorder.h"
#include "library/AutoScan.h"
#include "library/UnsavedPlaylist.h"
#include "ui/Settings.h"
#include "ui/UserDialogs.h"

#include <QApplication>
#include <QDialog>
#include <QSocketNotifier>
#include <QTimer>

#include <atomic>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <unistd.h>

namespace {

int signalPipe[2] = {-1, -1};
QSocketNotifier* notifier = nullptr;
bool pending = false;

// What Qt says right before it ends the process itself: from its X11 connection's event
// processing or Xlib's fatal-error handler (then exit()), or from its Wayland connection
// (then abort()).
constexpr const char* DisplayLostMessages[] = {"The X11 connection broke", "The Wayland connection"};

QtMessageHandler earlierHandler = nullptr;

void watchForLostDisplay(QtMsgType type, const QMessageLogContext& context, const QString& text)
{
    if (earlierHandler)
        earlierHandler(type, context, text);
    else
        std::fprintf(stderr, "%s\n", text.toLocal8Bit().constData());
    for (const char* lost : DisplayLostMessages)
        if (text.startsWith(QLatin1String(lost)))
            endForLostDisplay();
}

void onSignal(int)
{
    const char byte = 1;
    // Nothing more is allowed in a signal handler; a full pipe already holds a request.
    [[maybe_unused]] const ssize_t n = write(signalPipe[1], &byte, 1);
}

}  // namespace

void closeForPendingSignal()
{
    if (!pending || QApplication::activeModalWidget() || !TheMainWindow || TheMainWindow->closed())
        return;
    pending = false;
    TheMainWindow->close();
}

void handleExitSignal()
{
    pending = true;
    ExitBySignal = true;
    DialogsUnattended = true;
    if (QWidget* modal = QApplication::activeModalWidget()) {
        if (auto* dialog = qobject_cast<QDialog*>(modal))
            dialog->reject();
        else
            modal->close();
        // The window closes once the dialog's own loop has ended.
        QTimer::singleShot(0, &closeForPendingSignal);
        return;
    }
    closeForPendingSignal();
}

bool exitSignalPending() { return pending; }

void endForLostDisplay()
{
    static std::atomic<bool> ending{false};
    // A second thread that gets here waits for the first one's end: returning would let
    // Qt's exit() run.
    if (ending.exchange(true))
        for (;;)
            pause();
    // Nothing may pump events or draw from here on: the event processing that got here
    // would only meet the broken connection again. The refresh tick and the outputs see
    // the exit and do nothing more.
    ExitRequested = 1;
    AutoScanStopRequest = true;
    if (audioIsOpen())
        closeAudio(AudioHandle);
    AudioHandle = nullptr;
    stopRecordingAtExit();
    // Nobody can answer without a screen: the play list's changes are kept as a signal's
    // exit keeps them.
    DialogsUnattended = true;
    saveUnsavedPlaylistAtExit(std::time(nullptr));
    // Before the window existed the settings were not all read: nothing to store.
    if (TheMainWindow)
        storeSettings();
    std::fflush(nullptr);
    _exit(1);
}

void installExitSignals()
{
    if (notifier)
        return;
    earlierHandler = qInstallMessageHandler(&watchForLostDisplay);
    pending = false;
    if (pipe2(signalPipe, O_CLOEXEC | O_NONBLOCK) != 0)
        return;
    notifier = new QSocketNotifier(signalPipe[0], QSocketNotifier::Read);
    QObject::connect(notifier, &QSocketNotifier::activated, [] {
        char buffer[16];
        while (read(signalPipe[0], buffer, sizeof buffer) > 0) {
        }
        handleExitSignal();
    });
    struct sigaction action {};
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
    sigaction(SIGHUP, &action, nullptr);
    // A file-size limit makes a write fail with its reason instead of ending the program.
    signal(SIGXFSZ, SIG_IGN);
}

void removeExitSignals()
{
    if (!notifier)
        return;
    qInstallMessageHandler(earlierHandler);
    earlierHandler = nullptr;
    signal(SIGINT, SIG_DFL);
    signal(SIGTERM, SIG_DFL);
    signal(SIGHUP, SIG_DFL);
    delete notifier;
    notifier = nullptr;
    close(signalPipe[0]);
    close(signalPipe[1]);
    signalPipe[0] = signalPipe[1] = -1;
}
