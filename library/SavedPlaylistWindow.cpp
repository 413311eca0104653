// The properties window of a saved play-list file (template 371).
#include "library/PlaylistWindows.h"

#include "engine/PathText.h"
#include "library/Playlist.h"
#include "library/PlaylistFile.h"
#include "library/ReportList.h"
#include "ui/DialogBuilder.h"
#include "ui/TextHelpers.h"

#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QPalette>
#include <QPushButton>
#include <QTreeWidget>

#include <memory>

namespace {

// The order has to match SavedListColumn and the texts built for each row below, because cells and
// columns are matched by position alone.
const ReportColumn Columns[] = {
    {"#", 38, Qt::AlignLeft},         {"Title", 190, Qt::AlignLeft},    {"Artist", 100, Qt::AlignLeft},
    {"Type", 45, Qt::AlignHCenter},   {"Duration", 70, Qt::AlignRight}, {"BPM", 50, Qt::AlignRight},
    {"Genre", 150, Qt::AlignLeft},    {"Path", 1000, Qt::AlignLeft},    {"Index", 60, Qt::AlignRight},
};
constexpr int ColumnCount = int(std::size(Columns));

// The list shows black text on white, apart from the dark dialog around it.
void paintWhite(QTreeWidget* list)
{
    QPalette palette = list->palette();
    palette.setColor(QPalette::Base, Qt::white);
    palette.setColor(QPalette::AlternateBase, QColor(242, 242, 246));
    palette.setColor(QPalette::Text, Qt::black);
    // An inactive window takes the active highlight colours, so the selected row looks the same
    // when another window has the focus.
    palette.setColor(QPalette::Inactive, QPalette::Highlight, palette.color(QPalette::Active, QPalette::Highlight));
    palette.setColor(QPalette::Inactive, QPalette::HighlightedText,
                     palette.color(QPalette::Active, QPalette::HighlightedText));
    list->setPalette(palette);
    list->viewport()->setAutoFillBackground(true);
}

// All the work is done in the constructor: it lays out the controls, reads the file once into a
// scratch block and fills in rows and totals. The window is thus a snapshot, and a later change to
// the file does not show in it.
class SavedPlaylistWindow : public TemplateDialog {
public:
    SavedPlaylistWindow(QWidget* owner, const char* path)
        : TemplateDialog(owner, 371, {420, 230},
                         joinText(" Playlist Properties - ", trimEndText(fileNameOf(path), 4)))
    {
        DialogBuilder form(this);
        QGroupBox* details = form.group("Details", {7, 4, 406, 198});
        details->setProperty("controlId", SavedListControl::Details);
        // The place-holder stays hidden and only lends its rectangle: controlRectInDialog finds it
        // by its number and gives the list its place in dialog pixels. It must therefore be placed
        // before the list is created.
        form.place(new QWidget, SavedListControl::ListPlace, {14, 16, 392, 150})->hide();
        form.text(-1, "Total Entries :", {14, 174, 60, 9});
        QLabel* entries = form.text(SavedListControl::TotalEntries, "", {76, 174, 60, 9});
        form.text(-1, "Total Time :", {14, 187, 60, 9});
        QLabel* time = form.text(SavedListControl::TotalTime, "", {76, 187, 60, 9});
        QPushButton* ok = form.button(SavedListControl::Ok, "OK", {363, 209, 50, 14});
        ok->setDefault(true);
        connect(ok, &QPushButton::clicked, this, [this] { accept(); });

        list_ = createReportList(this, SavedListControl::List,
                                 controlRectInDialog(this, SavedListControl::ListPlace), Columns, ColumnCount);
        // createReportList allows several selected rows and clickable headers. This list is only
        // for reading and stays in file order, so both are switched off again.
        list_->setSelectionMode(QAbstractItemView::SingleSelection);
        list_->header()->setSectionsClickable(false);
        const QFont small = arialFont(14, 6);
        list_->setFont(small);
        list_->header()->setFont(small);
        paintWhite(list_);

        // A file that cannot be opened leaves the block zero: no entries.
        auto scratch = std::make_unique<Playlist>();
        // The block is large (its file image alone is 1281032 bytes), so it lives on the heap.
        // Reading also mends it: count is then at most 256 and the text fields end in a NUL, which
        // the loop and fileNameOf rely on.
        readPlaylistFile(path, *scratch);
        uint64_t total = 0;
        for (uint32_t i = 0; i < scratch->count; ++i) {
            const PlaylistEntry& e = scratch->entries[i];
            const QString entryPath = recordText(e.path);
            QString title = recordText(e.title);
            // An entry without a title is shown under its file name.
            if (title.isEmpty())
                title = QString::fromUtf8(fileNameOf(e.path));
            // The type is the last three characters of the path in capitals, so "song.mp3" shows
            // MP3. The first column counts from 1 and the last from 0: the top row reads 0001 and
            // 000000.
            addReportRow(list_,
                         {QString::fromUtf8(paddedIntText(i + 1, 4)), title, recordText(e.artist),
                          entryPath.right(3).toUpper(), QString::fromUtf8(durationText(int64_t(e.duration))),
                          QString::fromUtf8(fixedToText(e.bpm, 2)), recordText(e.genre), entryPath,
                          QString::fromUtf8(paddedIntText(i, 6))});
            total += e.duration;
        }
        entries->setText(QString::number(scratch->count));
        time->setText(QString::fromUtf8(durationText(int64_t(total))));
        ok->setFocus();
    }

private:
    QTreeWidget* list_ = nullptr;
};

}  // namespace

void showSavedPlaylistProperties(QWidget* owner, const char* path)
{
    // A null path is replaced first, because a std::string is made from it when the file is read.
    // exec returns only when the window has closed, so the window can live on the stack.
    SavedPlaylistWindow window(owner, path ? path : "");
    window.exec();
}
