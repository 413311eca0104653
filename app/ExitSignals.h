#pragma once
// SIGINT and SIGTERM end the program the way closing its window does: the play list is
// saved, the audio is closed through the hand-shake, a running recording is finished and
// the settings are stored. A modal dialog that is open when the signal arrives is closed
// first (a second signal closes the next one), so the program never waits for an answer
// nobody will give. Before the window exists the request waits for it.

// Installs the handlers (a self-pipe watched on the main thread). Main thread.
void InstallExitSignals();
void RemoveExitSignals();

// True once a signal arrived before MainWindow was there; start-up then closes it.
bool ExitSignalPending();

// Closes MainWindow when a signal is waiting for it and no modal dialog is open.
void CloseForPendingSignal();

// What a signal does, on the main thread (tests call it directly).
void HandleExitSignal();
