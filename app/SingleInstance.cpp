#include "app/SingleInstance.h"

#include <cerrno>
#include <cstddef>
#include <cstring>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace {
int instanceSocket = -1;
}

bool AcquireSingleInstance()
{
    if (instanceSocket >= 0)
        return true;
    const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return true;
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // A leading NUL puts the name in the abstract namespace: no file is created.
    const size_t length = std::strlen(InstanceMutexName);
    std::memcpy(address.sun_path + 1, InstanceMutexName, length);
    const socklen_t size = socklen_t(offsetof(sockaddr_un, sun_path) + 1 + length);
    if (bind(fd, reinterpret_cast<const sockaddr*>(&address), size) != 0) {
        const bool taken = errno == EADDRINUSE;
        close(fd);
        return !taken;
    }
    instanceSocket = fd;
    return true;
}

void ReleaseSingleInstance()
{
    if (instanceSocket >= 0)
        close(instanceSocket);
    instanceSocket = -1;
}
