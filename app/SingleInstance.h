#pragma once
// The single-instance guard: one running copy of the program per user. The guard is an
// abstract-namespace Unix socket bound to the instance name followed by the user id, so
// two users of one machine each run their own copy; the kernel releases the name when the
// process ends, however it ends, so a crashed copy never blocks the next start.
// The running copy also listens on it: a second copy connects to hand over its files.
#include <string>

// The name every copy starts from.
inline constexpr const char* InstanceMutexName = "MIXORA2V0-088FA840-B10D-11D3-BC36-006067709674";

// The name this user's copies bind: InstanceMutexName + "-" + the real user id.
std::string instanceSocketName();

// Takes the name and listens on it. Returns false when another process holds it (another
// copy runs). Any other failure of the socket call lets the program start.
bool acquireSingleInstance();

// The listening socket of this copy, -1 when it holds none.
int singleInstanceSocket();

// A connection to the copy that holds the name, -1 when none answers. The caller closes it.
int connectToRunningCopy();

// Gives the name back (program exit).
void releaseSingleInstance();
