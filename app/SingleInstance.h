#pragma once
// The single-instance guard: one running copy of the program per machine. The guard is an
// abstract-namespace Unix socket bound to the instance name; the kernel releases the name
// when the process ends, however it ends, so a crashed copy never blocks the next start.

// The name every copy binds.
inline constexpr const char* InstanceMutexName = "MIXORA2V0-088FA840-B10D-11D3-BC36-006067709674";

// Takes the name. Returns false when another process holds it (another copy runs).
// Any other failure of the socket call lets the program start.
bool AcquireSingleInstance();

// Gives the name back (program exit).
void ReleaseSingleInstance();
