// The program itself, started as a process: one copy at a time, a second copy that says
// so and touches nothing, and SIGTERM ending a run like closing its window.
#include "tests/support/TestHome.h"
#include "ui/Settings.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QProcess>
#include <QProcessEnvironment>
#include <QThread>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <filesystem>
#include <map>
#include <sys/file.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// The single-instance name is machine-wide: test programs that start the program take
// turns through this lock.
class ProgramTurn {
public:
    ProgramTurn()
    {
        fd_ = open("/tmp/mixora-program-tests.lock", O_CREAT | O_RDWR | O_CLOEXEC, 0666);
        if (fd_ >= 0)
            flock(fd_, LOCK_EX);
    }
    ~ProgramTurn()
    {
        if (fd_ >= 0)
            close(fd_);
    }

private:
    int fd_ = -1;
};

struct FileState {
    uintmax_t size;
    fs::file_time_type time;
    bool operator==(const FileState&) const = default;
};

std::map<std::string, FileState> snapshot(const fs::path& root)
{
    std::map<std::string, FileState> files;
    for (const auto& e : fs::recursive_directory_iterator(root))
        files[e.path().string()] = {e.is_directory() ? 0 : e.file_size(), e.last_write_time()};
    return files;
}

void startProgram(QProcess& process, const std::string& home)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("MIXORA_HOME", QString::fromStdString(home));
    env.insert("MIXORA_AUDIO", "virtual");
    process.setProcessEnvironment(env);
    process.setProgram(MIXORA_BIN_DIR "/mixora2");
    process.start();
}

bool waitFor(const std::function<bool()>& done, int timeoutMs)
{
    QElapsedTimer clock;
    clock.start();
    while (!done()) {
        if (clock.elapsed() > timeoutMs)
            return false;
        QThread::msleep(20);
    }
    return true;
}

void writeLogoOffSettings(const fs::path& home)
{
    SettingsRecord record{};
    SetDefaultSettings(record);
    record.showLogoAtStart = 0;
    std::FILE* f = std::fopen((home / "settings.dat").c_str(), "wb");
    ASSERT_NE(f, nullptr);
    std::fwrite(&record, sizeof record, 1, f);
    std::fclose(f);
}

}  // namespace

// The instance name is one per machine (per network namespace): a copy the user (or
// another test) runs would answer for ours. Where unprivileged namespaces are allowed the
// test runs itself again inside a network namespace of its own.
bool runInOwnNamespace(const char* testName)
{
    if (std::getenv("MIXORA_TEST_OWN_NETNS"))
        return false;
    QProcess probe;
    probe.start("unshare", {"-rn", "true"});
    if (!probe.waitForFinished(5000) || probe.exitCode() != 0)
        return false;
    QProcess inner;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("MIXORA_TEST_OWN_NETNS", "1");
    inner.setProcessEnvironment(env);
    inner.setProcessChannelMode(QProcess::ForwardedChannels);
    inner.start("unshare", {"-rn", QString::fromLocal8Bit(program_invocation_name),
                            QString("--gtest_filter=ProgramProcess.") + testName});
    EXPECT_TRUE(inner.waitForFinished(120000));
    EXPECT_EQ(inner.exitCode(), 0) << "the test inside its own namespace failed";
    return true;
}

TEST(ProgramProcess, SecondCopyChangesNothingAndSignalsEndTheRunLikeClosing)
{
    if (runInOwnNamespace("SecondCopyChangesNothingAndSignalsEndTheRunLikeClosing"))
        return;
    ProgramTurn turn;
    const fs::path home = testsupport::testHome();
    writeLogoOffSettings(home);
    const auto settingsWritten = fs::last_write_time(home / "settings.dat");

    QProcess first;
    startProgram(first, home.string());
    ASSERT_TRUE(first.waitForStarted(5000));
    ASSERT_TRUE(waitFor([&] { return fs::exists(home / "fts.000"); }, 30000));
    QThread::msleep(1500);  // the rest of start-up writes nothing
    ASSERT_EQ(first.state(), QProcess::Running);
    const fs::path other = testsupport::homePath("other-home");
    fs::create_directory(other);
    const auto before = snapshot(home);

    // A second copy, on the same folder and on an empty one.
    for (const fs::path& secondHome : {home, other}) {
        QProcess second;
        startProgram(second, secondHome.string());
        ASSERT_TRUE(second.waitForStarted(5000));
        ASSERT_TRUE(waitFor([&] {
            second.waitForReadyRead(10);
            return second.readAllStandardError().contains("already running") || second.state() != QProcess::Running;
        }, 10000));
        QThread::msleep(300);
        // Its message is up and waits; closing it ends the copy with 0.
        EXPECT_EQ(second.state(), QProcess::Running);
        ::kill(pid_t(second.processId()), SIGTERM);
        ASSERT_TRUE(second.waitForFinished(5000));
        EXPECT_EQ(second.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(second.exitCode(), 0);
    }
    const auto after = snapshot(home);
    for (const auto& [path, state] : after)
        EXPECT_TRUE(before.count(path) && before.at(path) == state) << "changed: " << path;
    EXPECT_EQ(after.size(), before.size());
    EXPECT_TRUE(fs::is_empty(other));

    // SIGTERM: the hand-shake closes the audio, the settings are stored, exit code 0.
    ::kill(pid_t(first.processId()), SIGTERM);
    ASSERT_TRUE(first.waitForFinished(10000));
    EXPECT_EQ(first.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(first.exitCode(), 0);
    EXPECT_GT(fs::last_write_time(home / "settings.dat"), settingsWritten);
    EXPECT_EQ(fs::file_size(home / "settings.dat"), 50720u);

    // Once it is gone the next copy starts normally.
    QProcess again;
    startProgram(again, other.string());
    ASSERT_TRUE(again.waitForStarted(5000));
    ASSERT_TRUE(waitFor([&] { return fs::exists(other / "fts.000"); }, 30000));
    ::kill(pid_t(again.processId()), SIGINT);
    ASSERT_TRUE(again.waitForFinished(10000));
    EXPECT_EQ(again.exitCode(), 0);
}
