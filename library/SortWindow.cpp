// The modeless sort window (template 342, " Sort Playlist").
#include "library/PlaylistWindows.h"

#include "library/Playlist.h"
#include "ui/DialogBuilder.h"
#include "ui/Settings.h"

#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>

namespace {

// A QPointer becomes null by itself when its window is destroyed, for example together with its
// owner, so no stale address is handed out.
QPointer<QWidget> openWindow;

// Starts from the choice kept in Settings and writes it back only on OK; Cancel, Esc and the close
// box leave both Settings and the play list as they were.
class SortWindow : public TemplateDialog {
public:
    explicit SortWindow(QWidget* owner) : TemplateDialog(owner, 342, {180, 112}, " Sort Playlist")
    {
        setModal(false);
        // Nobody waits for a modeless window or holds it to delete it, so closing it has to free
        // it.
        setAttribute(Qt::WA_DeleteOnClose);
        setWindowFlag(Qt::WindowStaysOnTopHint, true);
        DialogBuilder form(this);
        form.group("Sort by Column", {7, 4, 100, 80});
        columns_ = form.place(new QListWidget, SortControl::Columns, {13, 16, 88, 62});
        // The row number is used directly as the sort column, so the order of these texts must
        // follow the values of PlaylistSortColumn.
        columns_->addItems({QStringLiteral("Title"), QStringLiteral("Artist"), QStringLiteral("Time"),
                            QStringLiteral("Beats Per Minute (BPM)")});
        columns_->setFont(arialFont(14, 6));
        // A stored column above 3 makes no row current. If that is still so at OK, sortAndClose
        // leaves the setting alone and sorts by column 0.
        if (Settings.sortColumn < 4)
            columns_->setCurrentRow(int(Settings.sortColumn));
        form.group("Sort in Order", {112, 4, 61, 42});
        ascending_ = form.place(new QRadioButton(QStringLiteral("Ascending")), SortControl::Ascending,
                                {118, 16, 52, 10});
        descending_ = form.place(new QRadioButton(QStringLiteral("Descending")), SortControl::Descending,
                                 {118, 30, 52, 10});
        ascending_->setChecked(Settings.sortDescending == 0);
        descending_->setChecked(Settings.sortDescending != 0);
        QPushButton* ok = form.button(SortControl::Ok, "OK", {123, 52, 50, 14});
        QPushButton* cancel = form.button(SortControl::Cancel, "Cancel", {123, 70, 50, 14});
        ok->setDefault(true);
        connect(ok, &QPushButton::clicked, this, [this] { sortAndClose(); });
        connect(cancel, &QPushButton::clicked, this, [this] { close(); });
        // OK, Cancel, Esc and the close box all end in done(): the window is gone for the
        // commands at once, before its deferred deletion.
        connect(this, &QDialog::finished, this, [] { openWindow.clear(); });
    }

private:
    void sortAndClose()
    {
        if (columns_->currentRow() >= 0)
            Settings.sortColumn = uint32_t(columns_->currentRow());
        Settings.sortDescending = ascending_->isChecked() ? 0 : 1;
        // Settings is checked again because the stored column may still be out of range when no
        // row was current.
        sortPlaylist(PlaylistSortColumn(Settings.sortColumn < 4 ? Settings.sortColumn : 0),
                     Settings.sortDescending != 0);
        // The redraw has to follow the sort, or the panel would go on showing the old order.
        redrawPlaylist();
        close();
    }

    QListWidget* columns_ = nullptr;
    QRadioButton* ascending_ = nullptr;
    QRadioButton* descending_ = nullptr;
};

}  // namespace

void openSortWindow(QWidget* owner)
{
    if (openWindow) {
        openWindow->raise();
        openWindow->activateWindow();
        return;
    }
    auto* window = new SortWindow(owner);
    openWindow = window;
    window->show();
}

QWidget* sortWindow() { return openWindow.data(); }
