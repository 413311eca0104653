/*
 * Lets the user pick recordings, collect them in a burn list, and write that list to an audio CD,
 * or erase or eject a disc. The constructor builds the controls and then opens the disc master;
 * only if that succeeds is ready_ set, and without it run() never shows the dialog. Rows are tied
 * to their recordings by their text alone, in both lists. A timer and each change of the burn list
 * refresh the space figures, while burning_ holds off both refreshing and closing. Burning runs on
 * the calling thread and pumps events between its steps.
 */
#include "cd/BurnDialog.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QDesktopServices>
#include <QLabel>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QUrl>

#include "cd/BurnStaging.h"
#include "cd/CdPump.h"
#include "cd/CdProgressEvents.h"
#include "engine/ShellServices.h"
#include "engine/WavFile.h"
#include "ui/UserDialogs.h"

namespace {

constexpr int MostRecorders = 16;
// For 16-bit stereo at 44100 Hz this is about 5.9 s. A recording of exactly this size is accepted.
constexpr double SmallestRecording = 1048576;  // bytes of data a recording needs to be burnt

QString text(const std::string& s)
{
    return QString::fromStdString(s);
}

// The rows of a list that are selected, top to bottom.
std::vector<int> selectedRows(const QListWidget* list)
{
    std::vector<int> rows;
    for (int i = 0; i < list->count(); ++i)
        if (list->item(i)->isSelected())
            rows.push_back(i);
    return rows;
}

}  // namespace

BurnDialog::BurnDialog(QWidget* owner, std::vector<std::string> recordings,
                       std::unique_ptr<DiscMaster> master)
    : TemplateDialog(owner, 372, {380, 254}, " Create and Burn Audio CD"),
      recordingPaths_(std::move(recordings)),
      master_(std::move(master))
{
    build();
    // Needs the progress bar and status line, so it comes after build().
    CDProgressEvents::instance().attach(this, progress_, status_);
    if (!setUpDiscMaster()) {
        // Set-up may have failed halfway, with the master already open, so it is released here.
        // The lists stay empty and no timer is started.
        releaseDiscMaster();
        return;
    }
    fillAvailable();
    recorderList_->setMaxVisibleItems(8);  // a drop-down of about 100 dialog units
    if (recorderList_->count() > 0)
        recorderList_->setCurrentIndex(0);
    // The regular refresh notices a disc that was changed or another recorder that was chosen,
    // within 10 s.
    spaceTimer_ = new QTimer(this);
    connect(spaceTimer_, &QTimer::timeout, this, [this] { refreshSpace(); });
    spaceTimer_->start(10000);
    refreshSpace();
}

BurnDialog::~BurnDialog()
{
    // Detached before the base classes destroy the progress bar and the status line that the
    // events object was given. ready_ is already false if closeDialog released the disc master.
    CDProgressEvents::instance().detach();
    if (ready_)
        releaseDiscMaster();
}

// The numbers given to the controls matter: setControlsEnabled finds them again by these ids, so a
// new control that must be locked during a burn has to be added there too.
void BurnDialog::build()
{
    DialogBuilder form(this);
    const QFont listFont = arialFont(15, 7);
    form.text(-1, "Tracks Available", {7, 6, 150, 9});
    available_ = form.place(new QListWidget, 1085, {7, 16, 150, 150});
    form.text(-1, "Tracks to Burn", {223, 6, 150, 9});
    toBurn_ = form.place(new QListWidget, 1086, {223, 16, 150, 150});
    for (QListWidget* list : {available_, toBurn_}) {
        list->setSelectionMode(QAbstractItemView::MultiSelection);
        list->setFont(listFont);
    }
    auto* selectAvailable = form.button(7, "Select All", {7, 170, 50, 14});
    auto* add = form.button(6, "Add  >", {107, 170, 50, 14});
    auto* selectBurn = form.button(9, "Select All", {223, 170, 50, 14});
    auto* remove = form.button(8, "Delete", {323, 170, 50, 14});
    auto* burn = form.button(1121, "Burn CD", {163, 60, 54, 14});
    auto* erase = form.button(1122, "Erase", {163, 80, 54, 14});
    auto* eject = form.button(1123, "Eject", {163, 100, 54, 14});

    form.text(-1, "Select Recording Device : ", {7, 192, 90, 9});
    recorderList_ = form.list(1079, {100, 190, 273, 12});
    form.text(-1, "Total Space : ", {7, 207, 50, 9});
    totalText_ = form.text(1130, "", {57, 207, 60, 9});
    form.text(-1, "Space Used : ", {127, 207, 50, 9});
    usedText_ = form.text(1131, "", {177, 207, 60, 9});
    form.text(-1, "Space Remaining :", {247, 207, 66, 9});
    remainingText_ = form.text(1050, "", {313, 207, 60, 9});
    progress_ = form.place(new QProgressBar, 1027, {7, 222, 310, 12});
    progress_->setRange(0, 100);
    progress_->setValue(0);
    progress_->setTextVisible(false);
    auto* close = form.button(1, "Close", {323, 221, 50, 14});
    status_ = form.text(1038, "", {7, 240, 366, 9});

    connect(selectAvailable, &QPushButton::clicked, this, [this] { selectAllAvailable(); });
    connect(add, &QPushButton::clicked, this, [this] { addSelected(); });
    connect(selectBurn, &QPushButton::clicked, this, [this] { selectAllToBurn(); });
    connect(remove, &QPushButton::clicked, this, [this] { deleteSelected(); });
    connect(burn, &QPushButton::clicked, this, [this] { burnCd(); });
    connect(erase, &QPushButton::clicked, this, [this] { eraseDisc(); });
    connect(eject, &QPushButton::clicked, this, [this] { ejectDisc(); });
    connect(close, &QPushButton::clicked, this, [this] { closeDialog(); });
    connect(available_, &QListWidget::itemDoubleClicked, this, [this](QListWidgetItem* item) {
        if (const Recording* r = recordingByText(item->text().toStdString()))
            QDesktopServices::openUrl(QUrl::fromLocalFile(text(r->path)));
    });
}

// Goes step by step and returns at the first failure, after a message except when there is no
// master at all. ready_ is set only at the very end, so a half-finished set-up never counts as
// usable.
bool BurnDialog::setUpDiscMaster()
{
    if (!master_)
        return false;
    if (!master_->open()) {
        showMessage(this,
                    "Could not open the IDiscMaster Interface, Make sure libburn is installed and "
                    "that you may use the CD/DVD drives (a member of the group 'cdrom')",
                    " ERROR");
        return false;
    }
    if (!master_->setActiveDiscMasterFormat()) {
        showMessage(this,
                    "Could not set the Active Disc Master Format, Your hardware may not support "
                    "the IRedBookDiscmaster Interface",
                    " ERROR");
        return false;
    }
    master_->clearFormatContent();
    recorders_ = master_->enumDiscRecorders(MostRecorders);
    if (recorders_.empty()) {
        showMessage(this, "No CD/DVD Recording Devices were detected on your system", " ERROR");
        return false;
    }
    master_->progressAdvise(&CDProgressEvents::instance());
    recorderList_->clear();
    listed_.clear();
    for (DiscRecorder* recorder : recorders_) {
        // recorders_ keeps every drive found, so that releasing closes them all, while listed_
        // holds only those shown. Each entry of listed_ matches the row of the same number in the
        // drop-down; both must be filled together. If no drive passes, the drop-down is empty and
        // the chosen index is -1, which the users of listed_ check for.
        if (recorder->recorderType() != RecorderTypeCdrw)
            continue;
        std::string vendor, product, revision;
        // The drive is held only while its names are read, then closed again.
        recorder->openExclusive();
        recorder->displayNames(vendor, product, revision);
        recorder->close();
        const auto cut = [](std::string s) { return s.substr(0, 260); };
        recorderList_->addItem(text(cut(vendor) + "   " + cut(product) + "   " + cut(revision)));
        listed_.push_back(recorder);
    }
    ready_ = true;
    return true;
}

// Closes the recorders before the master, then forgets the pointers so that no later call can
// reach them. Clearing ready_ makes refreshing, erasing and ejecting return early.
void BurnDialog::releaseDiscMaster()
{
    setStatus(" Releasing CD Recording Devices ... Please Wait ...");
    if (master_) {
        for (DiscRecorder* recorder : recorders_)
            recorder->close();
        master_->progressUnadvise();
        master_->close();
    }
    recorders_.clear();
    listed_.clear();
    ready_ = false;
    setStatus("");
}

void BurnDialog::fillAvailable()
{
    for (const std::string& path : recordingPaths_) {
        Recording r;
        r.path = path;
        // A file that cannot be opened still gets its row; addSelected tries the file again and
        // passes over it if it still does not open.
        if (WavReaderPtr wav = openWav(path.c_str())) {
            r.dataBytes = wav->dataBytes;
            closeWav(wav);
        }
        r.rowText = burnRowText(path, r.dataBytes);
        available_->addItem(text(r.rowText));
        recordings_.push_back(r);
    }
}

// Returns the first match, so two recordings with the same row text would both lead to the first
// one. The pointer points into recordings_ and stays valid as long as that vector does not grow;
// it is filled only during construction.
const BurnDialog::Recording* BurnDialog::recordingByText(const std::string& rowText) const
{
    for (const Recording& r : recordings_)
        if (r.rowText == rowText)
            return &r;
    return nullptr;
}

// Gives 0 when no recorder is chosen or the query fails, so callers cannot tell these from a disc
// without room. It also makes the chosen recorder the active one, so it must not be called during
// a burn.
double BurnDialog::capacity()
{
    const int chosen = recorderList_->currentIndex();
    if (chosen < 0 || chosen >= int(listed_.size()))
        return 0;
    long blocks = 0;
    master_->setActiveDiscRecorder(listed_[size_t(chosen)]);
    if (!master_->totalAudioBlocks(blocks))
        blocks = 0;
    return double(blocks) * 2048.0;
}

void BurnDialog::refreshSpace()
{
    // refreshing_ stops a second refresh from starting inside the first, should the drive query
    // let events through. burning_ keeps the timer from querying the drive while it is being
    // written.
    if (!ready_ || burning_ || refreshing_)
        return;
    refreshing_ = true;
    total_ = capacity();
    {
        // The lock is optional and is taken only after the drive has been queried, so a slow drive
        // does not keep others waiting for it. Being recursive, it can be taken again by a thread
        // that already holds it.
        std::unique_lock<std::recursive_mutex> lock;
        if (shellServices.blitLock)
            lock = std::unique_lock<std::recursive_mutex>(*shellServices.blitLock);
        totalText_->setText(text(megabytesText(total_) + " Mb"));
        usedText_->setText(text(megabytesText(used_) + " Mb"));
        // Goes below zero once the burn list outgrows the disc; burnCd refuses to start in that
        // case.
        remainingText_->setText(text(megabytesText(total_ - used_) + " Mb"));
    }
    refreshing_ = false;
}

void BurnDialog::selectAllAvailable()
{
    available_->selectAll();
}

void BurnDialog::selectAllToBurn()
{
    toBurn_->selectAll();
}

void BurnDialog::addSelected()
{
    for (int row : selectedRows(available_)) {
        const std::string rowText = available_->item(row)->text().toStdString();
        // A row already on the burn list is passed over, so its size is not added to used_ twice.
        if (!toBurn_->findItems(text(rowText), Qt::MatchExactly).isEmpty())
            continue;
        const Recording* r = recordingByText(rowText);
        if (!r)
            continue;
        // The file is opened afresh, because it may have changed or gone since the dialog was
        // filled.
        WavReaderPtr wav = openWav(r->path.c_str());
        if (!wav || double(wav->dataBytes) < SmallestRecording)
            continue;
        used_ += wav->dataBytes;
        closeWav(wav);
        refreshSpace();
        toBurn_->addItem(text(rowText));
    }
}

void BurnDialog::deleteSelected()
{
    if (selectedRows(toBurn_).empty() ||
        askQuestion(this, "Delete Selected from the Burn List?", " Delete Selected") != 1)
        return;
    // Deleting a row moves up those below it, so the selection is read again each time. With rows
    // 1 and 3 selected, deleting row 1 turns row 3 into row 2, and the next pass finds just that
    // one.
    for (std::vector<int> rows = selectedRows(toBurn_); !rows.empty(); rows = selectedRows(toBurn_)) {
        QListWidgetItem* item = toBurn_->item(rows.front());
        if (const Recording* r = recordingByText(item->text().toStdString()))
            used_ -= r->dataBytes;
        refreshSpace();
        // Deleting the item also takes it out of its list widget, so the loop comes to an end.
        delete item;
    }
}

// The ids cover the buttons, both lists and the drop-down; 1 is the Close button. An id that is
// not found is skipped.
void BurnDialog::setControlsEnabled(bool on)
{
    for (int id : {1, 7, 9, 6, 8, 1085, 1086, 1122, 1123, 1121, 1079})
        if (QWidget* control = controlById(this, id))
            control->setEnabled(on);
}

void BurnDialog::setStatus(const std::string& s)
{
    if (status_)
        status_->setText(text(s));
}

void BurnDialog::burnCd()
{
    // Asked again now instead of using the last refresh, as the disc may have been changed in the
    // last seconds.
    total_ = capacity();
    if (total_ < used_) {
        showMessage(this,
                    "The total size of the files to burn exceeds the available Disc Space.\n"
                    "Either re-arrange your burn list to correctly accomodate the Disc or use a "
                    "Disc with a larger capacity",
                    " WARNING");
        return;
    }
    if (total_ <= 0) {
        showMessage(this,
                    "Disc not Empty. Please insert a Blank Disc or if Re-Writable, then Erase first",
                    " WARNING");
        return;
    }
    if (askQuestion(this,
                    "You are about to Stage and Burn an Audio Disc, Please click 'Continue' to "
                    "Proceed, or 'Cancel' to Abort",
                    " Burn Disc") != 1)
        return;
    setControlsEnabled(false);
    // Burning is set before the pump: a close box pressed during it must not release the
    // disc master under the staging that follows.
    burning_ = true;
    cdPumpAndIdle();

    // Drops what an earlier attempt staged, so its tracks are not added to the new disc.
    master_->clearFormatContent();
    const int chosen = recorderList_->currentIndex();
    if (chosen >= 0 && chosen < int(listed_.size()))
        master_->setActiveDiscRecorder(listed_[size_t(chosen)]);
    progress_->setValue(0);
    std::vector<BurnTrack> tracks;
    // The order of the burn list from top to bottom is the order in which the tracks are passed on
    // for staging.
    for (int j = 0; j < toBurn_->count(); ++j) {
        const std::string rowText = toBurn_->item(j)->text().toStdString();
        if (const Recording* r = recordingByText(rowText))
            tracks.push_back({rowText, r->path});
    }
    // Works on this thread and reports through the three callbacks: percent done, status text, and
    // a pump that keeps the window alive meanwhile. An empty string means success, anything else
    // is the message to show.
    const std::string error = stageBurnTracks(
        *master_, tracks,
        {[this](int percent) { progress_->setValue(percent); },
         [this](const std::string& s) { setStatus(s); }, [] { cdPumpAndIdle(); }});
    if (!error.empty()) {
        showMessage(this, error.c_str(), " ERROR");
        setControlsEnabled(true);
        burning_ = false;
        return;
    }
    setStatus(" Attempting to Open a Recording Session ... Please Wait ...");
    cdPumpAndIdle();
    if (master_->recordDisc(false, true)) {
        progress_->setValue(0);
        showMessage(this, "Audio CD Complete !", " SUCCESS");
        setControlsEnabled(true);
        setStatus("");
    } else {
        showMessage(this,
                    "RecordDisc Failed, It is possible that if you are using a Re-Writeable medium "
                    "on certain hardware setups, that this error will occur.\n\nTry using a normal "
                    "CD-R/DVD-R disc and try again.",
                    " ERROR");
        setControlsEnabled(true);
    }
    // Cleared last, so the dialog cannot be closed nor the space refreshed while the result
    // message is still open.
    burning_ = false;
}

void BurnDialog::eraseDisc()
{
    // ready_ is tested after the answer, so a release that took place while the question was open
    // is noticed.
    if (askQuestion(this,
                    "Are you sure you would like to Erase?\n\nErasing a disc can take upto a few "
                    "minutes or more",
                    " Erase Disc") != 1 ||
        !ready_)
        return;
    const int chosen = recorderList_->currentIndex();
    if (chosen < 0 || chosen >= int(listed_.size()))
        return;
    DiscRecorder* recorder = listed_[size_t(chosen)];
    setStatus(" Erasing CD-RW Disc ... Please Wait ...");
    recorder->openExclusive();
    setControlsEnabled(false);
    cdPumpAndIdle();
    // Blocks until the drive is done, which is why the status was set and events were pumped
    // beforehand.
    const bool erased = recorder->erase(false);
    setControlsEnabled(true);
    recorder->close();
    setStatus("");
    if (erased)
        showMessage(this, "The Disc has been Erased", " Erase Disc");
    else
        showMessage(this, "This Disc cannot be Erased\n\nPlease use a CD-RW Re-Writeable Disc",
                    " Erase Medium");
}

void BurnDialog::ejectDisc()
{
    const int chosen = recorderList_->currentIndex();
    if (!ready_ || chosen < 0 || chosen >= int(listed_.size()))
        return;
    DiscRecorder* recorder = listed_[size_t(chosen)];
    recorder->openExclusive();
    recorder->eject();
    recorder->close();
}

// The Close button, the close box and reject() all end up here. While burning it does nothing, and
// closed_ makes a second call harmless. The disc master is released before done(), so the drives
// are already free when run() returns.
void BurnDialog::closeDialog()
{
    if (burning_ || closed_)
        return;
    closed_ = true;
    setControlsEnabled(false);
    setStatus(" Closing Session");
    if (spaceTimer_)
        spaceTimer_->stop();
    if (ready_)
        releaseDiscMaster();
    done(QDialog::Accepted);
    if (parentWidget())
        parentWidget()->activateWindow();
}

void BurnDialog::closeEvent(QCloseEvent* event)
{
    // The event is always refused, because closeDialog hides the window itself through done().
    // Accepting it would close the dialog even during a burn.
    event->ignore();
    closeDialog();
}

// Qt calls this for the Escape key; without the override that key would get past the burning_
// check.
void BurnDialog::reject()
{
    closeDialog();
}

int BurnDialog::run()
{
    // Set-up failed in the constructor, so the dialog is never shown.
    if (!ready_)
        return QDialog::Rejected;
    return exec();
}

// Returns only when the dialog has been closed; the dialog then leaves scope and detaches from the
// progress events.
void openBurnAudioCd(QWidget* owner, std::vector<std::string> recordings)
{
    BurnDialog dialog(owner, std::move(recordings), createDiscMaster());
    dialog.run();
}
