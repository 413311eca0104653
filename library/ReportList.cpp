/*
 * Builds the list views of the library's windows and selects, numbers and sorts their rows. A list
 * is created from a table of columns and then filled with rows. Sorting reads the selection, takes
 * all rows out, orders them by the text of one column, renumbers them and puts rows and selection
 * back. Nothing is remembered here between calls: the state is in the widget, so row numbers taken
 * from a list hold only until it is next reordered.
 */
#include "library/ReportList.h"

#include "ui/DialogBuilder.h"
#include "ui/TextHelpers.h"

#include <QHeaderView>
#include <QItemSelectionModel>
#include <QStyledItemDelegate>
#include <QTreeWidget>

#include <algorithm>
#include <cstring>
#include <utility>
#include <vector>

QRect controlRectInDialog(const QWidget* dialog, int controlId)
{
    const QWidget* control = controlById(dialog, controlId);
    if (!control)
        return {};
    // mapTo adds up the offsets of all parents in between, so the result is also right for a
    // control inside a group box.
    return QRect(control->mapTo(dialog, QPoint(0, 0)), control->size());
}

namespace {

// Aligns each cell as its column is, so that rows need not carry an alignment of their own
// (for a pool of 100,000 rows that would be 400,000 stored values).
class ColumnAlignment : public QStyledItemDelegate {
public:
    ColumnAlignment(QObject* owner, const ReportColumn* columns, int count) : QStyledItemDelegate(owner)
    {
        // The alignments are copied, so the caller's column table need not outlive the list.
        for (int c = 0; c < count; ++c)
            alignments_.push_back(columns[c].alignment | Qt::AlignVCenter);
    }

protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override
    {
        // The base class sets displayAlignment from the item's own data, so the column's value has
        // to be written after it. A column beyond the table keeps what the base class chose.
        QStyledItemDelegate::initStyleOption(option, index);
        if (index.column() >= 0 && index.column() < int(alignments_.size()))
            option->displayAlignment = alignments_[size_t(index.column())];
    }

private:
    std::vector<Qt::Alignment> alignments_;
};

}  // namespace

QTreeWidget* createReportList(QWidget* dialog, int id, QRect where, const ReportColumn* columns, int columnCount)
{
    auto* list = new QTreeWidget(dialog);
    // setItemDelegate does not take ownership; making the list the delegate's parent is what frees
    // it.
    list->setItemDelegate(new ColumnAlignment(list, columns, columnCount));
    list->setProperty("controlId", id);
    list->setGeometry(where);
    list->setRootIsDecorated(false);
    // The view then measures one row instead of all of them, which requires that every row has the
    // same height.
    list->setUniformRowHeights(true);
    list->setAllColumnsShowFocus(true);
    list->setSelectionBehavior(QAbstractItemView::SelectRows);
    list->setSelectionMode(QAbstractItemView::ExtendedSelection);
    list->setColumnCount(columnCount);
    auto* header = new QTreeWidgetItem;
    for (int c = 0; c < columnCount; ++c) {
        header->setText(c, QString::fromUtf8(columns[c].title));
        header->setTextAlignment(c, columns[c].alignment | Qt::AlignVCenter);
    }
    list->setHeaderItem(header);
    for (int c = 0; c < columnCount; ++c)
        list->setColumnWidth(c, columns[c].width);
    list->header()->setSectionsClickable(true);
    // Otherwise the last column would be stretched or shrunk to fill the view, whatever width it
    // was given.
    list->header()->setStretchLastSection(false);
    list->show();
    return list;
}

QTreeWidgetItem* makeReportRow(const QStringList& texts)
{
    auto* item = new QTreeWidgetItem;
    // The last column first: the row's cells are then allocated once.
    for (qsizetype c = texts.size() - 1; c >= 0; --c)
        item->setText(int(c), texts[c]);
    return item;
}

QTreeWidgetItem* addReportRow(QTreeWidget* list, const QStringList& texts)
{
    QTreeWidgetItem* item = makeReportRow(texts);
    list->addTopLevelItem(item);
    return item;
}

std::vector<int> selectedReportRows(const QTreeWidget* list)
{
    std::vector<int> rows;
    for (const QItemSelectionRange& range : list->selectionModel()->selection())
        if (!range.parent().isValid())
            for (int row = range.top(); row <= range.bottom(); ++row)
                rows.push_back(row);
    // Ranges come in no particular row order, and two of them can cover different columns of the
    // same row. unique only drops equal neighbours, so the sort must come first.
    std::sort(rows.begin(), rows.end());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    return rows;
}

void selectReportRows(QTreeWidget* list, const std::vector<int>& rows)
{
    QAbstractItemModel* model = list->model();
    const int lastColumn = list->columnCount() - 1;
    QItemSelection selection;
    // Each pass turns one run of consecutive numbers into one range: rows 2, 3, 4, 7 give a range
    // from 2 to 4 and another for 7 alone.
    for (size_t n = 0; n < rows.size();) {
        size_t end = n + 1;
        while (end < rows.size() && rows[end] == rows[end - 1] + 1)
            ++end;
        selection.append(QItemSelectionRange(model->index(rows[n], 0), model->index(rows[end - 1], lastColumn)));
        n = end;
    }
    list->selectionModel()->select(selection, QItemSelectionModel::ClearAndSelect);
}

void numberReportRows(const QList<QTreeWidgetItem*>& rows)
{
    for (qsizetype row = 0; row < rows.size(); ++row)
        rows[row]->setText(0, QString::fromUtf8(paddedIntText(int(row + 1), 4)));
}

void sortReportRows(QTreeWidget* list, int column, bool ascending)
{
    // Rows taken out of the list lose their selection; it is given back afterwards. All rows
    // leave and return at once: one at a time would cost a model update per row.
    std::vector<bool> wasSelected(size_t(list->topLevelItemCount()), false);
    for (int row : selectedReportRows(list))
        wasSelected[size_t(row)] = true;
    // takeChildren keeps the row order, so items[n] is the row that wasSelected[n] describes.
    // Until addTopLevelItems below, the list is empty and does not own the items.
    const QList<QTreeWidgetItem*> items = list->invisibleRootItem()->takeChildren();
    struct Row {
        QByteArray key;
        QTreeWidgetItem* item;
        bool selected;
    };
    std::vector<Row> rows;
    rows.reserve(size_t(items.size()));
    // The key is converted to UTF-8 once per row here, not at each comparison.
    for (qsizetype n = 0; n < items.size(); ++n)
        rows.push_back({items[n]->text(column).toUtf8(), items[n], wasSelected[size_t(n)]});
    // Both directions use a strict comparison, so equal texts keep their order when descending
    // too, which reversing an ascending result would not do. As text, "10" comes before "9";
    // numbers sort by value only when padded to the same width.
    std::stable_sort(rows.begin(), rows.end(), [ascending](const Row& a, const Row& b) {
        int order = std::strcmp(a.key.constData(), b.key.constData());
        return ascending ? order < 0 : order > 0;
    });
    QList<QTreeWidgetItem*> sorted;
    sorted.reserve(qsizetype(rows.size()));
    std::vector<int> selected;
    // The new positions are collected in ascending order, as selectReportRows needs them to form
    // its runs.
    for (size_t n = 0; n < rows.size(); ++n) {
        sorted.push_back(rows[n].item);
        if (rows[n].selected)
            selected.push_back(int(n));
    }
    numberReportRows(sorted);
    list->addTopLevelItems(sorted);
    if (!selected.empty())
        selectReportRows(list, selected);
    list->header()->setSortIndicatorShown(true);
    list->header()->setSortIndicator(column, ascending ? Qt::AscendingOrder : Qt::DescendingOrder);
}
