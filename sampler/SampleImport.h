#pragma once
// Importing one media file into a slot: the sampler panel's Load buttons and the bank
// load both come through here.
#include <cstdint>

// What a bank load keeps of the slot while it re-imports its sound.
struct ImportKeep {
    bool parameters = false;  // the stored volume, pan, filter and pitch
    bool name = false;        // the stored name
};

// Stops the slot, releases its buffers and decodes path (found regardless of the letter
// case of its file name). On success the slot holds the normalised sound in both buffers,
// is loaded and plays from its start; unless kept, its parameters return to their
// defaults and its name becomes the file name without its extension. On failure the slot
// stays empty (a sound over 30 seconds is refused with a message). The open panel's
// memory text, trigger text and picture follow.
bool importSample(uint32_t slot, const char* path, ImportKeep keep = {});

// The parameters of a fresh import: volume 1, centre pan, filter off at 7000, no
// resonance, pitch 1 at both ends, tied.
void resetSlotParameters(uint32_t slot);
