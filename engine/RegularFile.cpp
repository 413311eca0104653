#include "engine/RegularFile.h"

#include "engine/RealTime.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

bool isRegularFile(const char* path)
{
    guardNotRealTime(RealTimeOffence::FileAccess);
    struct stat st;
    return path && ::stat(path, &st) == 0 && S_ISREG(st.st_mode);
}

int openRegularFileDescriptor(const char* path, FileAccess access)
{
    guardNotRealTime(RealTimeOffence::FileAccess);
    struct stat st;
    if (!path)
        return errno = ENOENT, -1;
    if (::stat(path, &st) != 0)
        return -1;
    if (!S_ISREG(st.st_mode))
        return errno = S_ISDIR(st.st_mode) ? EISDIR : EINVAL, -1;
    const int mode = access == FileAccess::ReadWrite ? O_RDWR : O_RDONLY;
    const int fd = ::open(path, mode | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0)
        return -1;
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return errno = EINVAL, -1;
    }
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags < 0 || ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

std::FILE* openRegularFile(const char* path, FileAccess access)
{
    const int fd = openRegularFileDescriptor(path, access);
    if (fd < 0)
        return nullptr;
    std::FILE* file = ::fdopen(fd, access == FileAccess::ReadWrite ? "rb+" : "rb");
    if (!file)
        ::close(fd);
    return file;
}
