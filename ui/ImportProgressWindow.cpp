/*
 * Shows the progress of a long job in one shared modeless window and collects the user's requests
 * as flags. openImportProgress creates the window or reuses it, the job feeds it through the
 * setters and reads the flags, and closeImportProgress destroys it. Clicks arrive only while the
 * main thread pumps events, so a job has to pump to see them.
 */
#include "ui/ImportProgressWindow.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>

namespace {
ImportProgressWindow* openWindow = nullptr;
int batchTotal = 1;

QProgressBar* bar(DialogBuilder& form, int id, QRect dlu)
{
    auto* b = form.place(new QProgressBar, id, dlu);
    b->setTextVisible(false);
    b->setRange(0, 100);
    b->setValue(0);
    return b;
}
}  // namespace

ImportProgressWindow::ImportProgressWindow(QWidget* owner)
    : TemplateDialog(owner, 347, {240, 96}, " Adding File To Playlist ...")
{
    setModal(false);
    DialogBuilder form(this);
    fileText_ = form.text(1001, "", {8, 6, 224, 10});
    form.text(-1, "Overall Progress :", {8, 20, 120, 9});
    overall_ = bar(form, 1002, {8, 30, 196, 10});
    overallPercent_ = form.text(1003, "0 %", {208, 31, 28, 9});
    form.text(-1, "Progress :", {8, 46, 120, 9});
    progress_ = bar(form, 1004, {8, 56, 196, 10});
    progressPercent_ = form.text(1005, "0 %", {208, 57, 28, 9});
    QPushButton* cancel = form.button(2, "Cancel", {182, 76, 50, 14});
    QPushButton* skip = form.button(1006, "Skip BPM Detection", {94, 76, 80, 14});
    QObject::connect(cancel, &QPushButton::clicked, this, [this] { cancelRequested = true; });
    QObject::connect(skip, &QPushButton::clicked, this, [this] { skipRequested = true; });
}

void ImportProgressWindow::setFileText(const char* text) { fileText_->setText(QString::fromUtf8(text)); }

// Qt shows a moving busy bar when minimum and maximum are both 0, so a total of 0 or less becomes
// 1.
void ImportProgressWindow::setOverallRange(int total) { overall_->setRange(0, total > 0 ? total : 1); }

void ImportProgressWindow::setOverall(int value, const char* percentText)
{
    // QProgressBar ignores a value above its maximum, so the value is capped to let the bar reach
    // its end.
    overall_->setValue(std::min(value, overall_->maximum()));
    overallPercent_->setText(QString::fromUtf8(percentText));
}

void ImportProgressWindow::setProgress(int percent)
{
    progress_->setValue(std::clamp(percent, 0, 100));
    progressPercent_->setText(QString::number(percent) + QStringLiteral(" %"));
}

void ImportProgressWindow::closeEvent(QCloseEvent* event)
{
    // Closing asks to skip the tempo work, not to stop the import; the window stays.
    skipRequested = true;
    event->ignore();
}

ImportProgressWindow* importProgressWindow() { return openWindow; }

ImportProgressWindow* openImportProgress(QWidget* owner, int total)
{
    if (!openWindow)
        openWindow = new ImportProgressWindow(owner);
    // A reused window may still carry the requests made during the last job, which would otherwise
    // act on the new one.
    openWindow->cancelRequested = false;
    openWindow->skipRequested = false;
    batchTotal = total > 0 ? total : 1;
    openWindow->setOverallRange(batchTotal);
    openWindow->setOverall(0, "0 %");
    openWindow->setProgress(0);
    openWindow->show();
    // Lets the window paint before the job takes over the main thread.
    QCoreApplication::processEvents();
    return openWindow;
}

void closeImportProgress()
{
    if (!openWindow)
        return;
    openWindow->hide();
    delete openWindow;
    // importProgressWindow() must return null once the window is gone, and the next open then
    // builds a new one.
    openWindow = nullptr;
}

int importTotal() { return batchTotal; }
void setImportTotal(int total) { batchTotal = total > 0 ? total : 1; }
