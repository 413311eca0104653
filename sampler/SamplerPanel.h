#pragma once
// The sampler panel " Mixora Sampler - Control Panel" (template 369): the eight slots
// with their trigger, Load and Edit buttons and pictures, the master volume, the Monitor
// switch and the named banks.
#include "sampler/SamplerDisplay.h"
#include "ui/DialogBuilder.h"

#include <cstdint>

class QCheckBox;
class QComboBox;
class QLabel;
class QProgressBar;
class QSlider;
class ShadedButton;

// The slot whose trigger, Load or Edit button was pressed last; the sample editor works
// on it. Kept across openings of the panel.
inline uint32_t currentSlot = 0;

class SamplerPanel : public TemplateDialog, public SamplerDisplay {
public:
    explicit SamplerPanel(QWidget* owner);
    ~SamplerPanel() override;

    // The bank commands of the panel, as its buttons run them (the bank name is the bank
    // list's text).
    void newBank();
    void saveBank();
    void deleteBank();
    void loadBank();

    // Empties the bank list and fills it with the bank files of programFolder, sorted.
    void refreshBankList();

    // SamplerDisplay
    QWidget* ownerWindow() override { return this; }
    void showStatus(const char* text) override;
    void showImportProgress(int percent) override;
    void showMemoryText() override;
    void showTriggerText(int slot, const char* text) override;
    void showSlotPicture(int slot) override;

    void done(int result) override;

private:
    void build();
    void loadIntoSlot(uint32_t slot);
    void editSlot(uint32_t slot);
    void selectBankStartingWith(const QString& name);
    QString bankName() const;

    ShadedButton* triggers_[8] = {};
    QLabel* pictures_[8] = {};
    QComboBox* bankList_ = nullptr;
    QSlider* volume_ = nullptr;
    QCheckBox* monitor_ = nullptr;
    QLabel* status_ = nullptr;
    QLabel* memory_ = nullptr;
    QProgressBar* progress_ = nullptr;
    bool closing_ = false;
    bool bankLoading_ = false;
};

// Runs the panel modally over owner and returns when it closes.
void openSamplerPanel(QWidget* owner);
