// StopApplication: the shutdown sequence, once the exit hand-shake has closed the audio.
#include "app/Application.h"

#include "app/HelpPopup.h"
#include "app/MainLoop.h"
#include "app/MainWindow.h"
#include "app/RefreshMouse.h"
#include "app/RefreshTick.h"
#include "app/StartupWindows.h"
#include "engine/AudioDevices.h"
#include "engine/DeckLoader.h"
#include "engine/TempoBinding.h"
#include "library/AutoScan.h"
#include "sampler/SlotMemory.h"
#include "ui/Settings.h"

#include <QCoreApplication>
#include <QTimer>

void StopApplication()
{
    // 1. The popup help; the scan lets go of its file.
    CloseHelpPopup();
    AutoScanStopRequest = true;
    AutoScanStep();

    // 2. The timers: the refresh first, so nothing draws from here on.
    StopRefresh();
    StopScanTimer();
    delete AppWindows.timerWindow;
    AppWindows.timerWindow = nullptr;

    // A run stopped without the hand-shake (a test) still closes its devices first.
    if (audioIsOpen())
        closeAudio(nullptr);

    // 3. The decks' buffers.
    freeDeckBuffers(decks[0]);
    freeDeckBuffers(decks[1]);

    // 4. The backdrop.
    delete AppWindows.background;
    AppWindows.background = nullptr;

    // 5. The tempo library: its calls are forgotten (the code stays mapped until exit).
    TempoLibrary = TempoLibraryCalls{};

    // 6 to 10. The window and its drawing surfaces; the sampler's buffers.
    RemoveMousePolling();
    delete TheMainWindow;
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    releaseBankBuffers();

    // 11. The settings.
    StoreSettings();
}
