#pragma once
// The import progress window (template 347): the file being added, the overall bar with its
// percent text, the per-file bar with its percent text, Cancel and "Skip BPM Detection".
// It is modeless: the import runs on the main thread and pumps messages between files, so
// the buttons set flags that the import reads at its next file. Other long jobs (export,
// maximise) show the same window as their busy window.
#include "ui/DialogBuilder.h"

class QLabel;
class QProgressBar;

class ImportProgressWindow : public TemplateDialog {
public:
    explicit ImportProgressWindow(QWidget* owner);

    void setFileText(const char* text);
    void setOverallRange(int total);
    void setOverall(int value, const char* percentText);
    void setProgress(int percent);

    bool cancelRequested = false;  // Cancel
    bool skipRequested = false;    // "Skip BPM Detection" or the close box

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    QLabel* fileText_;
    QProgressBar* overall_;
    QLabel* overallPercent_;
    QProgressBar* progress_;
    QLabel* progressPercent_;
};

// The open window, or null.
ImportProgressWindow* importProgressWindow();

// Opens (or brings back) the window with both flags cleared; total is the batch size.
ImportProgressWindow* openImportProgress(QWidget* owner, int total);
void closeImportProgress();

// The number of files of the running batch (1 when none is running).
int importTotal();
void setImportTotal(int total);
