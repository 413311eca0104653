/*
 * Writes a WAV file through a bare file descriptor. open() lays down a header for no data, each
 * append() writes behind the bytes counted so far and then rewrites the header, and finish() syncs
 * and closes. An error stays in error_ and makes append() refuse until open() clears it.
 */
#include "engine/WavWriter.h"

#include "engine/RealTime.h"
#include "engine/WavFile.h"

#include <algorithm>
#include <cerrno>

#include <fcntl.h>
#include <unistd.h>

WavWriter::~WavWriter()
{
    if (fd_ >= 0)
        ::close(fd_);
}

WriteError WavWriter::open(const std::string& path, std::uint32_t sampleRate, std::uint16_t bits,
                           std::uint16_t channels)
{
    guardNotRealTime(RealTimeOffence::FileAccess);
    if (fd_ >= 0)
        ::close(fd_);
    path_ = path;
    dataBytes_ = 0;
    error_ = 0;
    fd_ = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd_ < 0)
        return error_ = errno;
    sampleRate_ = sampleRate;
    bits_ = bits;
    channels_ = channels;
    patchSizes();
    return error_;
}

bool WavWriter::append(const void* bytes, std::size_t size)
{
    if (error_ != 0 || fd_ < 0)
        return false;
    // The offset comes from the count, not the file position: after 1000 data bytes the next go to
    // 1044.
    error_ = writeFully(fd_, bytes, size, (long long)(WavHeaderBytes + dataBytes_));
    if (error_ != 0)
        return false;
    dataBytes_ += size;
    patchSizes();
    return error_ == 0;
}

void WavWriter::patchSizes()
{
    // Beyond 4 GiB the sizes cannot be told; they stay at the largest a RIFF size holds.
    const std::uint32_t data = std::uint32_t(std::min<std::uint64_t>(dataBytes_, 0xFFFFFFFFull - 36));
    unsigned char header[WavHeaderBytes];
    makeWavHeader(header, sampleRate_, bits_, channels_, data);
    // Overwrites error_, so callers come here only while it is 0.
    error_ = writeFully(fd_, header, sizeof header, 0);
}

WriteError WavWriter::finish()
{
    if (fd_ < 0)
        return error_ != 0 ? error_ : EBADF;
    if (error_ == 0)
        patchSizes();
    if (error_ == 0 && ::fsync(fd_) != 0)
        error_ = errno;
    // Closes even after an error, but keeps the earlier error.
    if (::close(fd_) != 0 && error_ == 0 && errno != EINTR)
        error_ = errno;
    fd_ = -1;
    return error_;
}

void WavWriter::discard()
{
    if (fd_ >= 0)
        ::close(fd_);
    fd_ = -1;
    // path_ outlives finish(), so discarding afterwards removes the finished file too.
    if (!path_.empty())
        ::unlink(path_.c_str());
}
