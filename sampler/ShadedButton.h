#pragma once
// The owner-painted look of the sampler's buttons (and of the export and CD dialogs):
// a grey-blue plate with a white rim, a vertical shade of the button colour that
// darkens towards the bottom, and centred text that sinks one pixel while pressed.
#include <QColor>
#include <QFont>
#include <QPushButton>
#include <QRect>
#include <QString>

class QPainter;
class QPixmap;

struct ShadedButtonState {
    bool hover = false;
    bool pressed = false;
    bool disabled = false;
};

// Paints the whole button into rect. image, when given, is drawn centred horizontally at
// the vertical centre minus 7 pixels (plus the pressed offset).
void paintShadedButton(QPainter& painter, const QRect& rect, const QString& text, QColor colour,
                       ShadedButtonState state, const QFont& font, QColor textColour,
                       const QPixmap* image = nullptr);

// A push button that paints itself with paintShadedButton.
class ShadedButton : public QPushButton {
public:
    ShadedButton(const QString& text, QColor colour, QColor textColour, QWidget* parent = nullptr);

    void setColours(QColor colour, QColor textColour);

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    QColor colour_;
    QColor textColour_;
    bool hover_ = false;
};
