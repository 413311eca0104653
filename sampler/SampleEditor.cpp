#include "sampler/SampleEditor.h"

#include "engine/FadeCurve.h"
#include "engine/MapRange.h"
#include "engine/SampleBank.h"
#include "sampler/SampleImport.h"
#include "sampler/SampleProcessing.h"
#include "sampler/SamplerPanel.h"
#include "sampler/SamplerTriggers.h"
#include "sampler/SlotPicture.h"
#include "ui/DialogLook.h"
#include "ui/TextHelpers.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSlider>

#include <cstdio>
#include <cstring>

namespace {

constexpr int EditorPictureWidth = 585;
constexpr int EditorPictureHeight = 117;

// Each slider's value range; positions run 0 to 100.
struct SliderRange {
    double low, high;
};
constexpr SliderRange PitchRange{0.5, 1.5};
constexpr SliderRange VolumeRange{0.0, 2.0};
constexpr SliderRange PanRange{0.0, 1.0};
constexpr SliderRange CutoffRange{0.0, 7000.0};
constexpr SliderRange ResonanceRange{0.0, 1.0};

double valueAt(SliderRange range, int position) { return mapRange(0, 100, range.low, range.high, position); }

int positionOf(SliderRange range, double value) { return int(mapRange(range.low, range.high, 0, 100, value)); }

QSlider* slider(DialogBuilder& form, int id, QRect dlu)
{
    auto* s = form.place(new QSlider(Qt::Horizontal), id, dlu);
    s->setRange(0, 100);
    s->setPageStep(10);
    return s;
}

QString twoDecimals(double v) { return QString::fromUtf8(fixedToText(v, 2)); }

}  // namespace

SampleEditor::SampleEditor(QWidget* owner, uint32_t slot)
    : TemplateDialog(owner, 370, {390, 266}, joinText(" Edit Sample Parameters #", intToText(slot + 1))), slot_(slot)
{
    build();
    SampleSlot& s = sampleSlot(slot_);
    name_->setText(QString::fromUtf8(s.name));
    name_->setFocus();
    name_->selectAll();
    for (uint32_t k = 0; k < kSampleSlots; ++k)
        if (sampleSlot(k).sounding.load())
            stopSlot(k);
    showParameters();
    for (QImage& picture : pictures_) {
        picture = QImage(EditorPictureWidth, EditorPictureHeight, QImage::Format_RGB32);
        picture.fill(Qt::black);
    }
    drawEditorPicture();
    progress_->setRange(0, 100);
    setProcessingProgress(this);
}

SampleEditor::~SampleEditor()
{
    if (processingProgress() == this)
        setProcessingProgress(nullptr);
}

void SampleEditor::build()
{
    DialogBuilder form(this);
    picture_ = form.place(new QLabel, 1108, {0, 0, 389, 72});
    picture_->setAlignment(Qt::AlignCenter);

    const int groupTop = 78;
    const int groupHeight = 124;
    form.group("Pitch", {4, groupTop, 124, groupHeight});
    form.text(-1, "Start Pitch", {10, 90, 70, 9});
    startText_ = form.text(1109, "", {100, 90, 24, 9});
    startPitch_ = slider(form, 1450, {8, 100, 116, 14});
    form.text(-1, "End Pitch", {10, 120, 70, 9});
    endText_ = form.text(1110, "", {100, 120, 24, 9});
    endPitch_ = slider(form, 1453, {8, 130, 116, 14});
    tiePitch_ = form.check(1102, "Tie Pitch", {10, 152, 60, 12});
    applyButtons_[PitchGroup] = form.button(1115, "Apply", {72, 180, 50, 15});

    form.group("Amplitude", {133, groupTop, 124, groupHeight});
    form.text(-1, "Volume Level", {139, 90, 70, 9});
    volumeText_ = form.text(1111, "", {229, 90, 24, 9});
    volume_ = slider(form, 1451, {137, 100, 116, 14});
    form.text(-1, "Pan", {139, 120, 40, 9});
    pan_ = slider(form, 1454, {137, 130, 116, 14});
    form.text(-1, "L", {139, 146, 8, 9});
    form.text(-1, "R", {247, 146, 8, 9});
    applyButtons_[AmplitudeGroup] = form.button(6, "Apply", {201, 180, 50, 15});

    form.group("Filter", {262, groupTop, 124, groupHeight});
    form.text(-1, "Cutoff Frequency", {268, 90, 70, 9});
    cutoffText_ = form.text(1113, "", {336, 90, 46, 9});
    cutoff_ = slider(form, 1452, {266, 100, 116, 14});
    form.text(-1, "Resonance Q", {268, 120, 70, 9});
    resonanceText_ = form.text(1114, "", {358, 120, 24, 9});
    resonance_ = slider(form, 1455, {266, 130, 116, 14});
    form.text(-1, "Mode", {268, 154, 24, 9});
    mode_ = form.list(1107, {294, 152, 88, 14});
    applyButtons_[FilterGroup] = form.button(7, "Apply", {330, 180, 50, 15});
    cutoffText_->setAlignment(Qt::AlignRight | Qt::AlignTop);
    for (QLabel* text : {startText_, endText_, volumeText_, resonanceText_})
        text->setAlignment(Qt::AlignRight | Qt::AlignTop);

    form.text(-1, "Sample Name", {6, 208, 60, 9});
    name_ = form.edit(1065, {6, 218, 180, 14});
    name_->setMaxLength(255);
    name_->setFont(arialFont(14, 6));
    QPushButton* play = form.button(1031, "Play", {196, 216, 58, 16});
    QPushButton* restoreButton = form.button(3, "Restore", {260, 216, 58, 16});
    QPushButton* okButton = form.button(1, "OK", {324, 216, 62, 16});
    progress_ = form.place(new QProgressBar, 1027, {6, 244, 380, 8});
    progress_->setTextVisible(false);

    mode_->addItems({"OFF", "Lowpass", "Highpass", "Bandpass", "Notch"});
    for (QPushButton* button : applyButtons_)
        button->setEnabled(false);
    for (QPushButton* button : {applyButtons_[0], applyButtons_[1], applyButtons_[2], play, restoreButton, okButton})
        button->setAutoDefault(false);

    connect(startPitch_, &QSlider::valueChanged, this, [this] { sliderMoved(PitchGroup); });
    connect(endPitch_, &QSlider::valueChanged, this, [this] { sliderMoved(PitchGroup); });
    connect(volume_, &QSlider::valueChanged, this, [this] { sliderMoved(AmplitudeGroup); });
    connect(pan_, &QSlider::valueChanged, this, [this] { sliderMoved(AmplitudeGroup); });
    connect(cutoff_, &QSlider::valueChanged, this, [this] { sliderMoved(FilterGroup); });
    connect(resonance_, &QSlider::valueChanged, this, [this] { sliderMoved(FilterGroup); });
    connect(tiePitch_, &QCheckBox::clicked, this, [this](bool checked) { tiePitchClicked(checked); });
    connect(mode_, &QComboBox::currentIndexChanged, this, [this](int index) { modeChanged(index); });
    connect(applyButtons_[PitchGroup], &QPushButton::clicked, this, [this] { apply(PitchGroup); });
    connect(applyButtons_[AmplitudeGroup], &QPushButton::clicked, this, [this] { apply(AmplitudeGroup); });
    connect(applyButtons_[FilterGroup], &QPushButton::clicked, this, [this] { apply(FilterGroup); });
    connect(play, &QPushButton::clicked, this, [this] { this->play(); });
    connect(restoreButton, &QPushButton::clicked, this, [this] { restore(); });
    connect(okButton, &QPushButton::clicked, this, [this] { ok(); });
}

// Sliders, texts, "Tie Pitch" and "Mode" from the slot's parameters, without counting as
// a change.
void SampleEditor::showParameters()
{
    const SampleSlot& s = sampleSlot(slot_);
    const QSignalBlocker quiet[] = {QSignalBlocker(startPitch_), QSignalBlocker(endPitch_), QSignalBlocker(volume_),
                                    QSignalBlocker(pan_),        QSignalBlocker(cutoff_),   QSignalBlocker(resonance_),
                                    QSignalBlocker(mode_)};
    tiePitch_->setChecked(s.tiePitch != 0);
    endPitch_->setEnabled(s.tiePitch == 0);
    startPitch_->setValue(positionOf(PitchRange, s.startPitch));
    endPitch_->setValue(positionOf(PitchRange, s.endPitch));
    volume_->setValue(positionOf(VolumeRange, s.volume));
    pan_->setValue(positionOf(PanRange, s.pan));
    cutoff_->setValue(positionOf(CutoffRange, s.cutoff));
    resonance_->setValue(positionOf(ResonanceRange, s.resonance));
    mode_->setCurrentIndex(s.filterType <= 4 ? int(s.filterType) : 0);
    showValueTexts();
}

void SampleEditor::showValueTexts()
{
    const SampleSlot& s = sampleSlot(slot_);
    startText_->setText(twoDecimals(s.startPitch));
    endText_->setText(twoDecimals(s.endPitch));
    volumeText_->setText(twoDecimals(s.volume));
    cutoffText_->setText(QString::fromUtf8(joinText(fixedToText(fadeCurve(s.cutoff, 7000.0, 1), 1), " Hz")));
    resonanceText_->setText(twoDecimals(s.resonance));
}

void SampleEditor::sliderMoved(Group group)
{
    applyButtons_[group]->setEnabled(true);
    parametersChanged_ = true;
    SampleSlot& s = sampleSlot(slot_);
    s.startPitch = valueAt(PitchRange, startPitch_->value());
    if (tiePitch_->isChecked()) {
        s.endPitch = s.startPitch;
        const QSignalBlocker quiet(endPitch_);
        endPitch_->setValue(startPitch_->value());
    } else {
        s.endPitch = valueAt(PitchRange, endPitch_->value());
    }
    s.volume = valueAt(VolumeRange, volume_->value());
    s.pan = valueAt(PanRange, pan_->value());
    s.cutoff = valueAt(CutoffRange, cutoff_->value());
    s.resonance = valueAt(ResonanceRange, resonance_->value());
    showValueTexts();
}

void SampleEditor::tiePitchClicked(bool checked)
{
    applyButtons_[PitchGroup]->setEnabled(true);
    parametersChanged_ = true;
    SampleSlot& s = sampleSlot(slot_);
    s.tiePitch = checked ? 1 : 0;
    if (checked) {
        s.endPitch = s.startPitch;
        const QSignalBlocker quiet(endPitch_);
        endPitch_->setValue(positionOf(PitchRange, s.endPitch));
        showValueTexts();
    }
    endPitch_->setEnabled(!checked);
}

void SampleEditor::modeChanged(int index)
{
    sampleSlot(slot_).filterType = uint32_t(index);
    applyButtons_[FilterGroup]->setEnabled(true);
    parametersChanged_ = true;
}

void SampleEditor::rebuildSound()
{
    restoreProcessed(slot_);
    applyParameters(slot_);
}

void SampleEditor::apply(Group group)
{
    sampleSlot(slot_).sounding = 0;
    applyButtons_[group]->setEnabled(false);
    rebuildSound();
    drawEditorPicture();
    parametersChanged_ = false;
}

void SampleEditor::play()
{
    SampleSlot& s = sampleSlot(slot_);
    if (s.sounding.load() && !parametersChanged_) {
        stopSlot(slot_);
        return;
    }
    s.sounding = 0;
    for (QPushButton* button : applyButtons_)
        button->setEnabled(false);
    if (parametersChanged_) {
        rebuildSound();
        drawEditorPicture();
        parametersChanged_ = false;
    }
    s.playIndex = s.startIndex;
    s.sounding = 1;
}

void SampleEditor::restore()
{
    SampleSlot& s = sampleSlot(slot_);
    s.sounding = 0;
    restoreProcessed(slot_);
    drawEditorPicture();
    s.startIndex = 0;
    s.playIndex = 0;
    s.endIndex = s.processedBytes / 2;
    resetSlotParameters(slot_);
    parametersChanged_ = false;
    showParameters();
}

void SampleEditor::ok()
{
    SampleSlot& s = sampleSlot(slot_);
    s.sounding = 0;
    if (parametersChanged_) {
        rebuildSound();
        parametersChanged_ = false;
    }
    s.playIndex = s.startIndex;
    accept();
}

void SampleEditor::drawEditorPicture()
{
    const SampleSlot& s = sampleSlot(slot_);
    drawSoundPicture(pictures_[0], sampleBuffers[slot_].processed.load(), s.processedBytes.load(), slotColour(slot_));
    picture_->setPixmap(QPixmap::fromImage(pictures_[0]));
}

void SampleEditor::showProcessingProgress(int percent) { progress_->setValue(qBound(0, percent, 100)); }

void SampleEditor::done(int result)
{
    SampleSlot& s = sampleSlot(slot_);
    QString text = name_->text();
    while (text.toUtf8().size() > 255)
        text.chop(1);
    const QByteArray name = text.toUtf8();
    std::memset(s.name, 0, sizeof s.name);
    std::memcpy(s.name, name.constData(), std::size_t(name.size()));
    if (processingProgress() == this)
        setProcessingProgress(nullptr);
    TemplateDialog::done(result);
}

void openSampleEditor(QWidget* owner)
{
    SampleEditor editor(owner, currentSlot);
    editor.exec();
}
