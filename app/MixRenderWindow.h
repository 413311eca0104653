#pragma once
// File menu, "Render Auto DJ Mix...": the user picks a saved play list and the file the mix
// becomes; a second copy of the program renders it (mixora2 --render-mix) while the window
// shows its progress, so the decks and the sound of this copy are never touched. Stop ends
// the render early with a shorter, complete file. Main thread.
class QWidget;

void openMixRenderWindow(QWidget* owner);
