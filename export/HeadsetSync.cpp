/*
 * Lets the user shift the headphone output against the speakers and judge the result by ear. Each
 * slider move goes through applyHeadsetOffset(), which updates the setting, the engine and the
 * shell's status field together. The test loops a metronome on Deck A, and HeadsetTestRunning
 * tells confirm() that there is a test to end. Deck commands go to the shell when it is bound and
 * otherwise straight to the deck.
 */
#include "export/HeadsetSync.h"

#include "engine/Deck.h"
#include "engine/DeckLoader.h"
#include "engine/MixerState.h"
#include "engine/ProgramFolder.h"
#include "engine/ShellServices.h"
#include "engine/Transport.h"
#include "ui/Command.h"
#include "ui/Settings.h"

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QSlider>

#include <cmath>
#include <cstdio>

namespace {

// The conversion to int drops the fraction towards zero, so -12.7 is shown as -12.
std::string offsetLabel(double offsetMs)
{
    char text[96];
    std::snprintf(text, sizeof text, "Headphone / Speaker Offset:       %d  Ms", int(offsetMs));
    return text;
}

// The shell's command, or the same change made on the deck when no shell is bound.
void deckCommand(Command command)
{
    if (shellServices.deckCommand) {
        shellServices.deckCommand(DeckA, command);
        return;
    }
    if (command == Command::SelectWholeTrack) {
        selectWholeTrack(DeckA);
    } else if (command == Command::LoopSelection) {
        // This command is a switch: a loop that is already on is stopped.
        if (decks[DeckA].loopOn.load())
            stopLoop(DeckA);
        else
            playLoop(DeckA);
    } else if (command == Command::ClearSelection) {
        clearLoop(DeckA);
    }
}

}  // namespace

std::string headsetStatusText(double offsetMs)
{
    char text[64];
    std::snprintf(text, sizeof text, "Headset Sync:  %d ms", int(offsetMs));
    return text;
}

void applyHeadsetOffset(double offsetMs)
{
    Settings.headsetSyncMs = offsetMs;
    setHeadsetOffset(offsetMs);
    if (shellServices.showStatusText)
        shellServices.showStatusText(3, headsetStatusText(offsetMs).c_str());
}

HeadsetSyncDialog::HeadsetSyncDialog(QWidget* owner)
    : TemplateDialog(owner, 363, {244, 118}, " Syncronize USB Headset")
{
    DialogBuilder form(this);
    QLabel* text = form.text(1028,
                             "If you are using a USB Headset and need to Syncronize it to your Speakers, please adjust "
                             "the slider so that the sound from the Headset is in perfect Sync (time) with the sound "
                             "from your Speakers",
                             {10, 8, 224, 34});
    text->setWordWrap(true);
    slider_ = form.place(new QSlider(Qt::Horizontal), 1047, {10, 46, 224, 16});
    // A slider position is the offset plus 250, so 0 to 500 stands for -250 to +250 ms.
    slider_->setRange(0, 500);
    slider_->setPageStep(10);
    slider_->setTickPosition(QSlider::TicksBelow);
    slider_->setTickInterval(50);
    label_ = form.text(1048, "", {10, 66, 224, 10});
    atStart_ = form.check(1050, "Always Show at Start", {10, 80, 120, 12});
    auto* test = form.button(2, "TEST", {130, 98, 50, 14});
    auto* ok = form.button(1, "OK", {184, 98, 50, 14});
    ok->setDefault(true);

    const double offset = Settings.headsetSyncMs;
    label_->setText(QString::fromStdString(offsetLabel(offset)));
    // An offset of -12 puts the slider at 238. The value is set before valueChanged is connected,
    // so opening the dialog does not apply the offset again.
    slider_->setValue(int(std::trunc(offset + 250.0)));
    atStart_->setChecked(Settings.headsetSyncAtStart != 0);
    slider_->setFocus();

    connect(slider_, &QSlider::valueChanged, this, [this](int position) { sliderMoved(position); });
    connect(test, &QPushButton::clicked, this, [this] { startTest(); });
    connect(ok, &QPushButton::clicked, this, [this] { confirm(); });
}

void HeadsetSyncDialog::sliderMoved(int position)
{
    // The reverse of the constructor's sum: position 262 means +12 ms.
    const double offset = double(position) - 250.0;
    applyHeadsetOffset(offset);
    label_->setText(QString::fromStdString(offsetLabel(offset)));
}

void HeadsetSyncDialog::startTest()
{
    setCrossFader(0.0);
    // The shell is told separately, as the call above is made on the mixer directly.
    if (shellServices.controlChanged)
        shellServices.controlChanged(36, 0.0);
    setDeckNotFromPlaylist(DeckA);
    loadOntoDeck(DeckA, (programFolder() + "Sync Metronome.wav").c_str());
    // The selection has to exist before the loop command, which plays what is selected.
    deckCommand(Command::SelectWholeTrack);
    deckCommand(Command::LoopSelection);
    // Left set if the dialog is closed by reject(), so an OK in a later dialog still ends the
    // test.
    HeadsetTestRunning = true;
}

void HeadsetSyncDialog::confirm()
{
    if (HeadsetTestRunning) {
        // Ending the deck and clearing its selection happens only for a running test, so a plain
        // OK leaves Deck A's own track alone.
        HeadsetTestRunning = false;
        setDeckEnded(DeckA, true);
        deckCommand(Command::ClearSelection);
    }
    // Changes the setting in memory; the settings file is written in reject(), which done(1) does
    // not call.
    Settings.headsetSyncAtStart = atStart_->isChecked() ? 1 : 0;
    done(1);
}

void HeadsetSyncDialog::reject()
{
    storeSettings();
    TemplateDialog::reject();
}

void openHeadsetSync(QWidget* owner)
{
    HeadsetSyncDialog dialog(owner);
    dialog.exec();
}
