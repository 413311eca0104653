#pragma once
// Settings: every option that outlives a run, one 50720-byte record stored whole, byte for
// byte, as programFolder() + "settings.dat" (little-endian, no header).
//
// The program-wide record `Settings` lives for the whole run. The owners of the options
// read and write their fields in place on the user-interface thread; the audio callbacks
// and the refresh thread only read (the refresh thread also flips `pitchSyncOn`). Text
// areas hold NUL-terminated UTF-8, zero-padded; folder paths end in '/'.
// Several doubles (`autoCrossSpeed`, the saved control values) sit on 4-byte boundaries:
// use them by value, never through a double& or double*.
#include <cstddef>
#include <cstdint>

// One slot of the saved control area: skin control n's value sits at bytes 76..83 of slot
// n, where the skin control record keeps its value; every other byte stays zero.
#pragma pack(push, 4)
struct SavedControlSlot {
    uint8_t unused[76];
    double value;
    uint8_t unusedTail[20];
};

struct SettingsRecord {
    // The export block (meanings with the export dialog): first the source, then the
    // chosen formats.
    uint32_t exportSourceDeck;        // 0x0000
    uint32_t exportSelectionMode;     // 0x0004
    char exportSourceLabel[256];      // 0x0008
    char exportSourcePath[1024];      // 0x0108
    char exportFolder[1024];          // 0x0508
    uint64_t exportDuration;          // 0x0908, 100 ns units
    uint32_t exportFormatIndex;       // 0x0910: 0 WAV, 1 MP3, 2 WMA
    uint32_t wavSampleRate;           // 0x0914
    uint32_t wavBitDepthIndex;        // 0x0918
    uint32_t wavChannelIndex;         // 0x091C
    uint32_t mp3BitrateIndex;         // 0x0920
    uint32_t exportReserved;          // 0x0924
    uint32_t mp3VariableBitRate;      // 0x0928
    uint32_t wmaBitrateIndex;         // 0x092C

    double knobSensitivity;           // 0x0930
    double animStep;                  // 0x0938
    uint8_t reserved0940[8];          // 0x0940
    double autoStartPercent;          // 0x0948
    double headsetSyncMs;             // 0x0950
    uint32_t reserved0958;            // 0x0958 (1 in a fresh file)
    uint32_t autoStartOnLoad;         // 0x095C
    uint32_t reserved0960[2];         // 0x0960
    uint32_t autoScanEnabled;         // 0x0968
    uint32_t enableBackground;        // 0x096C
    uint32_t reserved0970;            // 0x0970
    uint32_t slowTempoAnalysis;       // 0x0974
    uint32_t hoverSelect;             // 0x0978
    uint32_t markerBassFilter;        // 0x097C
    uint32_t pumpWhileLoading;        // 0x0980
    uint32_t headsetSyncAtStart;      // 0x0984
    uint32_t autoCrossOnLoad;         // 0x0988
    uint32_t reserved098C;            // 0x098C
    uint32_t sortColumn;              // 0x0990: play-list sort 0 Title, 1 Artist, 2 Time, 3 BPM
    uint32_t sortDescending;          // 0x0994
    uint32_t genreCount;              // 0x0998
    uint32_t pumpInterval;            // 0x099C
    uint32_t loadCommitMode;          // 0x09A0: 0 Maximum, 1 Medium, 2 AUTO
    uint32_t poolSortColumn;          // 0x09A4: media pool dialog
    uint32_t poolSortDirection;       // 0x09A8: media pool dialog, 1 ascending
    uint32_t searchSortColumn;        // 0x09AC
    uint32_t searchSortAscending;     // 0x09B0
    uint32_t autoScanSpeed;           // 0x09B4: 10 Fast, 1 Slow
    char genreArea[16384];            // 0x09B8: names one after another, each NUL-ended
    char songFolder[1024];            // 0x49B8: start folder of the song choosers
    char searchFolder[1024];          // 0x4DB8
    char playlistFile[1024];          // 0x51B8: full path of the current play-list file
    uint32_t blockBytes;              // 0x55B8
    uint32_t blockCount;              // 0x55BC
    SavedControlSlot controls[256];   // 0x55C0
    char lastSamplePath[1024];        // 0xBDC0
    uint8_t reservedC1C0[1024];       // 0xC1C0
    double samplerVolume;             // 0xC5C0
    uint32_t reservedC5C8;            // 0xC5C8 (1 in a fresh file)
    uint32_t filterMode[2];           // 0xC5CC: per deck, 0 low, 1 high, 2 band pass
    double autoCrossSpeed;            // 0xC5D4: seconds, 5 to 30
    uint32_t showLogoAtStart;         // 0xC5DC
    uint32_t invertPhaser[2];         // 0xC5E0: per deck
    uint32_t enableDeckAutoStart;     // 0xC5E8
    uint32_t masterDevice;            // 0xC5EC: 0 none, 1 default device, n >= 2 device n - 2
    uint32_t monitorDevice;           // 0xC5F0
    uint32_t auxInDevice;             // 0xC5F4: same numbering over the input devices
    uint32_t pendingBlockBytes;       // 0xC5F8
    uint32_t bufferSizeIndex;         // 0xC5FC
    uint32_t pitchSyncOn;             // 0xC600
    uint32_t cueRegion1OnLoad;        // 0xC604
    uint32_t masterEqOff;             // 0xC608
    uint32_t beatDisplayOff;          // 0xC60C
    uint32_t vuDisplayOff;            // 0xC610
    uint32_t disableDeckAnimation;    // 0xC614
    uint32_t notFullDuplex;           // 0xC618
    uint32_t popupHelp;               // 0xC61C
};
#pragma pack(pop)

inline constexpr size_t SettingsFileBytes = 50720;
static_assert(sizeof(SavedControlSlot) == 104);
static_assert(sizeof(SettingsRecord) == SettingsFileBytes);

// The thirteen skin controls whose values settings.dat keeps.
inline constexpr int SavedControlNumbers[13] = {31, 32, 33, 34, 35, 36, 53, 54, 55, 56, 57, 58, 59};

// The block sizes of the "Buffer Size (kb)" list, by bufferSizeIndex.
inline constexpr uint32_t BlockSizeChoices[10] = {1024, 2048, 3072, 4096, 6144, 8192, 12288, 16384, 24576, 32768};

// The record of the run and the settings panel's working copy. Aligned to a cache line so
// that every field read by another thread lies within one line (commitSettings).
alignas(64) inline SettingsRecord Settings{};
alignas(64) inline SettingsRecord SettingsDraft{};

// Set when "Disable Deck Animation" is clicked in the panel; cleared once its message has
// been shown.
inline bool RestartNeeded = false;

// Zeroes `record` and gives it the values of a fresh settings file.
void setDefaultSettings(SettingsRecord& record);

// Fills `Settings` from settings.dat. A missing file is created with the defaults (kept in
// memory when it cannot be written, which is told); a shorter file fills only the bytes it holds. Fields
// out of their ranges are repaired to their defaults (repairSettings).
void loadSettings();

// Puts back, field by field, the default of every value the program cannot work with: a
// block size that is none of the list, a block count outside 2..16, a list index beyond
// its list, a device number beyond the devices present, a text area without a NUL, a
// number that is not finite or outside its range. Returns the number of fields repaired.
int repairSettings(SettingsRecord& record, int outputDevices, int inputDevices);

// What the message says when settings.dat cannot be written.
inline constexpr const char* SettingsWriteFailure = "The Settings could not be Saved to";

// Saves the control values (through the reader installed by the skin), derives
// `enableDeckAutoStart` from the decks, and writes settings.dat whole or not at all: a
// failed write leaves the old file as it was and is told once (WriteReport::OncePerFile).
void storeSettings();

// The options the engine reads go into its own record (engine/EngineOptions.h, and the
// mixer's EQ, filter and phaser switches); loadSettings calls it, and so does whoever
// commits a change of them. Main thread.
void copySettingsToEngine(const SettingsRecord& record);

// Copies `from` into `to` field by field, so a reader on another thread sees each field
// either old or new, never a mixture.
void commitSettings(SettingsRecord& to, const SettingsRecord& from);
