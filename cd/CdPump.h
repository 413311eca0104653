#pragma once
// The CD dialogs' message pump. The shell lends its idle work and the lock around the
// skin's back buffer (engine/ShellServices.h); without them (tests) the pump only handles
// messages and the space figures are written without the lock.

// One pass of the message pump (with deferred deletes), then the shell's idle work.
void cdPumpAndIdle();
