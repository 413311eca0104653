#pragma once
// The settings panel (" Mixora Settings Panel", Options > Settings): a modal dialog over
// the main window that edits SettingsDraft, a copy of Settings taken when it opens, and
// commits it on OK. Closing it in any way writes settings.dat.
#include <functional>

class QWidget;

// Opens the panel modally over `owner` (the main window) and returns when it has closed.
// `showBackground` shows (true) or hides (false) the background window on OK, from the
// new "Enable Background" choice; it may be empty.
void settingsPanel(QWidget* owner, const std::function<void(bool shown)>& showBackground = {});

// The texts of the panel's choice lists.
inline constexpr const char* FilterModeChoices[3] = {"Low Pass ", "High Pass", "Band Pass"};
inline constexpr const char* BufferSizeChoices[10] = {" 1024", " 2048", " 3072", " 4096", " 6144",
                                                      " 8192", "12288", "16384", "24576", "32768"};
inline constexpr const char* BufferCountChoices[7] = {" 2", " 3", " 4", " 5", " 6", " 7", " 8"};
