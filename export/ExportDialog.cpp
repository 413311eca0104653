/*
 * Shows the modal dialog that exports either one selected recording or a deck's wave selection.
 * The entry functions exportDeckSelection() and exportSelectedRecording() put the mode into the
 * shared Settings before openExportAudio() builds the dialog, whose constructor reads it to fill
 * the fields. Pressing Export hands the chosen format and the dialog itself to exportWorker.
 * enterExporting() and leaveExporting() work as a pair around a run: the first saves the status
 * text that the second puts back.
 */
#include "export/ExportDialog.h"

#include "engine/AudioFileTypes.h"
#include "ui/ExportFormats.h"
#include "ui/ExportSettingsDialogs.h"
#include "ui/FileLists.h"
#include "ui/FolderChoice.h"
#include "ui/Settings.h"
#include "ui/TextHelpers.h"
#include "ui/UserDialogs.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QDesktopServices>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QUrl>

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace {

// One-line texts of the dialog, cut to their fields.
void setField(char* field, size_t size, const std::string& text)
{
    // Cuts to size - 1 bytes and ends with a null; passing the text through "%s" keeps a percent
    // sign in a name from being read as a format.
    std::snprintf(field, size, "%s", text.c_str());
}

}  // namespace

// One second is 10000000 units, so 25000000 starts the text with "2.500 Seconds".
std::string exportDurationText(uint64_t units)
{
    char text[96];
    std::snprintf(text, sizeof text, "%.3f Seconds (%s)", double(units) / 10000000.0, durationText(int64_t(units)));
    return text;
}

ExportAudioDialog::ExportAudioDialog(QWidget* owner) : TemplateDialog(owner, 364, {300, 150}, " Export Audio")
{
    // Has to come first, as it creates the widgets filled in below.
    build();
    format_->setCurrentIndex(int(std::min<uint32_t>(Settings.exportFormatIndex, 2)));

    if (!Settings.exportSelectionMode) {
        // The last selected recording wins; the opener makes sure there is exactly one.
        for (uint32_t i = 0; i < RecordingsList.count && i < uint32_t(RecordingsList.Capacity); ++i) {
            if (!RecordingsList.selected[i])
                continue;
            const std::string name = trimEndText(RecordingsList.name[i], 4);
            name_->setText(QString::fromUtf8(name));
            setField(Settings.exportSourceLabel, sizeof Settings.exportSourceLabel, name + "  (Audio Recordings)");
            // A negative duration becomes 0 before the cast, which would otherwise turn it into a
            // huge unsigned value.
            Settings.exportDuration = uint64_t(std::max<int64_t>(0, RecordingsList.duration[i]));
            // Joined without a separator, so the folder text has to end with its own.
            setField(Settings.exportSourcePath, sizeof Settings.exportSourcePath,
                     std::string(RecordingsList.folder[i]) + RecordingsList.name[i]);
        }
    } else {
        char path[kDeckPathBytes];
        // The mask keeps the index at 0 or 1.
        readDeckPath(decks[Settings.exportSourceDeck & 1], path);
        name_->setText(QString::fromStdString(nameWithoutExtension(path)));
    }
    name_->selectAll();
    name_->setFocus();
    source_->setText(QString::fromUtf8(Settings.exportSourceLabel));
    duration_->setText(QString::fromStdString(exportDurationText(Settings.exportDuration)));
    folder_->setText(QString::fromUtf8(Settings.exportFolder));
    showSummary();
}

// The numbers are control ids. setControlsEnabled() looks some of them up again, so an id changed
// here has to change there as well.
void ExportAudioDialog::build()
{
    DialogBuilder form(this);
    form.text(-1, "Source :", {10, 9, 50, 9});
    source_ = form.text(1016, "", {64, 9, 226, 9});
    form.text(-1, "Duration :", {10, 22, 50, 9});
    duration_ = form.text(1015, "", {64, 22, 226, 9});
    form.text(-1, "Name :", {10, 38, 50, 9});
    name_ = form.edit(1065, {64, 36, 226, 12});
    name_->setMaxLength(1023);
    form.text(-1, "Export As :", {10, 56, 50, 9});
    format_ = form.list(1018, {64, 54, 172, 12});
    format_->addItems({"WAV - Uncompressed PCM Wave Format", "MP3 - MPEG Layer III", "WMA - Windows Media Audio"});
    auto* settings = form.button(3, "Settings", {242, 53, 48, 14});
    form.text(-1, "Export To :", {10, 74, 50, 9});
    folder_ = form.edit(1066, {64, 72, 120, 12});
    folder_->setReadOnly(true);
    auto* change = form.button(1000, "Change", {188, 71, 48, 14});
    auto* explore = form.button(5, "Explore", {242, 71, 48, 14});
    progress_ = form.place(new QProgressBar, 1027, {10, 94, 280, 9});
    progress_->setRange(0, 100);
    progress_->setValue(0);
    progress_->setTextVisible(false);
    status_ = form.text(1038, "", {10, 107, 280, 10});
    exportButton_ = form.button(2, "Export", {188, 127, 48, 16});
    auto* close = form.button(1, "Close", {242, 127, 48, 16});
    exportButton_->setDefault(true);

    // Connected only after the list is filled: adding the first items already changes the current
    // index, and showSummary() writes to status_, which is created further down than the list.
    connect(format_, &QComboBox::currentIndexChanged, this, [this] { showSummary(); });
    connect(settings, &QPushButton::clicked, this, [this] { openSettings(); });
    connect(change, &QPushButton::clicked, this, [this] { changeFolder(); });
    connect(explore, &QPushButton::clicked, this, [this] { exploreFolder(); });
    connect(exportButton_, &QPushButton::clicked, this, [this] { startExport(); });
    connect(close, &QPushButton::clicked, this, [this] { closeDialog(); });
}

void ExportAudioDialog::showSummary()
{
    // A combo box with nothing chosen reports -1, which counts as the first format here.
    status_->setText(QString::fromStdString(exportSummary(uint32_t(std::max(0, format_->currentIndex())), Settings)));
}

void ExportAudioDialog::startExport()
{
    // The same button starts and stops. A press during a run raises abortRequested, and
    // exportWorker is called in both cases, so it can be entered while busy.
    if (ExportRun.busy)
        ExportRun.abortRequested = true;
    exportWorker(uint32_t(std::max(0, format_->currentIndex())), *this);
}

void ExportAudioDialog::openSettings()
{
    openFormatSettings(this, uint32_t(std::max(0, format_->currentIndex())));
    name_->setFocus();
    showSummary();
}

void ExportAudioDialog::changeFolder()
{
    // Keeps a second chooser from opening while the first is still up.
    if (choosingFolder_)
        return;
    choosingFolder_ = true;
    const QByteArray folder = chooseFolderPath(this, "CHOOSE A FOLDER FOR EXPORT", Settings.exportFolder,
                                               sizeof Settings.exportFolder);
    choosingFolder_ = false;
    if (folder.isEmpty())
        return;
    setField(Settings.exportFolder, sizeof Settings.exportFolder, folder.toStdString());
    // Shows the stored field and not the chooser's answer, so a path that was cut to fit appears
    // as it will be used.
    folder_->setText(QString::fromUtf8(Settings.exportFolder));
}

void ExportAudioDialog::exploreFolder()
{
    QDesktopServices::openUrl(QUrl::fromLocalFile(QString::fromUtf8(Settings.exportFolder)));
}

void ExportAudioDialog::closeDialog()
{
    Settings.exportFormatIndex = uint32_t(std::max(0, format_->currentIndex()));
    done(1);
}

// The edit limits UTF-16 units, this limits UTF-8 bytes: 600 two-byte letters fit the edit but
// make 1200 bytes, of which 1023 are kept.
std::string ExportAudioDialog::exportName() { return name_->text().toUtf8().left(1023).toStdString(); }

void ExportAudioDialog::focusName() { name_->setFocus(); }

void ExportAudioDialog::setControlsEnabled(bool on)
{
    // Close, Settings, Change, the format list and the name. Export (2) is left out because it
    // serves as Stop during a run.
    for (int id : {1, 3, 1000, 1018, 1065})
        if (QWidget* control = controlById(this, id))
            control->setEnabled(on);
}

void ExportAudioDialog::enterExporting()
{
    // Saved before the next line replaces it; a second call without leaveExporting() between would
    // save the exporting text instead.
    statusCopy_ = status_->text().toUtf8().left(1023).toStdString();
    status_->setText(" Exporting Audio ...");
    exportButton_->setText("Stop");
    setControlsEnabled(false);
}

void ExportAudioDialog::leaveExporting()
{
    status_->setText(QString::fromStdString(statusCopy_));
    exportButton_->setText("Export");
    setControlsEnabled(true);
}

void ExportAudioDialog::showProgress(int percent) { progress_->setValue(std::clamp(percent, 0, 100)); }

int openExportAudio(QWidget* owner)
{
    // 1000000 units are a tenth of a second. Only selections are held to this minimum; a recording
    // of any length opens the dialog.
    if (Settings.exportSelectionMode && Settings.exportDuration < 1000000) {
        showMessage(owner, "There is no Selection to Export!", " Cannot Export");
        return 0;
    }
    ExportAudioDialog dialog(owner);
    return dialog.exec();
}

int exportDeckSelection(QWidget* owner, DeckId id)
{
    const Deck& deck = decks[id];
    if (!deck.hasAudio.load() || !deck.loadComplete.load())
        return 0;
    Settings.exportSourceDeck = id;
    Settings.exportSelectionMode = 1;
    setField(Settings.exportSourceLabel, sizeof Settings.exportSourceLabel,
             id == DeckA ? "Deck 1 - Wave Selection" : "Deck 2 - Wave Selection");
    // A loop span of 176400 becomes 44100 after the quarter, then 1 second, then 10000000 units.
    // An end before the start gives 0, which openExportAudio() turns away.
    const double units = (deck.loopEnd.load() - deck.loopStart.load()) * 0.25 / 44100.0 * 10000000.0;
    Settings.exportDuration = units > 0.0 ? uint64_t(units) : 0;
    return openExportAudio(owner);
}

int exportSelectedRecording(QWidget* owner)
{
    // With exactly one selected, the constructor's search through the list has a single possible
    // result.
    if (selectedFileListCount(RecordingsList) != 1)
        return 0;
    Settings.exportSelectionMode = 0;
    return openExportAudio(owner);
}
