#include "ui/UserDialogs.h"

#include "ui/DialogBuilder.h"
#include "ui/TextHelpers.h"

#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QRadialGradient>

#include <cstdio>
#include <utility>

namespace {

UserDialogResponder& installedResponder()
{
    static UserDialogResponder responder;
    return responder;
}

std::optional<UserDialogReply> answerFromResponder(UserDialogKind kind, const char* text, const char* title)
{
    auto& responder = installedResponder();
    if (responder)
        return responder(UserDialogRequest{kind, text ? text : "", title ? title : ""});
    if (!DialogsUnattended)
        return std::nullopt;
    // Nobody is there to answer: a message goes to the error output, a question is
    // declined and a text is not given.
    if (kind == UserDialogKind::Message)
        std::fprintf(stderr, "mixora2:%s: %s\n", title ? title : "", text ? text : "");
    return UserDialogReply{};
}

// The dialogs' pictures 343 (question) and 345 (information): a lit disc with a glyph.
QImage dialogIcon(QColor tone, QChar glyph)
{
    QImage image(32, 32, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    QRadialGradient light(QPointF(12, 10), 20);
    light.setColorAt(0, tone.lighter(160));
    light.setColorAt(1, tone.darker(140));
    painter.setPen(QPen(QColor(0, 0, 0, 160), 1.5));
    painter.setBrush(light);
    painter.drawEllipse(QRectF(1.5, 1.5, 29, 29));
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(20);
    font.setBold(true);
    painter.setFont(font);
    painter.setPen(Qt::white);
    painter.drawText(QRect(0, 0, 32, 32), Qt::AlignCenter, QString(glyph));
    return image;
}

void makeTopmost(QDialog& dialog) { dialog.setWindowFlag(Qt::WindowStaysOnTopHint, true); }

}  // namespace

int askQuestion(QWidget* owner, const char* text, const char* title)
{
    if (auto reply = answerFromResponder(UserDialogKind::Question, text, title))
        return reply->answer == 1 ? 1 : 0;

    TemplateDialog dialog(owner, 341, {199, 143}, title);
    makeTopmost(dialog);
    DialogBuilder form(&dialog);
    form.picture(343, dialogIcon(QColor(196, 52, 72), QLatin1Char('?')), {7, 6});
    QLabel* question = form.text(1001, text, {54, 9, 135, 103});
    question->setFont(verdanaFont());
    QPushButton* proceed = form.button(1, "Continue", {137, 118, 49, 14});
    QPushButton* cancel = form.button(2, "Cancel", {79, 118, 49, 14});
    QObject::connect(proceed, &QPushButton::clicked, &dialog, [&dialog] { dialog.done(1); });
    QObject::connect(cancel, &QPushButton::clicked, &dialog, [&dialog] { dialog.done(0); });
    cancel->setDefault(true);
    cancel->setFocus();
    return dialog.exec() == 1 ? 1 : 0;
}

void showMessage(QWidget* owner, const char* text, const char* title)
{
    if (answerFromResponder(UserDialogKind::Message, text, title))
        return;

    TemplateDialog dialog(owner, 365, {225, 135}, title);
    makeTopmost(dialog);
    DialogBuilder form(&dialog);
    form.picture(345, dialogIcon(QColor(52, 120, 196), QLatin1Char('i')), {7, 6});
    form.text(1001, text, {41, 9, 172, 94});
    QPushButton* ok = form.button(1, "OK", {85, 114, 55, 14});
    QObject::connect(ok, &QPushButton::clicked, &dialog, &QDialog::accept);
    ok->setDefault(true);
    ok->setFocus();
    dialog.exec();
}

std::optional<std::string> askText(QWidget* owner, const char* prompt, const char* title)
{
    if (auto reply = answerFromResponder(UserDialogKind::TextInput, prompt, title))
        return reply->text;

    TemplateDialog dialog(owner, 343, {257, 56}, title);
    makeTopmost(dialog);
    DialogBuilder form(&dialog);
    form.text(1001, prompt, {8, 6, 182, 22});
    QLineEdit* entry = form.edit(1012, {8, 33, 181, 15});
    entry->setMaxLength(255);
    QPushButton* ok = form.button(1, "OK", {202, 9, 46, 15});
    QPushButton* cancel = form.button(2, "Cancel", {202, 33, 46, 15});
    QObject::connect(ok, &QPushButton::clicked, &dialog, &QDialog::accept);
    QObject::connect(cancel, &QPushButton::clicked, &dialog, &QDialog::reject);
    ok->setDefault(true);
    entry->setFocus();
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    return entry->text().toStdString();
}

std::optional<std::string> askValidName(QWidget* owner, const char* prompt, const char* title,
                                        const char* invalidMessage)
{
    for (;;) {
        auto answer = askText(owner, prompt, title);
        if (!answer || isValidName(answer->c_str()))
            return answer;
        if (invalidMessage)
            showMessage(owner, invalidMessage, " ERROR");
    }
}

ScopedUserDialogResponder::ScopedUserDialogResponder(UserDialogResponder responder)
    : previous_(std::exchange(installedResponder(), std::move(responder)))
{
}

ScopedUserDialogResponder::~ScopedUserDialogResponder() { installedResponder() = std::move(previous_); }
