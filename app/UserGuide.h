#pragma once
// The user guide the program ships: the welcome page of the first run and the help
// commands open it in the desktop's browser. It lives in docs/ beside the executable (a
// copy unpacked in one folder), in ../share/doc/mixora/ (an installed copy) or in the
// source tree the program was built from.
#include <string>

// The guide's path, or an empty text when no copy is found.
std::string userGuidePath();

// Opens the guide; does nothing when there is none.
void openUserGuide();
