#pragma once
// The settings dialogs of the three export formats, shared with CD import: WAV (template
// 356: template, sample rate with an up-down control, bit depth, channels), MP3 (366: bit
// rate and "Variable Bit Rate") and WMA (367: bit rate). Each shows the saved export
// settings when it opens and stores them on OK; Cancel and the close box store nothing,
// except that a WAV template is stored the moment it is chosen.
#include "ui/DialogBuilder.h"

#include <cstdint>

class QCheckBox;
class QComboBox;
class QLineEdit;

class WavSettingsDialog : public TemplateDialog {
public:
    explicit WavSettingsDialog(QWidget* owner);
    void chooseTemplate(int entry);
    // The up-down control: +1 adds 100 Hz, -1 takes 100 Hz away.
    void stepRate(int direction);
    void accept() override;

private:
    QComboBox* template_;
    QLineEdit* rate_;
    QComboBox* bits_;
    QComboBox* channels_;
};

class Mp3SettingsDialog : public TemplateDialog {
public:
    explicit Mp3SettingsDialog(QWidget* owner);
    void accept() override;

private:
    QComboBox* bitrate_;
    QCheckBox* variable_;
};

class WmaSettingsDialog : public TemplateDialog {
public:
    explicit WmaSettingsDialog(QWidget* owner);
    void accept() override;

private:
    QComboBox* bitrate_;
};

// Opens the settings dialog of a format (0 WAV, 1 MP3, 2 WMA) modally over owner.
void openFormatSettings(QWidget* owner, uint32_t format);
