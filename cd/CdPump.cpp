#include "cd/CdPump.h"
#include "engine/ShellServices.h"

#include <QCoreApplication>
#include <QEvent>

void cdPumpAndIdle()
{
    QCoreApplication::processEvents();
    // processEvents leaves deleteLater() to the event loop; a nested pump sends them itself.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    if (shellServices.idleWork)
        shellServices.idleWork();
}
