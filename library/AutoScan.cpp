// BPM AutoScan: one step per tick of the scan timer, never more than a few slices of audio.
#include "library/AutoScan.h"

void restartAutoScanWalk()
{
    AutoScanStopRequest = true;
    AutoScanPosition = 0;
}
