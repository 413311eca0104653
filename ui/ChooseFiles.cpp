#include "ui/ChooseFiles.h"

#include "engine/AudioFileTypes.h"
#include "engine/ProgramFolder.h"
#include "ui/ImportProgressWindow.h"

#include <QDir>
#include <QFileDialog>
#include <QStringList>

std::vector<std::string> audioFileFilters()
{
    const std::vector<const AudioFileType*> types = supportedAudioFileTypes();
    std::string all = "All Supported Audio Files (";
    for (const AudioFileType* type : types)
        for (const char* extension : type->extensions)
            if (extension)
                all += (all.back() == '(' ? "*." : " *.") + std::string(extension);
    std::vector<std::string> filters{all + ")", "All Media Files (*.wav *.mp3 *.wma)"};
    for (const AudioFileType* type : types)
        filters.push_back(fileFilterOf(*type));
    filters.push_back("All Files (*)");
    return filters;
}

std::string chooseFiles(QWidget* owner, bool multiple, const char* title, const char* startFolder,
                        const ChosenFileAction& action)
{
    QStringList filters;
    for (const std::string& f : audioFileFilters())
        filters << QString::fromStdString(f);
    // An empty start folder (the fresh settings' song folder) starts in the music folder, or
    // the home folder when there is none, rather than wherever the program was started.
    QString start = QString::fromUtf8(startFolder ? startFolder : "");
    if (start.isEmpty())
        start = QDir(QString::fromStdString(musicFolder())).exists() ? QString::fromStdString(musicFolder())
                                                                       : QDir::homePath();
    QFileDialog dialog(owner, QString::fromUtf8(title ? title : ""), start);
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setFileMode(multiple ? QFileDialog::ExistingFiles : QFileDialog::ExistingFile);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setNameFilters(filters);
    dialog.selectNameFilter(filters.front());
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
