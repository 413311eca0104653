/*
 * Walks a folder for audio files whose path or tags hold a phrase, lists the hits and imports the
 * selected ones. searchOrStop() runs the whole walk inside one click: listFolder() calls
 * searchVisit() per file, which pumps messages, so Stop or closing arrives while that call is
 * still on the stack and sets stopRequested_ for the next file to see. A hit goes into
 * pendingRows_, which showWalk() moves to the list in batches, and into the stored results, from
 * which fillFromResults() rebuilds the list at the next opening. The sort column lives in
 * Settings, the direction in ascending_ until it is written back.
 */
#include "library/MediaSearch.h"

#include "engine/AudioFileTypes.h"
#include "engine/MediaInfo.h"
#include "engine/PathText.h"
#include "engine/ShellServices.h"
#include "engine/WavFile.h"
#include "library/Import.h"
#include "library/Playlist.h"
#include "library/ReportList.h"
#include "library/SearchResults.h"
#include "ui/DialogBuilder.h"
#include "ui/FileLists.h"
#include "ui/FolderChoice.h"
#include "ui/ImportProgressWindow.h"
#include "ui/Settings.h"
#include "ui/TextHelpers.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QDesktopServices>
#include <QElapsedTimer>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>
#include <QUrl>

#include <algorithm>
#include <string>
#include <vector>

namespace {

// The header column clicked last, for the whole run; 99 until the first click.
int lastClickedColumn = 99;

// The order is that of SearchColumn; addRow() builds its cells in it, and SearchPath is used to
// read the path back for playing and loading.
const ReportColumn Columns[] = {
    {"#", 42, Qt::AlignLeft},     {"Title", 200, Qt::AlignLeft},    {"Artist", 135, Qt::AlignLeft},
    {"Type", 50, Qt::AlignLeft},  {"Duration", 70, Qt::AlignLeft},  {"Genre", 70, Qt::AlignLeft},
    {"Path", 500, Qt::AlignLeft},
};
constexpr int ColumnCount = int(std::size(Columns));

QString typeText(const QString& path) { return QString::fromStdString(typeTextOf(path.toUtf8().constData())); }

QString titleFromName(const QString& path)
{
    return QString::fromStdString(nameWithoutExtension(path.toUtf8().constData()));
}

// The "File Types" boxes: MP3, WMA and WAV in the first row as they always stood, the
// other types after them, five to a row.
constexpr int TypeColumns = 5;
// Each box is 36 wide in a step of 38: the fifth starts at 274 + 4 * 38 = 426 and ends at 462,
// just inside the frame's right edge at 465.
constexpr int TypeColumnWidth = 38;
constexpr int TypeRowHeight = 12;
constexpr int TypeFrameTop = 4;
// The frame has a row for every five types; with more than two rows everything below it
// moves down by the rows added.
int typeRows() { return (int(supportedAudioFileTypes().size()) + TypeColumns - 1) / TypeColumns; }
// With 11 types there are (11 + 4) / 5 = 3 rows, so the frame is 16 + 36 = 52 high and everything
// below it drops by 12; with 10 or fewer types the drop is 0.
int typeFrameHeight() { return 16 + TypeRowHeight * typeRows(); }
int typeFrameDrop() { return TypeRowHeight * std::max(0, typeRows() - 2); }

QString durationCell(uint64_t units) { return QString::fromUtf8(durationText(int64_t(units))); }

// One pass over what is waiting, without waiting for more: the walk pumps once per file.
void pumpOnce()
{
    if (shellServices.pumpPendingMessages)
        shellServices.pumpPendingMessages();
    else
        QCoreApplication::processEvents();
}

// How often the status line and the result list are drawn while a walk runs: drawing them
// for every file would cost more than looking at the file.
constexpr int RepaintMilliseconds = 50;

class SearchWindow : public TemplateDialog {
public:
    explicit SearchWindow(QWidget* owner)
        : TemplateDialog(owner, 354, {472, 298 + typeFrameDrop()}, " Search For Media")
    {
        const int drop = typeFrameDrop();
        DialogBuilder form(this);
        form.group("Start Location", {7, 4, 252, 30});
        pathText_ = form.text(SearchControl::PathText, "", {14, 17, 190, 10});
        pathText_->setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
        pathText_->setFixedSize(form.pixels(QSize(190, 12)));
        change_ = form.button(SearchControl::Change, "Change", {208, 15, 44, 14});

        form.group("File Types", {265, TypeFrameTop, 200, typeFrameHeight()});
        int boxes = 0;
        for (const AudioFileType* type : supportedAudioFileTypes()) {
            const int column = boxes % TypeColumns, row = boxes / TypeColumns;
            // The number comes from the type's place in AudioFileTypes, not from the count of
            // boxes, so it stays the same when other types are not supported. The subtraction
            // needs `type` to point into that array.
            const int id = SearchControl::typeBox(std::size_t(type - AudioFileTypes));
            types_.push_back({type, form.check(id, type->name,
                                               {274 + TypeColumnWidth * column, 15 + TypeRowHeight * row, 36, 10})});
            ++boxes;
        }

        form.group("Search Phrase", {7, 38, 252, 30});
        phrase_ = form.edit(SearchControl::Phrase, {14, 50, 190, 13});
        phrase_->setMaxLength(255);
        search_ = form.button(SearchControl::Search, "Search", {208, 49, 44, 14});
        search_->setDefault(true);

        // Three units below the frame, so the options follow its height: with two rows the first
        // stands at 4 + 40 + 3 = 47.
        const int optionsTop = TypeFrameTop + typeFrameHeight() + 3;
        metaTags_ = form.check(SearchControl::MetaTags, "Search META Tags (Slower)", {272, optionsTop, 136, 10});
        subFolders_ = form.check(SearchControl::SubFolders, "Include Sub Folders", {272, optionsTop + 11, 136, 10});

        QGroupBox* results = form.group("Results", {7, 72 + drop, 458, 190});
        results->setProperty("controlId", SearchControl::ResultsFrame);
        // Never seen: it only holds the rectangle that controlRectInDialog() reads for the result
        // list further down.
        QWidget* place = form.place(new QWidget, SearchControl::ListPlace, {13, 84 + drop, 446, 172});
        place->hide();

        play_ = form.button(SearchControl::Play, "Play", {7, 268 + drop, 50, 14});
        selectAll_ = form.button(SearchControl::SelectAll, "Select All", {61, 268 + drop, 50, 14});
        load_ = form.button(SearchControl::Load, "Load", {115, 268 + drop, 50, 14});
        close_ = form.button(SearchControl::Close, "Close", {415, 268 + drop, 50, 14});
        status_ = form.text(SearchControl::Status, "", {7, 285 + drop, 458, 10});
        status_->setFixedWidth(form.pixels(QSize(458, 10)).width());

        // Reaches only the controls made so far; the list is created after this loop, so it and
        // its header get the font separately.
        const QFont small = arialFont(14, 6);
        for (QWidget* control : findChildren<QWidget*>())
            control->setFont(small);

        list_ = createReportList(this, SearchControl::List, controlRectInDialog(this, SearchControl::ListPlace),
                                 Columns, ColumnCount);
        list_->setFont(small);
        list_->header()->setFont(small);

        connect(change_, &QPushButton::clicked, this, [this] { chooseFolder(); });
        connect(search_, &QPushButton::clicked, this, [this] { searchOrStop(); });
        connect(play_, &QPushButton::clicked, this, [this] { playSelected(); });
        connect(selectAll_, &QPushButton::clicked, this, [this] {
            list_->selectAll();
            list_->setFocus();
        });
        connect(load_, &QPushButton::clicked, this, [this] { loadSelected(); });
        connect(close_, &QPushButton::clicked, this, [this] { reject(); });
        connect(list_, &QTreeWidget::itemDoubleClicked, this, [this] { loadSelected(); });
        connect(list_->header(), &QHeaderView::sectionClicked, this, [this](int column) { headerClicked(column); });

        // The stored results are first queued and then moved to the list; both steps must come
        // before sortRows(), which works on the rows in the list.
        fillFromResults();
        addPendingRows();
        ascending_ = Settings.searchSortAscending != 0;
        sortRows();

        pathText_->setText(QString::fromUtf8(Settings.searchFolder).toUpper());
        // The type boxes and the two options are not remembered: each opening starts with all
        // types and sub folders on and the tag search off.
        for (const TypeBox& t : types_)
            t.box->setChecked(true);
        subFolders_->setChecked(true);
        metaTags_->setChecked(false);
        stopRequested_ = false;
    }

    // "Close", the close box and Esc: the walk stops at its next file.
    void reject() override
    {
        // When a walk is running, searchOrStop() is still on the stack below this call; the flag
        // lets it unwind at the next file, and only then can exec() return.
        stopRequested_ = true;
        keepDirection();
        QDialog::reject();
    }

private:
    void keepDirection() { Settings.searchSortAscending = ascending_ ? 1 : 0; }

    int sortColumn() const
    {
        // Compared unsigned, so a huge stored value fails the test instead of turning negative; 0,
        // the # column, and anything above 6 become 1, the title.
        const uint32_t c = Settings.searchSortColumn;
        return c >= 1 && c < uint32_t(ColumnCount) ? int(c) : 1;
    }

    // A row waits among the pending rows until the list is next drawn (showWalk).
    void addRow(const QString& title, const QString& artist, const QString& duration, const QString& genre,
                const QString& path)
    {
        // Pending rows count as well, or rows queued between two drawings would share a number:
        // with 10 in the list and 3 waiting, the next is 14.
        const int row = list_->topLevelItemCount() + int(pendingRows_.size()) + 1;
        pendingRows_.push_back(makeReportRow(
            {QString::fromUtf8(paddedIntText(row, 4)), title, artist, typeText(path), duration, genre, path}));
    }

    // The list owns the items from here on; clear() drops only the pointers.
    void addPendingRows()
    {
        list_->addTopLevelItems(pendingRows_);
        pendingRows_.clear();
    }

    // While a walk runs the status line and the list are drawn at most every 50 ms, with
    // the rows found since the last time added together.
    void holdWalkDrawing(bool hold)
    {
        // With updates off, new texts and rows cost no painting. The release at the end of the
        // walk also adds the rows found since the last drawing, which would otherwise be missing
        // from the list.
        for (QWidget* w : {static_cast<QWidget*>(status_), static_cast<QWidget*>(list_)})
            w->setUpdatesEnabled(!hold);
        if (hold)
            lastDrawn_.start();
        else
            addPendingRows();
    }

    void showWalk()
    {
        // The timer must be running, so holdWalkDrawing(true) has to come before the walk.
        if (lastDrawn_.elapsed() < RepaintMilliseconds)
            return;
        addPendingRows();
        // Updates are on just long enough for repaint(), which paints at once instead of waiting
        // for the event loop, and go off again for the next files.
        for (QWidget* w : {static_cast<QWidget*>(status_), static_cast<QWidget*>(list_)}) {
            w->setUpdatesEnabled(true);
            w->repaint();
            w->setUpdatesEnabled(false);
        }
        lastDrawn_.restart();
    }

    void fillFromResults()
    {
        for (const PoolRecord& r : readSearchResults()) {
            const QString path = recordText(r.path);
            QString title = recordText(r.title);
            if (title.isEmpty())
                title = QString::fromUtf8(fileNameOf(path.toUtf8().constData()));
            addRow(title, recordText(r.artist), durationCell(r.duration), recordText(r.genre), path);
        }
    }

    void sortRows() { sortReportRows(list_, sortColumn(), ascending_); }

    // The first header click of the run turns the direction round whichever column it hits,
    // because lastClickedColumn is still 99. After that the same column turns it round and another
    // one starts ascending.
    void headerClicked(int column)
    {
        if (column == SearchNumber)
            return;
        // Stored before sortRows(), which takes its column from Settings through sortColumn().
        Settings.searchSortColumn = uint32_t(column);
        ascending_ = column == lastClickedColumn || lastClickedColumn == 99 ? !ascending_ : true;
        sortRows();
        lastClickedColumn = column;
    }

    void chooseFolder()
    {
        const QByteArray folder = chooseFolderPath(this, "CHOOSE A FOLDER IN WHICH TO SEARCH", Settings.searchFolder,
                                                   sizeof Settings.searchFolder);
        if (folder.isEmpty())
            return;  // cancelled, or a path the record cannot hold
        // The copy in Settings keeps the folder as chosen; only the text on screen is upper-cased.
        copyTextField(Settings.searchFolder, sizeof Settings.searchFolder, folder.constData());
        pathText_->setText(QString::fromUtf8(folder).toUpper());
    }

    // The Search button is left out on purpose: it reads "Stop" during a walk and has to stay
    // clickable.
    void setControlsEnabled(bool on)
    {
        for (QWidget* control :
             std::initializer_list<QWidget*>{phrase_, change_, load_, play_, close_, selectAll_, list_})
            control->setEnabled(on);
        for (const TypeBox& t : types_)
            t.box->setEnabled(on);
    }

    // One button, two roles. A click during a walk comes in through pumpOnce() while the first
    // call is still inside listFolder(), so it only sets flags and returns; the first call then
    // does all the tidying up after the walk.
    void searchOrStop()
    {
        if (searching_) {
            searching_ = false;
            setControlsEnabled(true);
            stopRequested_ = true;
            return;
        }
        // The stored results of the previous search go before the walk, since searchVisit()
        // appends to them one hit at a time.
        clearSearchResults();
        phraseText_ = phrase_->text();
        // Upper-cased once here, as searchVisit() compares it with upper-cased text for each file.
        upperPhrase_ = phraseText_.toUpper();
        setWindowTitle(QStringLiteral(" Searching For '") + phraseText_ + QStringLiteral("'"));
        searching_ = true;
        setControlsEnabled(false);
        search_->setText(QStringLiteral("Stop"));
        found_ = 0;
        // Taken once at the start; the boxes are disabled during the walk, so the choice cannot
        // change under it.
        chosenTypes_.clear();
        for (const TypeBox& t : types_)
            if (t.box->isChecked())
                chosenTypes_.push_back(t.type);
        list_->clear();
        lastStatusPath_.clear();
        holdWalkDrawing(true);
        // Every file is visited; the chosen types decide which ones match.
        listFolder(Settings.searchFolder, "*.*",
                   [this](int item, const std::string& fullPath, const std::string& folder,
                          const std::string& name, bool) {
                       // Null for a file that is no known audio type. Such a file is still passed
                       // on as not chosen, because searchVisit() also pumps messages and checks
                       // for a stop on files it skips.
                       const AudioFileType* type = audioFileTypeOf(fullPath.c_str());
                       const bool chosen =
                           type && std::find(chosenTypes_.begin(), chosenTypes_.end(), type) != chosenTypes_.end();
                       return searchVisit(item, fullPath, folder, name, chosen);
                   },
                   !subFolders_->isChecked());
        // Must precede the scroll below: it moves the last pending rows into the list, and the
        // last row is the one scrolled to.
        holdWalkDrawing(false);
        setControlsEnabled(true);
        search_->setEnabled(true);
        status_->setText(QStringLiteral(" ") + QString::number(found_) + QStringLiteral(" Files Found"));
        search_->setText(QStringLiteral("Search"));
        searching_ = false;
        // Cleared only after the walk has ended; left set, it would stop the next search at its
        // first file.
        stopRequested_ = false;
        if (list_->topLevelItemCount() > 0)
            list_->scrollToItem(list_->topLevelItem(list_->topLevelItemCount() - 1));
        setWindowTitle(QStringLiteral(" Search For Media"));
    }

    // The walk's per-file step: 1 stops the walk, 0 goes on.
    int searchVisit(int, const std::string& fullPath, const std::string&, const std::string&, bool accepted)
    {
        if (stopRequested_)
            return 1;
        showWalk();
        // Handlers run in here, Stop and reject() among them. A stop that arrives now takes effect
        // at the next file; the current one is still finished and may still be listed.
        pumpOnce();
        const QString path = QString::fromStdString(fullPath);
        if (!accepted) {
            // The status line is left as it is when this path differs from the last one shown at
            // most in its final character.
            const QString cut = path.left(path.size() - 1);
            if (cut != lastStatusPath_) {
                // A long path is shortened to two ends: the folder part of its first 30 characters
                // and the file name part of its last 30.
                const QString head = QString::fromUtf8(folderOfPath(path.left(30).toUtf8().constData()));
                const QString tail = QString::fromUtf8(fileNameOf(path.right(30).toUtf8().constData()));
                status_->setText(QStringLiteral(" Searching Folder : ") + head + QStringLiteral(" ... /") + tail);
                lastStatusPath_ = cut;
            }
            return 0;
        }
        const QString upperPath = path.toUpper();
        // Without the tag option the path alone decides, folder names included, and files that
        // fail are never opened. An empty phrase is contained in every path, so all files of the
        // chosen types match.
        if (!metaTags_->isChecked() && !upperPath.contains(upperPhrase_))
            return 0;
        status_->setText(QStringLiteral(" Found : ") + path);

        // Zeroed, so bpm and bpmKnown stay 0 in the stored result; this search does not look at
        // the tempo.
        PoolRecord record{};
        QString title, artist, genre;
        uint64_t duration = 0;
        // Only this route reads tags, and a file whose tags cannot be read is not listed. On the
        // other route the title comes from the file name, artist and genre stay empty, and a file
        // that does not open as WAV is still listed with duration 0.
        if (audioRouteOf(fullPath.c_str()) == AudioRoute::MediaRuntime) {
            const std::optional<MediaTagSet> tags = readMediaTags(fullPath.c_str());
            if (!tags)
                return 0;
            title = QString::fromStdString(tags->title);
            if (title.isEmpty())
                title = titleFromName(path);
            artist = QString::fromStdString(tags->artist);
            genre = QString::fromStdString(tags->genre);
            // A negative length becomes 0 before the cast, which would otherwise turn -1 into a
            // huge unsigned number.
            duration = uint64_t(std::max<int64_t>(0, tags->duration));
        } else {
            title = titleFromName(path);
            if (WavReaderPtr wav = openWav(fullPath.c_str()))
                duration = wavDuration(wav->format.samplesPerSec, wav->dataBytes, wav->format.blockAlign);
        }
        // The fields are tested as one text joined by spaces, so a phrase may run from one into
        // the next: title "Blue" and artist "Moon" match "blue moon".
        if (metaTags_->isChecked() && !upperPhrase_.isEmpty()) {
            const QString text = title + QLatin1Char(' ') + artist + QLatin1Char(' ') + path + QLatin1Char(' ') + genre;
            if (!text.toUpper().contains(upperPhrase_))
                return 0;
        }
        addRow(title, artist, durationCell(duration), genre, path);
        ++found_;

        copyTextField(record.path, sizeof record.path, fullPath.c_str());
        copyTextField(record.title, sizeof record.title, title.toUtf8().constData());
        copyTextField(record.artist, sizeof record.artist, artist.toUtf8().constData());
        copyTextField(record.genre, sizeof record.genre, genre.toUtf8().constData());
        record.duration = duration;
        // Stored at once, so the hits of a stopped search are kept too. The title is the one
        // shown, including one made from the file name.
        appendSearchResult(record);
        return 0;
    }

    // Does nothing unless exactly one row is selected.
    void playSelected()
    {
        const auto selected = list_->selectedItems();
        if (selected.size() == 1)
            QDesktopServices::openUrl(QUrl::fromLocalFile(selected.front()->text(SearchPath)));
    }

    void loadSelected()
    {
        // The walk pumps messages, so this guard keeps an import from starting in the middle of a
        // search.
        if (searching_)
            return;
        NotLoadedList.clear();
        // Collected by row number, so files are imported from top to bottom, and before the
        // import, because the loop below changes the selection.
        std::vector<QTreeWidgetItem*> rows;
        for (int row = 0; row < list_->topLevelItemCount(); ++row)
            if (list_->topLevelItem(row)->isSelected())
                rows.push_back(list_->topLevelItem(row));
        // The whole window is off while files are imported, so no second load or search can be
        // started from it.
        setEnabled(false);
        openImportProgress(this, int(rows.size()));
        int n = 0;
        // Rows that were not added lose their selection, so what stays selected afterwards is what
        // reached the play list. `n` counts the failed ones as well.
        for (QTreeWidgetItem* row : rows)
            if (importFile(row->text(SearchPath).toUtf8().constData(), n++) != ImportAdded)
                row->setSelected(false);
        closeImportProgress();
        setEnabled(true);
        redrawPlaylist();
        keepDirection();
    }

    // Ties a check box to its type. Neither pointer is owned here: the type points into
    // AudioFileTypes and the box belongs to the dialog.
    struct TypeBox {
        const AudioFileType* type;
        QCheckBox* box;
    };

    QLabel* pathText_ = nullptr;
    QPushButton* change_ = nullptr;
    std::vector<TypeBox> types_;
    std::vector<const AudioFileType*> chosenTypes_;
    QLineEdit* phrase_ = nullptr;
    QPushButton* search_ = nullptr;
    QCheckBox* metaTags_ = nullptr;
    QCheckBox* subFolders_ = nullptr;
    QPushButton* play_ = nullptr;
    QPushButton* selectAll_ = nullptr;
    QPushButton* load_ = nullptr;
    QPushButton* close_ = nullptr;
    QLabel* status_ = nullptr;
    QTreeWidget* list_ = nullptr;

    bool ascending_ = true;  // the working copy of searchSortAscending
    // searching_ decides what the Search button does and blocks loading; stopRequested_ is what
    // searchVisit() looks at to end the walk.
    bool searching_ = false;
    bool stopRequested_ = false;
    int found_ = 0;
    QString phraseText_;
    QString upperPhrase_;
    QString lastStatusPath_;
    // Items found but not yet in the list; they have no owner until addPendingRows() hands them
    // over.
    QList<QTreeWidgetItem*> pendingRows_;
    QElapsedTimer lastDrawn_;
};

}  // namespace

void openMediaSearch(QWidget* owner)
{
    SearchWindow window(owner);
    window.exec();
}
