#pragma once
// What the skin knows about the mouse: the hovered control and the press and drag state
// that the hit test and the hover behaviour depend on. The mouse handling on the main
// thread and the refresh tick's polling fill these in; the skin only reads them (and
// keeps HoveredControl).
#include "app/SkinControl.h"
#include "engine/Shared.h"

#include <cstdint>

struct SkinPointerState {
    Shared<uint32_t> leftButtonDown;   // the left button is held
    Shared<uint32_t> rightButtonDown;  // the right button is held
    Shared<uint32_t> pressing;         // a left press began on the skin and is not released
    Shared<int32_t> pressedControl{NoControl};  // the control the press began on
    Shared<uint32_t> valueDrag;        // a slider, knob or tone arm is being dragged
    Shared<uint32_t> turntableHeld;    // 0 none, 1 Deck A, 2 Deck B
};

inline SkinPointerState SkinPointer;

// The control under the mouse as the last hit test found it (100: none).
inline Shared<int32_t> HoveredControl{NoControl};

inline bool anyButtonDown() { return SkinPointer.leftButtonDown || SkinPointer.rightButtonDown; }

// A play-list row (19 to 27) is being dragged.
inline bool draggingPlaylistRow()
{
    const int pressed = SkinPointer.pressedControl;
    return SkinPointer.pressing && isPlaylistRow(pressed);
}
