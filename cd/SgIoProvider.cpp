#include "cd/SgIoProvider.h"

#include <fcntl.h>
#include <scsi/sg.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <filesystem>

namespace {

constexpr unsigned char HostTimedOut = 0x03;  // DID_TIME_OUT
// SG_IO has no "wait for ever"; a day stands for it.
constexpr unsigned int LongestWaitMs = 24u * 3600u * 1000u;

// The number after "sr", or -1 for any other name.
int driveNumber(const std::string& name)
{
    if (name.size() < 3 || name.compare(0, 2, "sr") != 0)
        return -1;
    int n = 0;
    for (size_t i = 2; i < name.size(); ++i) {
        if (name[i] < '0' || name[i] > '9')
            return -1;
        n = n * 10 + (name[i] - '0');
    }
    return n;
}

}  // namespace

SgIoProvider::SgIoProvider()
{
    std::vector<std::pair<int, std::string>> found;
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator("/dev", ec)) {
        const std::string name = entry.path().filename().string();
        const int n = driveNumber(name);
        if (n >= 0)
            found.emplace_back(n, entry.path().string());
    }
    std::sort(found.begin(), found.end());
    for (auto& [n, path] : found)
        drives_.push_back({path, -1});
}

SgIoProvider::~SgIoProvider()
{
    for (Drive& d : drives_)
        if (d.fd >= 0)
            ::close(d.fd);
}

int SgIoProvider::adapterCount()
{
    return int(drives_.size());
}

int SgIoProvider::targetCount(int)
{
    return 1;
}

int SgIoProvider::openDrive(int adapter)
{
    if (adapter < 0 || adapter >= int(drives_.size()))
        return -1;
    Drive& d = drives_[size_t(adapter)];
    // Non-blocking: a drive without a disc must still open for TEST UNIT READY and INQUIRY.
    if (d.fd < 0)
        d.fd = ::open(d.path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    return d.fd;
}

uint8_t SgIoProvider::deviceType(int adapter, int target, int lun, uint8_t& type)
{
    if (target != 0 || lun != 0 || openDrive(adapter) < 0)
        return ScsiStatus::NoDevice;
    ScsiRequest inquiry;
    inquiry.adapter = uint8_t(adapter);
    const uint8_t cdb[6] = {0x12, 0x00, 0x00, 0x00, 36, 0x00};
    std::memcpy(inquiry.cdb, cdb, 6);
    inquiry.cdbLength = 6;
    uint8_t answer[36] = {};
    inquiry.buffer = answer;
    inquiry.bufferLength = sizeof answer;
    inquiry.direction = ScsiDirection::In;
    inquiry.timeoutMs = 10000;
    const uint8_t status = execute(inquiry);
    if (status == ScsiStatus::Completed)
        type = answer[0] & 0x1F;
    return status;
}

uint8_t SgIoProvider::execute(ScsiRequest& request)
{
    if (request.target != 0 || request.lun != 0)
        return ScsiStatus::NoDevice;
    const int fd = openDrive(request.adapter);
    if (fd < 0)
        return ScsiStatus::NoDevice;

    sg_io_hdr_t io;
    std::memset(&io, 0, sizeof io);
    io.interface_id = 'S';
    io.cmdp = request.cdb;
    io.cmd_len = request.cdbLength;
    io.dxferp = request.buffer;
    io.dxfer_len = request.buffer ? request.bufferLength : 0;
    if (io.dxfer_len == 0)
        io.dxfer_direction = SG_DXFER_NONE;
    else if (request.direction == ScsiDirection::In)
        io.dxfer_direction = SG_DXFER_FROM_DEV;
    else if (request.direction == ScsiDirection::Out)
        io.dxfer_direction = SG_DXFER_TO_DEV;
    else
        io.dxfer_direction = SG_DXFER_NONE;
    io.sbp = request.sense;
    io.mx_sb_len = ScsiSenseLength;
    io.timeout = request.timeoutMs == ScsiWaitForever ? LongestWaitMs : request.timeoutMs;

    if (::ioctl(fd, SG_IO, &io) < 0)
        return ScsiStatus::Error;
    if (io.host_status == HostTimedOut)
        return ScsiStatus::Pending;
    if ((io.info & SG_INFO_OK_MASK) != SG_INFO_OK)
        return ScsiStatus::Error;
    return ScsiStatus::Completed;
}
