#pragma once
// programFolder: where the program keeps all its data, with a trailing '/'.
// $MIXORA_HOME when set; otherwise the executable's own folder when a file named "portable"
// sits beside the executable (a copy run from a USB stick); otherwise
// $XDG_DATA_HOME/mixora/ (~/.local/share/mixora/). Never a build or install folder by
// itself: `make clean` must not take the user's play lists with it.
#include "engine/FileWrites.h"

#include <string>

// The data folder, read from the environment on every call (tests change MIXORA_HOME).
std::string programFolder();

// Creates the data folder and its parents when missing and checks that it takes files.
// 0 when it is usable, otherwise the reason (an errno value). Start-up, main thread.
WriteError prepareProgramFolder();

// False once prepareProgramFolder found the folder unusable: the user has been told, and
// the writes that run by themselves (pool, undo, settings) stop reporting their failures.
inline bool ProgramFolderUsable = true;

// The folder of the running executable, with a trailing '/': the tempo library is looked
// for here.
std::string executableFolder();

// The user's music folder, with a trailing '/': XDG_MUSIC_DIR from the user's
// user-dirs.dirs (localised desktops name it "Musik", "Musique", ...), else $XDG_MUSIC_DIR,
// else ~/Music/. The default export folder and the start of the file choosers.
std::string musicFolder();
