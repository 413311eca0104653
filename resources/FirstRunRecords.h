#pragma once
// The records the first run writes: the demo play list and the two shipped sample banks,
// built from the shipped media's descriptions with their paths in this program's folders.
#include "engine/SampleBank.h"
#include "library/Playlist.h"

#include <string>

// Fills the block with the demo play list: the two demonstration songs in
// compressedFolder (with its trailing '/'), their tags, tempi and durations, region 1 the
// whole song and regions 2 to 5 four-bar loops at the groove, the lead, the break and the
// drop.
void makeDemoPlaylist(Playlist& list, const std::string& compressedFolder);

enum class ShippedBank { Drums, Vocals };

// The bank's file name in the program folder: "Sample_Bank_Drums.sbl" or
// "Sample_Bank_Vocals.sbl".
const char* shippedBankFileName(ShippedBank which);

// Fills the bank with the shipped bank's eight slots (names, parameters, source paths in
// samplesFolder, which ends with '/'); every buffer field is zero.
void makeShippedBank(SampleBank& bank, ShippedBank which, const std::string& samplesFolder);
