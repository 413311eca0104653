#include "library/RecordingCommand.h"

#include "engine/Recorder.h"
#include "engine/ShellServices.h"
#include "ui/FileLists.h"
#include "ui/TextHelpers.h"
#include "ui/UserDialogs.h"
#include "ui/WriteFailures.h"

#include <QString>

#include <cstdio>
#include <string>

namespace {

void beginRecording(QWidget* owner)
{
    const auto answer =
        askValidName(owner, "Enter a Name for your New Recording: ", " New Recording", InvalidNameMessage);
    if (!answer)
        return;
    const std::string& name = *answer;
    // An existing recording of the same name in any letter case is replaced, after asking.
    std::string replaced;
    const QString wanted = QString::fromStdString(name);
    for (uint32_t i = 0; i < RecordingsList.count && i < uint32_t(RecordingsListRecord::Capacity); ++i) {
        if (!RecordingsList.present[i])
            continue;
        const QString existing = QString::fromUtf8(trimEndText(RecordingsList.name[i], 4));
        if (existing.compare(wanted, Qt::CaseInsensitive) != 0)
            continue;
        const std::string question = std::string(" Overwrite ") + RecordingsList.name[i] + " ?";
        if (!askQuestion(owner, question.c_str(), " File Exists"))
            return;
        replaced = std::string(RecordingsList.folder[i]) + RecordingsList.name[i];
        break;
    }
    showMessage(owner, "PRESS 'OK' TO BEGIN RECORDING ...", " START RECORDING");
    std::string path = recordingsFolder() + name + ".wav";
    if (path.size() > 1023)
        path.resize(1023);
    // Linux names are case-sensitive: a differently spelt old file would survive beside the
    // new one, so it goes first.
    if (!replaced.empty() && replaced != path)
        std::remove(replaced.c_str());
    // A recording that cannot be made is said and stopped at once, never run into nothing.
    if (const int error = startRecording(path.c_str())) {
        stopRecording();
        reportWrite(owner, "The Recording could not be Created:", path, error);
    }
}

void endRecording(QWidget* owner)
{
    if (!Recorder.recordStopAuto) {
        if (askQuestion(owner, "Click 'Cancel' to Stop Recording or 'Continue' to Continue Recording",
                        " Stop Recording"))
            return;
    } else {
        clearAutomaticStop();
        if (shellServices.clearAutoDjListFinished)
            shellServices.clearAutoDjListFinished();
    }
    stopRecording();
    refreshRecordings();
    redrawFileLists();
    showMessage(owner, "RECORDING HAS STOPPED", " STOP RECORDING");
}

}  // namespace

void toggleRecording(QWidget* owner)
{
    if (Recorder.recording)
        endRecording(owner);
    else
        beginRecording(owner);
}
