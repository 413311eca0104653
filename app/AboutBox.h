#pragma once
// The About box (template 4401): the program's name, version and what it does. Modal.
class QWidget;

inline constexpr const char* AboutCaption = " About Mixora";
inline constexpr const char* AboutVersionText = "Mixora 2.2";

void showAboutBox(QWidget* owner);
