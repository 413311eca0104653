#pragma once
// The " Create and Burn Audio CD" dialog (template 372): recordings move from "Tracks
// Available" to "Tracks to Burn", the space they need is weighed against the blank disc in
// the chosen recorder, and Burn CD stages them as Red Book tracks and records the disc.
// Erase and Eject act on the chosen recorder. Everything runs on the user-interface thread;
// staging and the burn pump messages so the dialog stays alive while its controls are off.
#include <memory>
#include <string>
#include <vector>

#include "cd/DiscMaster.h"
#include "ui/DialogBuilder.h"

class QComboBox;
class QLabel;
class QListWidget;
class QProgressBar;
class QPushButton;
class QTimer;

class BurnDialog : public TemplateDialog {
public:
    // recordings: the WAV files of the recordings list, in its order.
    BurnDialog(QWidget* owner, std::vector<std::string> recordings,
               std::unique_ptr<DiscMaster> master);
    ~BurnDialog() override;

    // False when the disc master could not be set up (the dialog then closes at once).
    bool ready() const { return ready_; }
    bool burning() const { return burning_; }
    double totalBytes() const { return total_; }
    double usedBytes() const { return used_; }

    // Runs the dialog modally; returns at once when the set-up failed.
    int run();

    // The button handlers, also reached by clicking.
    void selectAllAvailable();
    void addSelected();
    void selectAllToBurn();
    void deleteSelected();
    void burnCd();
    void eraseDisc();
    void ejectDisc();
    void closeDialog();
    void refreshSpace();

protected:
    void closeEvent(QCloseEvent* event) override;
    void reject() override;

private:
    struct Recording {
        std::string path;
        std::string rowText;
        double dataBytes = 0;  // 0 when the WAV cannot be opened
    };

    void build();
    bool setUpDiscMaster();
    void releaseDiscMaster();
    void fillAvailable();
    double capacity();
    void setControlsEnabled(bool on);
    const Recording* recordingByText(const std::string& text) const;
    void setStatus(const std::string& text);

    std::vector<std::string> recordingPaths_;
    std::vector<Recording> recordings_;
    std::unique_ptr<DiscMaster> master_;
    std::vector<DiscRecorder*> recorders_;      // every recorder found (at most 16)
    std::vector<DiscRecorder*> listed_;         // the recorder of each list entry
    bool ready_ = false;
    bool burning_ = false;
    bool refreshing_ = false;
    bool closed_ = false;
    double total_ = 0;
    double used_ = 0;

    QListWidget* available_ = nullptr;
    QListWidget* toBurn_ = nullptr;
    QComboBox* recorderList_ = nullptr;
    QLabel* totalText_ = nullptr;
    QLabel* usedText_ = nullptr;
    QLabel* remainingText_ = nullptr;
    QProgressBar* progress_ = nullptr;
    QLabel* status_ = nullptr;
    QTimer* spaceTimer_ = nullptr;
};

// Opens the dialog over `owner` with the program's disc master.
void openBurnAudioCd(QWidget* owner, std::vector<std::string> recordings);
