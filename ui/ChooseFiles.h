#pragma once
// chooseFiles: the open-file dialog that feeds the import, deck Load and sampler Load.
#include <functional>
#include <string>
#include <vector>

class QWidget;

// The filter list, in its order: "All Supported Audio Files" (the one the chooser starts
// on), "All Media Files" (WAV, MP3, WMA), one filter per type this build decodes, and
// "All Files (*)", with which a file of any name can be chosen and is then refused by its
// reader like any other unreadable file.
std::vector<std::string> audioFileFilters();

// Called for each chosen file with its full path and its position in the batch.
using ChosenFileAction = std::function<void(const char* path, int index)>;

// Shows the chooser (several files when `multiple`), sets the import's total to the number
// chosen and calls action for each file in the dialog's order, stopping early once the
// import progress window's Cancel was pressed. Returns the first chosen path ("" when the
// user cancelled) for callers that load one file.
std::string chooseFiles(QWidget* owner, bool multiple, const char* title, const char* startFolder,
                        const ChosenFileAction& action);
