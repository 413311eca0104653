#pragma once
// ProgramFolder: where the program keeps all its data, with a trailing '/'.
// $MIXORA_HOME when set; otherwise the executable's own folder; when that folder is not
// writable (an installed copy), $XDG_DATA_HOME/mixora/ (~/.local/share/mixora/).
#include <string>

// The data folder, read from the environment on every call (tests change MIXORA_HOME).
std::string ProgramFolder();

// The folder of the running executable, with a trailing '/': the tempo library is looked
// for here.
std::string ExecutableFolder();

// The user's music folder, with a trailing '/': XDG_MUSIC_DIR from the user's
// user-dirs.dirs (localised desktops name it "Musik", "Musique", ...), else $XDG_MUSIC_DIR,
// else ~/Music/. The default export folder and the start of the file choosers.
std::string MusicFolder();
