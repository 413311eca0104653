#pragma once
// Report lists: the full-row, column-headed list views that the library's windows lay over
// a place-holder frame of their template (the media pool, the search results, a saved play
// list's entries), and the text sort they share. Main thread.
#include <QRect>
#include <QString>
#include <QList>
#include <QStringList>
#include <Qt>

#include <vector>

class QTreeWidget;
class QTreeWidgetItem;
class QWidget;

struct ReportColumn {
    const char* title;
    int width;  // pixels
    Qt::Alignment alignment;
};

// The window rectangle of the dialog's control `controlId`, in the dialog's client
// coordinates (empty when the dialog has no such control).
QRect controlRectInDialog(const QWidget* dialog, int controlId);

// A report list numbered `id` on `dialog`, placed at `where` (dialog pixels), with the
// columns in order: full-row selection, several rows selectable, headers clickable, no
// tree decoration; each cell is drawn aligned as its column is.
QTreeWidget* createReportList(QWidget* dialog, int id, QRect where, const ReportColumn* columns, int columnCount);

// One row, not yet in a list: texts[c] in column c (columns past the texts stay empty).
// Rows made first and added together with QTreeWidget::addTopLevelItems fill a long list
// in one pass.
QTreeWidgetItem* makeReportRow(const QStringList& texts);

// Appends one row made as above.
QTreeWidgetItem* addReportRow(QTreeWidget* list, const QStringList& texts);

// The rows now selected, in row order; read from the selection in one pass, however many
// separate runs of rows it holds.
std::vector<int> selectedReportRows(const QTreeWidget* list);

// Selects exactly `rows` (ascending), as one selection of runs of adjacent rows.
void selectReportRows(QTreeWidget* list, const std::vector<int>& rows);

// Writes row i + 1 as four zero-padded digits into column 0 of rows[i]. Rows not in a
// list take new texts at once; rows in a list would each cost a model update.
void numberReportRows(const QList<QTreeWidgetItem*>& rows);

// Orders the rows by the text of `column`, compared byte by byte (case-sensitive, UTF-8);
// rows with equal texts keep their order. Renumbers column 0 and shows the sort indicator.
void sortReportRows(QTreeWidget* list, int column, bool ascending);

// The text of a fixed, NUL-padded field of a stored record.
template <size_t N>
QString recordText(const char (&field)[N])
{
    size_t n = 0;
    while (n < N && field[n])
        ++n;
    return QString::fromUtf8(field, qsizetype(n));
}
