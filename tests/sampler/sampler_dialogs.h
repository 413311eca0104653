#pragma once
// Helpers for driving the sampler's dialogs in tests: the user-dialog log, clicking a
// numbered control, answering a modal window that a click opens, and screenshots.
#include "ui/DialogBuilder.h"
#include "ui/UserDialogs.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QTimer>
#include <QWidget>

#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

namespace samplerdialogs {

// Records every user dialog and answers questions with `answer`.
struct DialogLog {
    std::vector<UserDialogRequest> requests;
    int answer;
    ScopedUserDialogResponder responder;
    explicit DialogLog(int answerWith = 1)
        : answer(answerWith), responder([this](const UserDialogRequest& r) {
              requests.push_back(r);
              return UserDialogReply{answer, std::nullopt};
          })
    {
    }
    bool saw(const std::string& text, const std::string& title) const
    {
        for (const UserDialogRequest& r : requests)
            if (r.text == text && r.title == title)
                return true;
        return false;
    }
};

inline void click(QWidget* root, int id)
{
    auto* button = controlById<QAbstractButton>(root, id);
    ASSERT_NE(button, nullptr) << "control " << id;
    button->click();
}

// Runs `opener` (which opens a modal dialog) and calls `inside` with the dialog once it
// is showing; a fallback rejects any modal window still open after a few seconds so a
// mistake fails instead of hanging.
inline void withModal(const std::function<void()>& opener, const std::function<void(QDialog*)>& inside)
{
    bool seen = false;
    QTimer poll;
    poll.setInterval(10);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto* modal = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (modal && !seen) {
            seen = true;
            inside(modal);
        }
    });
    QTimer fallback;
    fallback.setSingleShot(true);
    QObject::connect(&fallback, &QTimer::timeout, [] {
        if (auto* modal = qobject_cast<QDialog*>(QApplication::activeModalWidget()))
            modal->reject();
    });
    poll.start();
    fallback.start(8000);
    opener();
    EXPECT_TRUE(seen) << "no modal dialog opened";
}

// Saves a picture of the widget to $MIXORA_SCREENSHOT_DIR/<name>.png when that is set.
inline void screenshot(QWidget* widget, const char* name)
{
    const char* folder = std::getenv("MIXORA_SCREENSHOT_DIR");
    if (folder && *folder)
        widget->grab().save(QString::fromUtf8(folder) + "/" + name + ".png");
}

}  // namespace samplerdialogs
