/*
 * Turns burn progress into the dialog's percentage and status text. attach must name the widgets
 * first and detach must run before they are destroyed, since only plain pointers are kept.
 */
#include "cd/CdProgressEvents.h"

#include <QLabel>
#include <QProgressBar>

#include "cd/CdPump.h"
#include "ui/UserDialogs.h"

CDProgressEvents& CDProgressEvents::instance()
{
    static CDProgressEvents events;
    return events;
}

void CDProgressEvents::attach(QWidget* dialog, QProgressBar* progress, QLabel* status)
{
    dialog_ = dialog;
    progress_ = progress;
    status_ = status;
}

void CDProgressEvents::detach()
{
    attach(nullptr, nullptr, nullptr);
}

void CDProgressEvents::notifyBlockProgress(long completed, long total)
{
    // Pumping can run code that detaches the dialog, so the widget pointers are tested only
    // afterwards.
    cdPumpAndIdle();
    if (total <= 0)
        return;
    // One block of three gives 33; the fraction is dropped.
    const int percent = int(100.0 * double(completed) / double(total));
    if (progress_)
        progress_->setValue(percent);
    if (status_)
        status_->setText(completed == total
                             ? QStringLiteral(" Closing Recording Session, Please wait ...")
                             : QStringLiteral(" Percent Complete %1 %").arg(percent));
}

void CDProgressEvents::notifyEraseComplete(bool)
{
    showMessage(dialog_, "The Medium has been Erased", " Erase Medium");
}
