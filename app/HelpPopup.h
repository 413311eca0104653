#pragma once
// The popup help: a small borderless window that follows the mouse 24 pixels below the
// pointer and names what the hovered control does. At most one exists; it closes itself
// after 200 ticks of its 10 ms timer (about two seconds).
#include <QString>
#include <QTimer>
#include <QWidget>

class HelpPopup : public QWidget {
public:
    HelpPopup(const QString& text, QWidget* owner);
    const QString& text() const { return text_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void follow();

    QString text_;
    QTimer timer_;
    int ticks_ = 0;
};

// The help text of a control, or nullptr when it has none.
const char* popupHelpText(int control);

// Closes the open popup (if any) and opens one with text at the pointer. Main thread only.
void openHelpPopup(const QString& text);
// Closes the open popup, if any. Safe on any thread: from another thread the close is
// queued to the main thread.
void closeHelpPopup();
// The open popup, or nullptr.
HelpPopup* currentHelpPopup();
