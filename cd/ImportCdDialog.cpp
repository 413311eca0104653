/*
 * Shows the CD drives and the tracks of the selected disc, and rips the selected tracks on the
 * interface thread. The constructor builds the widgets, fills them from Settings and CdDevices and
 * starts a one-second timer for refreshTracks. startImport hands the chosen rows to runCdImport
 * with callbacks for the status line, the selection and the progress; ripProgress pumps messages,
 * so clicks and timer ticks arrive while startImport is still on the stack. These nested calls
 * share the global CdImport, whose running and abortRequested flags turn Stop and closing into a
 * request to end the rip.
 */
#include "cd/ImportCdDialog.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QDesktopServices>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QUrl>

#include "cd/CdDrive.h"
#include "cd/CdPump.h"
#include "cd/CdRip.h"
#include "ui/ExportSettingsDialogs.h"
#include "ui/FolderChoice.h"
#include "ui/Settings.h"
#include "ui/UserDialogs.h"

namespace {

constexpr uint32_t BitrateTable[5] = {32, 64, 128, 192, 256};

uint32_t tableValue(uint32_t index)
{
    // An index beyond the table takes its last entry: 7 gives 256.
    return BitrateTable[index < 5 ? index : 4];
}

}  // namespace

// WMA doubles the table value, so index 2 reads 128 kBps for MP3 and 256 for WMA. For WAV, bit
// depth index 0 gives 8 and 1 gives 16. A format other than 1 or 2 is summarised as WAV.
std::string cdImportSummary(uint32_t formatIndex, const SettingsRecord& s)
{
    char text[128];
    if (formatIndex == 1)
        std::snprintf(text, sizeof text, " Summary:  %u kBps", tableValue(s.mp3BitrateIndex));
    else if (formatIndex == 2)
        std::snprintf(text, sizeof text, " Summary:  %u kBps", 2 * tableValue(s.wmaBitrateIndex));
    else
        std::snprintf(text, sizeof text, " Summary:  WAV  /  %uHz  /  %u-Bit  /  %s",
                      s.wavSampleRate, s.wavBitDepthIndex * 8 + 8,
                      s.wavChannelIndex == 0 ? "MONO  " : "STEREO");
    return text;
}

ImportCdDialog::ImportCdDialog(QWidget* owner)
    : TemplateDialog(owner, 368, {302, 204}, " Import Audio CD")
{
    build();
    cdInit();
    if (CdDevices.count == 0)
        showMessage(this, "No SCSI or CD Devices Found", "ERROR");

    // A stored index above 2 falls back to WAV. Index 0 is already current after build(), so no
    // change signal comes for it and showSummary is called by hand below.
    format_->setCurrentIndex(int(Settings.exportFormatIndex < 3 ? Settings.exportFormatIndex : 0));
    folder_->setText(QString::fromUtf8(Settings.exportFolder));
    showSummary();
    for (int i = 0; i < CdDevices.count; ++i) {
        const CdDevice& d = CdDevices.devices[i];
        drives_->addItem(QString::fromUtf8(d.product) + " " + QString::fromUtf8(d.revision) + " " +
                         QString::fromUtf8(d.vendor));
    }
    if (drives_->count() > 0)
        drives_->setCurrentIndex(0);
    refreshTracks();
    trackTimer_ = new QTimer(this);
    connect(trackTimer_, &QTimer::timeout, this, [this] { refreshTracks(); });
    trackTimer_->start(1000);
}

void ImportCdDialog::build()
{
    DialogBuilder form(this);
    form.text(-1, "Select Drive", {7, 6, 200, 9});
    drives_ = form.list(1079, {7, 16, 288, 12});
    form.text(-1, "Tracks", {7, 34, 110, 9});
    tracks_ = form.place(new QListWidget, 1083, {7, 44, 110, 108});
    tracks_->setSelectionMode(QAbstractItemView::MultiSelection);
    auto* selectAll = form.button(4, "Select All", {7, 156, 50, 14});

    form.text(-1, "Import As", {125, 34, 170, 9});
    format_ = form.list(1018, {125, 44, 170, 12});
    format_->addItems({"WAV - Uncompressed PCM Wave Format", "MP3 - MPEG Layer III",
                       "WMA - Windows Media Audio"});
    auto* settings = form.button(3, "Settings", {245, 60, 50, 14});
    form.text(-1, "Import To", {125, 80, 170, 9});
    folder_ = form.edit(1066, {125, 90, 170, 12});
    folder_->setReadOnly(true);
    auto* change = form.button(1000, "Change", {125, 106, 50, 14});
    auto* explore = form.button(5, "Explore", {179, 106, 50, 14});
    importButton_ = form.button(1085, "Import", {125, 138, 70, 14});
    auto* close = form.button(1, "Close", {245, 138, 50, 14});
    progress_ = form.place(new QProgressBar, 1027, {7, 176, 288, 10});
    progress_->setRange(0, 100);
    progress_->setValue(0);
    progress_->setTextVisible(false);
    status_ = form.text(1038, "", {7, 190, 288, 9});

    // Signals are connected last, since filling format_ above changes its index and showSummary
    // needs status_, which is created after it.
    connect(selectAll, &QPushButton::clicked, this, [this] { selectAllTracks(); });
    connect(settings, &QPushButton::clicked, this, [this] { openSettings(); });
    connect(change, &QPushButton::clicked, this, [this] { changeFolder(); });
    connect(explore, &QPushButton::clicked, this, [this] { exploreFolder(); });
    connect(importButton_, &QPushButton::clicked, this, [this] { startImport(); });
    connect(close, &QPushButton::clicked, this, [this] { closeDialog(); });
    connect(format_, &QComboBox::currentIndexChanged, this, [this] { showSummary(); });
    connect(drives_, &QComboBox::currentIndexChanged, this, [this] { refreshTracks(); });
}

std::string ImportCdDialog::summaryText() const
{
    return cdImportSummary(uint32_t(std::max(0, format_->currentIndex())), Settings);
}

void ImportCdDialog::showSummary()
{
    status_->setText(QString::fromStdString(summaryText()));
}

// Runs on each timer tick, yet fills the list only while trackListFilled is false, because a
// refill would drop the user's selection.
void ImportCdDialog::refreshTracks()
{
    for (int i = 0; i < CdDevices.count; ++i)
        cdReadToc(i, CdTocs[i]);
    const int drive = drives_->currentIndex();
    // Another drive holds another disc: its list is filled afresh.
    if (drive != shownDrive_) {
        // shownDrive_ starts at -1, so the first drive shown in a new dialog also resets
        // trackListFilled, which is global and may still be set from an earlier dialog.
        shownDrive_ = drive;
        tracks_->clear();
        CdImport.trackListFilled = false;
    }
    if (drive < 0 || drive >= CdDevices.count)
        return;
    const int last = cdTocLastTrack(CdTocs[drive]);
    if (last == 0) {
        tracks_->clear();
        CdImport.trackListFilled = false;
    } else if (!CdImport.trackListFilled) {
        // Row 0 is track 1; startImport passes rows on, and its status text adds the 1 back.
        for (int n = 1; n <= last; ++n)
            tracks_->addItem(QStringLiteral("Track %1").arg(n));
        CdImport.trackListFilled = true;
    }
}

void ImportCdDialog::selectAllTracks()
{
    tracks_->selectAll();
}

void ImportCdDialog::setControlsEnabled(bool on)
{
    // The Import button, 1085, is left out because it serves as Stop during the rip. Close is
    // disabled too, but the close box and Escape still reach endDialog.
    for (int id : {1, 3, 1000, 1018, 4, 5, 1079, 1083})
        if (QWidget* control = controlById(this, id))
            control->setEnabled(on);
}

int ImportCdDialog::ripProgress(int percent)
{
    progress_->setValue(percent < 0 ? 0 : percent);
    // Calls 0, 10, 20 and so on pump messages. The abort test comes afterwards, so a Stop click
    // handled in this pump ends the rip at this same call.
    if (CdImport.progressCalls % 10 == 0)
        cdPumpAndIdle();
    if (CdImport.abortRequested)
        return 1;
    ++CdImport.progressCalls;
    return 0;
}

void ImportCdDialog::startImport()
{
    // A click during a rip arrives here through the pump, inside the first call. It only raises
    // the flag; the outer call restores the controls after runCdImport returns.
    if (CdImport.running)
        CdImport.abortRequested = true;
    if (CdImport.running)
        return;
    std::vector<int> rows;
    for (int i = 0; i < tracks_->count(); ++i)
        if (tracks_->item(i)->isSelected())
            rows.push_back(i);
    if (rows.empty()) {
        showMessage(this, "Please Select One or more tracks first", " NO TRACKS SELECTED");
        return;
    }
    // The track messages overwrite the summary, so it is kept here and put back after the rip.
    const std::string statusCopy = status_->text().toStdString();
    std::snprintf(CdImport.statusCopy, sizeof CdImport.statusCopy, "%s", statusCopy.c_str());
    importButton_->setText("Stop");
    setControlsEnabled(false);

    const uint32_t format = uint32_t(std::max(0, format_->currentIndex()));
    const bool completed = runCdImport(
        drives_->currentIndex(), rows, format, Settings, this,
        [this](int row) {
            status_->setText(QStringLiteral("TRACK %1 Extracting CD Audio ...")
                                 .arg(row + 1, 2, 10, QLatin1Char('0')));
        },
        [this](int row) {
            // The timer can rebuild the list during the rip, so the row may no longer exist.
            if (QListWidgetItem* item = tracks_->item(row))
                item->setSelected(false);
        },
        [this](int percent) { return ripProgress(percent); });

    progress_->setValue(0);
    status_->setText(QString::fromUtf8(CdImport.statusCopy));
    importButton_->setText("Import");
    setControlsEnabled(true);
    if (completed)
        showMessage(this,
                    "CD Import Complete\n\nClick on 'Explore' to view\nthe imported tracks",
                    " IMPORT COMPLETE");
}

void ImportCdDialog::openSettings()
{
    openFormatSettings(this, uint32_t(std::max(0, format_->currentIndex())));
    showSummary();
}

void ImportCdDialog::changeFolder()
{
    const QByteArray folder = chooseFolderPath(this, "CHOOSE A FOLDER FOR IMPORT", Settings.exportFolder,
                                               sizeof Settings.exportFolder);
    if (folder.isEmpty())
        return;
    std::snprintf(Settings.exportFolder, sizeof Settings.exportFolder, "%s", folder.constData());
    // Reads back the stored setting, so a path cut to the buffer's size is shown as stored.
    folder_->setText(QString::fromUtf8(Settings.exportFolder));
}

void ImportCdDialog::exploreFolder()
{
    QDesktopServices::openUrl(QUrl::fromLocalFile(QString::fromUtf8(Settings.exportFolder)));
}

void ImportCdDialog::closeDialog()
{
    // Only this path stores the format; the close box and Escape go straight to endDialog.
    if (!CdImport.running)
        Settings.exportFormatIndex = uint32_t(std::max(0, format_->currentIndex()));
    endDialog();
}

void ImportCdDialog::endDialog()
{
    // A running rip pumps messages inside this dialog: closing now asks it to stop instead.
    if (CdImport.running) {
        CdImport.abortRequested = true;
        return;
    }
    trackTimer_->stop();
    done(QDialog::Accepted);
    if (parentWidget())
        parentWidget()->activateWindow();
}

void ImportCdDialog::closeEvent(QCloseEvent* event)
{
    // Qt would otherwise close the window itself, even during a rip.
    event->ignore();
    endDialog();
}

// Escape reaches a QDialog through reject, so it follows the same rule as the close box.
void ImportCdDialog::reject()
{
    endDialog();
}

void openImportAudioCd(QWidget* owner)
{
    ImportCdDialog dialog(owner);
    dialog.exec();
}
