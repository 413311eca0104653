#include "library/ImportReport.h"

#include "app/core/DialogBuilder.h"
#include "engine/PathText.h"
#include "library/Import.h"

#include <QLabel>
#include <QListWidget>
#include <QPushButton>

void showImportReport(QWidget* owner)
{
    TemplateDialog dialog(owner, 346, {250, 210}, " File Load");
    DialogBuilder form(&dialog);
    form.text(-1, "The Files below have not been Loaded :", {8, 6, 234, 10});
    auto* names = form.place(new QListWidget, 1001, {8, 18, 234, 80});
    for (const std::string& path : NotLoadedList)
        names->addItem(QString::fromUtf8(fileNameOf(path.c_str())));
    names->sortItems();  // a sorted list box
    form.text(1002,
              "The Possible Reasons for this are :\n\n1. There is Corrupted Data in the Files\n2. They are "
              "Copy-Protected and Cannot be Read\n3. The Format is Invalid or Incompatible\n\nPlease Make sure "
              "that none of the above apply when loading files into the Playlist.",
              {8, 102, 234, 82})
        ->setWordWrap(true);
    QPushButton* ok = form.button(1, "OK", {98, 188, 55, 14});
    QObject::connect(ok, &QPushButton::clicked, &dialog, &QDialog::accept);
    ok->setDefault(true);
    dialog.exec();
}
