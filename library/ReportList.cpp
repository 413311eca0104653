#include "library/ReportList.h"

#include "ui/DialogBuilder.h"
#include "ui/TextHelpers.h"

#include <QHeaderView>
#include <QTreeWidget>

#include <algorithm>
#include <cstring>
#include <utility>
#include <vector>

QRect controlRectInDialog(const QWidget* dialog, int controlId)
{
    const QWidget* control = ControlById(dialog, controlId);
    if (!control)
        return {};
    return QRect(control->mapTo(dialog, QPoint(0, 0)), control->size());
}

QTreeWidget* createReportList(QWidget* dialog, int id, QRect where, const ReportColumn* columns, int columnCount)
{
    auto* list = new QTreeWidget(dialog);
    list->setProperty("controlId", id);
    list->setGeometry(where);
    list->setRootIsDecorated(false);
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
    list->header()->setStretchLastSection(false);
    list->show();
    return list;
}

QTreeWidgetItem* addReportRow(QTreeWidget* list, const ReportColumn* columns, const QStringList& texts)
{
    auto* item = new QTreeWidgetItem;
    for (int c = 0; c < list->columnCount(); ++c) {
        if (c < texts.size())
            item->setText(c, texts[c]);
        item->setTextAlignment(c, columns[c].alignment | Qt::AlignVCenter);
    }
    list->addTopLevelItem(item);
    return item;
}

void renumberReportRows(QTreeWidget* list)
{
    for (int row = 0; row < list->topLevelItemCount(); ++row)
        list->topLevelItem(row)->setText(0, QString::fromUtf8(PaddedIntText(row + 1, 4)));
}

void sortReportRows(QTreeWidget* list, int column, bool ascending)
{
    // A row taken out of the list loses its selection; it is given back afterwards.
    std::vector<std::pair<QByteArray, QTreeWidgetItem*>> rows;
    std::vector<QTreeWidgetItem*> selected;
    while (list->topLevelItemCount() > 0) {
        QTreeWidgetItem* item = list->topLevelItem(0);
        if (item->isSelected())
            selected.push_back(item);
        list->takeTopLevelItem(0);
        rows.emplace_back(item->text(column).toUtf8(), item);
    }
    std::stable_sort(rows.begin(), rows.end(), [ascending](const auto& a, const auto& b) {
        int order = std::strcmp(a.first.constData(), b.first.constData());
        return ascending ? order < 0 : order > 0;
    });
    for (auto& row : rows)
        list->addTopLevelItem(row.second);
    for (QTreeWidgetItem* item : selected)
        item->setSelected(true);
    renumberReportRows(list);
    list->header()->setSortIndicatorShown(true);
    list->header()->setSortIndicator(column, ascending ? Qt::AscendingOrder : Qt::DescendingOrder);
}
