#pragma once
// Users for the dialogs behind the user-dialog seam. ScriptedUser answers in the order the
// replies were queued, remembers every request, and fails the test on a question it has no
// answer for; MessageLog takes every dialog's default answer and keeps what was asked.
#include "ui/UserDialogs.h"

#include <gtest/gtest.h>

#include <deque>
#include <optional>
#include <string>
#include <vector>

namespace testsupport {

struct ScriptedUser {
    std::deque<UserDialogReply> replies;
    std::vector<UserDialogRequest> asked;
    ScopedUserDialogResponder seam{[this](const UserDialogRequest& r) {
        asked.push_back(r);
        if (replies.empty()) {
            ADD_FAILURE() << "unexpected dialog: " << r.title << ": " << r.text;
            return UserDialogReply{};
        }
        UserDialogReply reply = replies.front();
        replies.pop_front();
        return reply;
    }};
    void answer(int button) { replies.push_back({button, {}}); }
    void yes() { answer(1); }
    void no() { answer(0); }
    void ok() { answer(0); }
    void type(const char* text) { replies.push_back({0, std::string(text)}); }
    void cancel() { replies.push_back({0, std::nullopt}); }
};

struct MessageLog {
    std::vector<UserDialogRequest> heard;
    ScopedUserDialogResponder responder{[this](const UserDialogRequest& r) {
        heard.push_back(r);
        return UserDialogReply{};
    }};
    // The last dialog as "title|text", empty when none was shown.
    std::string last() const { return heard.empty() ? std::string() : heard.back().title + "|" + heard.back().text; }
};

}  // namespace testsupport
