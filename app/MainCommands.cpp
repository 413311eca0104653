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
#include "app/MixRenderWindow.h"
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
#include "engine/ShellServices.h"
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
    return n == Skin::WaveStripA || n == Skin::TurntableA ? DeckA : DeckB;
}

// The strip under the mouse (96, 97), or -1.
int stripDeck()
{
    const int n = HoveredControl;
    return n == Skin::WaveStripA ? 0 : n == Skin::WaveStripB ? 1 : -1;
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
                                         Settings.songFolder, [](const char*, int) {});
    DeckMenuOpen[deck] = 0;
    ResumeSkinInput();
    if (path.empty())
        return;
    setDeckNotFromPlaylist(DeckId(deck));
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
    copySettingsToEngine(Settings);
}

void loopSelection()
{
    const DeckId id = regionDeck();
    if (decks[id].loopOn)
        stopLoop(id);
    else
        playLoop(id);
}

void selectWholeTrackOfStrip()
{
    const int deck = stripDeck();
    if (deck < 0)
        return;
    selectWholeTrack(DeckId(deck));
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

void entryPropertiesUnlessScanning()
{
    const int entry = entryUnderMouse();
    if (entry < 0 || entry >= PlaylistSlots || !ThePlaylist.entries[entry].scanning)
        entryProperties();
}

void searchMedia()
{
    Settings.autoScanSpeed = 1;
    WithSkinInputPaused([] { openMediaSearch(CommandOwner()); });
    redrawPanel();
}

void editSelection()
{
    const DeckId deck = regionDeck();
    WithSkinInputPaused([deck] { openSelectionEditor(CommandOwner(), deck); });
}

void restartAudio()
{
    Settings.pendingBlockBytes = Settings.blockBytes;
    AudioRestartRequested = 1;
}

void togglePopupHelp()
{
    Settings.popupHelp = Settings.popupHelp ? 0 : 1;
    if (!Settings.popupHelp)
        CloseHelpPopup();
}

// Deck commands of the hovered deck (turntable or strip); nothing elsewhere.
template <class Action>
void onHoveredDeck(Action action)
{
    const int deck = DeckOfHoveredControl();
    if (deck >= 0)
        action(DeckId(deck));
}

void addHoveredDeckTrackToPlaylist()
{
    onHoveredDeck([](DeckId d) { addDeckTrackToPlaylist(int(d)); });
    redrawPanel();
}

}  // namespace

int DeckOfHoveredControl()
{
    const int n = HoveredControl;
    if (n == Skin::TurntableA || n == Skin::WaveStripA)
        return 0;
    if (n == Skin::TurntableB || n == Skin::WaveStripB)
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

namespace {

// A play-list edit that moves or removes entries: the panel shows it and a running scan
// starts over.
void afterListEdit()
{
    redrawPanel();
    AutoScanStopRequest = true;
}

struct CommandRow {
    Command command;
    void (*run)();
};

// The command table: one row per command number.
const CommandRow CommandTable[] = {
    {Command::LoadParkedDeckA, [] { loadPendingPath(0); }},
    {Command::LoadParkedDeckB, [] { loadPendingPath(1); }},
    {Command::Exit, [] { if (TheMainWindow) TheMainWindow->close(); }},
    {Command::RenderAutoDjMix, [] { openMixRenderWindow(CommandOwner()); }},
    {Command::About, [] { ShowAboutBox(CommandOwner()); }},
    {Command::Settings, [] { WithSkinInputPaused([] { SettingsPanel(CommandOwner(), showBackground); }); }},
    {Command::AddSongs, [] { importSongs(false); }},
    {Command::EntryProperties, entryPropertiesUnlessScanning},
    {Command::UndoPlaylist, [] { undoPlaylist(); redrawPanel(); }},
    {Command::ExportRecording, [] { WithSkinInputPaused([] { exportSelectedRecording(CommandOwner()); }); }},
    {Command::Sampler, [] { WithSkinInputPaused([] { openSamplerPanel(CommandOwner()); }); }},
    {Command::Spinback, [] { onHoveredDeck(spinBack); }},
    {Command::FadeOut, [] { onHoveredDeck(fadeOut); }},
    {Command::CrossFade, startAutoCrossFade},
    {Command::Spinout, [] { onHoveredDeck(spinOut); }},
    {Command::FadeIn, [] { onHoveredDeck(fadeIn); }},
    {Command::LoadPlaylistFile, [] { loadSelectedPlaylistFile(CommandOwner()); }},
    {Command::PlaylistFileProperties, [] { showPlaylistFileProperties(CommandOwner()); }},
    {Command::MoveUp, [] { moveSelectedBy(-1); afterListEdit(); }},
    {Command::MoveDown, [] { moveSelectedBy(1); afterListEdit(); }},
    {Command::MoveToTop, [] { moveSelectedTo(0); afterListEdit(); }},
    {Command::MoveToBottom, [] { moveSelectedTo(256); afterListEdit(); }},
    {Command::Search, searchMedia},
    {Command::DeleteEntries, [] { deleteSelectedCommand(CommandOwner()); afterListEdit(); }},
    {Command::DeleteAllEntries, [] { deleteAllCommand(CommandOwner()); afterListEdit(); }},
    {Command::SelectAllEntries, [] { selectAllEntries(); redrawPanel(); }},
    {Command::SelectNoEntries, [] { selectNoEntries(); redrawPanel(); }},
    {Command::Sort, [] { openSortWindow(CommandOwner()); }},
    {Command::DeleteRecordings, [] { deleteSelectedRecordings(CommandOwner()); }},
    {Command::DeleteAllRecordings, [] { deleteAllRecordings(CommandOwner()); }},
    {Command::SelectAllRecordings, [] { selectAllRecordings(true); }},
    {Command::SelectNoRecordings, [] { selectAllRecordings(false); }},
    {Command::RenameRecording, [] { renameSelectedRecording(CommandOwner()); }},
    {Command::RecordingProperties, [] { showRecordingProperties(CommandOwner()); }},
    {Command::MaximizeRecording, [] { maximizeSelectedRecording(CommandOwner()); }},
    {Command::BurnAudioCd, [] { WithSkinInputPaused(burnAudioCd); }},
    {Command::DeletePlaylistFiles, [] { deleteSelectedPlaylistFiles(CommandOwner()); }},
    {Command::DeleteAllPlaylistFiles, [] { deleteAllPlaylistFiles(CommandOwner()); }},
    {Command::SelectAllPlaylistFiles, [] { selectAllPlaylistFiles(true); }},
    {Command::SelectNoPlaylistFiles, [] { selectAllPlaylistFiles(false); }},
    {Command::LaunchPlaylistFile, [] { launchSelectedPlaylistFile(CommandOwner()); }},
    {Command::InsertSongs, [] { importSongs(true); }},
    {Command::AutoDj, ToggleAutoDj},
    {Command::ContactUs, [] { openMail(ContactSubject); }},
    {Command::ReportBugs, [] { openMail(BugReportSubject); }},
    {Command::SubmitSuggestions, [] { openMail(SuggestionSubject); }},
    {Command::ExportSelection, [] { WithSkinInputPaused(exportSelection); }},
    {Command::LoadOntoDeck, [] { onHoveredDeck([](DeckId d) { loadSongOntoDeck(int(d)); }); }},
    {Command::MoveToPosition, [] { moveSelectedToPositionCommand(CommandOwner()); afterListEdit(); }},
    {Command::Record, [] { toggleRecording(CommandOwner()); }},
    {Command::ImportAudioCd, [] { WithSkinInputPaused([] { openImportAudioCd(CommandOwner()); }); }},
    {Command::Explorer, openExplorer},
    {Command::AutoScanFast, [] { autoScanFast(entryUnderMouse()); }},
    {Command::AutoScanSlow, [] { autoScanSlow(entryUnderMouse()); }},
    {Command::AutoScanOff, autoScanOff},
    {Command::UserGuide, OpenUserGuide},
    {Command::Website, OpenUserGuide},
    {Command::SendToDeckA, [] { sendSelectedToDeck(0); }},
    {Command::SendToDeckB, [] { sendSelectedToDeck(1); }},
    {Command::SavePlaylist, [] { savePlaylistCommand(CommandOwner()); }},
    {Command::SavePlaylistAs, [] { savePlaylistAsCommand(CommandOwner()); }},
    {Command::NewPlaylist, [] { newPlaylistCommand(CommandOwner()); redrawPanel(); }},
    {Command::Region1, [] { selectRegion(regionDeck(), 1, false); }},
    {Command::Region2, [] { selectRegion(regionDeck(), 2, false); }},
    {Command::Region3, [] { selectRegion(regionDeck(), 3, false); }},
    {Command::Region4, [] { selectRegion(regionDeck(), 4, false); }},
    {Command::Region5, [] { selectRegion(regionDeck(), 5, false); }},
    {Command::LoopSelection, loopSelection},
    {Command::EditSelection, editSelection},
    {Command::ClearSelection, [] { if (stripDeck() >= 0) clearLoop(DeckId(stripDeck())); }},
    {Command::SelectWholeTrack, selectWholeTrackOfStrip},
    {Command::LoadCommitMaximum, [] { setLoadCommit(0); }},
    {Command::LoadCommitMedium, [] { setLoadCommit(1); }},
    {Command::LoadCommitAuto, [] { setLoadCommit(2); }},
    {Command::AddDeckTrackToPlaylist, addHoveredDeckTrackToPlaylist},
    {Command::HeadsetSync, [] { WithSkinInputPaused([] { openHeadsetSync(CommandOwner()); }); }},
    {Command::GotoEntry, showSelectedEntryInFolder},
    {Command::MatrixEffect, [] { armEffectRepeat(currentDeck()); }},
    {Command::VolumeMixer, startVolumeMixer},
    {Command::RestartAudio, restartAudio},
    {Command::PopupHelp, togglePopupHelp},
};

}  // namespace

bool RunMainCommand(Command command)
{
    DeckMenuOpen[0] = 0;
    DeckMenuOpen[1] = 0;
    for (const CommandRow& row : CommandTable) {
        if (row.command == command) {
            row.run();
            return true;
        }
    }
    return false;
}

void RemoveMainCommands()
{
    if (MainCommandHandler == &RunMainCommand)
        MainCommandHandler = nullptr;
    if (shellServices.showRecordingDisplay == &showRecordingDisplay)
        shellServices.showRecordingDisplay = nullptr;
}

void InstallMainCommands()
{
    MainCommandHandler = &RunMainCommand;
    shellServices.showRecordingDisplay = &showRecordingDisplay;
}
