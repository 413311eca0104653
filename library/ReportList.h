#pragma once
// Report lists: the full-row, column-headed list views that the library's windows lay over
// a place-holder frame of their template (the media pool, the search results, a saved play
// list's entries), and the text sort they share. Main thread.
#include <QRect>
#include <QString>
#include <QStringList>
#include <Qt>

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
// tree decoration.
QTreeWidget* createReportList(QWidget* dialog, int id, QRect where, const ReportColumn* columns, int columnCount);

// Appends one row: texts[c] in column c (columns past the texts stay empty), each cell
// aligned as its column is.
QTreeWidgetItem* addReportRow(QTreeWidget* list, const ReportColumn* columns, const QStringList& texts);

// Writes row i + 1 as four zero-padded digits into column 0 of every row.
void renumberReportRows(QTreeWidget* list);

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
