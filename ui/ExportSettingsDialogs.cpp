/*
 * Builds the three modal dialogs that edit the export settings held in the shared Settings record.
 * Each constructor lays out its controls and fills them from the record; accept() reads the
 * controls back and then hands over to TemplateDialog::accept(). The WAV dialog also writes during
 * editing: a chosen template goes into the record first and the controls are refilled from there.
 */
#include "ui/ExportSettingsDialogs.h"

#include "ui/ExportFormats.h"
#include "ui/Settings.h"
#include "ui/UpDownArrows.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <algorithm>
#include <cstdlib>
#include <functional>

namespace {

// The lambdas call the virtual accept(), so OK runs the override of the dialog at hand and stores
// its values. Cancel goes to reject() and skips that.
void okCancel(TemplateDialog* dialog, DialogBuilder& form, int y)
{
    auto* ok = form.button(1, "OK", {100, y, 48, 14});
    auto* cancel = form.button(2, "Cancel", {152, y, 48, 14});
    ok->setDefault(true);
    QObject::connect(ok, &QPushButton::clicked, dialog, [dialog] { dialog->accept(); });
    QObject::connect(cancel, &QPushButton::clicked, dialog, [dialog] { dialog->reject(); });
}

// The cast drops any fraction after the limits are applied: 500 becomes 2000, 44100.9 becomes
// 44100 and 100000 becomes 88200.
uint32_t clampRate(double rate)
{
    return uint32_t(std::clamp(rate, double(MinWavRate), double(MaxWavRate)));
}

}  // namespace

WavSettingsDialog::WavSettingsDialog(QWidget* owner)
    : TemplateDialog(owner, 356, {208, 88}, " Uncompressed PCM WAV - Settings")
{
    DialogBuilder form(this);
    form.text(-1, "Template", {8, 8, 192, 9});
    template_ = form.list(1069, {8, 18, 192, 12});
    for (const WavTemplate& t : WavTemplates)
        template_->addItem(t.text);
    template_->setMaxVisibleItems(13);
    form.text(-1, "Sample Rate", {8, 38, 60, 9});
    rate_ = form.edit(1071, {8, 48, 60, 12});
    attachUpDownArrows(rate_, 1072, [this](int direction) { stepRate(direction); });
    form.text(-1, "Bit Depth", {76, 38, 60, 9});
    bits_ = form.list(1068, {76, 48, 60, 12});
    bits_->addItems({" 8 BITS", " 16 BITS"});
    form.text(-1, "Channels", {144, 38, 56, 9});
    channels_ = form.list(1070, {144, 48, 56, 12});
    channels_->addItems({" MONO", " STEREO"});
    okCancel(this, form, 68);

    rate_->setText(QString::number(Settings.wavSampleRate));
    // A saved index past the list would leave the box with no selection, so it is capped at the
    // last entry.
    bits_->setCurrentIndex(int(std::min<uint32_t>(Settings.wavBitDepthIndex, 1)));
    channels_->setCurrentIndex(int(std::min<uint32_t>(Settings.wavChannelIndex, 1)));
    template_->setCurrentIndex(0);
    // QComboBox emits activated only for a user's choice, so the setCurrentIndex calls in
    // chooseTemplate and stepRate do not start another template change.
    connect(template_, &QComboBox::activated, this, [this](int entry) { chooseTemplate(entry); });
}

void WavSettingsDialog::chooseTemplate(int entry)
{
    if (entry <= 0)
        return;
    template_->setCurrentIndex(entry);
    applyWavTemplate(Settings, entry);
    rate_->setText(QString::number(Settings.wavSampleRate));
    bits_->setCurrentIndex(int(Settings.wavBitDepthIndex));
    channels_->setCurrentIndex(int(Settings.wavChannelIndex));
}

void WavSettingsDialog::stepRate(int direction)
{
    // Text without a leading number reads as 0, so a step up or down then shows the lower limit,
    // 2000.
    const double rate = std::strtod(rate_->text().toUtf8().constData(), nullptr);
    rate_->setText(QString::number(clampRate(rate + (direction > 0 ? 100.0 : -100.0))));
    // The stepped rate may no longer match the chosen template, so the list goes back to its first
    // entry.
    template_->setCurrentIndex(0);
}

void WavSettingsDialog::accept()
{
    Settings.wavSampleRate = clampRate(std::strtod(rate_->text().toUtf8().constData(), nullptr));
    // currentIndex() is -1 when nothing is selected; it is stored as 0, not as a huge unsigned
    // number.
    Settings.wavBitDepthIndex = uint32_t(std::max(0, bits_->currentIndex()));
    Settings.wavChannelIndex = uint32_t(std::max(0, channels_->currentIndex()));
    TemplateDialog::accept();
}

Mp3SettingsDialog::Mp3SettingsDialog(QWidget* owner)
    : TemplateDialog(owner, 366, {208, 84}, " MP3 - MPEG Layer III - Settings")
{
    DialogBuilder form(this);
    form.text(-1, "Bit Rate (Quality)", {8, 8, 192, 9});
    bitrate_ = form.list(1076, {8, 18, 192, 12});
    bitrate_->addItems({" 32kBps - Low Quality", " 64kBps - Medium Quality", " 128kBps - Good Quality (Default)",
                        " 192kBps - Very Good Quality", " 256kBps - Excellent Quality"});
    variable_ = form.check(1077, "Variable Bit Rate ", {8, 38, 120, 12});
    okCancel(this, form, 62);
    bitrate_->setCurrentIndex(int(std::min<uint32_t>(Settings.mp3BitrateIndex, 4)));
    variable_->setChecked(Settings.mp3VariableBitRate != 0);
}

void Mp3SettingsDialog::accept()
{
    Settings.mp3BitrateIndex = uint32_t(std::max(0, bitrate_->currentIndex()));
    Settings.mp3VariableBitRate = variable_->isChecked() ? 1 : 0;
    TemplateDialog::accept();
}

WmaSettingsDialog::WmaSettingsDialog(QWidget* owner)
    : TemplateDialog(owner, 367, {208, 68}, " WMA - Windows Media Audio - Settings")
{
    DialogBuilder form(this);
    form.text(-1, "Bit Rate (Quality)", {8, 8, 192, 9});
    bitrate_ = form.list(1076, {8, 18, 192, 12});
    bitrate_->addItems({" 64kBps - Medium Quality", " 128kBps - High Quality (Default)"});
    okCancel(this, form, 46);
    // The list shows twice the table value: index 0 is 32 in BitrateTable and 64kBps here, index 1
    // is 64 and 128kBps.
    bitrate_->setCurrentIndex(int(std::min<uint32_t>(Settings.wmaBitrateIndex, 1)));
}

void WmaSettingsDialog::accept()
{
    Settings.wmaBitrateIndex = uint32_t(std::max(0, bitrate_->currentIndex()));
    TemplateDialog::accept();
}

void openFormatSettings(QWidget* owner, uint32_t format)
{
    if (format == ExportMp3) {
        Mp3SettingsDialog dialog(owner);
        dialog.exec();
    } else if (format == ExportWma) {
        WmaSettingsDialog dialog(owner);
        dialog.exec();
    } else {
        // Any format other than MP3 and WMA lands here, as it does in exportSummary.
        WavSettingsDialog dialog(owner);
        dialog.exec();
    }
}
