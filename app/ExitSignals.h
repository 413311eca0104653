#pragma once
// SIGINT and SIGTERM end the program the way closing its window does: the play list is
// saved, the audio is closed through the hand-shake, a running recording is finished and
// the settings are stored. A modal dialog that is open when the signal arrives is closed
// first (a second signal closes the next one), so the program never waits for an answer
// nobody will give. Before the window exists the request waits for it.

// Installs the handlers (a self-pipe watched on the main thread) and the watch on the
// display connection. Main thread.
void InstallExitSignals();
void RemoveExitSignals();

// Losing the display (the X server dies, the session ends) ends the run in order as far as
// it can go without a screen: the audio is closed, a running recording finished, and the
// settings stored as a signal's exit stores them; then the process ends with status 1.
// Qt would instead call exit() from inside its event processing, running the program's
// destructors under the live threads and dialogs. Any thread; never returns.
[[noreturn]] void EndForLostDisplay();

// True once a signal arrived before MainWindow was there; start-up then closes it.
bool ExitSignalPending();

// Closes MainWindow when a signal is waiting for it and no modal dialog is open.
void CloseForPendingSignal();

// What a signal does, on the main thread (tests call it directly).
void HandleExitSignal();
