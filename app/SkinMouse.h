#pragma once
// The mouse on the skin, as MainWindow's procedure hands it over: moves, left presses and
// releases, double-clicks and right presses. Dragging moves the sliders, knobs and tone
// arms, scratches the turntables, sets a waveform strip's selection and nudges a deck on
// the beat display; a release drops a dragged row onto another list or a turntable.
//
// The refresh tick does its own share of the press (the start/stop, monitor and
// pitch-sync buttons, the grab offsets of a slider thumb, the first grab of a turntable,
// RefreshMouse.h); the press, drag and release state both sides read is SkinPointer.
// Main thread.
#include "app/SkinControl.h"
#include "engine/Deck.h"
#include "engine/Shared.h"

#include <cstdint>

struct SkinMouseRecord {
    int x = -1, y = -1;                  // position of the last mouse message
    int previousX = -1, previousY = -1;  // position at the previous move
    int originX = 0, originY = 0;        // where the current left press began
    int dropTarget = NoControl;          // the control under the mouse at the last release
    bool ctrlAtPress = false;
    bool pressTaken = false;             // onLeftPress saw this press (cleared at the release)
    int entryUnderMouse = 0;             // first visible entry + pressed row (play-list rows)
    int beatX = 0;                       // the beat display's last x while it is dragged
    // Per deck: 0 loopStart follows the mouse, 1 loopEnd follows, 2 the press was inside
    // the region and nothing follows.
    uint32_t selectionMode[2] = {0, 0};
};
inline SkinMouseRecord SkinMouse;

// Cleared while a command's modal dialog runs, so that the skin ignores drags meanwhile.
inline Shared<uint32_t> SkinInputEnabled{1};

// Where the strips lie: x 0 to 348 for Deck A (96), 581 to 930 for Deck B (97).
inline constexpr int StripStartX[2] = {0, 581};
inline constexpr int StripEndX[2] = {348, 930};

// The position under strip x of a deck, and the strip x of a position.
double stripPosition(DeckId id, int x);
double stripX(DeckId id, double position);

void onMouseMove(int x, int y, bool leftHeld);
void onLeftPress(int x, int y, bool ctrlHeld);
void onLeftRelease(int x, int y);
void onDoubleClick(int x, int y);
void onRightPress(int x, int y);

// One drag step of control n at the current mouse position.
void dragControl(int n);

// The deck and mixer follow control n's value.
void applyControlValue(int n);

// A fresh mouse state (start of a run, tests).
void resetSkinMouse();
