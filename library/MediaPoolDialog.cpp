/*
 * Shows the records of pool.dat as rows of a modal dialog, where they can be sorted, found,
 * played, imported and deleted. Each row carries its record's position in the Index column, the
 * link back to the file: rows may stand in any order, and a deletion reads the positions from
 * those cells. The constructor fills the list first, then takes the sort state from Settings and
 * sorts; reject() writes that state back, and both the Close button and a finished load pass
 * through it. The place where Find Next goes on outlives the dialog.
 */
#include "library/MediaPoolDialog.h"

#include "engine/AudioFileTypes.h"
#include "engine/PathText.h"
#include "library/Import.h"
#include "library/MediaPool.h"
#include "library/Playlist.h"
#include "library/ReportList.h"
#include "ui/DialogBuilder.h"
#include "ui/ImportProgressWindow.h"
#include "ui/Settings.h"
#include "ui/TextHelpers.h"
#include "ui/UserDialogs.h"

#include <QDesktopServices>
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

// Where Find Next goes on from; kept for the run.
int searchRow = 0;

const char* DeleteQuestion =
    "This will delete the Selected Items from the Media Pool Database.\n\nThe BPM value for these files may need to be "
    "re-scanned.\n\nAre You Sure?";

// The order is that of PoolColumn: fill() builds its cells in it, and PoolPath and PoolIndex read
// cells back, so a column moved here must move in the enum and in fill() too.
const ReportColumn Columns[] = {
    {"#", 38, Qt::AlignLeft},         {"Title", 190, Qt::AlignLeft},    {"Artist", 100, Qt::AlignLeft},
    {"Type", 45, Qt::AlignHCenter},   {"Duration", 70, Qt::AlignRight}, {"BPM", 50, Qt::AlignRight},
    {"Genre", 150, Qt::AlignLeft},    {"Path", 1000, Qt::AlignLeft},    {"Index", 60, Qt::AlignRight},
};

class PoolDialog : public TemplateDialog {
public:
    explicit PoolDialog(QWidget* owner) : TemplateDialog(owner, 0, {560, 276}, " Media Pool Database")
    {
        DialogBuilder form(this);
        list_ = createReportList(this, PoolControl::List, form.pixels(QRect(7, 7, 546, 240)), Columns,
                                 int(std::size(Columns)));
        connect(list_->header(), &QHeaderView::sectionClicked, this, [this](int column) { headerClicked(column); });
        connect(list_, &QTreeWidget::itemDoubleClicked, this, [this] { load(); });

        find_ = form.edit(PoolControl::FindBox, {7, 254, 130, 14});
        struct Button {
            int id;
            const char* text;
            void (PoolDialog::*action)();
        };
        const Button buttons[] = {
            {PoolControl::FindNext, "Find Next", &PoolDialog::findNext},
            {PoolControl::FindAll, "Find All", &PoolDialog::findAll},
            {PoolControl::SelectAll, "Select All", &PoolDialog::selectAll},
            {PoolControl::Play, "Play", &PoolDialog::play},
            {PoolControl::Load, "Load", &PoolDialog::load},
            {PoolControl::Delete, "Delete", &PoolDialog::remove},
            {PoolControl::Close, "Close", &PoolDialog::closeDialog},
        };
        // Seven buttons, each 52 wide with a gap of 4: the first starts at 143, the last at 143 +
        // 6 * 56 = 479 and ends at 531, inside the width of 560.
        int x = 143;
        for (const Button& b : buttons) {
            QPushButton* button = form.button(b.id, b.text, {x, 254, 52, 14});
            connect(button, &QPushButton::clicked, this, [this, action = b.action] { (this->*action)(); });
            if (b.id == PoolControl::FindNext)
                button->setDefault(true);
            x += 56;
        }

        fill();
        // Columns 1 to 8 can be sorted by; a stored 0 (the # column) or anything above 8 falls
        // back to 1, the title.
        sortColumn_ = Settings.poolSortColumn >= 1 && Settings.poolSortColumn <= 8 ? int(Settings.poolSortColumn) : 1;
        ascending_ = Settings.poolSortDirection != 0;
        sortRows();
        find_->setFocus();
    }

    // Close and the close box keep the sort state.
    void reject() override
    {
        Settings.poolSortColumn = uint32_t(sortColumn_);
        Settings.poolSortDirection = ascending_ ? 1 : 0;
        QDialog::reject();
    }

private:
    // Every record at once: the rows are made first and join the list in one pass.
    void fill()
    {
        QList<QTreeWidgetItem*> rows;
        forEachPoolRecord([&rows](const PoolRecord& r, long n) {
            const QString path = recordText(r.path);
            QString title = recordText(r.title);
            if (title.isEmpty())
                title = QString::fromUtf8(fileNameOf(path.toUtf8().constData()));
            // Eight cells, for columns 0 to 7; the ninth, Index, is written by setIndex().
            QTreeWidgetItem* item = makeReportRow(
                {QString(), title, recordText(r.artist), QString::fromStdString(typeTextOf(path.toUtf8().constData())),
                 QString::fromUtf8(durationText(int64_t(r.duration))), QString::fromUtf8(fixedToText(r.bpm, 2)),
                 recordText(r.genre), path});
            setIndex(item, n);
            rows.push_back(item);
        });
        list_->addTopLevelItems(rows);
    }

    // A row's position in pool.dat: its Index column, the one place it is kept.
    static long recordIndex(const QTreeWidgetItem* item) { return item->text(PoolIndex).toLong(); }

    // recordIndex() reads this text back with toLong(), so the padding has to stay something a
    // number may begin with.
    static void setIndex(QTreeWidgetItem* item, long index)
    {
        item->setText(PoolIndex, QString::fromUtf8(paddedIntText(index, 6)));
    }

    // A click on the column already in force turns the direction round; another column starts
    // ascending. The # column never sorts.
    void headerClicked(int column)
    {
        if (column == PoolNumber)
            return;
        if (column == sortColumn_) {
            ascending_ = !ascending_;
        } else {
            sortColumn_ = column;
            ascending_ = true;
        }
        sortRows();
    }

    void sortRows() { sortReportRows(list_, sortColumn_, ascending_); }

    // Looks in every column, the row number and Index included. `upperFind` must be upper-cased
    // already; an empty one matches every row.
    bool rowMatches(QTreeWidgetItem* item, const QString& upperFind) const
    {
        for (int c = 0; c < list_->columnCount(); ++c)
            if (item->text(c).toUpper().contains(upperFind))
                return true;
        return false;
    }

    // Goes on from searchRow and wraps round, trying each row at most once: with 5 rows and
    // searchRow 3 the order is 3, 4, 0, 1, 2. searchRow is a place on the screen, not a record, so
    // after a new sort the search continues at the same place among other rows.
    void findNext()
    {
        const QString text = find_->text().toUpper();
        list_->clearSelection();
        const int count = list_->topLevelItemCount();
        if (count == 0)
            return;
        // The list can be shorter than when searchRow was set, for example after a deletion.
        if (searchRow >= count)
            searchRow = 0;
        for (int looked = 0; looked < count; ++looked) {
            QTreeWidgetItem* item = list_->topLevelItem(searchRow);
            // Stepped before the test, so that after a hit the next click starts at the row below
            // it.
            searchRow = (searchRow + 1) % count;
            if (rowMatches(item, text)) {
                item->setSelected(true);
                list_->scrollToItem(item);
                // NoUpdate moves only the current item; the selection stays as set above.
                list_->setCurrentItem(item, 0, QItemSelectionModel::NoUpdate);
                list_->setFocus();
                return;
            }
        }
    }

    // One selection of every matching row, and one scroll to the last of them.
    void findAll()
    {
        const QString text = find_->text().toUpper();
        std::vector<int> matching;
        for (int row = 0; row < list_->topLevelItemCount(); ++row)
            if (rowMatches(list_->topLevelItem(row), text))
                matching.push_back(row);
        selectReportRows(list_, matching);
        if (!matching.empty())
            list_->scrollToItem(list_->topLevelItem(matching.back()));
    }

    void selectAll() { list_->selectAll(); }

    void play()
    {
        const std::vector<int> selected = selectedReportRows(list_);
        if (selected.size() != 1)
            return;
        QDesktopServices::openUrl(QUrl::fromLocalFile(list_->topLevelItem(selected.front())->text(PoolPath)));
    }

    std::vector<QTreeWidgetItem*> selectedInRowOrder() const
    {
        std::vector<QTreeWidgetItem*> rows;
        for (int row : selectedReportRows(list_))
            rows.push_back(list_->topLevelItem(row));
        return rows;
    }

    // A double click on a row ends here too. Auto-scan is switched on in Settings before the first
    // import, and the old values are not put back afterwards.
    void load()
    {
        Settings.autoScanSpeed = 1;
        Settings.autoScanEnabled = 1;
        selectNoEntries();
        const auto rows = selectedInRowOrder();
        openImportProgress(this, int(rows.size()));
        int n = 0;
        for (QTreeWidgetItem* row : rows)
            importFile(row->text(PoolPath).toUtf8().constData(), n++);
        closeImportProgress();
        redrawPlaylist();
        closeDialog();
    }

    // The file is rewritten first, and the list changes only when that has worked. Positions in
    // pool.dat shift when records go, so each surviving row also needs a new Index.
    void remove()
    {
        const std::vector<int> chosenRows = selectedReportRows(list_);
        if (chosenRows.empty() || askQuestion(this, DeleteQuestion, " Delete Selected") != 1)
            return;
        // One flag per row number; it still fits after takeChildren(), which returns the items in
        // row order.
        std::vector<bool> chosen(size_t(list_->topLevelItemCount()), false);
        for (int row : chosenRows)
            chosen[size_t(row)] = true;
        std::vector<long> keep;
        for (int row = 0; row < list_->topLevelItemCount(); ++row)
            if (!chosen[size_t(row)])
                keep.push_back(long(recordIndex(list_->topLevelItem(row))));
        // The rows stand in the screen's sort order, while rewritePoolKeeping() wants ascending
        // positions and the lower_bound below depends on them.
        std::sort(keep.begin(), keep.end());
        if (!rewritePoolKeeping(keep))
            return;  // pool.dat still holds every record, and the list still shows them
        // The rows leave the list together and the survivors return together: removing rows
        // one by one would cost a model update each.
        const QList<QTreeWidgetItem*> items = list_->invisibleRootItem()->takeChildren();
        // takeChildren() has handed the items over to this method, so each one must be either
        // deleted or put back into the list.
        QList<QTreeWidgetItem*> survivors;
        for (qsizetype n = 0; n < items.size(); ++n) {
            QTreeWidgetItem* item = items[n];
            if (chosen[size_t(n)]) {
                delete item;
                continue;
            }
            // The new position is the old one's rank in `keep`: with records 1, 3 and 4 of six
            // deleted, keep is {0, 2, 5} and the row with Index 5 gets 2.
            const long old = long(recordIndex(item));
            setIndex(item, long(std::lower_bound(keep.begin(), keep.end(), old) - keep.begin()));
            survivors.push_back(item);
        }
        numberReportRows(survivors);
        list_->addTopLevelItems(survivors);
    }

    // Goes through reject() so that the sort state is stored.
    void closeDialog() { reject(); }

    QTreeWidget* list_ = nullptr;
    QLineEdit* find_ = nullptr;
    int sortColumn_ = 1;
    bool ascending_ = true;
};

}  // namespace

void mediaPoolDialog(QWidget* owner)
{
    PoolDialog dialog(owner);
    dialog.exec();
}
