#pragma once
// The main window's keys: the sampler triggers F1 to F8 first, then Ctrl+Z and Ctrl+A,
// then the plain key's action (a key not in the map does nothing). Keys are Qt key codes;
// a shifted key acts as its unshifted key, as the physical key does. Main thread.
#include <Qt>

void onKeyDown(int key, Qt::KeyboardModifiers modifiers);

// The nudge keys ('.' faster, ',' slower) act while they are held; their release ends it.
// Auto-repeated presses and releases are ignored.
void onKeyUp(int key);

// The headset delay is kept within these milliseconds.
inline constexpr double HeadsetDelayLimitMs = 250.0;
