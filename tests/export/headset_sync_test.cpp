// Headset sync: the slider's offset in milliseconds and monitor bytes, the label and the
// status field, OK and the close box, and the metronome test on Deck A.
#include <gtest/gtest.h>

#include "engine/MixerState.h"
#include "engine/ProgramFolder.h"
#include "engine/ShellServices.h"
#include "export/HeadsetSync.h"
#include "tests/export/export_fixture.h"
#include "tests/support/test_home.h"
#include "ui/Settings.h"

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QSlider>

#include <filesystem>

using namespace exporttest;

namespace {

std::string statusField;
// Keeps the text of status field 3, where the offset is shown, and ignores the other fields.
void showStatus(int field, const char* text)
{
    if (field == 3)
        statusField = text;
}

// The dialog works directly on Settings, the mixer and Deck A, all of them global, so they are put
// back to defaults before each test and Deck A is reset again afterwards.
class HeadsetSyncTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        setDefaultSettings(Settings);
        resetEngineToDefaults();
        shellServices.showStatusText = showStatus;
        HeadsetTestRunning = false;
    }
    void TearDown() override
    {
        shellServices.showStatusText = nullptr;
        resetDeck(decks[DeckA], DeckA);
    }
};

}  // namespace

// The slider runs from 0 to 500 with zero offset at 250, so the offset is the position minus 250.
// A millisecond of 44100 Hz 16-bit stereo is 176.4 bytes: position 260 gives 10 ms and 1764 bytes.
TEST_F(HeadsetSyncTest, SliderSetsTheOffset)
{
    HeadsetSyncDialog dialog(nullptr);
    auto* slider = controlById<QSlider>(&dialog, 1047);
    EXPECT_EQ(slider->value(), 250);
    struct Case {
        int position;
        double ms, bytes;
        const char* label;
        const char* status;
    } cases[] = {
        {0, -250, -44100, "Headphone / Speaker Offset:       -250  Ms", "Headset Sync:  -250 ms"},
        {500, 250, 44100, "Headphone / Speaker Offset:       250  Ms", "Headset Sync:  250 ms"},
        {260, 10, 1764, "Headphone / Speaker Offset:       10  Ms", "Headset Sync:  10 ms"},
    };
    for (const Case& c : cases) {
        // Each position differs from the one before, starting from 250, because a QSlider set to
        // its present value sends no change signal.
        slider->setValue(c.position);
        EXPECT_EQ(Settings.headsetSyncMs, c.ms);
        EXPECT_NEAR(mixer.monitorOffset.load(), c.bytes, 1e-9);
        EXPECT_EQ(controlById<QLabel>(&dialog, 1048)->text().toStdString(), c.label);
        EXPECT_EQ(statusField, c.status);
    }
}

TEST_F(HeadsetSyncTest, OkStoresTheCheckBoxAndTheCloseBoxWritesTheSettings)
{
    {
        HeadsetSyncDialog dialog(nullptr);
        controlById<QCheckBox>(&dialog, 1050)->setChecked(true);
        controlById<QPushButton>(&dialog, 1)->click();
        EXPECT_EQ(dialog.result(), 1);
    }
    EXPECT_EQ(Settings.headsetSyncAtStart, 1u);
    // Ending a metronome test sets this to 1, so 0 shows that OK without a test leaves the deck
    // alone.
    EXPECT_EQ(decks[DeckA].ended.load(), 0u);  // no test ran: Deck A untouched

    const auto file = std::filesystem::path(programFolder()) / "settings.dat";
    // Removed first, so that its existence below proves a new write.
    std::filesystem::remove(file);
    {
        HeadsetSyncDialog dialog(nullptr);
        controlById<QCheckBox>(&dialog, 1050)->setChecked(false);
        dialog.reject();
    }
    // The cleared check box is dropped, since only OK stores it, yet the settings file is still
    // written.
    EXPECT_EQ(Settings.headsetSyncAtStart, 1u);
    EXPECT_TRUE(std::filesystem::exists(file));
}

TEST_F(HeadsetSyncTest, TestLoopsTheMetronomeOnDeckA)
{
    // The test button plays this file from the program folder, so it has to exist before the
    // click.
    writeWav(programFolder() + "Sync Metronome.wav", 44100, 16, 2, bytesOf(sine(44100)));
    // Away from the end position, so the 0.0 below must come from the test, which turns the cross
    // fader fully to Deck A.
    setCrossFader(0.7);
    HeadsetSyncDialog dialog(nullptr);
    controlById<QPushButton>(&dialog, 2)->click();
    const Deck& deck = decks[DeckA];
    EXPECT_TRUE(HeadsetTestRunning);
    EXPECT_EQ(mixer.crossFader.load(), 0.0);
    EXPECT_NEAR(mixer.crossGainB.load(), 0.0, 1e-12);
    ASSERT_EQ(deck.hasAudio.load(), 1u);
    // The loop spans the whole file, so the metronome repeats without a gap in the selection.
    EXPECT_EQ(deck.loopStart.load(), deck.startPos.load());
    EXPECT_EQ(deck.loopEnd.load(), deck.endPos.load());
    char loaded[kDeckPathBytes];
    readDeckPath(deck, loaded);
    EXPECT_EQ(std::string(loaded), programFolder() + "Sync Metronome.wav");

    // OK also ends the running test: the deck is marked as ended and its loop is switched off.
    controlById<QPushButton>(&dialog, 1)->click();
    EXPECT_FALSE(HeadsetTestRunning);
    EXPECT_EQ(deck.ended.load(), 1u);
    EXPECT_EQ(deck.loopEnd.load(), 0.0);  // the selection is cleared
    EXPECT_EQ(deck.loopOn.load(), 0u);
}
