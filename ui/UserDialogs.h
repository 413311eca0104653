#pragma once
// The three modal dialogs through which the program asks a question, tells the user
// something, or asks for one line of text. They are topmost and owned by `owner` (may be
// null). Texts and titles are UTF-8; titles usually begin with a space (" ERROR").
#include <functional>
#include <optional>
#include <string>

class QWidget;

// Question dialog (template 341): "Continue" returns 1; "Cancel" and the close box return
// 0. The focus starts on "Cancel".
int askQuestion(QWidget* owner, const char* text, const char* title);

// Message dialog (template 365): one "OK" button with the focus; returns when closed.
void showMessage(QWidget* owner, const char* text, const char* title);

// Text-input dialog (template 343): an empty edit field of at most 255 characters with the
// focus; "OK" returns the text (possibly empty), "Cancel" and the close box return nothing.
std::optional<std::string> askText(QWidget* owner, const char* prompt, const char* title);

// Set while the program ends by a signal (a logout): nobody is there to answer, so no
// dialog waits. A message is written to the error output, a question is declined
// (answer 0) and a text is not given.
inline bool DialogsUnattended = false;

// The message after a name that cannot be a file name.
inline constexpr const char* InvalidNameMessage =
    "Invalid Name, Please enter again making sure that the name contains no invalid characters";

// Asks with askText until the answer is a valid name (isValidName); nothing when the user
// cancels. After each invalid answer `invalidMessage`, when given, is shown as an " ERROR".
std::optional<std::string> askValidName(QWidget* owner, const char* prompt, const char* title,
                                        const char* invalidMessage);

// The one test seam of these dialogs. While a responder is installed, it answers every
// askQuestion, showMessage and askText instead of the real dialog; without one the real
// modal dialogs run.
enum class UserDialogKind { Question, Message, TextInput };

struct UserDialogRequest {
    UserDialogKind kind;
    std::string text;   // the question, message or prompt
    std::string title;
};

struct UserDialogReply {
    int answer = 0;                   // askQuestion's result
    std::optional<std::string> text;  // askText's result
};

using UserDialogResponder = std::function<UserDialogReply(const UserDialogRequest&)>;

// Installs `responder` for as long as this object lives, then puts back the previous one.
class ScopedUserDialogResponder {
public:
    explicit ScopedUserDialogResponder(UserDialogResponder responder);
    ~ScopedUserDialogResponder();
    ScopedUserDialogResponder(const ScopedUserDialogResponder&) = delete;
    ScopedUserDialogResponder& operator=(const ScopedUserDialogResponder&) = delete;

private:
    UserDialogResponder previous_;
};
