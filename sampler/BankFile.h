#pragma once
// The bank as a whole: clearing it, the .sbl bank files (programFolder + name + ".sbl",
// the 19996-byte image of sampleBank) and the memory text of the panel.
#include "engine/FileWrites.h"

#include <string>

// Empties all eight slots: not sounding, not loaded, no name or source, both buffers
// released. Parameters, rawPath, selectedBank and samplerToMonitor stay as they are. The
// open panel's memory text, slot pictures and trigger texts follow.
void clearBank();

// programFolder + name + ".sbl".
std::string bankFilePath(const char* bankName);

// Writes the bank file whole or not at all: once the new file is open, stops every slot and
// writes the image, and the new file replaces the old one only when it is complete. 0, or
// the errno value of the failure (nothing changed when the file could not be created).
WriteError writeBankFile(const char* bankName);

// Reads up to 19996 bytes of the bank file over the bank (a shorter file leaves the rest
// as it was). The running program's slot pictures and Monitor switch are kept; every slot
// is left without buffers (loaded = 0), the reserved blocks, the mix sums and the memory
// count are zeroed, and samplerToMonitor reads 0 until the caller puts the kept value
// back after re-importing the slots. The names and paths are cut to their fields and
// parameters outside their ranges are brought back into them. False, with the bank
// unchanged, when the file cannot be opened.
bool readBankFile(const char* bankName);

// " Sample Memory Used: " + sampleMemoryUsed in MiB with 3 decimals + " Mb".
const char* memoryText();
