// A bank file (.sbl) of arbitrary bytes over a bank: every slot comes back unloaded, with its
// texts ended and its parameters inside their ranges, whatever the file held.
#include "engine/SampleBank.h"
#include "fuzz/FuzzFile.h"
#include "sampler/BankFile.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

namespace {

bool inside(double value, double low, double high) { return std::isfinite(value) && value >= low && value <= high; }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    fuzzHome();
    if (!writeFuzzFileAt(bankFilePath("fuzz"), data, size))
        return 0;
    if (!readBankFile("fuzz"))
        std::abort();
    for (const SampleSlot& slot : sampleBank.slots) {
        if (slot.loaded.load() != 0 || slot.unprocessed || slot.processed || slot.processedBytes.load() ||
            slot.unprocessedBytes)
            std::abort();
        if (!std::memchr(slot.sourcePath, 0, sizeof slot.sourcePath) || !std::memchr(slot.name, 0, sizeof slot.name) ||
            !std::memchr(slot.rawPath, 0, sizeof slot.rawPath))
            std::abort();
        if (!inside(slot.volume, 0.0, 2.0) || !inside(slot.pan, 0.0, 1.0) || !inside(slot.cutoff, 0.0, 7000.0) ||
            !inside(slot.resonance, 0.0, 1.0) || !inside(slot.startPitch, 0.5, 1.5) ||
            !inside(slot.endPitch, 0.5, 1.5) || slot.filterType > 4)
            std::abort();
    }
    (void)memoryText();
    return 0;
}
