#pragma once
// The play list and the decks: sending an entry to a deck, launching a list from its first
// entry, and adding a deck's track to the list. They change deck and mixer values and call
// the deck loader; what the shell draws for them comes through its services
// (engine/ShellServices.h). Main thread.
class QWidget;

// Loads the only selected entry onto the deck and notes the entry on it.
void sendSelectedToDeck(int deckIndex);

// Starts the play list on the decks from entry 0 (the Launch command, after the load).
// False, after telling the user, when a deck is still loading.
bool launchPlaylist(QWidget* owner);

// The deck menu's "Add To Playlist": once the deck's load is complete, imports its file and
// gives the new entry the deck's regions and tempo.
void addDeckTrackToPlaylist(int deckIndex);

// Launch of a saved play list: when exactly one is selected, load it, then launch.
void launchSavedPlaylist(QWidget* owner);
