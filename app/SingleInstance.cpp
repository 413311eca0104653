#include "app/SingleInstance.h"

#include <cerrno>
#include <cstddef>
#include <cstring>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

int instanceSocket = -1;

// The instance name in the abstract namespace (a leading NUL): no file is created.
socklen_t instanceAddress(sockaddr_un& address)
{
    address = sockaddr_un{};
    address.sun_family = AF_UNIX;
    const std::string name = instanceSocketName();
    const size_t length = name.size();
    std::memcpy(address.sun_path + 1, name.data(), length);
    return socklen_t(offsetof(sockaddr_un, sun_path) + 1 + length);
}

}  // namespace

std::string instanceSocketName() { return std::string(InstanceMutexName) + "-" + std::to_string(getuid()); }

bool acquireSingleInstance()
{
    if (instanceSocket >= 0)
        return true;
    const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0)
        return true;
    sockaddr_un address;
    const socklen_t size = instanceAddress(address);
    if (bind(fd, reinterpret_cast<const sockaddr*>(&address), size) != 0) {
        const bool taken = errno == EADDRINUSE;
        close(fd);
        return !taken;
    }
    // Not listening only costs the hand-over of files; the guard itself holds.
    listen(fd, 8);
    instanceSocket = fd;
    return true;
}

int singleInstanceSocket() { return instanceSocket; }

int connectToRunningCopy()
{
    const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return -1;
    sockaddr_un address;
    const socklen_t size = instanceAddress(address);
    if (connect(fd, reinterpret_cast<const sockaddr*>(&address), size) != 0) {
        close(fd);
        return -1;
    }
    return fd;
}

void releaseSingleInstance()
{
    if (instanceSocket >= 0)
        close(instanceSocket);
    instanceSocket = -1;
}
