// The hand-over of files over the single-instance socket, with a real socket: what a
// second copy sends reaches the running copy whole and in order, after any open dialog; a
// message too large, or an empty one, delivers nothing; with no copy listening the sender
// knows it.
#include "app/FileHandover.h"
#include "app/SingleInstance.h"
#include "tests/support/own_network_namespace.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDialog>
#include <QElapsedTimer>

#include <chrono>
#include <future>
#include <poll.h>
#include <string>
#include <sys/socket.h>
#include <unistd.h>
#include <vector>

namespace {

using Paths = std::vector<std::string>;

// Runs the main loop's events until done() or the time is up.
bool pumpUntil(const std::function<bool()>& done, int timeoutMs = 10000)
{
    QElapsedTimer clock;
    clock.start();
    while (!done()) {
        if (clock.elapsed() > timeoutMs)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    return true;
}

// A second copy on its own thread: handOverFiles waits for the answer of this one.
bool handOverWhilePumping(const Paths& paths)
{
    auto sent = std::async(std::launch::async, [paths] { return handOverFiles(paths); });
    EXPECT_TRUE(pumpUntil([&] { return sent.wait_for(std::chrono::seconds(0)) == std::future_status::ready; }));
    return sent.get();
}

}  // namespace

TEST(FileHandover, PathsReachTheRunningCopyWholeAndBadMessagesDeliverNothing)
{
    if (testsupport::runInOwnNetworkNamespace())
        return;
    if (!acquireSingleInstance())
        GTEST_SKIP() << "a copy of the program holds the instance name here (no namespace of our own)";
    std::vector<Paths> batches;
    acceptHandedOverFiles({"/own/first.wav"}, [&](const Paths& paths) { batches.push_back(paths); });
    ASSERT_EQ(batches, std::vector<Paths>{{"/own/first.wav"}}) << "the copy's own files come first, at once";

    const Paths sent = {"/music/a b.mp3", "/music/caf\xC3\xA9.flac", "/music/" + std::string(900, 'x') + ".wav"};
    EXPECT_TRUE(handOverWhilePumping(sent));
    ASSERT_TRUE(pumpUntil([&] { return batches.size() == 2; }));
    EXPECT_EQ(batches[1], sent);

    // An empty message is answered and delivers nothing.
    EXPECT_TRUE(handOverWhilePumping({}));

    // A message beyond the limit: the connection closes without an answer.
    auto flood = std::async(std::launch::async, [] {
        const int fd = connectToRunningCopy();
        if (fd < 0)
            return std::string("no connection");
        std::string chunk(65536, 'y');
        chunk.back() = '\0';
        for (size_t sent = 0; sent <= HandOverMaxBytes; sent += chunk.size())
            if (send(fd, chunk.data(), chunk.size(), MSG_NOSIGNAL) <= 0)
                break;
        shutdown(fd, SHUT_WR);
        pollfd answer{fd, POLLIN, 0};
        char byte = 0;
        const bool answered = poll(&answer, 1, 5000) == 1 && read(fd, &byte, 1) == 1;
        close(fd);
        return std::string(answered ? "answered" : "closed");
    });
    ASSERT_TRUE(pumpUntil([&] { return flood.wait_for(std::chrono::seconds(0)) == std::future_status::ready; }));
    EXPECT_EQ(flood.get(), "closed");

    // While a dialog holds the user the files wait; they come when it closes.
    {
        QDialog question;
        question.setModal(true);
        question.show();
        EXPECT_TRUE(handOverWhilePumping({"/music/later.wav"}));
        pumpUntil([] { return false; }, 600);
        EXPECT_EQ(batches.size(), 2u) << "delivered under an open dialog";
    }
    ASSERT_TRUE(pumpUntil([&] { return batches.size() == 3; }));
    EXPECT_EQ(batches[2], Paths{"/music/later.wav"});

    // Two copies one after the other: their batches in order.
    EXPECT_TRUE(handOverWhilePumping({"/music/one.wav"}));
    EXPECT_TRUE(handOverWhilePumping({"/music/two.wav"}));
    ASSERT_TRUE(pumpUntil([&] { return batches.size() == 5; }));
    EXPECT_EQ(batches[3], Paths{"/music/one.wav"});
    EXPECT_EQ(batches[4], Paths{"/music/two.wav"});
    pumpUntil([] { return false; }, 200);
    EXPECT_EQ(batches.size(), 5u) << "nothing else arrived";

    stopAcceptingHandedOverFiles();
    releaseSingleInstance();
    EXPECT_FALSE(handOverFiles({"/music/late.wav"})) << "no copy listens";
}
