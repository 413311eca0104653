#include "app/FileListCommands.h"

#include "engine/Recorder.h"
#include "export/Maximize.h"
#include "library/PlaylistCommands.h"
#include "library/PlaylistDecks.h"
#include "library/PlaylistWindows.h"
#include "ui/FileLists.h"
#include "ui/ImportProgressWindow.h"
#include "ui/TextHelpers.h"
#include "ui/UserDialogs.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QUrl>

#include <cstdio>
#include <fcntl.h>
#include <stdio.h>
#include <string>

namespace {

const char* const InvalidName =
    "Invalid Name, Please enter again making sure that the name contains no invalid characters";

template <int N>
std::string itemPath(const FileList<N>& list, int i)
{
    return std::string(list.folder[i]) + list.name[i];
}

template <int N>
void removeItems(const FileList<N>& list, const std::string& folder, bool selectedOnly)
{
    for (int i = 0; i < N; ++i)
        if (list.present[i] && (!selectedOnly || list.selected[i]))
            std::remove((folder + list.name[i]).c_str());  // a file already gone is no error
}

int singleRecording()
{
    return selectedFileListCount(RecordingsList) == 1 ? firstSelectedFileListItem(RecordingsList) : -1;
}

void refreshRecordingsAndRedraw()
{
    refreshRecordings();
    redrawFileLists();
}

void refreshPlaylistFilesAndRedraw()
{
    refreshPlaylistFiles();
    redrawFileLists();
}

}  // namespace

void playSelectedRecording()
{
    if (Recorder.recording)
        return;
    const int i = singleRecording();
    if (i >= 0)
        QDesktopServices::openUrl(QUrl::fromLocalFile(QString::fromStdString(itemPath(RecordingsList, i))));
}

void deleteSelectedRecordings(QWidget* owner)
{
    if (selectedFileListCount(RecordingsList) == 0)
        return;
    if (!askQuestion(owner, "Are you sure you want to Delete the Selected Recordings?", " Delete Recordings"))
        return;
    removeItems(RecordingsList, recordingsFolder(), true);
    refreshRecordingsAndRedraw();
    showMessage(owner, "The Selected Recordings were Successfully Deleted", "Delete Recordings");
}

void deleteAllRecordings(QWidget* owner)
{
    if (RecordingsList.count == 0)
        return;
    if (!askQuestion(owner, "Are you sure you want to Delete 'ALL' Recordings?", " Delete 'ALL' Recordings"))
        return;
    removeItems(RecordingsList, recordingsFolder(), false);
    refreshRecordingsAndRedraw();
    showMessage(owner, "All Recordings were Successfully Deleted", "Delete 'ALL' Recordings");
}

void selectAllRecordings(bool on)
{
    selectAllFileListItems(RecordingsList, on);
    redrawFileLists();
}

void renameSelectedRecording(QWidget* owner)
{
    const int i = singleRecording();
    if (i < 0)
        return;
    const std::string prompt = std::string("Current Name: ") + trimEndText(RecordingsList.name[i], 4);
    std::string name;
    for (;;) {
        const auto answer = askText(owner, prompt.c_str(), " Rename Recording");
        if (!answer)
            return;
        if (isValidName(answer->c_str())) {
            name = *answer;
            break;
        }
        showMessage(owner, InvalidName, " ERROR");
    }
    const std::string from = itemPath(RecordingsList, i);
    const std::string to = std::string(RecordingsList.folder[i]) + name + ".wav";
    // Linux's rename would replace an existing recording; refusing keeps it, as intended.
    renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE);
    refreshRecordingsAndRedraw();
}

void showRecordingProperties(QWidget* owner)
{
    const int i = singleRecording();
    if (i < 0)
        return;
    const std::string text = std::string("NAME: ") + trimEndText(RecordingsList.name[i], 4) + "\n\n" +
                             "FORMAT: WAV (Uncompressed PCM)\n\n" + "DURATION: " +
                             durationText(RecordingsList.duration[i]);
    showMessage(owner, text.c_str(), " Recording Properties");
}

void maximizeSelectedRecording(QWidget* owner)
{
    const int i = singleRecording();
    if (i < 0)
        return;
    openImportProgress(owner, 1);
    QCoreApplication::processEvents();
    maximizeAudioFile(owner, itemPath(RecordingsList, i).c_str());
    closeImportProgress();
}

void loadSelectedPlaylistFile(QWidget* owner) { loadPlaylistCommand(owner); }

void launchSelectedPlaylistFile(QWidget* owner) { launchSavedPlaylist(owner); }

void deleteSelectedPlaylistFiles(QWidget* owner)
{
    if (selectedFileListCount(SavedPlaylistList) == 0)
        return;
    if (!askQuestion(owner, "Are you sure you want to Delete the Selected Playlists?", " Delete Playlists"))
        return;
    removeItems(SavedPlaylistList, playlistFolder(), true);
    refreshPlaylistFilesAndRedraw();
    showMessage(owner, "The Selected Playlists were Successfully Deleted", "Delete Playlist");
}

void deleteAllPlaylistFiles(QWidget* owner)
{
    if (SavedPlaylistList.count == 0)
        return;
    if (!askQuestion(owner, "Are you sure you want to Delete 'ALL' Playlists?", " Delete 'ALL' Playlists"))
        return;
    removeItems(SavedPlaylistList, playlistFolder(), false);
    refreshPlaylistFilesAndRedraw();
    showMessage(owner, "All Playlists were Successfully Deleted", "Delete 'ALL' Playlists");
}

void selectAllPlaylistFiles(bool on)
{
    selectAllFileListItems(SavedPlaylistList, on);
    redrawFileLists();
}

void showPlaylistFileProperties(QWidget* owner)
{
    if (selectedFileListCount(SavedPlaylistList) != 1)
        return;
    const int i = firstSelectedFileListItem(SavedPlaylistList);
    showSavedPlaylistProperties(owner, itemPath(SavedPlaylistList, i).c_str());
}
