// Pictures of every dialog of the export subsystem (build folder, screens/), for looking
// at: each must be drawn at its fixed size with its controls inside it.
#include <gtest/gtest.h>

#include "export/ExportDialog.h"
#include "export/HeadsetSync.h"
#include "export/SelectionEditor.h"
#include "tests/export/export_fixture.h"
#include "tests/support/test_home.h"
#include "ui/ExportSettingsDialogs.h"
#include "ui/Settings.h"

#include <QDir>

#include <cmath>
#include <memory>

using namespace exporttest;

namespace {

// Every child control lies inside the dialog.
void expectInside(QWidget& dialog)
{
    // Child geometry is relative to the dialog, so the frame to compare with starts at 0,0 and not
    // at the dialog's place on the screen.
    const QRect all(QPoint(0, 0), dialog.size());
    for (QWidget* child : dialog.findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        // Controls hidden on purpose are skipped, so they may lie outside the dialog.
        if (child->isVisibleTo(&dialog)) {
            EXPECT_TRUE(all.contains(child->geometry()))
                << child->metaObject()->className() << " " << child->property("controlId").toInt();
        }
    }
}

// The checks are EXPECT, not ASSERT, so a failed one still lets the remaining pictures be made.
void shoot(QWidget& dialog, const char* name)
{
    dialog.show();
    expectInside(dialog);
    const QString folder = QStringLiteral(MIXORA_BIN_DIR "/../screens");
    QDir().mkpath(folder);
    const QImage image = dialog.grab().toImage();
    // Holds at a device pixel ratio of 1, since the grabbed image is measured in device pixels.
    EXPECT_EQ(image.size(), dialog.size());
    EXPECT_TRUE(image.save(folder + "/" + name + ".png"));
    dialog.hide();
}

}  // namespace

TEST(Screenshots, EveryDialog)
{
    setDefaultSettings(Settings);
    std::snprintf(Settings.exportFolder, sizeof Settings.exportFolder, "%s", testsupport::testHome().c_str());
    // A beat: a decaying tone every half second.
    std::vector<int16_t> pcm = sine(44100 * 30);
    // Samples are interleaved stereo, so i / 2 is the frame, and 22050 frames are half a second.
    // The gain falls from 1.9 at each beat to about 0.7 after 4000 frames; input peaks must stay
    // within 17245 to fit 16 bits.
    for (size_t i = 0; i < pcm.size(); ++i)
        pcm[i] = int16_t(pcm[i] * std::exp(-double(i / 2 % 22050) / 4000.0) * 1.9);
    LoadedDeck loaded(DeckA, pcm);
    // Deck positions are bytes, 44100 * 4 per second: the selection runs from 8 s to 14 s with the
    // cursor at 10 s.
    loaded.deck.loopStart = 44100.0 * 4 * 8;
    loaded.deck.loopEnd = 44100.0 * 4 * 14;
    loaded.deck.playPos = 44100.0 * 4 * 10;
    // Regions count 10000000 units per second, so this one is also 8 s to 14 s.
    loaded.deck.regions[0].start = 80000000;
    loaded.deck.regions[0].end = 140000000;
    Settings.exportSelectionMode = 1;
    Settings.exportSourceDeck = DeckA;
    std::snprintf(Settings.exportSourceLabel, sizeof Settings.exportSourceLabel, "Deck 1 - Wave Selection");
    // Six seconds in the same units, matching the selection's length.
    Settings.exportDuration = 60000000;

    {
        SelectionEditorDialog editor(nullptr, DeckA);
        // The tick draws the picture and the play cursor, which must be there before the grab.
        editor.tick();
        shoot(editor, "selection-editor");
    }
    {
        ExportAudioDialog dialog(nullptr);
        shoot(dialog, "export-audio");
    }
    {
        WavSettingsDialog dialog(nullptr);
        shoot(dialog, "wav-settings");
    }
    {
        Mp3SettingsDialog dialog(nullptr);
        shoot(dialog, "mp3-settings");
    }
    {
        WmaSettingsDialog dialog(nullptr);
        shoot(dialog, "wma-settings");
    }
    {
        HeadsetSyncDialog dialog(nullptr);
        shoot(dialog, "headset-sync");
    }
}
