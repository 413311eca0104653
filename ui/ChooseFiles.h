#pragma once
// chooseFiles: the open-file dialog that feeds the import, deck Load and sampler Load.
#include <functional>
#include <string>

class QWidget;

// The filter list, in its order; filter names one of them as the starting filter.
inline constexpr const char* MediaFileFilters[] = {
    "All Media Files (*.wav *.mp3 *.wma)",
    "MPEG Layer 3 Files (*.mp3)",
    "Windows Media Audio Files (*.wma)",
    "Uncompressed PCM WAV Files (*.wav)",
};

// Called for each chosen file with its full path and its position in the batch.
using ChosenFileAction = std::function<void(const char* path, int index)>;

// Shows the chooser (several files when `multiple`), sets the import's total to the number
// chosen and calls action for each file in the dialog's order, stopping early once the
// import progress window's Cancel was pressed. Returns the first chosen path ("" when the
// user cancelled) for callers that load one file.
std::string chooseFiles(QWidget* owner, bool multiple, const char* title, const char* startFolder,
                        const char* filter, const ChosenFileAction& action);
