#pragma once
// Files named to a second copy of the program (on its command line, or by the file manager
// through the desktop entry) go to the copy that runs, over the single-instance socket;
// the running copy adds them to its play list. The message: each path followed by a NUL,
// ended by the sender closing its side; the receiver answers one byte once it has them.
// Only a process of the same user is heard. Main thread.
#include <functional>
#include <string>
#include <vector>

// The second copy: hands paths to the running copy. True once that copy has confirmed
// them; false when none listens or it did not answer in time.
bool handOverFiles(const std::vector<std::string>& paths);

// The running copy: calls add with its own files (when there are any), and from now on
// with the paths of every hand-over reaching the single-instance socket, in order of
// arrival; a batch that arrives while add runs (an import pumps messages), or while a
// modal dialog is open, waits until it returns or the dialog closes.
void acceptHandedOverFiles(const std::vector<std::string>& ownFiles,
                           std::function<void(const std::vector<std::string>&)> add);

// Stops listening (before the single-instance name is given back).
void stopAcceptingHandedOverFiles();

// The largest message heard: 1024 paths of 1024 bytes.
inline constexpr size_t HandOverMaxBytes = 1024 * 1024;
