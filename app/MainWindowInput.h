#pragma once
// MainWindow's procedure for input: the skin's mouse messages go to the mouse handlers,
// the window's keys to the key map, files dropped on it to the drop handler, and its
// commands to the command table. Installed once the window exists.
class MainWindow;

void installMainWindowInput(MainWindow* window);
