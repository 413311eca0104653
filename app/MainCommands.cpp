// The command table: what each menu item and command number does.
#include "app/MainCommands.h"

#include "app/AboutBox.h"
#include "app/Application.h"
#include "app/AutoDj.h"
#include "app/BackBuffer.h"
#include "app/ContactLinks.h"
#include "app/DeckDisplays.h"
#include "app/FileListCommands.h"
#include "app/FileListRows.h"
#include "app/HelpPopup.h"
#include "app/MainLoop.h"
#include "app/MainWindow.h"
#include "app/PlaylistPanel.h"
#include "app/RefreshMouse.h"
#include "app/SettingsPanel.h"
#include "app/SkinMouse.h"
#include "app/SkinPointer.h"
#include "app/StartupWindows.h"
#include "app/UserGuide.h"
#include "cd/BurnDialog.h"
#include "cd/ImportCdDialog.h"
#include "engine/DeckEffects.h"
#include "engine/DeckLoader.h"
#include "engine/EngineFlags.h"
#include "engine/Recorder.h"
#include "engine/Transport.h"
#include "export/ExportDialog.h"
#include "export/HeadsetSync.h"
#include "export/Maximize.h"
#include "export/SelectionEditor.h"
#include "library/AutoScan.h"
#include "library/DeckLoading.h"
#include "library/Import.h"
#include "library/ImportReport.h"
#include "library/MediaSearch.h"
#include "library/Playlist.h"
#include "library/PlaylistCommands.h"
#include "library/PlaylistDecks.h"
#include "library/PlaylistWindows.h"
#include "library/RecordingCommand.h"
#include "sampler/SamplerPanel.h"
#include "ui/ChooseFiles.h"
#include "ui/FileLists.h"
#include "ui/ImportProgressWindow.h"
#include "ui/Settings.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QDir>
#include <QProcess>
#include <QStandardPaths>
#include <QUrl>
#include <QUrlQuery>

#include <cstdio>

namespace {

void redrawPanel() { RedrawPlaylistPanel(); }

// The entry of the play-list row the last press was on, or -1.
int entryUnderMouse() { return SkinMouse.entryUnderMouse; }

// Regions and loops of the deck menu and the wave display: Deck A over its turntable or
// strip, Deck B otherwise.
DeckId regionDeck()
{
    const int n = HoveredControl;
    return n == 96 || n == 17 ? DeckA : DeckB;
}

// The strip under the mouse (96, 97), or -1.
int stripDeck()
{
    const int n = HoveredControl;
    return n == 96 ? 0 : n == 97 ? 1 : -1;
}

void openMail(const char* subject)
{
    QUrl url(QStringLiteral("mailto:") + QString::fromUtf8(SupportMailAddress));
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("subject"), QString::fromUtf8(subject));
    url.setQuery(query);
    QDesktopServices::openUrl(url);
}

void openExplorer() { QDesktopServices::openUrl(QUrl::fromLocalFile(QDir::homePath())); }

void startVolumeMixer()
{
    const QString mixer = QStandardPaths::findExecutable(QStringLiteral("pavucontrol"));
    if (!mixer.isEmpty())
        QProcess::startDetached(mixer, {});
}

void showBackground(bool shown)
{
    if (!AppWindows.background)
        return;
    if (shown)
        AppWindows.background->show();
    else
        AppWindows.background->hide();
}

void entryProperties()
{
    const int entry = singleSelectedEntry();
    if (entry < 0)
        return;
    SkinMouse.entryUnderMouse = entry;
    showEntryProperties(CommandOwner(), entry);
    redrawPanel();
}

// Add and Insert: the import runs with the busy window up and the main window disabled;
// the files that could not be added are reported afterwards.
void importSongs(bool insert)
{
    if (insert && singleSelectedEntry() < 0)
        return;
    QWidget* owner = CommandOwner();
    PauseSkinInput();
    NotLoadedList.clear();
    // Disabling the window first keeps the busy window, made afterwards, usable.
    if (owner)
        owner->setEnabled(false);
    openImportProgress(owner, 1);
    if (insert)
        insertFilesIntoPlaylist(owner);
    else
        addFilesToPlaylist(owner);
    closeImportProgress();
    if (!NotLoadedList.empty())
        showImportReport(owner);
    redrawPanel();
    if (owner)
        owner->setEnabled(true);
    ResumeSkinInput();
    if (insert)
        AutoScanStopRequest = true;
}

void loadSongOntoDeck(int deck)
{
    PauseSkinInput();
    DeckMenuOpen[deck] = 1;
    const std::string path = chooseFiles(CommandOwner(), false, deck == 0 ? "Load Song onto Deck A" : "Load Song onto Deck B",
                                         Settings.songFolder, "All Media Files", [](const char*, int) {});
    DeckMenuOpen[deck] = 0;
    ResumeSkinInput();
    if (path.empty())
        return;
    decks[deck].fromPlaylist = 0;
    requestDeckLoad(deck, path.c_str());
}

void exportSelection()
{
    const int deck = DeckOfHoveredControl();
    if (deck < 0)
        return;
    const Deck& d = decks[deck];
    if (!d.hasAudio || d.loopStart == 0.0 || d.loopEnd == 0.0)
        return;
    exportDeckSelection(CommandOwner(), DeckId(deck));
}

void burnAudioCd()
{
    std::vector<std::string> recordings;
    for (uint32_t i = 0; i < RecordingsList.count && i < uint32_t(RecordingsListRecord::Capacity); ++i)
        if (RecordingsList.present[i])
            recordings.push_back(std::string(RecordingsList.folder[i]) + RecordingsList.name[i]);
    openBurnAudioCd(CommandOwner(), std::move(recordings));
}

void setLoadCommit(uint32_t mode)
{
    Settings.loadCommitMode = mode;
    Settings.pumpWhileLoading = mode == 0 ? 0 : 1;
    if (mode == 1)
        Settings.pumpInterval = 1024;
    else if (mode == 2)
        Settings.pumpInterval = 65536;
}

void loopSelection()
{
    const DeckId id = regionDeck();
    if (decks[id].loopOn)
        decks[id].loopOn = 0;
    else
        playLoop(id);
}

void selectWholeTrack()
{
    const int deck = stripDeck();
    if (deck < 0)
        return;
    Deck& d = decks[deck];
    d.loopStart = d.startPos.load();
    d.loopEnd = d.endPos.load();
    DrawPositionOverlay(deck);
}

// The recording display: while a recording runs its lamp covers the recordings list; when
// it stops the skin comes back there.
void showRecordingDisplay()
{
    if (BackBuffer.isNull())
        return;
    std::lock_guard lock(BlitLock);
    if (Recorder.recording) {
        DrawPicturePart(BackBuffer, 1000, 13, 407, 156, 194, 13, 407);
        DrawPicture(BackBuffer, 1177, 13, 563);
        MarkForScreen(13, 407, 207, 593);
    } else {
        DrawPicturePart(BackBuffer, 1000, 13, 563, 30, 43, 13, 563);
        // The header strip above the list is 212 wide and 23 high.
        DrawPicturePart(BackBuffer, 1000, 13, 384, 23, 212, 13, 384);
        DrawPicturePart(BackBuffer, 1000, 13, 407, 156, 194, 13, 407);
        MarkForScreen(13, 384, 225, 596);
        DrawRecordingsRows();
    }
}

// Deck commands of the hovered deck (turntable or strip); nothing elsewhere.
template <class Action>
void onHoveredDeck(Action action)
{
    const int deck = DeckOfHoveredControl();
    if (deck >= 0)
        action(DeckId(deck));
}

}  // namespace

int DeckOfHoveredControl()
{
    const int n = HoveredControl;
    if (n == 17 || n == 96)
        return 0;
    if (n == 18 || n == 97)
        return 1;
    return -1;
}

QWidget* CommandOwner() { return TheMainWindow; }

void PauseSkinInput() { SkinInputEnabled = 0; }

void ResumeSkinInput()
{
    // The pass lets the button release that closed the dialog arrive while input is off.
    QCoreApplication::processEvents();
    SkinInputEnabled = 1;
}

std::string HeadsetSyncText(double ms)
{
    char text[64];
    std::snprintf(text, sizeof text, "Headset Sync:  %.0f ms", ms);
    return text;
}

bool RunMainCommand(int id)
{
    DeckMenuOpen[0] = 0;
    DeckMenuOpen[1] = 0;
    QWidget* owner = CommandOwner();
    switch (id) {
    case 777:
        loadPendingPath(0);
        break;
    case 778:
        loadPendingPath(1);
        break;
    case 40001:
        if (TheMainWindow)
            TheMainWindow->close();
        break;
    case 40003:
        ShowAboutBox(owner);
        break;
    case 40009:
        WithSkinInputPaused([owner] { SettingsPanel(owner, showBackground); });
        break;
    case 40016:
        importSongs(false);
        break;
    case 40018: {
        const int entry = entryUnderMouse();
        if (entry < 0 || entry >= PlaylistSlots || !ThePlaylist.entries[entry].scanning)
            entryProperties();
        break;
    }
    case 40023:
        undoPlaylist();
        redrawPanel();
        break;
    case 40030:
        WithSkinInputPaused([owner] { exportSelectedRecording(owner); });
        break;
    case 40036:
        WithSkinInputPaused([owner] { openSamplerPanel(owner); });
        break;
    case 40044:
        onHoveredDeck([](DeckId d) { spinBack(d); });
        break;
    case 40049:
        onHoveredDeck([](DeckId d) { fadeOut(d); });
        break;
    case 40050:
        startAutoCrossFade();
        break;
    case 40051:
        onHoveredDeck([](DeckId d) { spinOut(d); });
        break;
    case 40052:
        onHoveredDeck([](DeckId d) { fadeIn(d); });
        break;
    case 40059:
        loadSelectedPlaylistFile(owner);
        break;
    case 40060:
        showPlaylistFileProperties(owner);
        break;
    case 40063:
    case 40064:
        moveSelectedBy(id == 40063 ? -1 : 1);
        redrawPanel();
        AutoScanStopRequest = true;
        break;
    case 40065:
    case 40066:
        moveSelectedTo(id == 40065 ? 0 : 256);
        redrawPanel();
        AutoScanStopRequest = true;
        break;
    case 40072:
        Settings.autoScanSpeed = 1;
        WithSkinInputPaused([owner] { openMediaSearch(owner); });
        redrawPanel();
        break;
    case 40073:
        deleteSelectedCommand(owner);
        redrawPanel();
        AutoScanStopRequest = true;
        break;
    case 40074:
        deleteAllCommand(owner);
        redrawPanel();
        AutoScanStopRequest = true;
        break;
    case 40075:
        selectAllEntries();
        redrawPanel();
        break;
    case 40076:
        selectNoEntries();
        redrawPanel();
        break;
    case 40077:
        openSortWindow(owner);
        break;
    case 40081:
        deleteSelectedRecordings(owner);
        break;
    case 40082:
        deleteAllRecordings(owner);
        break;
    case 40083:
    case 40084:
        selectAllRecordings(id == 40083);
        break;
    case 40104:
        renameSelectedRecording(owner);
        break;
    case 40192:
        showRecordingProperties(owner);
        break;
    case 40269:
        maximizeSelectedRecording(owner);
        break;
    case 40086:
        WithSkinInputPaused(burnAudioCd);
        break;
    case 40090:
        deleteSelectedPlaylistFiles(owner);
        break;
    case 40091:
        deleteAllPlaylistFiles(owner);
        break;
    case 40092:
    case 40093:
        selectAllPlaylistFiles(id == 40092);
        break;
    case 40101:
        launchSelectedPlaylistFile(owner);
        break;
    case 40094:
        importSongs(true);
        break;
    case 40095:
        ToggleAutoDj();
        break;
    case 40100:
        openMail(ContactSubject);
        break;
    case 40225:
        openMail(BugReportSubject);
        break;
    case 40256:
        openMail(SuggestionSubject);
        break;
    case 40135:
        WithSkinInputPaused(exportSelection);
        break;
    case 40181:
        onHoveredDeck([](DeckId d) { loadSongOntoDeck(int(d)); });
        break;
    case 40182:
        moveSelectedToPositionCommand(owner);
        redrawPanel();
        AutoScanStopRequest = true;
        break;
    case 40197:
        toggleRecording(owner);
        break;
    case 40198:
        WithSkinInputPaused([owner] { openImportAudioCd(owner); });
        break;
    case 40201:
        openExplorer();
        break;
    case 40203:
        autoScanFast(entryUnderMouse());
        break;
    case 40204:
        autoScanSlow(entryUnderMouse());
        break;
    case 40229:
        autoScanOff();
        break;
    case 40210:
    case 40216:
        OpenUserGuide();
        break;
    case 40211:
    case 40212:
        sendSelectedToDeck(id == 40211 ? 0 : 1);
        break;
    case 40217:
        savePlaylistCommand(owner);
        break;
    case 40219:
        savePlaylistAsCommand(owner);
        break;
    case 40220:
        newPlaylistCommand(owner);
        redrawPanel();
        break;
    case 40236:
    case 40237:
    case 40238:
    case 40239:
    case 40240:
        selectRegion(regionDeck(), id - 40235, false);
        break;
    case 40241:
        loopSelection();
        break;
    case 40242: {
        const DeckId deck = regionDeck();
        WithSkinInputPaused([owner, deck] { openSelectionEditor(owner, deck); });
        break;
    }
    case 40244:
        if (stripDeck() >= 0)
            clearLoop(DeckId(stripDeck()));
        break;
    case 40245:
        selectWholeTrack();
        break;
    case 40258:
        setLoadCommit(0);
        break;
    case 40260:
        setLoadCommit(1);
        break;
    case 40262:
        setLoadCommit(2);
        break;
    case 40263:
        onHoveredDeck([](DeckId d) { addDeckTrackToPlaylist(int(d)); });
        redrawPanel();
        break;
    case 40264:
        WithSkinInputPaused([owner] { openHeadsetSync(owner); });
        break;
    case 40268:
        showSelectedEntryInFolder();
        break;
    case 40270:
        armEffectRepeat(currentDeck());
        break;
    case 40271:
        startVolumeMixer();
        break;
    case 40273:
        Settings.pendingBlockBytes = Settings.blockBytes;
        AudioRestartRequested = 1;
        break;
    case 40274:
        Settings.popupHelp = Settings.popupHelp ? 0 : 1;
        if (!Settings.popupHelp)
            CloseHelpPopup();
        break;
    default:
        return false;
    }
    return true;
}

void RemoveMainCommands()
{
    if (MainCommandHandler == &RunMainCommand)
        MainCommandHandler = nullptr;
    if (RecorderDisplayHook == &showRecordingDisplay)
        RecorderDisplayHook = nullptr;
}

void InstallMainCommands()
{
    MainCommandHandler = &RunMainCommand;
    RecorderDisplayHook = &showRecordingDisplay;
    MaximizeAudioFile = &maximizeAudioFile;
    ShowPlaylistProperties = &showSavedPlaylistProperties;
}
