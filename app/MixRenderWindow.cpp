#include "app/MixRenderWindow.h"

#include "engine/ProgramFolder.h"
#include "library/Playlist.h"
#include "ui/DialogBuilder.h"
#include "ui/Settings.h"

#include <QCoreApplication>
#include <QFileDialog>
#include <QLabel>
#include <QProcess>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpression>

#include <csignal>

namespace {

constexpr int StatusText = 1001, ProgressBar = 1002, StopButton = 1003;

class MixRenderWindow : public TemplateDialog {
public:
    MixRenderWindow(QWidget* owner, const QString& list, const QString& output)
        : TemplateDialog(owner, 0, {230, 62}, " Render Auto DJ Mix"), output_(output)
    {
        DialogBuilder form(this);
        status_ = form.text(StatusText, " Rendering Auto DJ Mix ...", {7, 7, 216, 10});
        bar_ = form.place(new QProgressBar, ProgressBar, {7, 20, 216, 12});
        bar_->setRange(0, 100);
        bar_->setTextVisible(false);
        button_ = form.button(StopButton, "Stop", {173, 41, 50, 14});
        connect(button_, &QPushButton::clicked, this, [this] { stopOrClose(); });

        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("MIXORA_RENDER_PROGRESS", "1");
        process_.setProcessEnvironment(env);
        connect(&process_, &QProcess::readyReadStandardOutput, this, [this] { readProgress(); });
        connect(&process_, &QProcess::finished, this, [this](int code, QProcess::ExitStatus) { finished(code); });
        // The program itself renders: mixora2 beside the running executable.
        process_.start(QCoreApplication::applicationDirPath() + QStringLiteral("/mixora2"),
                       {"--render-mix", list, output});
    }

    // The close box stops a running render first.
    void reject() override
    {
        if (process_.state() != QProcess::NotRunning) {
            stopRender();
            process_.waitForFinished(10000);
        }
        QDialog::reject();
    }

private:
    void readProgress()
    {
        static const QRegularExpression percent(QStringLiteral("(\\d+)%"));
        const QString text = QString::fromUtf8(process_.readAllStandardOutput());
        QRegularExpressionMatchIterator it = percent.globalMatch(text);
        int last = -1;
        while (it.hasNext())
            last = it.next().captured(1).toInt();
        if (last >= 0)
            bar_->setValue(last);
    }

    void stopRender()
    {
        if (process_.state() != QProcess::NotRunning)
            ::kill(pid_t(process_.processId()), SIGINT);
    }

    void stopOrClose()
    {
        if (process_.state() != QProcess::NotRunning)
            stopRender();
        else
            accept();
    }

    void finished(int code)
    {
        if (code == 0) {
            bar_->setValue(100);
            status_->setText(QStringLiteral(" Mix Rendered: ") + output_);
        } else {
            status_->setText(QStringLiteral(" The Mix Could Not Be Rendered"));
        }
        status_->setToolTip(QString::fromUtf8(process_.readAllStandardError()));
        button_->setText(QStringLiteral("Close"));
    }

    QString output_;
    QLabel* status_ = nullptr;
    QProgressBar* bar_ = nullptr;
    QPushButton* button_ = nullptr;
    QProcess process_;
};

QString choose(QWidget* owner, bool save, const char* caption, const QString& start, const char* filter)
{
    QFileDialog dialog(owner, QString::fromUtf8(caption), start, QString::fromUtf8(filter));
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    dialog.setFileMode(save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    if (save)
        dialog.setDefaultSuffix(QStringLiteral("wav"));
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    return dialog.selectedFiles().front();
}

}  // namespace

void openMixRenderWindow(QWidget* owner)
{
    const QString listStart = PlaylistFileKnown ? QString::fromStdString(PlaylistFilePath)
                                                : QString::fromStdString(programFolder() + "PLAYLIST/");
    const QString list = choose(owner, false, " Choose The Play List To Mix", listStart, "Play Lists (*.mxp)");
    if (list.isEmpty())
        return;
    const QString folder = QString::fromUtf8(Settings.exportFolder);
    const QString output = choose(owner, true, " Save The Mix As", folder.isEmpty() ? QString::fromStdString(musicFolder()) : folder,
                                  "WAV Files (*.wav);;MP3 Files (*.mp3);;WMA Files (*.wma)");
    if (output.isEmpty())
        return;
    MixRenderWindow window(owner, list, output);
    window.exec();
}
