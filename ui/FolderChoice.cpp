/*
 * Runs Qt's own folder dialog and turns the choice into a slash-ended UTF-8 path that fits a
 * fixed-size field.
 */
#include "ui/FolderChoice.h"

#include <QFileDialog>
#include <QString>

QByteArray chooseFolderPath(QWidget* owner, const char* title, const char* start, size_t fieldSize)
{
    const QString chosen =
        QFileDialog::getExistingDirectory(owner, QString::fromUtf8(title), QString::fromUtf8(start),
                                          QFileDialog::ShowDirsOnly | QFileDialog::DontUseNativeDialog);
    if (chosen.isEmpty())
        return {};
    QByteArray folder = chosen.toUtf8();
    if (!folder.endsWith('/'))
        folder += '/';
    // The NUL needs a byte too: a 1024-byte field holds a path of 1023.
    if (size_t(folder.size()) >= fieldSize)
        return {};
    return folder;
}
