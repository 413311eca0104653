// Plain descriptor writes: every short or failed write is seen where it happens, with
// its errno, and nothing waits in a user-space buffer to fail later unnoticed.
#include "engine/FileWrites.h"

#include "engine/RealTime.h"

#include <atomic>
#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

std::atomic<unsigned> temporaryCounter{0};

WriteError closeChecked(int fd) { return ::close(fd) == 0 || errno == EINTR ? 0 : errno; }

std::string folderOf(const std::string& path)
{
    const auto slash = path.rfind('/');
    return slash == std::string::npos ? std::string(".") : path.substr(0, slash + 1);
}

// The rename itself is on the disk only once the folder is.
void syncFolder(const std::string& folder)
{
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return;
    ::fsync(fd);
    ::close(fd);
}

}  // namespace

WriteError writeFully(int fd, const void* bytes, std::size_t size, long long offset)
{
    const auto* p = static_cast<const unsigned char*>(bytes);
    while (size > 0) {
        const ssize_t n = offset < 0 ? ::write(fd, p, size) : ::pwrite(fd, p, size, off_t(offset));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return errno;
        if (n == 0)
            return ENOSPC;  // a write that takes nothing has no room left
        p += n;
        size -= std::size_t(n);
        if (offset >= 0)
            offset += n;
    }
    return 0;
}

std::string writeFailureReason(WriteError error)
{
    switch (error) {
    case 0: return "No error";
    case ENOSPC: return "The disk is full";
    case EDQUOT: return "The disk quota is used up";
    case EFBIG: return "The file is larger than the system allows";
    case EROFS: return "The disk is read-only";
    case EACCES:
    case EPERM: return "Permission denied";
    case ENOENT: return "The folder does not exist";
    case ENOTDIR: return "A part of the path is not a folder";
    case EISDIR: return "A folder of that name is in the way";
    case ENAMETOOLONG: return "The name is too long";
    case EIO: return "The disk reported an error";
    case EMFILE:
    case ENFILE: return "Too many files are open";
    default: return std::strerror(error);
    }
}

FileReplacement::FileReplacement(const std::string& path, const std::string& temporaryPath) : path_(path)
{
    guardNotRealTime(RealTimeOffence::FileAccess);
    if (!temporaryPath.empty()) {
        temporary_ = temporaryPath;
        fd_ = ::open(temporary_.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
        if (fd_ < 0) {
            error_ = errno;
            temporary_.clear();
        }
        return;
    }
    const std::string folder = folderOf(path);
    const std::string name = path.substr(path.rfind('/') + 1);
    // Hidden and without the target's extension, so no file list shows it.
    for (int attempt = 0; attempt < 100 && fd_ < 0; ++attempt) {
        temporary_ = folder + "." + name + ".part-" + std::to_string(::getpid()) + "-" +
                     std::to_string(temporaryCounter.fetch_add(1));
        fd_ = ::open(temporary_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd_ < 0 && errno != EEXIST)
            break;
    }
    if (fd_ < 0) {
        error_ = errno;
        temporary_.clear();
    }
}

FileReplacement::~FileReplacement()
{
    if (fd_ >= 0)
        ::close(fd_);
    if (!temporary_.empty())
        ::unlink(temporary_.c_str());
}

bool FileReplacement::write(const void* bytes, std::size_t size)
{
    if (error_ == 0)
        error_ = writeFully(fd_, bytes, size);
    return error_ == 0;
}

WriteError FileReplacement::commit(bool flush)
{
    if (error_ == 0 && flush && ::fsync(fd_) != 0)
        error_ = errno;
    if (fd_ >= 0) {
        const WriteError closed = closeChecked(fd_);
        fd_ = -1;
        if (error_ == 0)
            error_ = closed;
    }
    if (error_ == 0 && ::rename(temporary_.c_str(), path_.c_str()) != 0)
        error_ = errno;
    if (error_ != 0)
        return error_;
    temporary_.clear();
    if (flush)
        syncFolder(folderOf(path_));
    return 0;
}

WriteError replaceFile(const std::string& path, const void* bytes, std::size_t size, bool flush)
{
    FileReplacement file(path);
    file.write(bytes, size);
    return file.commit(flush);
}

WriteError appendToFile(const std::string& path, const void* bytes, std::size_t size, std::size_t recordBytes,
                        std::uint64_t* at)
{
    guardNotRealTime(RealTimeOffence::FileAccess);
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0666);
    if (fd < 0)
        return errno;
    struct stat st {};
    if (::fstat(fd, &st) != 0) {
        const WriteError error = errno;
        ::close(fd);
        return error;
    }
    off_t end = st.st_size;
    if (recordBytes > 1)
        end -= end % off_t(recordBytes);
    WriteError error = end != st.st_size && ::ftruncate(fd, end) != 0 ? errno : 0;
    if (error == 0)
        error = writeFully(fd, bytes, size, end);
    if (at)
        *at = std::uint64_t(end);
    if (error != 0)
        (void)!::ftruncate(fd, end);  // should this fail too, the next append cuts the tail
    const WriteError closed = closeChecked(fd);
    return error != 0 ? error : closed;
}

std::string unfinishedPath(const std::string& path)
{
    const auto slash = path.rfind('/');
    const auto dot = path.rfind('.');
    const bool hasExtension = dot != std::string::npos && (slash == std::string::npos || dot > slash + 1);
    if (!hasExtension)
        return path + " (unfinished)";
    return path.substr(0, dot) + " (unfinished)" + path.substr(dot);
}

WriteError completeOutput(const std::string& unfinished, const std::string& path)
{
    if (::rename(unfinished.c_str(), path.c_str()) != 0)
        return errno;
    syncFolder(folderOf(path));
    return 0;
}

WriteError overwriteInFile(const std::string& path, std::uint64_t offset, const void* bytes, std::size_t size)
{
    guardNotRealTime(RealTimeOffence::FileAccess);
    const int fd = ::open(path.c_str(), O_WRONLY | O_CLOEXEC);
    if (fd < 0)
        return errno;
    const WriteError error = writeFully(fd, bytes, size, (long long)offset);
    const WriteError closed = closeChecked(fd);
    return error != 0 ? error : closed;
}
