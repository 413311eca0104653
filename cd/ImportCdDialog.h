#pragma once
// The " Import Audio CD" dialog (template 368): the CD drives found, the tracks of the disc
// in the chosen drive (refreshed every second), the output format and folder shared with
// audio export, and Import/Stop, which rips the chosen tracks one after the other into
// CD_TRACK_nn_<date and time> files. The rip runs on the user-interface thread and pumps
// messages every tenth sector, so Stop and the timer are served while it runs.
#include <string>

#include "ui/DialogBuilder.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QProgressBar;
class QPushButton;
class QTimer;

class ImportCdDialog : public TemplateDialog {
public:
    // Finds the drives (cdInit) and fills the dialog from the saved settings.
    explicit ImportCdDialog(QWidget* owner);

    // The summary line of the chosen format.
    std::string summaryText() const;

    // The button handlers, also reached by clicking.
    void refreshTracks();
    void selectAllTracks();
    void startImport();
    void openSettings();  // the settings dialog of the chosen format
    void changeFolder();
    void exploreFolder();
    // Close: keeps the format choice in the settings, then ends the dialog.
    void closeDialog();

    // The progress of the running rip: returns 1 to stop it.
    int ripProgress(int percent);

protected:
    void closeEvent(QCloseEvent* event) override;
    void reject() override;

private:
    void build();
    void showSummary();
    void setControlsEnabled(bool on);
    // Ends the dialog (the close box); while a rip runs, asks it to stop instead.
    void endDialog();

    QComboBox* drives_ = nullptr;
    QListWidget* tracks_ = nullptr;
    QComboBox* format_ = nullptr;
    QLineEdit* folder_ = nullptr;
    QPushButton* importButton_ = nullptr;
    QProgressBar* progress_ = nullptr;
    QLabel* status_ = nullptr;
    QTimer* trackTimer_ = nullptr;
    int shownDrive_ = -1;
};

// The summary of an export format (0 WAV, 1 MP3, 2 WMA) with the given settings.
struct SettingsRecord;
std::string cdImportSummary(uint32_t formatIndex, const SettingsRecord& settings);

// Opens the dialog modally over `owner`.
void openImportAudioCd(QWidget* owner);
