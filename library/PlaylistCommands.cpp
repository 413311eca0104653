#include "library/PlaylistCommands.h"

#include "library/AutoScan.h"
#include "library/Import.h"
#include "library/MediaPool.h"
#include "library/Playlist.h"
#include "library/PlaylistFile.h"
#include "ui/ChooseFiles.h"
#include "ui/FileLists.h"
#include "ui/Settings.h"
#include "ui/TextHelpers.h"
#include "ui/UserDialogs.h"
#include "ui/WriteFailures.h"

#include <QDesktopServices>
#include <QString>
#include <QUrl>

#include <cstdlib>
#include <cstring>
#include <string>

namespace {

bool sameNameIgnoringCase(const char* a, const char* b)
{
    return QString::fromUtf8(a).compare(QString::fromUtf8(b), Qt::CaseInsensitive) == 0;
}

void addFiles(QWidget* owner, const char* title)
{
    selectNoEntries();
    ImportBusy = true;
    chooseFiles(owner, true, title, Settings.songFolder,
                [](const char* path, int n) { importFile(path, n); });
    ImportBusy = false;
}

// Marks as current, in the saved play-lists list, the file the play list was loaded from.
void markCurrentPlaylistFile()
{
    const std::string current = PlaylistFilePath.substr(PlaylistFilePath.rfind('/') + 1);
    for (uint32_t i = 0; i < SavedPlaylistList.count && i < uint32_t(SavedPlaylistListRecord::Capacity); ++i)
        SavedPlaylistList.selected[i] = sameNameIgnoringCase(SavedPlaylistList.name[i], current.c_str()) ? 1 : 0;
}

}  // namespace

void newPlaylistCommand(QWidget* owner)
{
    if (PlaylistModified &&
        !askQuestion(owner, "The Changes in Your Current Playlist, Will be Lost\n\nDo You Wish to Continue?",
                     " New Playlist"))
        return;
    clearPlaylist();
    restartAutoScanWalk();
}

void addFilesToPlaylist(QWidget* owner) { addFiles(owner, "Add Songs to the Playlist"); }

void insertFilesIntoPlaylist(QWidget* owner)
{
    const int at = singleSelectedEntry();
    if (at < 0)
        return;
    addFiles(owner, "Insert Songs into the Playlist");
    moveSelectedTo(at);
}

void showSelectedEntryInFolder()
{
    const int at = singleSelectedEntry();
    if (at < 0)
        return;
    QDesktopServices::openUrl(QUrl::fromLocalFile(QString::fromUtf8(folderOfPath(ThePlaylist.entries[at].path))));
}

void moveSelectedToPositionCommand(QWidget* owner)
{
    for (;;) {
        const auto answer = askText(owner, "Enter The New Position to Move the Selected Items To:\n\n(Enter 1-256)",
                                    " Move Selected Items To Position");
        if (!answer)
            return;
        const long n = std::strtol(answer->c_str(), nullptr, 10);
        if (n >= 1 && n <= PlaylistSlots) {
            moveSelectedTo(int(n - 1));
            return;
        }
    }
}

void deleteSelectedCommand(QWidget* owner)
{
    if (selectedPresentCount() == 0)
        return;
    if (!askQuestion(owner, "Do you wish to Delete the\nSelected Items from the Playlist?", " Delete From Playlist"))
        return;
    deleteSelectedEntries();
}

void deleteAllCommand(QWidget* owner)
{
    selectAllEntries();
    deleteSelectedCommand(owner);
}

void savePlaylistCommand(QWidget* owner)
{
    std::string target;
    if (!PlaylistFileKnown) {
        // An invalid name is simply asked for again.
        const auto name = askValidName(owner, "Enter A New Name For Your Playlist:", " Save Playlist", nullptr);
        if (!name)
            return;
        const std::string fileName = *name + ".mxp";
        for (uint32_t i = 0; i < SavedPlaylistList.count && i < uint32_t(SavedPlaylistListRecord::Capacity); ++i) {
            if (!SavedPlaylistList.present[i] || !sameNameIgnoringCase(SavedPlaylistList.name[i], fileName.c_str()))
                continue;
            const std::string question = fileName + "\n\nAlready Exists.\n\nDo You Wish To Overwrite?";
            if (!askQuestion(owner, question.c_str(), " Confirm Overwrite"))
                return;
            break;
        }
        target = playlistFolder() + fileName;
    } else {
        target = PlaylistFilePath;
        if (PlaylistModified && !askQuestion(owner, "Save Changes?", " Confirm Save"))
            return;
    }
    if (!reportWrite(owner, PlaylistSaveFailure, target, writePlaylistFile(target, ThePlaylist)))
        return;
    PlaylistModified = false;
    refreshPlaylistFiles();
    markCurrentPlaylistFile();
    redrawFileLists();
    showMessage(owner, "\n\n      Playlist Saved Successful", " Save Playlist");
}

void savePlaylistAsCommand(QWidget* owner)
{
    const bool known = PlaylistFileKnown;
    PlaylistFileKnown = false;
    savePlaylistCommand(owner);
    PlaylistFileKnown = known;
}

bool loadPlaylistCommand(QWidget* owner)
{
    if (PlaylistModified && ThePlaylist.count > 0 &&
        !askQuestion(owner, "The Changes in Your Current Playlist Will Be Lost\n\nDo You Wish To Proceed?",
                     " Load Playlist"))
        return false;
    if (selectedFileListCount(SavedPlaylistList) != 1)
        return false;
    const int item = firstSelectedFileListItem(SavedPlaylistList);
    const std::string path = playlistFolder() + SavedPlaylistList.name[item];
    if (!readPlaylistFile(path, ThePlaylist))
        return false;
    setCurrentPlaylistFile(path);
    PlaylistModified = false;
    selectNoEntries();
    ThePlaylist.topRow = 0;
    restartAutoScanWalk();
    redrawPlaylist();
    for (const PlaylistEntry& e : ThePlaylist.entries)
        if (e.present == 1 && !findPoolRecord(e.path))
            appendPoolRecord(poolRecordFromEntry(e));
    return true;
}
