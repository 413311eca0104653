/*
 * Answers SCSI command blocks from a CUE disc image, posing as one adapter with a single CD drive
 * at target 0, LUN 0. execute picks a handler by opcode; a handler either fills the caller's
 * buffer and returns Completed or ends in checkCondition, which writes the sense data and returns
 * Error. The handlers share the loaded image: TEST UNIT READY and READ TOC refresh it through
 * reload, while the read commands use what the last reload left. A changed sheet is therefore
 * noticed at one of those two commands, not in the middle of reading.
 */
#include "cd/CdImageProvider.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>

namespace {

constexpr uint32_t SectorBytes = 2352;
constexpr uint32_t UserDataBytes = 2048;

// Sense keys and additional sense codes of the answers a drive gives.
constexpr uint8_t NotReady = 0x02;
constexpr uint8_t IllegalRequest = 0x05;
constexpr uint8_t MediumNotPresent = 0x3A;
constexpr uint8_t InvalidOpcode = 0x20;
constexpr uint8_t LbaOutOfRange = 0x21;
constexpr uint8_t InvalidFieldInCdb = 0x24;
constexpr uint8_t IllegalModeForTrack = 0x64;

// Clearing the whole sense block first keeps bytes of an earlier error out of the answer and
// leaves the qualifier (byte 13) at 0. Byte 7 counts the bytes that follow it, hence the length
// minus 8. Returning the status lets a handler fail in one statement.
uint8_t checkCondition(ScsiRequest& request, uint8_t key, uint8_t asc)
{
    std::memset(request.sense, 0, ScsiSenseLength);
    request.sense[0] = 0x70;  // current error, fixed format
    request.sense[2] = key;
    request.sense[7] = ScsiSenseLength - 8;
    request.sense[12] = asc;
    return ScsiStatus::Error;
}

// CDB numbers are big-endian. Each byte is widened before its shift, because a promoted int
// shifted by 24 could run into the sign bit.
uint32_t be32(const uint8_t* p)
{
    return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3];
}

// LBA 0 sits at 00:02:00, so 150 frames are added before splitting at 75 frames a second. LBA
// 16000 becomes frame 16150, which is 03:35:25.
void putMsf(uint8_t* p, uint32_t lba)
{
    const uint32_t frames = lba + 150;
    p[0] = 0;
    p[1] = uint8_t(frames / (60 * 75));
    p[2] = uint8_t(frames / 75 % 60);
    p[3] = uint8_t(frames % 75);
}

void putBe32(uint8_t* p, uint32_t v)
{
    p[0] = uint8_t(v >> 24);
    p[1] = uint8_t(v >> 16);
    p[2] = uint8_t(v >> 8);
    p[3] = uint8_t(v);
}

// Copies a text into a fixed, space-padded INQUIRY field.
void putText(uint8_t* field, size_t size, const std::string& text)
{
    // Padding goes in first, so a short text ends in spaces; a long one is cut at the field size,
    // and no terminator is written.
    std::memset(field, ' ', size);
    std::memcpy(field, text.data(), std::min(size, text.size()));
}

}  // namespace

CdImageProvider::CdImageProvider(std::string cuePath) : cuePath_(std::move(cuePath))
{
    reload();
}

// Replaces the image with a fresh reading of the sheet. On failure loadCdImage leaves the image
// empty, so handlers must test the result or loaded_ before touching its tracks.
bool CdImageProvider::reload()
{
    std::string error;
    loaded_ = loadCdImage(cuePath_, image_, error);
    // The drive reads as empty; the reason goes out once, not at every question.
    if (!loaded_ && error != reported_)
        std::fprintf(stderr, "mixora2: CD image %s gives no disc: %s\n", cuePath_.c_str(), error.c_str());
    // Success clears the remembered reason, so the same failure after a good disc is printed
    // again.
    reported_ = loaded_ ? std::string() : error;
    return loaded_;
}

int CdImageProvider::adapterCount()
{
    return 1;
}

int CdImageProvider::targetCount(int)
{
    return 1;
}

uint8_t CdImageProvider::deviceType(int adapter, int target, int lun, uint8_t& type)
{
    if (adapter != 0)
        return ScsiStatus::InvalidAdapter;
    if (target != 0 || lun != 0)
        return ScsiStatus::NoDevice;
    // 5 is the SCSI peripheral device type for CD/DVD drives, the same value inquiry puts in byte
    // 0.
    type = 5;
    return ScsiStatus::Completed;
}

uint8_t CdImageProvider::execute(ScsiRequest& request)
{
    if (request.adapter != 0)
        return ScsiStatus::InvalidAdapter;
    if (request.target != 0 || request.lun != 0)
        return ScsiStatus::NoDevice;
    switch (request.cdb[0]) {
    // INQUIRY is answered without looking at the disc, so the drive can be identified while empty.
    case 0x12:
        return inquiry(request);
    case 0x00:  // TEST UNIT READY
        return reload() ? ScsiStatus::Completed
                        : checkCondition(request, NotReady, MediumNotPresent);
    case 0x1B:  // START STOP UNIT: the image spins at once and has no tray to open
        return ScsiStatus::Completed;
    case 0x43:
        return readToc(request);
    case 0xBE:
        return readCd(request);
    // READ(10) has a 16-bit sector count in bytes 7 and 8, READ(12) a 32-bit one from byte 6; the
    // LBA is in bytes 2 to 5 for both.
    case 0x28:
        return readUserData(request, uint32_t(request.cdb[7]) << 8 | request.cdb[8]);
    case 0xA8:
        return readUserData(request, be32(request.cdb + 6));
    default:
        return checkCondition(request, IllegalRequest, InvalidOpcode);
    }
}

uint8_t CdImageProvider::inquiry(ScsiRequest& request)
{
    uint8_t answer[96] = {};
    answer[0] = 0x05;  // CD/DVD device
    answer[1] = 0x80;  // removable medium
    answer[2] = 0x05;
    answer[3] = 0x02;
    // The additional length counts what follows byte 4: 96 - 5 = 91.
    answer[4] = sizeof answer - 5;
    putText(answer + 8, 8, "VIRTUAL");
    putText(answer + 16, 16, "CD IMAGE DRIVE");
    putText(answer + 32, 4, "1.0");
    // The vendor-specific bytes name the image the drive holds.
    putText(answer + 36, 20, std::filesystem::path(cuePath_).filename().string());
    const uint32_t allocation = uint32_t(request.cdb[3]) << 8 | request.cdb[4];
    // A short allocation or buffer cuts the answer without being an error; the length byte still
    // gives the full size.
    const uint32_t n = std::min({allocation, request.bufferLength, uint32_t(sizeof answer)});
    if (request.buffer)
        std::memcpy(request.buffer, answer, n);
    return ScsiStatus::Completed;
}

uint8_t CdImageProvider::readToc(ScsiRequest& request)
{
    if (!reload())
        return checkCondition(request, NotReady, MediumNotPresent);
    const bool msf = request.cdb[1] & 0x02;
    const int format = request.cdb[2] & 0x0F;
    const int fromTrack = request.cdb[6];
    if (format != 0)
        return checkCondition(request, IllegalRequest, InvalidFieldInCdb);
    // Taking the ends of the list requires at least one track and ascending numbers; the reload
    // check above keeps an empty image from getting here.
    const int first = image_.tracks.front().number;
    const int last = image_.tracks.back().number;
    // 0xAA is the lead-out's track number and may be asked for although it exceeds the last track.
    // Starting track 0 lists all tracks.
    if (fromTrack > last && fromTrack != 0xAA)
        return checkCondition(request, IllegalRequest, InvalidFieldInCdb);

    // Room for the 4-byte header and 100 descriptors of 8 bytes: up to 99 tracks plus the
    // lead-out.
    uint8_t answer[4 + 8 * 100] = {};
    size_t at = 4;
    auto descriptor = [&](int number, bool audio, uint32_t lba) {
        answer[at + 1] = audio ? 0x10 : 0x14;  // ADR 1, control: audio or data
        answer[at + 2] = uint8_t(number);
        if (msf)
            putMsf(answer + at + 4, lba);
        else
            putBe32(answer + at + 4, lba);
        at += 8;
    };
    for (const CdImageTrack& t : image_.tracks)
        if (fromTrack != 0xAA && t.number >= fromTrack)
            descriptor(t.number, t.audio, t.start);
    descriptor(0xAA, true, image_.totalSectors);
    // The length field does not count its own two bytes. Twelve tracks and the lead-out end at 4 +
    // 13 x 8 = 108, so it holds 106.
    const uint32_t dataLength = uint32_t(at - 2);
    answer[0] = uint8_t(dataLength >> 8);
    answer[1] = uint8_t(dataLength);
    answer[2] = uint8_t(first);
    answer[3] = uint8_t(last);
    const uint32_t allocation = uint32_t(request.cdb[7]) << 8 | request.cdb[8];
    const uint32_t n = std::min({allocation, request.bufferLength, uint32_t(at)});
    if (request.buffer)
        std::memcpy(request.buffer, answer, n);
    return ScsiStatus::Completed;
}

// Checks range, buffer and track types before copying, so a request refused for one of these
// leaves the buffer untouched.
uint8_t CdImageProvider::readCd(ScsiRequest& request)
{
    if (!loaded_)
        return checkCondition(request, NotReady, MediumNotPresent);
    const uint32_t lba = be32(request.cdb + 2);
    const uint32_t count =
        uint32_t(request.cdb[6]) << 16 | uint32_t(request.cdb[7]) << 8 | request.cdb[8];
    const int expectedType = (request.cdb[1] >> 2) & 0x07;  // 0 any, 1 CD-DA, 2.. data forms
    const uint8_t fields = request.cdb[9];                   // sync, header, user data, EDC
    // The sum is made in 64 bits; in 32 bits LBA 0xFFFFFFFF plus 1 would wrap to 0 and pass.
    if (uint64_t(lba) + count > image_.totalSectors)
        return checkCondition(request, IllegalRequest, LbaOutOfRange);
    if (fields == 0 || count == 0)
        return ScsiStatus::Completed;  // nothing asked for, nothing sent
    if (uint64_t(count) * SectorBytes > request.bufferLength || !request.buffer)
        return checkCondition(request, IllegalRequest, InvalidFieldInCdb);
    for (uint32_t i = 0; i < count; ++i) {
        const CdImageTrack* track = cdImageTrackAt(image_, lba + i);
        // A sector that belongs to no track counts as audio here, whereas readUserData refuses it.
        const bool audio = !track || track->audio;
        if ((expectedType == 1 && !audio) || (expectedType > 1 && audio))
            return checkCondition(request, IllegalRequest, IllegalModeForTrack);
    }
    // Audio sectors carry no header or EDC: whatever fields are asked for, all 2352 bytes
    // are user data. Data sectors are sent raw, as a drive sends them for 0xF8.
    if (!readCdImageSectors(image_, lba, count, request.buffer))
        return checkCondition(request, NotReady, MediumNotPresent);
    return ScsiStatus::Completed;
}

// Works sector by sector, so when a later sector is refused or unreadable the earlier ones are
// already in the buffer. A count of 0 is valid even without a buffer.
uint8_t CdImageProvider::readUserData(ScsiRequest& request, uint32_t count)
{
    if (!loaded_)
        return checkCondition(request, NotReady, MediumNotPresent);
    const uint32_t lba = be32(request.cdb + 2);
    if (uint64_t(lba) + count > image_.totalSectors)
        return checkCondition(request, IllegalRequest, LbaOutOfRange);
    if (uint64_t(count) * UserDataBytes > request.bufferLength || (!request.buffer && count))
        return checkCondition(request, IllegalRequest, InvalidFieldInCdb);
    // READ(10) and READ(12) deliver the 2048 user bytes of data sectors; audio sectors
    // have none, so the drive refuses them.
    uint8_t raw[SectorBytes];
    for (uint32_t i = 0; i < count; ++i) {
        const CdImageTrack* track = cdImageTrackAt(image_, lba + i);
        if (!track || track->audio)
            return checkCondition(request, IllegalRequest, IllegalModeForTrack);
        if (!readCdImageSectors(image_, lba + i, 1, raw))
            return checkCondition(request, NotReady, MediumNotPresent);
        // In the Mode 1 layout 12 sync and 4 header bytes precede the user data, hence the offset
        // 16.
        std::memcpy(request.buffer + size_t(i) * UserDataBytes, raw + 16, UserDataBytes);
    }
    return ScsiStatus::Completed;
}
