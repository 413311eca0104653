#pragma once
// Headset sync (template 363, " Syncronize USB Headset"): shifts the monitor output against
// the master by -250 .. +250 ms with a slider, and offers a test: the metronome looping
// on Deck A with the cross-fader at Deck A, so that headset and speakers can be matched.
#include "ui/DialogBuilder.h"

#include <string>

class QCheckBox;
class QLabel;
class QSlider;

// The main window's status field for the offset (field 3) and the main window's commands
// belong to the shell (engine/ShellServices.h). Without them the field is not shown and
// the deck commands are carried out on the deck directly.

// "Headset Sync:  12 ms".
std::string headsetStatusText(double offsetMs);

// Sets the headset offset setting, the monitor's offset in bytes (176.4 a millisecond)
// and the main window's status field. Start-up calls it with the saved offset.
void applyHeadsetOffset(double offsetMs);

// Set while the metronome test plays (not saved).
inline bool HeadsetTestRunning = false;

class HeadsetSyncDialog : public TemplateDialog {
public:
    explicit HeadsetSyncDialog(QWidget* owner);

    void sliderMoved(int position);
    void startTest();   // TEST
    void confirm();     // OK: ends a running test, stores "Always Show at Start"

    // The close box (and Escape): writes the settings file and closes; a running test goes
    // on and the check box is not stored.
    void reject() override;

private:
    QSlider* slider_;
    QLabel* label_;
    QCheckBox* atStart_;
};

// Opens the dialog modally ("Sync USB Headset", and at start-up with "Always Show at Start").
void openHeadsetSync(QWidget* owner);
