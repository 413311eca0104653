#include "ui/UserDialogs.h"

#include "tests/support/modal_driver.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <string>

using testsupport::ModalDriver;

namespace {

struct QuestionCase {
    const char* name;
    std::function<void(QDialog*)> act;
    int expected;
};

class QuestionButtons : public ::testing::TestWithParam<QuestionCase> {};

TEST_P(QuestionButtons, ReturnTheirAnswer)
{
    ModalDriver driver(GetParam().act);
    int answer = askQuestion(nullptr, "Delete everything?", " Delete Selected");
    EXPECT_TRUE(driver.acted);
    EXPECT_FALSE(driver.strayRejected);
    EXPECT_EQ(answer, GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, QuestionButtons,
    ::testing::Values(QuestionCase{"Continue", [](QDialog* d) { testsupport::clickControl(d, 1); }, 1},
                      QuestionCase{"Cancel", [](QDialog* d) { testsupport::clickControl(d, 2); }, 0},
                      QuestionCase{"CloseBox", [](QDialog* d) { testsupport::pressCloseBox(d); }, 0},
                      QuestionCase{"EnterPressesTheFocusedCancel",
                                   [](QDialog* d) { QTest::keyClick(d->focusWidget(), Qt::Key_Return); },
                                   0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(QuestionDialog, ShowsItsTemplate)
{
    QString title, text, focused;
    QFont textFont;
    QRect cancelRect, continueRect;
    ModalDriver driver([&](QDialog* d) {
        title = d->windowTitle();
        auto* field = controlById<QLabel>(d, 1001);
        text = field->text();
        textFont = field->font();
        focused = d->focusWidget() ? d->focusWidget()->property("controlId").toString() : "";
        cancelRect = controlById<QPushButton>(d, 2)->geometry();
        continueRect = controlById<QPushButton>(d, 1)->geometry();
        d->reject();
    });
    askQuestion(nullptr, "Are You Sure?", " Question");
    EXPECT_EQ(title, " Question");
    EXPECT_EQ(text, "Are You Sure?");
    EXPECT_EQ(focused, "2") << "the focus starts on Cancel";
    EXPECT_EQ(textFont.family(), verdanaFont().family());
    EXPECT_EQ(cancelRect.size(), continueRect.size());
    EXPECT_EQ(cancelRect.y(), continueRect.y());
    EXPECT_LT(cancelRect.right(), continueRect.left()) << "Cancel at x 79 sits left of Continue at x 137";
}

TEST(MessageDialog, OkAndCloseBoxBothReturn)
{
    for (int closeBox = 0; closeBox < 2; ++closeBox) {
        QString text, focused;
        ModalDriver driver([&](QDialog* d) {
            text = controlById<QLabel>(d, 1001)->text();
            focused = d->focusWidget()->property("controlId").toString();
            if (closeBox)
                testsupport::pressCloseBox(d);
            else
                testsupport::clickControl(d, 1);
        });
        showMessage(nullptr, "RECORDING HAS STOPPED", " STOP RECORDING");
        EXPECT_TRUE(driver.acted);
        EXPECT_FALSE(driver.strayRejected);
        EXPECT_EQ(text, "RECORDING HAS STOPPED");
        EXPECT_EQ(focused, "1") << "OK has the focus";
    }
}

// A message from a dialog that is still being built (not on the screen yet) centres over
// the shown window above it, like every dialog over its owner, not at the screen's corner.
TEST(MessageDialog, CentresOverTheNearestShownOwner)
{
    QWidget window;
    window.setGeometry(300, 200, 640, 480);
    window.show();
    for (const bool ownerShown : {true, false}) {
        SCOPED_TRACE(ownerShown ? "owner on the screen" : "owner not shown yet");
        TemplateDialog building(&window, 372, {380, 254}, " Create and Burn Audio CD");
        QWidget* owner = ownerShown ? &window : static_cast<QWidget*>(&building);
        QPoint centre;
        ModalDriver driver([&](QDialog* d) {
            centre = d->frameGeometry().center();
            testsupport::clickControl(d, 1);
        });
        showMessage(owner, "No CD/DVD Recording Devices were detected on your system", " ERROR");
        ASSERT_TRUE(driver.acted);
        EXPECT_LE((centre - window.frameGeometry().center()).manhattanLength(), 2) << centre.x() << "," << centre.y();
    }
}

struct TextInputCase {
    const char* name;
    const char* typed;
    int action;  // 1 OK, 2 Cancel, 0 close box
    std::optional<std::string> expected;
};

class TextInputButtons : public ::testing::TestWithParam<TextInputCase> {};

TEST_P(TextInputButtons, ReturnTheTypedTextOrNothing)
{
    const auto& param = GetParam();
    ModalDriver driver([&](QDialog* d) {
        // The edit field starts empty and has the focus: typing goes straight into it.
        QTest::keyClicks(d->focusWidget(), QString::fromUtf8(param.typed));
        if (param.action == 0)
            testsupport::pressCloseBox(d);
        else
            testsupport::clickControl(d, param.action);
    });
    auto result = askText(nullptr, "Enter a Name for the Recording", " Record");
    EXPECT_TRUE(driver.acted);
    EXPECT_EQ(result, param.expected);
}

INSTANTIATE_TEST_SUITE_P(Cases, TextInputButtons,
                         ::testing::Values(TextInputCase{"OkReturnsText", "Late Set", 1, std::string("Late Set")},
                                           TextInputCase{"OkWithEmptyText", "", 1, std::string()},
                                           TextInputCase{"Cancel", "Late Set", 2, std::nullopt},
                                           TextInputCase{"CloseBox", "Late Set", 0, std::nullopt}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(TextInputDialog, KeepsAtMost255Characters)
{
    std::string typed(300, 'a');
    QString focused;
    ModalDriver driver([&](QDialog* d) {
        focused = d->focusWidget()->property("controlId").toString();
        controlById<QLineEdit>(d, 1012)->insert(QString::fromStdString(typed));
        testsupport::clickControl(d, 1);
    });
    auto result = askText(nullptr, "Name", " Name");
    EXPECT_EQ(focused, "1012");
    ASSERT_TRUE(result);
    EXPECT_EQ(result->size(), 255u);
}

TEST(UserDialogSeam, ResponderAnswersInsteadOfTheDialogs)
{
    std::vector<UserDialogRequest> asked;
    {
        ScopedUserDialogResponder responder([&](const UserDialogRequest& request) {
            asked.push_back(request);
            return UserDialogReply{1, std::string("typed")};
        });
        EXPECT_EQ(askQuestion(nullptr, "q", " Q"), 1);
        showMessage(nullptr, "m", " M");
        EXPECT_EQ(askText(nullptr, "p", " P"), std::optional<std::string>("typed"));
    }
    ASSERT_EQ(asked.size(), 3u);
    EXPECT_EQ(asked[0].kind, UserDialogKind::Question);
    EXPECT_EQ(asked[1].kind, UserDialogKind::Message);
    EXPECT_EQ(asked[1].text, "m");
    EXPECT_EQ(asked[2].title, " P");

    // Once the responder is gone the real dialog runs again.
    ModalDriver driver([](QDialog* d) { testsupport::clickControl(d, 2); });
    EXPECT_EQ(askQuestion(nullptr, "q", " Q"), 0);
    EXPECT_TRUE(driver.acted);
}

}  // namespace
