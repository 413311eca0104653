#pragma once
// Binds the engine's deck loader, transport and effects to the music library and the
// shared ground: the media pool (tempo lookup and the record of a new file), the play
// list (a deck loaded from an entry), the message dialog, the shell's time text, and the
// saved options of the Settings record. Start-up calls it once, after loadSettings and
// before the first load; the skin, pump and Auto DJ hooks are the application's own.
// Main thread.
void bindDeckLoaderToLibrary();
