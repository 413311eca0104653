#pragma once
// The decks' EQ knobs and kills kept across runs in deckeq.txt in the data folder (beside
// settings.dat, whose layout stays as it is): one line per band, "a.low=0.5 kill=0".
// A line that cannot be read leaves its band at the centre with its kill off.
#include <string>

// Sets both decks' EQ from deckeq.txt (the centre, no kills, where it says nothing).
void loadDeckEq();
// Writes deckeq.txt from the engine's values; false when it cannot be written.
bool storeDeckEq();

// The file's path.
std::string deckEqPath();
