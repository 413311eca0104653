#pragma once
// The folder chooser behind every "Change" button that sets a folder of the settings.
#include <QByteArray>

#include <cstddef>

class QWidget;

// Asks for a folder, starting at `start`; the chosen path comes back in UTF-8 ending in a
// slash (the root stays "/"). Empty when the user cancels, or when the path and its NUL
// would not fit the `fieldSize` bytes of the record field it is meant for.
QByteArray chooseFolderPath(QWidget* owner, const char* title, const char* start, size_t fieldSize);
