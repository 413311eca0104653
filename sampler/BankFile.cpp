#include "sampler/BankFile.h"

#include "engine/FileWrites.h"
#include "engine/ProgramFolder.h"
#include "engine/RegularFile.h"
#include "engine/SampleBank.h"
#include "sampler/SamplerDisplay.h"
#include "sampler/SlotMemory.h"
#include "ui/TextHelpers.h"

#include <cmath>
#include <cstdio>
#include <cstring>

namespace {

double withinRange(double value, double low, double high, double fallback)
{
    if (!std::isfinite(value))
        return fallback;
    return value < low ? low : value > high ? high : value;
}

// A bank file is trusted for nothing: texts end inside their fields and every parameter
// stays in the range its control can set, so no later processing can run away with it.
void mendSlot(SampleSlot& slot)
{
    slot.sourcePath[sizeof slot.sourcePath - 1] = 0;
    slot.name[sizeof slot.name - 1] = 0;
    slot.rawPath[sizeof slot.rawPath - 1] = 0;
    slot.volume = withinRange(slot.volume, 0.0, 2.0, 1.0);
    slot.pan = withinRange(slot.pan, 0.0, 1.0, 0.5);
    slot.cutoff = withinRange(slot.cutoff, 0.0, 7000.0, 7000.0);
    slot.resonance = withinRange(slot.resonance, 0.0, 1.0, 0.0);
    slot.startPitch = withinRange(slot.startPitch, 0.5, 1.5, 1.0);
    slot.endPitch = withinRange(slot.endPitch, 0.5, 1.5, 1.0);
    if (slot.filterType > 4)
        slot.filterType = 0;
}

}  // namespace

void clearBank()
{
    SamplerDisplay* display = samplerDisplay();
    for (uint32_t k = 0; k < kSampleSlots; ++k) {
        SampleSlot& slot = sampleSlot(k);
        slot.sounding = 0;
        slot.loaded = 0;
        slot.name[0] = 0;
        slot.sourcePath[0] = 0;
        releaseUnprocessed(k);
        releaseProcessed(k);
        if (display) {
            display->showMemoryText();
            display->showSlotPicture(k);
            display->showTriggerText(k, "");
        }
    }
}

std::string bankFilePath(const char* bankName) { return programFolder() + bankName + ".sbl"; }

WriteError writeBankFile(const char* bankName)
{
    FileReplacement file(bankFilePath(bankName));
    if (file.error() != 0)
        return file.error();
    for (SampleSlot& slot : sampleBank.slots)
        slot.sounding = 0;
    file.write(&sampleBank, sizeof sampleBank);
    return file.commit();
}

bool readBankFile(const char* bankName)
{
    std::FILE* file = openRegularFile(bankFilePath(bankName).c_str());
    if (!file)
        return false;
    // Built aside and copied in whole, so the render never sees a slot marked loaded
    // by the file while it has no buffer.
    static SampleBank read;
    std::memcpy(static_cast<void*>(&read), &sampleBank, sizeof read);
    // A short file fills the record as far as it goes.
    std::fread(static_cast<void*>(&read), 1, sizeof read, file);
    std::fclose(file);

    // A read replaces every slot's sound; buffers still held (a read without a clear
    // before it) are released rather than lost.
    for (uint32_t k = 0; k < kSampleSlots; ++k) {
        sampleSlot(k).sounding = 0;
        releaseSlotBuffers(k);
    }

    for (uint32_t k = 0; k < kSampleSlots; ++k) {
        SampleSlot& slot = read.slots[k];
        slot.picture = sampleSlot(k).picture;
        slot.unprocessed = 0;
        slot.processed = 0;
        slot.processedBytes = 0;
        slot.unprocessedBytes = 0;
        slot.loaded = 0;
        std::memset(slot.reserved1, 0, sizeof slot.reserved1);
        std::memset(slot.reserved2, 0, sizeof slot.reserved2);
        mendSlot(slot);
    }
    read.mixLeft = 0.0;
    read.mixRight = 0.0;
    read.sampleMemoryUsed = 0;
    read.samplerToMonitor = 0;
    std::memcpy(static_cast<void*>(&sampleBank), &read, sizeof read);
    return true;
}

const char* memoryText()
{
    return joinText(" Sample Memory Used: ", fixedToText(sampleBank.sampleMemoryUsed / 1048576.0, 3), " Mb");
}
