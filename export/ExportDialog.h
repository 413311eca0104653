#pragma once
// The " Export Audio" dialog (template 364): the source and its duration, the Name box, the
// "Export As" format with its settings, the export folder with Change and Explore, and
// Export/Stop, which runs the exportWorker inside the dialog with a progress bar.
//
// The opener fills the source fields of the settings' export block first (selection mode,
// deck, label, duration); in recording mode the dialog takes the source from the
// recordings list itself.
#include "engine/Deck.h"
#include "export/ExportWorker.h"
#include "ui/DialogBuilder.h"

#include <string>

class QComboBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;

class ExportAudioDialog : public TemplateDialog, public ExportHost {
public:
    explicit ExportAudioDialog(QWidget* owner);

    // The button handlers, also reached by clicking.
    void startExport();    // Export / Stop
    void openSettings();   // Settings
    void changeFolder();   // Change
    void exploreFolder();  // Explore
    void closeDialog();    // Close: keeps the "Export As" choice, result 1

    // The status line's summary of the chosen format.
    void showSummary();

    // ExportHost
    std::string exportName() override;
    void focusName() override;
    void enterExporting() override;
    void leaveExporting() override;
    void showProgress(int percent) override;
    QWidget* messageOwner() override { return this; }

private:
    void build();
    void setControlsEnabled(bool on);

    QLabel* source_ = nullptr;
    QLabel* duration_ = nullptr;
    QLineEdit* name_ = nullptr;
    QComboBox* format_ = nullptr;
    QLineEdit* folder_ = nullptr;
    QPushButton* exportButton_ = nullptr;
    QProgressBar* progress_ = nullptr;
    QLabel* status_ = nullptr;
    std::string statusCopy_;
    bool choosingFolder_ = false;
};

// The duration text: "187.000 Seconds (3:07)".
std::string exportDurationText(uint64_t units);

// Opens the dialog modally for the source the settings hold. A selection shorter than
// 0.1 s gets " Cannot Export" and no dialog (result 0).
int openExportAudio(QWidget* owner);

// The wave display's Export Selection and the selection editor's Export: fills the source
// with the deck's selection and opens the dialog; nothing while the deck has no finished
// load.
int exportDeckSelection(QWidget* owner, DeckId id);

// The recordings list's Export: only when exactly one recording is selected and present.
int exportSelectedRecording(QWidget* owner);
