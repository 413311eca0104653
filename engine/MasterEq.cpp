#include "engine/MasterEq.h"

void masterEq(MasterEqState& s, double bass, double mid, double treble, double& left,
              double& right)
{
    MasterEqLanes lanes = lanesOf(s);
    const Stereo y = masterEqStep(lanes, bass, mid, treble, Stereo{left, right});
    storeLanes(s, lanes);
    left = y[0];
    right = y[1];
}
