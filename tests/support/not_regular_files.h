#pragma once
// Things that stand where a media or data file is expected but are no regular file: a named
// pipe (opening it for reading waits for a writer), a folder, a device that never ends
// (/dev/zero, through a symbolic link) and a listening socket. Each reader must turn them
// away at once. A guard ends the test program if a step hangs, so a reader that blocks
// fails the test instead of stalling the suite.
#include <gtest/gtest.h>

#include <csignal>
#include <cstring>
#include <string>
#include <vector>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace testsupport {

enum class SpecialKind { Pipe, Folder, Device, Socket };

inline const char* specialKindName(SpecialKind kind)
{
    switch (kind) {
    case SpecialKind::Pipe: return "named pipe";
    case SpecialKind::Folder: return "folder";
    case SpecialKind::Device: return "/dev/zero";
    case SpecialKind::Socket: return "socket";
    }
    return "";
}

inline const SpecialKind AllSpecialKinds[] = {SpecialKind::Pipe, SpecialKind::Folder, SpecialKind::Device,
                                               SpecialKind::Socket};

// Makes one of them at path; it is removed again when the object goes.
class SpecialFile {
public:
    SpecialFile(SpecialKind kind, std::string path) : kind_(kind), path_(std::move(path))
    {
        switch (kind) {
        case SpecialKind::Pipe: made_ = ::mkfifo(path_.c_str(), 0600) == 0; break;
        case SpecialKind::Folder: made_ = ::mkdir(path_.c_str(), 0700) == 0; break;
        case SpecialKind::Device: made_ = ::symlink("/dev/zero", path_.c_str()) == 0; break;
        case SpecialKind::Socket: {
            sockaddr_un address{};
            address.sun_family = AF_UNIX;
            socket_ = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
            made_ = socket_ >= 0 && path_.size() < sizeof address.sun_path;
            if (made_) {
                std::memcpy(address.sun_path, path_.c_str(), path_.size() + 1);
                made_ = ::bind(socket_, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
                        ::listen(socket_, 1) == 0;
            }
            break;
        }
        }
        EXPECT_TRUE(made_) << "could not make a " << specialKindName(kind) << " at " << path_;
    }
    ~SpecialFile()
    {
        if (socket_ >= 0)
            ::close(socket_);
        if (kind_ == SpecialKind::Folder)
            ::rmdir(path_.c_str());
        else
            ::unlink(path_.c_str());
    }
    SpecialFile(const SpecialFile&) = delete;
    SpecialFile& operator=(const SpecialFile&) = delete;

    const std::string& path() const { return path_; }
    bool made() const { return made_; }

private:
    SpecialKind kind_;
    std::string path_;
    int socket_ = -1;
    bool made_ = false;
};

// Ends the test program with a message when the guarded steps take longer than `seconds`
// (far more than any reader needs to turn a file away).
class HangGuard {
public:
    explicit HangGuard(unsigned seconds = 20)
    {
        std::signal(SIGALRM, [](int) {
            static const char text[] = "a reader hung on a file that is no regular file\n";
            (void)!::write(2, text, sizeof text - 1);
            _exit(3);
        });
        ::alarm(seconds);
    }
    ~HangGuard() { ::alarm(0); }
    HangGuard(const HangGuard&) = delete;
    HangGuard& operator=(const HangGuard&) = delete;
};

}  // namespace testsupport
