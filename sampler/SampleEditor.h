#pragma once
// The sample editor " Edit Sample Parameters #n" (template 370): the name, pitch glide,
// volume and pan, and filter of the slot currentSlot, its processed waveform and a
// Play button.
#include "sampler/SamplerDisplay.h"
#include "ui/DialogBuilder.h"

#include <QImage>

#include <cstdint>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QSlider;

class SampleEditor : public TemplateDialog, public ProcessingProgress {
public:
    SampleEditor(QWidget* owner, uint32_t slot);
    ~SampleEditor() override;

    bool parametersChanged() const { return parametersChanged_; }

    // ProcessingProgress
    void showProcessingProgress(int percent) override;

    void done(int result) override;

private:
    enum Group { PitchGroup, AmplitudeGroup, FilterGroup };

    void build();
    void showParameters();
    void sliderMoved(Group group);
    void tiePitchClicked(bool checked);
    void modeChanged(int index);
    void apply(Group group);
    void play();
    void restore();
    void ok();
    void rebuildSound();
    void drawEditorPicture();
    void showValueTexts();

    uint32_t slot_;
    bool parametersChanged_ = false;
    QImage pictures_[2];
    QLabel* picture_ = nullptr;
    QSlider* startPitch_ = nullptr;
    QSlider* endPitch_ = nullptr;
    QSlider* volume_ = nullptr;
    QSlider* pan_ = nullptr;
    QSlider* cutoff_ = nullptr;
    QSlider* resonance_ = nullptr;
    QLabel* startText_ = nullptr;
    QLabel* endText_ = nullptr;
    QLabel* volumeText_ = nullptr;
    QLabel* cutoffText_ = nullptr;
    QLabel* resonanceText_ = nullptr;
    QCheckBox* tiePitch_ = nullptr;
    QComboBox* mode_ = nullptr;
    QPushButton* applyButtons_[3] = {};
    QLineEdit* name_ = nullptr;
    QProgressBar* progress_ = nullptr;
};

// Runs the editor modally for currentSlot; returns when it closes.
void openSampleEditor(QWidget* owner);
