#pragma once
// The engine flags: set by the application shell, read by the audio threads.
#include "engine/Shared.h"

#include <cstdint>

// The program is closing. While it (or AudioRestartRequested) is set the render and the
// monitor render output silence and the aux-in input is not stored. Stays set.
inline Shared<uint32_t> ExitRequested;

// The audio hardware settings changed: the devices must be closed and opened again.
// Cleared by the shell once the devices are reopened.
inline Shared<uint32_t> AudioRestartRequested;

// closeAudio sets it when all devices are closed after one of the two requests.
inline Shared<uint32_t> AudioClosedAck;

// True while the audio threads must output silence.
inline bool audioSilenced()
{
    return ExitRequested.load() != 0 || AudioRestartRequested.load() != 0;
}
