#pragma once
// The command table of the main window: every menu item, button and key that names a
// command ends up in runMainCommand. Main thread. A new command is a name in ui/Command.h
// and one row of the table in MainCommands.cpp.
#include "ui/Command.h"

#include <string>

class QWidget;

// Carries out the command; false for a number the table does not know.
bool runMainCommand(Command command);

// The deck of the hovered control: 0 for the Deck A turntable and strip (17, 96), 1 for
// Deck B's (18, 97), -1 otherwise.
int deckOfHoveredControl();

// The window the commands' dialogs belong to (the main window, or none).
QWidget* commandOwner();

// Runs a modal step with the skin ignoring drags; input comes back after one more pass of
// the message pump.
template <class Step>
void withSkinInputPaused(Step step);
void pauseSkinInput();
void resumeSkinInput();

template <class Step>
void withSkinInputPaused(Step step)
{
    pauseSkinInput();
    step();
    resumeSkinInput();
}

// Installs the command table as MainWindow's command procedure and the skin's share of
// the lower layers' hooks (recording display, file-list dialogs).
void installMainCommands();
// Takes the command procedure and the skin's hooks back out (the window is going).
void removeMainCommands();
