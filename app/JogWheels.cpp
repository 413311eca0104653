#include "app/JogWheels.h"

#include "engine/Transport.h"

#include <cmath>

namespace {

double wheelAngle[2] = {0.0, 0.0};

uint32_t bit(DeckId id) { return id == DeckA ? 1u : 2u; }

}  // namespace

void touchJogWheel(DeckId id, bool down)
{
    if (down) {
        JogWheelHeld = JogWheelHeld | bit(id);
        wheelAngle[id] = 0.0;
        grabPlatter(id, 0.0);
    } else if (JogWheelHeld & bit(id)) {
        JogWheelHeld = JogWheelHeld & ~bit(id);
        releasePlatter();
    }
}

void turnJogWheel(DeckId id, double degrees)
{
    if (!(JogWheelHeld & bit(id)))
        return;
    wheelAngle[id] = std::fmod(wheelAngle[id] + degrees + 360.0, 360.0);
    movePlatter(id, wheelAngle[id]);
}
