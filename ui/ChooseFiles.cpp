#include "ui/ChooseFiles.h"

#include "engine/ProgramFolder.h"
#include "ui/ImportProgressWindow.h"

#include <QDir>
#include <QFileDialog>
#include <QStringList>

#include <cstring>

std::string chooseFiles(QWidget* owner, bool multiple, const char* title, const char* startFolder,
                        const char* filter, const ChosenFileAction& action)
{
    QStringList filters;
    QString initial;
    for (const char* f : MediaFileFilters) {
        filters << QString::fromUtf8(f);
        if (filter && std::strncmp(f, filter, std::strlen(filter)) == 0 && initial.isEmpty())
            initial = filters.back();
    }
    // An empty start folder (the fresh settings' song folder) starts in the music folder, or
    // the home folder when there is none, rather than wherever the program was started.
    QString start = QString::fromUtf8(startFolder ? startFolder : "");
    if (start.isEmpty())
        start = QDir(QString::fromStdString(MusicFolder())).exists() ? QString::fromStdString(MusicFolder())
                                                                       : QDir::homePath();
    QFileDialog dialog(owner, QString::fromUtf8(title ? title : ""), start);
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setFileMode(multiple ? QFileDialog::ExistingFiles : QFileDialog::ExistingFile);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setNameFilters(filters);
    if (!initial.isEmpty())
        dialog.selectNameFilter(initial);
    if (dialog.exec() != QDialog::Accepted)
        return {};
    const QStringList chosen = dialog.selectedFiles();
    if (chosen.isEmpty())
        return {};
    setImportTotal(int(chosen.size()));
    for (int i = 0; i < chosen.size(); ++i) {
        const ImportProgressWindow* window = importProgressWindow();
        if (i > 0 && window && window->cancelRequested)
            break;
        if (action)
            action(chosen[i].toUtf8().constData(), i);
    }
    return chosen.front().toStdString();
}
