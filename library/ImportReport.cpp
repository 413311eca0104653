/*
 * Lists the files that an import could not add in a modal dialog and returns once it is closed.
 * NotLoadedList is only read here, so showing the report again gives the same names until an
 * import action clears it.
 */
#include "library/ImportReport.h"

#include "engine/PathText.h"
#include "library/Import.h"
#include "ui/DialogBuilder.h"

#include <QCollator>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>

#include <algorithm>

void showImportReport(QWidget* owner)
{
    TemplateDialog dialog(owner, 346, {250, 210}, " File Load");
    DialogBuilder form(&dialog);
    form.text(-1, "The Files below have not been Loaded :", {8, 6, 234, 10});
    auto* names = form.place(new QListWidget, 1001, {8, 18, 234, 80});
    // A sorted list box: letter order without regard to case, in the user's locale.
    QStringList sorted;
    // The paths are sorted with their folders in front, so once the folder is dropped the names
    // have to be sorted anew.
    for (const std::string& path : NotLoadedList)
        sorted << QString::fromUtf8(fileNameOf(path.c_str()));
    QCollator collator;
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    // Files of the same name from different folders each keep a row.
    std::stable_sort(sorted.begin(), sorted.end(), [&](const QString& a, const QString& b) { return collator.compare(a, b) < 0; });
    names->addItems(sorted);
    form.text(1002,
              "The Possible Reasons for this are :\n\n1. There is Corrupted Data in the Files\n2. They are "
              "Copy-Protected and Cannot be Read\n3. The Format is Invalid or Incompatible\n\nPlease Make sure "
              "that none of the above apply when loading files into the Playlist.",
              {8, 102, 234, 82})
        ->setWordWrap(true);
    QPushButton* ok = form.button(1, "OK", {98, 188, 55, 14});
    QObject::connect(ok, &QPushButton::clicked, &dialog, &QDialog::accept);
    ok->setDefault(true);
    // Blocks until the dialog closes, which keeps the local dialog and its controls alive while
    // they are in use.
    dialog.exec();
}
