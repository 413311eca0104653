#pragma once
// Files dropped from the desktop's file manager onto the skin: one file dropped on a
// turntable or waveform strip loads onto that deck, any number dropped on the play list
// are imported in order. Everything else is ignored. Main thread.
#include <string>
#include <vector>

// paths: the local files of the drop, in order; (x, y) the drop point on the skin.
void dropFilesOnSkin(int x, int y, const std::vector<std::string>& paths);

// Imports paths into the play list in order, as a drop on it does: the files handed to the
// program from outside (its command line, a second copy).
void addDroppedFilesToPlaylist(const std::vector<std::string>& paths);
