#pragma once
// The CD drive layer: finds the CD drives, their names and each disc's table of contents,
// and runs the few commands the audio import needs. Every command goes through the chosen
// ScsiProvider as a CDB; nothing here knows whether a kernel drive or a disc image answers.
// All calls come from the user-interface thread.
#include <cstdint>
#include <memory>

#include "cd/ScsiProvider.h"

constexpr int CdMaxDevices = 8;
constexpr int CdSectorBytes = 2352;  // one audio sector: 588 frames of 16-bit stereo

struct CdDevice {
    uint8_t adapter;
    uint8_t target;
    uint8_t lun;
    uint8_t reserved;
    char name[65];            // vendor + product + revision, cut to 64 characters
    char vendor[9];           // INQUIRY bytes 8-15
    char product[17];         // INQUIRY bytes 16-31
    char revision[5];         // INQUIRY bytes 32-35
    char vendorSpecific[21];  // INQUIRY bytes 36-55, kept but not used
};

struct CdDeviceTable {
    uint8_t count;
    CdDevice devices[CdMaxDevices];
};

// One drive's table of contents: the READ TOC answer (bytes 0-803) and, from byte
// 800 + 4t, start[t] (u32 little-endian) in frames for t = first .. last + 1, the last
// being the lead-out. A last-track byte of 0 means no disc.
struct CdToc {
    uint8_t bytes[4900];
};
static_assert(sizeof(CdToc) == 4900);

constexpr int CdTocResponseBytes = 804;

// Which provider carries the commands.
enum : int {
    AspiProviderImage = 0,  // the disc image named by MIXORA_CD_IMAGE
    AspiProviderSgIo = 1,   // the kernel's SCSI pass-through on /dev/sr*
    AspiProviderNone = 2,   // nothing: every request reports nothing
};

inline CdDeviceTable CdDevices{};
inline CdToc CdTocs[CdMaxDevices]{};
inline uint32_t ReadMethod = 1;  // 0..8, the read command in use
inline int AspiProvider = AspiProviderNone;

// Chooses the provider (the disc image when MIXORA_CD_IMAGE is set, else the kernel's
// drives when there are any, else none), then fills CdDevices and every CdTocs record.
void cdInit();
// The same with a given provider (nullptr: none).
void cdInit(std::unique_ptr<ScsiProvider> provider, int providerKind);

// Fills vendor, product, revision, vendor-specific bytes and name of the entry.
uint8_t cdInquiry(int adapter, int target, int lun, CdDevice& entry);
// Reads the table of contents of a device into the record (cleared first) and computes
// its start table. Returns the request status.
uint8_t cdReadToc(int device, CdToc& record);
// Reads count sectors from the sector address with the current ReadMethod into the
// buffer (count x 2352 bytes). Returns the request status (1 = read).
uint8_t cdReadSectors(int device, uint32_t address, uint8_t count, uint8_t* buffer);
// 0 when TEST UNIT READY completed without error, -1 otherwise.
int cdTestUnitReady(int device);
// START STOP UNIT (start); the request status.
uint8_t cdStartUnit(int device);

// Builds the read command of a ReadMethod (0..8); returns its length (10 or 12).
int cdBuildReadCdb(uint32_t method, uint32_t address, uint8_t count, uint8_t cdb[16]);

// The first and last track of a record; 0 for both when it holds no usable table
// (no disc, or an answer with impossible track numbers).
int cdTocFirstTrack(const CdToc& toc);
int cdTocLastTrack(const CdToc& toc);
// start[t] in frames (75 a second); t from first track to last track + 1.
uint32_t cdTocStart(const CdToc& toc, int track);
