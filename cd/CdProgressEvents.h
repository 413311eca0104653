#pragma once
// CDProgressEvents: the burn dialog's listener for the disc master's progress. One object
// for the whole run, pointed at the progress bar and status line of the open dialog.
#include "cd/DiscMaster.h"

class QLabel;
class QProgressBar;
class QWidget;

class CDProgressEvents : public DiscMasterProgressEvents {
public:
    // The one object, created on first use and kept until the program ends.
    static CDProgressEvents& instance();

    void attach(QWidget* dialog, QProgressBar* progress, QLabel* status);
    void detach();

    // Pumps messages, shows the percentage; the last block closes the session.
    void notifyBlockProgress(long completed, long total) override;
    void notifyEraseComplete(bool ok) override;

private:
    QWidget* dialog_ = nullptr;
    QProgressBar* progress_ = nullptr;
    QLabel* status_ = nullptr;
};
