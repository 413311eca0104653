/*
 * Finds the CD drives, reads their names and track tables, and sends read and control commands
 * through one ScsiProvider. cdInit must run first: it clears the shared tables, takes the
 * provider, lists the drives in CdDevices and then reads each table of contents into CdTocs. Later
 * calls name a drive by its index in CdDevices; sendToDevice turns that into adapter, target and
 * unit, and sendCdb builds the request. Without a provider, or with an index out of range, the
 * command is not sent and its buffer stays as it was.
 */
#include "cd/CdDrive.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "cd/CdImageProvider.h"
#include "cd/SgIoProvider.h"

namespace {

std::unique_ptr<ScsiProvider> provider;

constexpr uint32_t InquiryWaitMs = 10000;
constexpr uint32_t StartUnitWaitMs = 32767;
constexpr uint32_t ReadTocWaitMs = 10000;
constexpr uint32_t ReadAudioWaitMs = 262144;

uint8_t sendCdb(int adapter, int target, int lun, const uint8_t* cdb, int cdbLength,
                    uint8_t* buffer, uint32_t bufferLength, ScsiDirection direction,
                    uint32_t timeoutMs)
{
    if (!provider)
        return ScsiStatus::Pending;
    ScsiRequest request;
    request.adapter = uint8_t(adapter);
    request.target = uint8_t(target);
    request.lun = uint8_t(lun);
    // cdbLength must fit the request's cdb array; the commands built here are 6, 10 or 12 bytes
    // long.
    std::memcpy(request.cdb, cdb, size_t(cdbLength));
    request.cdbLength = uint8_t(cdbLength);
    request.buffer = buffer;
    request.bufferLength = bufferLength;
    request.direction = direction;
    request.timeoutMs = timeoutMs;
    return provider->execute(request);
}

uint8_t sendToDevice(int device, const uint8_t* cdb, int cdbLength, uint8_t* buffer,
                     uint32_t bufferLength, ScsiDirection direction, uint32_t timeoutMs)
{
    if (device < 0 || device >= CdDevices.count)
        return ScsiStatus::NoDevice;
    const CdDevice& d = CdDevices.devices[device];
    return sendCdb(d.adapter, d.target, d.lun, cdb, cdbLength, buffer, bufferLength,
                       direction, timeoutMs);
}

// Copies n bytes of an INQUIRY answer into a NUL-terminated field.
void copyField(char* field, const uint8_t* from, size_t n)
{
    std::memcpy(field, from, n);
    // The field needs n + 1 bytes, which is why CdDevice gives vendor 9 bytes for 8 characters.
    field[n] = '\0';
}

// Probes adapter, target and unit in turn until the device table is full. It uses the provider
// unchecked, so cdInit calls it only after its own null test.
void enumerateDevices()
{
    const int adapters = provider->adapterCount();
    for (int a = 0; a < adapters && CdDevices.count < CdMaxDevices; ++a) {
        int targets = provider->targetCount(a);
        // A target count outside 1 to 8 is replaced by 8, so an adapter that reports 0 still has
        // targets 0 to 7 probed.
        if (targets <= 0 || targets > 8)
            targets = 8;
        for (int t = 0; t < targets && CdDevices.count < CdMaxDevices; ++t) {
            for (int lun = 0; lun < 8 && CdDevices.count < CdMaxDevices; ++lun) {
                uint8_t type = 0;
                // SCSI device type 5 is a CD or DVD drive; other units and failed queries are
                // passed over.
                if (provider->deviceType(a, t, lun, type) != ScsiStatus::Completed || type != 5)
                    continue;
                // The entry is counted before the inquiry, whose status is ignored, so a drive
                // that fails to identify itself still stays in the list.
                CdDevice& entry = CdDevices.devices[CdDevices.count++];
                entry.adapter = uint8_t(a);
                entry.target = uint8_t(t);
                entry.lun = uint8_t(lun);
                cdInquiry(a, t, lun, entry);
            }
        }
    }
}

uint32_t readLe32(const uint8_t* p)
{
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

void writeLe32(uint8_t* p, uint32_t v)
{
    p[0] = uint8_t(v);
    p[1] = uint8_t(v >> 8);
    p[2] = uint8_t(v >> 16);
    p[3] = uint8_t(v >> 24);
}

}  // namespace

void cdInit()
{
    const char* image = std::getenv("MIXORA_CD_IMAGE");
    if (image && *image) {
        cdInit(std::make_unique<CdImageProvider>(image), AspiProviderImage);
        return;
    }
    auto sg = std::make_unique<SgIoProvider>();
    if (sg->adapterCount() > 0)
        cdInit(std::move(sg), AspiProviderSgIo);
    else
        cdInit(nullptr, AspiProviderNone);
}

void cdInit(std::unique_ptr<ScsiProvider> chosen, int providerKind)
{
    // Clearing comes before the provider test, so a repeated call that ends with no provider
    // leaves no drives or tracks from the earlier one.
    std::memset(&CdDevices, 0, sizeof CdDevices);
    std::memset(CdTocs, 0, sizeof CdTocs);
    ReadMethod = 1;
    provider = std::move(chosen);
    AspiProvider = provider ? providerKind : AspiProviderNone;
    if (!provider)
        return;
    // Drives must be listed before their discs are read: cdReadToc goes through sendToDevice,
    // which refuses an index at or above CdDevices.count.
    enumerateDevices();
    for (int i = 0; i < CdDevices.count; ++i)
        cdReadToc(i, CdTocs[i]);
}

uint8_t cdInquiry(int adapter, int target, int lun, CdDevice& entry)
{
    static constexpr uint8_t cdb[6] = {0x12, 0x00, 0x00, 0x00, 0x64, 0x00};
    // Zeroed so that bytes the drive does not send become empty text. The length 0x64 in the CDB
    // equals this array's 100 bytes.
    uint8_t answer[100] = {};
    const uint8_t status = sendCdb(adapter, target, lun, cdb, 6, answer, sizeof answer,
                                       ScsiDirection::In, InquiryWaitMs);
    copyField(entry.vendor, answer + 8, 8);
    copyField(entry.product, answer + 16, 16);
    copyField(entry.revision, answer + 32, 4);
    copyField(entry.vendorSpecific, answer + 36, 20);
    char joined[64 + 1] = {};
    // The fields hold at most 8 + 16 + 4 = 28 characters together, and a zero byte inside one ends
    // it early.
    std::snprintf(joined, sizeof joined, "%s%s%s", entry.vendor, entry.product, entry.revision);
    std::memcpy(entry.name, joined, sizeof joined);
    return status;
}

uint8_t cdReadToc(int device, CdToc& record)
{
    static constexpr uint8_t cdb[10] = {0x43, 0x02, 0x00, 0x00, 0x00, 0x00, 0x00, 0x03, 0x24, 0x00};
    std::memset(&record, 0, sizeof record);
    const uint8_t status = sendToDevice(device, cdb, 10, record.bytes, CdTocResponseBytes,
                                        ScsiDirection::In, ReadTocWaitMs);
    const int first = cdTocFirstTrack(record);
    const int last = cdTocLastTrack(record);
    // With no usable table the loop is skipped and the starts keep the 0 they were cleared to.
    if (last == 0)
        return status;
    // Track t's address is taken from descriptor t - 1: the numbering is taken to start at 1.
    for (int t = first; t <= last + 1; ++t) {
        // Descriptors are 8 bytes each, from byte 4. Track 1 at 00:02:00 has its time in bytes 9
        // to 11, giving (0 * 60 + 2) * 75 + 0 = 150, stored at byte 804, just behind the answer.
        // With 99 tracks the lead-out is t = 100, whose descriptor fills bytes 796 to 803, the
        // last of the answer.
        const uint8_t* descriptor = record.bytes + 4 + 8 * (t - 1);
        const uint32_t frames = (uint32_t(descriptor[5]) * 60 + descriptor[6]) * 75 + descriptor[7];
        writeLe32(record.bytes + 800 + 4 * t, frames);
    }
    return status;
}

// The method decides the opcode, the command length and the place of the count: byte 8 for methods
// 0 to 5, byte 9 for the rest. Address 0x012345 becomes 01 23 45 in bytes 3 to 5; bits above the
// low 24 are dropped. A method above 8 builds the same command as 8.
int cdBuildReadCdb(uint32_t method, uint32_t address, uint8_t count, uint8_t cdb[16])
{
    std::memset(cdb, 0, 16);
    // Bytes 2-5 carry the address, big-endian, byte 2 always 0.
    cdb[3] = uint8_t(address >> 16);
    cdb[4] = uint8_t(address >> 8);
    cdb[5] = uint8_t(address);
    switch (method) {
    case 0: cdb[0] = 0xBE; cdb[1] = 0x02; cdb[8] = count; cdb[9] = 0x10; return 12;
    case 1: cdb[0] = 0xBE; cdb[1] = 0x00; cdb[8] = count; cdb[9] = 0xF8; return 12;
    case 2: cdb[0] = 0xBE; cdb[1] = 0x00; cdb[8] = count; cdb[9] = 0x10; return 12;
    case 3: cdb[0] = 0x28; cdb[8] = count; return 10;
    case 4: cdb[0] = 0xD4; cdb[8] = count; return 10;
    case 5: cdb[0] = 0xD5; cdb[8] = count; return 10;
    case 6: cdb[0] = 0xD8; cdb[9] = count; return 12;
    case 7: cdb[0] = 0xD4; cdb[9] = count; return 12;
    default: cdb[0] = 0xA8; cdb[9] = count; return 12;
    }
}

uint8_t cdReadSectors(int device, uint32_t address, uint8_t count, uint8_t* buffer)
{
    uint8_t cdb[16];
    // The address goes into the command unchanged. Starts from cdTocStart count from 00:00:00, so
    // a track at 00:02:00 reads as 150 there, and any shift between the two is up to the caller.
    const int length = cdBuildReadCdb(ReadMethod, address, count, cdb);
    return sendToDevice(device, cdb, length, buffer, uint32_t(count) * CdSectorBytes,
                        ScsiDirection::In, ReadAudioWaitMs);
}

int cdTestUnitReady(int device)
{
    static constexpr uint8_t cdb[6] = {0x00, 0x00, 0x00, 0x00, 0x00, 0x00};
    const uint8_t status =
        sendToDevice(device, cdb, 6, nullptr, 0, ScsiDirection::None, ScsiWaitForever);
    // An index out of range or a lack of provider also ends up as -1 here.
    return status == ScsiStatus::Completed ? 0 : -1;
}

uint8_t cdStartUnit(int device)
{
    static constexpr uint8_t cdb[6] = {0x1B, 0x00, 0x00, 0x00, 0x01, 0x00};
    return sendToDevice(device, cdb, 6, nullptr, 0, ScsiDirection::Out, StartUnitWaitMs);
}

int cdTocFirstTrack(const CdToc& toc)
{
    // Asking cdTocLastTrack first makes both functions reject the same tables.
    return cdTocLastTrack(toc) ? toc.bytes[2] : 0;
}

int cdTocLastTrack(const CdToc& toc)
{
    const int first = toc.bytes[2];
    const int last = toc.bytes[3];
    // A table the 804-byte answer cannot hold, or one that starts after it ends, is no table.
    if (first < 1 || last < first || last > 99)
        return 0;
    return last;
}

uint32_t cdTocStart(const CdToc& toc, int track)
{
    // 100 is allowed as the lead-out of a 99-track disc. A number in range but outside the disc's
    // own entries reads a cleared start and gives 0.
    if (track < 1 || track > 100)
        return 0;
    return readLe32(toc.bytes + 800 + 4 * track);
}
