#pragma once
// SIGINT, SIGTERM and SIGHUP (a logout) end the program the way closing its window does:
// the audio is closed through the hand-shake, a running recording is finished and the
// settings are stored. Nobody is there to answer: from the signal on no dialog waits
// (DialogsUnattended), a modal dialog that is open is closed, and a modified play list is
// saved without a question (saveUnsavedPlaylistAtExit). Before the window exists the
// request waits for it. SIGXFSZ is ignored, so a file-size limit fails a write instead of
// ending the program.

// Set by the first exit signal of the run.
inline bool ExitBySignal = false;

// Installs the handlers (a self-pipe watched on the main thread) and the watch on the
// display connection. Main thread.
void installExitSignals();
void removeExitSignals();

// Losing the display (the X server dies, the session ends) ends the run in order as far as
// it can go without a screen: the audio is closed, a running recording finished, the play
// list's changes saved and the settings stored as a signal's exit does it; then the
// process ends with status 1.
// Qt would instead call exit() from inside its event processing, running the program's
// destructors under the live threads and dialogs. Any thread; never returns.
[[noreturn]] void endForLostDisplay();

// True once a signal arrived before MainWindow was there; start-up then closes it.
bool exitSignalPending();

// Closes MainWindow when a signal is waiting for it and no modal dialog is open.
void closeForPendingSignal();

// What a signal does, on the main thread (tests call it directly).
void handleExitSignal();
