#pragma once
// A whole run of the program inside the test process: startApplication with every message
// answered and recorded, the main loop pumped until a condition holds, and the exit
// through the real hand-shake (close the window, pump until the quit message, stop).
#include "app/Application.h"
#include "app/MainLoop.h"
#include "app/MainWindow.h"
#include "engine/WavFile.h"
#include "tests/support/test_home.h"
#include "ui/Settings.h"
#include "ui/UserDialogs.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace shelltest {

// Pumps the real loop until done() or the time is up; true when done() held. Stops early
// when the quit message arrives (quit is then set).
inline bool pumpUntil(const std::function<bool()>& done, int timeoutMs, bool* quit = nullptr)
{
    QElapsedTimer clock;
    clock.start();
    while (!done()) {
        if (clock.elapsed() > timeoutMs)
            return false;
        if (pumpAndIdle()) {
            if (quit)
                *quit = true;
            return done();
        }
    }
    return true;
}

// Writes settings.dat whole from a record (the defaults with a change of the test's).
inline void writeSettingsFile(const std::function<void(SettingsRecord&)>& change)
{
    SettingsRecord record{};
    setDefaultSettings(record);
    change(record);
    std::FILE* f = std::fopen(testsupport::homePath("settings.dat").c_str(), "wb");
    ASSERT_NE(f, nullptr);
    std::fwrite(&record, sizeof record, 1, f);
    std::fclose(f);
}

// A 16-bit stereo 44100 Hz WAV of a 440 Hz tone.
inline std::string writeToneWav(const std::string& name, double seconds)
{
    const std::string path = testsupport::homePath(name).string();
    createWav(path.c_str(), 44100, 16, 2);
    std::FILE* f = std::fopen(path.c_str(), "ab");
    const auto frames = size_t(seconds * 44100);
    std::vector<int16_t> pcm(frames * 2);
    for (size_t i = 0; i < frames; ++i)
        pcm[2 * i] = pcm[2 * i + 1] = int16_t(8000 * std::sin(2 * M_PI * 440.0 * double(i) / 44100.0));
    std::fwrite(pcm.data(), 2, pcm.size(), f);
    std::fclose(f);
    finishWav(path.c_str());
    return path;
}

class ShellRun : public ::testing::Test {
protected:
    struct Message {
        std::string text, title;
    };

    void SetUp() override
    {
        responder_ = std::make_unique<ScopedUserDialogResponder>([this](const UserDialogRequest& r) {
            messages.push_back({r.text, r.title});
            return UserDialogReply{1, std::string("Shell Test")};
        });
    }

    void TearDown() override
    {
        if (running_)
            exitRun();
        responder_.reset();
        TempoLibraryFolder.clear();
    }

    // Start-up with the logo off (unless the test wrote its own settings first).
    void startRun()
    {
        if (!std::filesystem::exists(testsupport::homePath("settings.dat")))
            writeSettingsFile([](SettingsRecord& s) { s.showLogoAtStart = 0; });
        startApplication();
        running_ = true;
    }

    // The exit as the user makes it: close the window, let the hand-shake post the quit.
    // Returns false when the quit did not come within the time.
    bool exitRun(int timeoutMs = 5000)
    {
        if (TheMainWindow)
            TheMainWindow->close();
        bool quit = false;
        pumpUntil([] { return false; }, timeoutMs, &quit);
        stopApplication();
        running_ = false;
        return quit;
    }

    int messagesTitled(const std::string& title) const
    {
        int n = 0;
        for (const Message& m : messages)
            n += m.title == title;
        return n;
    }

    std::vector<Message> messages;

private:
    std::unique_ptr<ScopedUserDialogResponder> responder_;
    bool running_ = false;
};

}  // namespace shelltest
