/*
 * Loads, mends, stores and publishes the program's settings, which settings.dat holds as the raw
 * bytes of one SettingsRecord. loadSettings fills the global Settings from the file or the
 * defaults, runs repairSettings over what it read and then hands the options to the engine and
 * mixer through copySettingsToEngine. storeSettings gathers values that live elsewhere, in the
 * controls, the decks and the engine, back into Settings before writing it. commitSettings copies
 * one record over another piece by piece while the target may be in use.
 */
#include "ui/Settings.h"

#include "ui/DeviceChoices.h"

#include "engine/AudioDevices.h"
#include "engine/Deck.h"
#include "engine/EngineOptions.h"
#include "engine/MixerState.h"
#include "engine/ProgramFolder.h"
#include "engine/RegularFile.h"
#include "engine/ShellServices.h"
#include "ui/SavedControls.h"
#include "ui/WriteFailures.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

// The file is the record's memory image, so a field that moved would read existing files wrongly;
// these checks stop the build instead. The offsets also show the room a field has: exportFolder
// starts at 0x0508 and the next field at 0x0908, 1024 bytes on.
#define FIELD_AT(field, offset) static_assert(offsetof(SettingsRecord, field) == (offset), #field)
FIELD_AT(exportSourceDeck, 0x0000);
FIELD_AT(exportSelectionMode, 0x0004);
FIELD_AT(exportSourceLabel, 0x0008);
FIELD_AT(exportSourcePath, 0x0108);
FIELD_AT(exportFolder, 0x0508);
FIELD_AT(exportDuration, 0x0908);
FIELD_AT(exportFormatIndex, 0x0910);
FIELD_AT(wavSampleRate, 0x0914);
FIELD_AT(wavBitDepthIndex, 0x0918);
FIELD_AT(wavChannelIndex, 0x091C);
FIELD_AT(mp3BitrateIndex, 0x0920);
FIELD_AT(exportReserved, 0x0924);
FIELD_AT(mp3VariableBitRate, 0x0928);
FIELD_AT(wmaBitrateIndex, 0x092C);
FIELD_AT(knobSensitivity, 0x0930);
FIELD_AT(animStep, 0x0938);
FIELD_AT(reserved0940, 0x0940);
FIELD_AT(autoStartPercent, 0x0948);
FIELD_AT(headsetSyncMs, 0x0950);
FIELD_AT(reserved0958, 0x0958);
FIELD_AT(autoStartOnLoad, 0x095C);
FIELD_AT(reserved0960, 0x0960);
FIELD_AT(autoScanEnabled, 0x0968);
FIELD_AT(enableBackground, 0x096C);
FIELD_AT(reserved0970, 0x0970);
FIELD_AT(slowTempoAnalysis, 0x0974);
FIELD_AT(hoverSelect, 0x0978);
FIELD_AT(markerBassFilter, 0x097C);
FIELD_AT(pumpWhileLoading, 0x0980);
FIELD_AT(headsetSyncAtStart, 0x0984);
FIELD_AT(autoCrossOnLoad, 0x0988);
FIELD_AT(reserved098C, 0x098C);
FIELD_AT(sortColumn, 0x0990);
FIELD_AT(sortDescending, 0x0994);
FIELD_AT(genreCount, 0x0998);
FIELD_AT(pumpInterval, 0x099C);
FIELD_AT(loadCommitMode, 0x09A0);
FIELD_AT(poolSortColumn, 0x09A4);
FIELD_AT(poolSortDirection, 0x09A8);
FIELD_AT(searchSortColumn, 0x09AC);
FIELD_AT(searchSortAscending, 0x09B0);
FIELD_AT(autoScanSpeed, 0x09B4);
FIELD_AT(genreArea, 0x09B8);
FIELD_AT(songFolder, 0x49B8);
FIELD_AT(searchFolder, 0x4DB8);
FIELD_AT(playlistFile, 0x51B8);
FIELD_AT(blockBytes, 0x55B8);
FIELD_AT(blockCount, 0x55BC);
FIELD_AT(controls, 0x55C0);
FIELD_AT(lastSamplePath, 0xBDC0);
FIELD_AT(reservedC1C0, 0xC1C0);
FIELD_AT(samplerVolume, 0xC5C0);
FIELD_AT(reservedC5C8, 0xC5C8);
FIELD_AT(filterMode, 0xC5CC);
FIELD_AT(autoCrossSpeed, 0xC5D4);
FIELD_AT(showLogoAtStart, 0xC5DC);
FIELD_AT(invertPhaser, 0xC5E0);
FIELD_AT(enableDeckAutoStart, 0xC5E8);
FIELD_AT(masterDevice, 0xC5EC);
FIELD_AT(monitorDevice, 0xC5F0);
FIELD_AT(auxInDevice, 0xC5F4);
FIELD_AT(pendingBlockBytes, 0xC5F8);
FIELD_AT(bufferSizeIndex, 0xC5FC);
FIELD_AT(pitchSyncOn, 0xC600);
FIELD_AT(cueRegion1OnLoad, 0xC604);
FIELD_AT(masterEqOff, 0xC608);
FIELD_AT(beatDisplayOff, 0xC60C);
FIELD_AT(vuDisplayOff, 0xC610);
FIELD_AT(disableDeckAnimation, 0xC614);
FIELD_AT(notFullDuplex, 0xC618);
FIELD_AT(popupHelp, 0xC61C);
static_assert(offsetof(SavedControlSlot, value) == 76);
#undef FIELD_AT

namespace {

std::string settingsPath() { return programFolder() + "settings.dat"; }

// Longer text is cut to N - 1 bytes; the cleared rest keeps the end NUL and leaves no remains of
// an older text in the file.
template <size_t N>
void setText(char (&area)[N], const std::string& text)
{
    std::memset(area, 0, N);
    std::memcpy(area, text.data(), std::min(text.size(), N - 1));
}

// Looks for a NUL within the array only; without one, string functions would read on into the next
// field.
template <size_t N>
bool terminated(const char (&area)[N])
{
    return std::memchr(area, 0, N) != nullptr;
}

// The old settings.dat stays whole until the new one is complete.
void writeRecord(const SettingsRecord& record)
{
    const std::string path = settingsPath();
    // The result goes to reportWrite and not to the caller, so loadSettings and storeSettings
    // carry on with the record in memory whether or not the write worked.
    reportWrite(nullptr, SettingsWriteFailure, path, replaceFile(path, &record, sizeof record),
                WriteReport::OncePerFile);
}

// The 8-byte fields: commitSettings moves each of them in one store.
constexpr size_t EightByteFields[] = {
    offsetof(SettingsRecord, exportDuration),   offsetof(SettingsRecord, knobSensitivity),
    offsetof(SettingsRecord, animStep),         offsetof(SettingsRecord, reserved0940),
    offsetof(SettingsRecord, autoStartPercent), offsetof(SettingsRecord, headsetSyncMs),
    offsetof(SettingsRecord, samplerVolume),    offsetof(SettingsRecord, autoCrossSpeed),
};

bool isEightByteField(size_t offset)
{
    if (std::find(std::begin(EightByteFields), std::end(EightByteFields), offset) != std::end(EightByteFields))
        return true;
    size_t first = offsetof(SettingsRecord, controls);
    // The remainder gives the place inside a slot: offset 0x560C is 76 bytes past the start at
    // 0x55C0, so it is the value of slot 0. Every slot is covered, not just the saved ones.
    return offset >= first && offset < first + sizeof(SettingsRecord::controls) &&
           (offset - first) % sizeof(SavedControlSlot) == offsetof(SavedControlSlot, value);
}

}  // namespace

void setDefaultSettings(SettingsRecord& s)
{
    // Fields not named below stay 0, and clearing the whole record also gives any padding fixed
    // bytes, since the record is written to disk as it is.
    std::memset(&s, 0, sizeof s);
    setText(s.exportFolder, musicFolder());
    s.wavSampleRate = 44100;
    s.wavBitDepthIndex = 1;
    s.wavChannelIndex = 1;
    s.mp3BitrateIndex = 3;
    s.wmaBitrateIndex = 1;
    s.knobSensitivity = 1.0;
    s.autoStartPercent = 2.0;
    s.reserved0958 = 1;
    s.autoStartOnLoad = 1;
    s.autoScanEnabled = 1;
    s.enableBackground = 1;
    s.slowTempoAnalysis = 1;
    s.hoverSelect = 1;
    s.markerBassFilter = 1;
    s.loadCommitMode = 1;
    s.poolSortColumn = 1;
    s.poolSortDirection = 1;
    s.searchSortColumn = 1;
    s.searchSortAscending = 1;
    s.autoScanSpeed = 1;
    setText(s.searchFolder, "/");
    s.blockBytes = 8192;
    s.blockCount = 8;
    // The i-th default belongs to the i-th control number, not to control i, so the two arrays
    // must keep the same length and order.
    for (size_t i = 0; i < std::size(SavedControlNumbers); ++i)
        s.controls[SavedControlNumbers[i]].value = SavedControlDefaults[i];
    setText(s.lastSamplePath, programFolder() + "SAMPLES/");
    s.samplerVolume = 0.75;
    s.reservedC5C8 = 1;
    s.autoCrossSpeed = 15.0;
    s.showLogoAtStart = 1;
    s.enableDeckAutoStart = 1;
    s.masterDevice = 1;
    s.monitorDevice = 0;
    s.auxInDevice = 1;
    s.bufferSizeIndex = 5;
    s.pitchSyncOn = 1;
    s.popupHelp = 1;
}

// Replaces each field that fails its check with its default and returns how many were changed;
// fields that no check names are left as read. mend gets the verdict as an argument, so each check
// stands beside the field it guards.
int repairSettings(SettingsRecord& s, int outputDevices, int inputDevices)
{
    SettingsRecord defaults;
    setDefaultSettings(defaults);
    int repaired = 0;
    // Fields are reached through untyped pointers: several doubles of the record sit on
    // 4-byte boundaries, where a double reference would be misaligned.
    auto mend = [&repaired](void* field, const void* fallback, size_t size, bool bad) {
        if (bad) {
            std::memcpy(field, fallback, size);
            ++repaired;
        }
    };
    auto isBlockSize = [](uint32_t bytes) {
        return std::find(std::begin(BlockSizeChoices), std::end(BlockSizeChoices), bytes) != std::end(BlockSizeChoices);
    };
    // NaN fails isfinite, so a damaged double counts as out of range and is replaced.
    auto within = [](double v, double low, double high) { return std::isfinite(v) && v >= low && v <= high; };

    mend(&s.blockBytes, &defaults.blockBytes, sizeof s.blockBytes, !isBlockSize(s.blockBytes));
    // Unlike blockBytes, 0 is accepted here and is also the default.
    mend(&s.pendingBlockBytes, &defaults.pendingBlockBytes, sizeof s.pendingBlockBytes, s.pendingBlockBytes != 0 && !isBlockSize(s.pendingBlockBytes));
    mend(&s.blockCount, &defaults.blockCount, sizeof s.blockCount, s.blockCount < 2 || s.blockCount > 16);
    mend(&s.bufferSizeIndex, &defaults.bufferSizeIndex, sizeof s.bufferSizeIndex, s.bufferSizeIndex >= std::size(BlockSizeChoices));
    // Device numbers may run to the count plus 1: with two outputs 3 passes and 4 becomes the
    // default 1. A negative count is taken as 0 first, as the cast would turn it into a huge
    // limit.
    mend(&s.masterDevice, &defaults.masterDevice, sizeof s.masterDevice, s.masterDevice > uint32_t(std::max(outputDevices, 0)) + 1);
    mend(&s.monitorDevice, &defaults.monitorDevice, sizeof s.monitorDevice, s.monitorDevice > uint32_t(std::max(outputDevices, 0)) + 1);
    mend(&s.auxInDevice, &defaults.auxInDevice, sizeof s.auxInDevice, s.auxInDevice > uint32_t(std::max(inputDevices, 0)) + 1);
    for (int deck = 0; deck < 2; ++deck)
        mend(&s.filterMode[deck], &defaults.filterMode[deck], sizeof s.filterMode[deck], s.filterMode[deck] > 2);
    mend(&s.loadCommitMode, &defaults.loadCommitMode, sizeof s.loadCommitMode, s.loadCommitMode > 2);
    mend(&s.sortColumn, &defaults.sortColumn, sizeof s.sortColumn, s.sortColumn > 3);
    mend(&s.poolSortColumn, &defaults.poolSortColumn, sizeof s.poolSortColumn, s.poolSortColumn > 8);
    mend(&s.exportFormatIndex, &defaults.exportFormatIndex, sizeof s.exportFormatIndex, s.exportFormatIndex > 2);
    mend(&s.wavBitDepthIndex, &defaults.wavBitDepthIndex, sizeof s.wavBitDepthIndex, s.wavBitDepthIndex > 1);
    mend(&s.wavChannelIndex, &defaults.wavChannelIndex, sizeof s.wavChannelIndex, s.wavChannelIndex > 1);
    mend(&s.mp3BitrateIndex, &defaults.mp3BitrateIndex, sizeof s.mp3BitrateIndex, s.mp3BitrateIndex > 4);
    mend(&s.wmaBitrateIndex, &defaults.wmaBitrateIndex, sizeof s.wmaBitrateIndex, s.wmaBitrateIndex > 1);

    mend(&s.autoCrossSpeed, &defaults.autoCrossSpeed, sizeof s.autoCrossSpeed, !within(s.autoCrossSpeed, 5.0, 30.0));
    mend(&s.samplerVolume, &defaults.samplerVolume, sizeof s.samplerVolume, !within(s.samplerVolume, 0.0, 1.0));
    mend(&s.autoStartPercent, &defaults.autoStartPercent, sizeof s.autoStartPercent, !within(s.autoStartPercent, 0.0, 100.0));
    mend(&s.knobSensitivity, &defaults.knobSensitivity, sizeof s.knobSensitivity, !std::isfinite(s.knobSensitivity));
    mend(&s.headsetSyncMs, &defaults.headsetSyncMs, sizeof s.headsetSyncMs, !std::isfinite(s.headsetSyncMs));
    // Only the slots in SavedControlNumbers are checked, as those are the ones
    // restoreControlValues passes on to the controls.
    for (int control : SavedControlNumbers)
        mend(&s.controls[control].value, &defaults.controls[control].value, sizeof s.controls[control].value, !within(s.controls[control].value, 0.0, 1.0));

    mend(&s.exportSourceLabel, &defaults.exportSourceLabel, sizeof s.exportSourceLabel, !terminated(s.exportSourceLabel));
    mend(&s.exportSourcePath, &defaults.exportSourcePath, sizeof s.exportSourcePath, !terminated(s.exportSourcePath));
    mend(&s.exportFolder, &defaults.exportFolder, sizeof s.exportFolder, !terminated(s.exportFolder));
    mend(&s.songFolder, &defaults.songFolder, sizeof s.songFolder, !terminated(s.songFolder));
    mend(&s.searchFolder, &defaults.searchFolder, sizeof s.searchFolder, !terminated(s.searchFolder));
    mend(&s.playlistFile, &defaults.playlistFile, sizeof s.playlistFile, !terminated(s.playlistFile));
    mend(&s.lastSamplePath, &defaults.lastSamplePath, sizeof s.lastSamplePath, !terminated(s.lastSamplePath));
    // The genre area is a run of NUL-ended names: its last byte must end the last one.
    mend(&s.genreArea, &defaults.genreArea, sizeof s.genreArea, s.genreArea[sizeof s.genreArea - 1] != 0);
    // A count beyond the names the area holds would walk the list past its end.
    const auto names = uint32_t(std::count(std::begin(s.genreArea), std::end(s.genreArea), '\0'));
    // The NULs were counted after the area was mended. An area of zeros holds 16384 empty names,
    // so a count of 20000 is lowered to 16384; a smaller count is left alone.
    if (s.genreCount > names) {
        s.genreCount = names;
        ++repaired;
    }
    return repaired;
}

void loadSettings()
{
    // Zeros stand in for the bytes a shorter file lacks, so those fields are 0 and not the
    // defaults until repairSettings looks at them: blockCount 0 becomes 8, while samplerVolume 0
    // is within range and stays.
    std::memset(&Settings, 0, sizeof Settings);
    if (std::FILE* file = openRegularFile(settingsPath().c_str())) {
        // A shorter file fills only the bytes it holds; bytes beyond the record are not read.
        size_t got = std::fread(&Settings, 1, sizeof Settings, file);
        std::fclose(file);
        (void)got;
        const SettingsRecord read = Settings;
        repairSettings(Settings, audioDeviceCount(AudioDeviceKind::Output), audioDeviceCount(AudioDeviceKind::Input));
        // A device kept with its label is looked up by that label when the audio opens: a
        // device missing now keeps its choice for the day it returns.
        const DeviceLabels labels = loadDeviceLabels();
        // With two outputs a saved 5 is reset to 1 by the repair; if a label is kept, 5 comes back
        // here. Code that uses the number must therefore expect one beyond the device count.
        if (!labels.master.empty())
            Settings.masterDevice = read.masterDevice;
        if (!labels.monitor.empty())
            Settings.monitorDevice = read.monitorDevice;
        if (!labels.auxIn.empty())
            Settings.auxInDevice = read.auxInDevice;
    } else {
        setDefaultSettings(Settings);
        writeRecord(Settings);
    }
    // Comes last because it copies values: the engine must get the mended ones.
    copySettingsToEngine(Settings);
}

// engineOptions holds copies, so a later change to the record does not reach it until this runs
// again.
void copySettingsToEngine(const SettingsRecord& s)
{
    EngineOptions& o = engineOptions;
    o.loadCommitMode = s.loadCommitMode;
    o.pumpWhileLoading = s.pumpWhileLoading;
    o.pumpInterval = s.pumpInterval;
    o.autoStartPercent = s.autoStartPercent;
    o.cueRegion1OnLoad = s.cueRegion1OnLoad;
    o.slowTempoAnalysis = s.slowTempoAnalysis;
    o.markerBassFilter = s.markerBassFilter;
    o.autoCrossOnLoad = s.autoCrossOnLoad;
    o.autoCrossSpeed = s.autoCrossSpeed;
    o.pitchSyncOn = s.pitchSyncOn;
    o.disableDeckAnimation = s.disableDeckAnimation;
    setMixerOptions(s.masterEqOff, s.filterMode, s.invertPhaser);
}

void storeSettings()
{
    if (shellServices.controlValue)
        saveControlValues(Settings, shellServices.controlValue);
    // One flag stands for both decks: it is 1 as soon as either has autoStart set.
    Settings.enableDeckAutoStart = (decks[0].autoStart || decks[1].autoStart) ? 1 : 0;
    // The one option the engine changes itself.
    Settings.pitchSyncOn = engineOptions.pitchSyncOn;
    writeRecord(Settings);
}

// Copies the record while other code may be reading it. The pieces are stored one by one, so a
// reader can meet new and old fields side by side, and relaxed stores promise no order among them.
// The source is read plainly and must not change meanwhile.
void commitSettings(SettingsRecord& to, const SettingsRecord& from)
{
    auto* target = reinterpret_cast<unsigned char*>(&to);
    const auto* source = reinterpret_cast<const unsigned char*>(&from);
    // Each step starts on a 4-byte boundary, and the record's size must be a multiple of 4. An
    // 8-byte field must be met at its first byte and be known to isEightByteField, or its halves
    // would be copied as two separate words.
    for (size_t offset = 0; offset < sizeof(SettingsRecord);) {
        if (isEightByteField(offset)) {
            uint64_t value;
            std::memcpy(&value, source + offset, 8);
            // One 8-byte move: a reader sees the old or the new double, never half of each.
            // autoCrossSpeed sits on a 4-byte boundary; the cache-line-aligned record keeps
            // it inside one line, where a single x86-64 move is still whole.
            if (reinterpret_cast<uintptr_t>(target + offset) % 8 == 0)
                __atomic_store_n(reinterpret_cast<uint64_t*>(target + offset), value, __ATOMIC_RELAXED);
            else
                std::memcpy(target + offset, &value, 8);
            offset += 8;
        } else {
            uint32_t value;
            std::memcpy(&value, source + offset, 4);
            __atomic_store_n(reinterpret_cast<uint32_t*>(target + offset), value, __ATOMIC_RELAXED);
            offset += 4;
        }
    }
}
