#include "app/FileDrops.h"

#include "app/HitTest.h"
#include "app/MainCommands.h"
#include "app/PlaylistPanel.h"
#include "app/SkinControl.h"
#include "engine/Deck.h"
#include "library/DeckLoading.h"
#include "library/Import.h"
#include "library/ImportReport.h"
#include "library/Playlist.h"
#include "ui/ImportProgressWindow.h"

#include <QWidget>

namespace {

void dropOnDeck(int deck, const std::vector<std::string>& paths)
{
    if (paths.size() != 1)
        return;
    setDeckNotFromPlaylist(DeckId(deck));
    requestDeckLoad(deck, paths.front().c_str());
}

}  // namespace

void addDroppedFilesToPlaylist(const std::vector<std::string>& paths)
{
    QWidget* owner = commandOwner();
    NotLoadedList.clear();
    selectNoEntries();
    // Disabled first: the busy window made afterwards stays usable.
    if (owner)
        owner->setEnabled(false);
    ImportProgressWindow* busy = openImportProgress(owner, int(paths.size()));
    ImportBusy = true;
    for (size_t i = 0; i < paths.size(); ++i) {
        if (busy && busy->cancelRequested)
            break;
        importFile(paths[i].c_str(), int(i));
    }
    closeImportProgress();
    ImportBusy = false;
    if (!NotLoadedList.empty())
        showImportReport(owner);
    redrawPlaylistPanel();
    if (owner)
        owner->setEnabled(true);
}

void dropFilesOnSkin(int x, int y, const std::vector<std::string>& paths)
{
    if (paths.empty())
        return;
    const int n = hitTest(x, y);
    if (n == Skin::TurntableA || n == Skin::WaveStripA)
        dropOnDeck(0, paths);
    else if (n == Skin::TurntableB || n == Skin::WaveStripB)
        dropOnDeck(1, paths);
    else if (isPlaylistRow(n))
        addDroppedFilesToPlaylist(paths);
}
