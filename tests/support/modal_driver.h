#pragma once
// Drives a real modal dialog from inside its own event loop: the action runs once a dialog
// is the active modal widget. While the driver lives, a fallback rejects any modal dialog
// still open after a few seconds, so a mistake fails the test instead of hanging it.
#include "ui/DialogBuilder.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCloseEvent>
#include <QDialog>
#include <QTest>
#include <QTimer>

#include <functional>

namespace testsupport {

class ModalDriver {
public:
    // Runs `act` on the next modal dialog that shows; create it before opening the dialog.
    explicit ModalDriver(std::function<void(QDialog*)> act) : act_(std::move(act))
    {
        poll_.setInterval(5);
        QObject::connect(&poll_, &QTimer::timeout, [this] {
            auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
            if (!dialog || !dialog->isVisible())
                return;
            poll_.stop();
            acted = true;
            act_(dialog);
        });
        poll_.start();
        fallback_.setSingleShot(true);
        QObject::connect(&fallback_, &QTimer::timeout, [this] {
            if (auto* stray = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
                strayRejected = true;
                stray->reject();
            }
        });
        fallback_.start(8000);
    }

    bool acted = false;
    bool strayRejected = false;

private:
    std::function<void(QDialog*)> act_;
    QTimer poll_;
    QTimer fallback_;
};

// Clicks control `id` of the dialog with the mouse.
inline void clickControl(QWidget* dialog, int id)
{
    auto* button = controlById<QAbstractButton>(dialog, id);
    if (!button)
        qFatal("no button %d", id);
    QTest::mouseClick(button, Qt::LeftButton);
}

// What the window's close box does: a close request to the window.
inline void pressCloseBox(QWidget* dialog) { dialog->close(); }

}  // namespace testsupport
