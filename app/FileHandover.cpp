#include "app/FileHandover.h"

#include "app/SingleInstance.h"

#include <QApplication>
#include <QSocketNotifier>
#include <QTimer>

#include <cerrno>
#include <memory>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

constexpr int AnswerTimeoutMs = 10000;
constexpr int ModalRetryMs = 250;
constexpr char Confirmed = 'A';

bool writeAll(int fd, const char* data, size_t size)
{
    while (size > 0) {
        const ssize_t n = send(fd, data, size, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        data += n;
        size -= size_t(n);
    }
    return true;
}

bool sameUser(int fd)
{
    ucred peer{};
    socklen_t size = sizeof peer;
    return getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &peer, &size) == 0 && peer.uid == getuid();
}

std::vector<std::string> splitPaths(const std::string& message)
{
    std::vector<std::string> paths;
    size_t start = 0;
    for (size_t end; (end = message.find('\0', start)) != std::string::npos; start = end + 1)
        if (end > start)
            paths.push_back(message.substr(start, end - start));
    return paths;
}

struct Receiver {
    std::function<void(const std::vector<std::string>&)> add;
    std::vector<std::string> waiting;
    bool adding = false;
    QSocketNotifier* listener = nullptr;

    void deliver(std::vector<std::string> paths)
    {
        if (paths.empty())
            return;
        waiting.insert(waiting.end(), paths.begin(), paths.end());
        if (adding)
            return;
        adding = true;
        while (!waiting.empty()) {
            const std::vector<std::string> batch = std::move(waiting);
            waiting.clear();
            add(batch);
        }
        adding = false;
    }
};

Receiver receiver;

// While a dialog holds the user (a question, the settings), files wait for it to close.
void deliverWhenFree(const std::vector<std::string>& paths)
{
    if (QApplication::activeModalWidget()) {
        QTimer::singleShot(ModalRetryMs, [paths] { deliverWhenFree(paths); });
        return;
    }
    receiver.deliver(paths);
}

// One sender's connection: gathers its bytes until it closes, then confirms and delivers.
void hear(int fd)
{
    auto* notifier = new QSocketNotifier(fd, QSocketNotifier::Read);
    auto message = std::make_shared<std::string>();
    QObject::connect(notifier, &QSocketNotifier::activated, notifier, [notifier, fd, message] {
        char chunk[16384];
        for (;;) {
            const ssize_t n = read(fd, chunk, sizeof chunk);
            if (n < 0 && errno == EINTR)
                continue;
            if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
                return;  // more to come
            const bool whole = n == 0;
            if (n > 0 && message->size() + size_t(n) <= HandOverMaxBytes) {
                message->append(chunk, size_t(n));
                continue;
            }
            // The sender closed (the message is whole), failed, or sent too much.
            notifier->setEnabled(false);
            if (whole)
                writeAll(fd, &Confirmed, 1);
            close(fd);
            notifier->deleteLater();
            // The import pumps messages: it runs from the loop, not inside this notifier.
            if (whole)
                QTimer::singleShot(0, [paths = splitPaths(*message)] { deliverWhenFree(paths); });
            return;
        }
    });
}

// Accepts every connection of the same user as a sender.
void startListening(int listening)
{
    receiver.listener = new QSocketNotifier(listening, QSocketNotifier::Read);
    QObject::connect(receiver.listener, &QSocketNotifier::activated, [listening] {
        for (;;) {
            const int fd = accept4(listening, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
            if (fd < 0)
                return;
            if (sameUser(fd))
                hear(fd);
            else
                close(fd);
        }
    });
}

}  // namespace

bool handOverFiles(const std::vector<std::string>& paths)
{
    const int fd = connectToRunningCopy();
    if (fd < 0)
        return false;
    std::string message;
    for (const std::string& path : paths)
        message += path + '\0';
    bool confirmed = writeAll(fd, message.data(), message.size()) && shutdown(fd, SHUT_WR) == 0;
    if (confirmed) {
        pollfd answer{fd, POLLIN, 0};
        char byte = 0;
        confirmed = poll(&answer, 1, AnswerTimeoutMs) == 1 && read(fd, &byte, 1) == 1 && byte == Confirmed;
    }
    close(fd);
    return confirmed;
}

void acceptHandedOverFiles(const std::vector<std::string>& ownFiles,
                           std::function<void(const std::vector<std::string>&)> add)
{
    receiver.add = std::move(add);
    const int listening = singleInstanceSocket();
    if (listening >= 0 && !receiver.listener)
        startListening(listening);
    if (!ownFiles.empty())
        receiver.deliver(ownFiles);
}

void stopAcceptingHandedOverFiles()
{
    delete receiver.listener;
    receiver.listener = nullptr;
}
