#pragma once
// DialogBuilder: builds a dialog (or a page inside one) from its template, in code.
//
//   TemplateDialog dialog(owner, 341, {199, 143}, " Title", SkinBitmap::DialogPattern);
//   DialogBuilder form(&dialog);
//   auto* ok = form.button(1, "Continue", {137, 118, 49, 14});
//   ...
//   QPushButton* again = controlById<QPushButton>(&dialog, 1);
//
// Positions and sizes are dialog units of the surface's font (a horizontal unit is a
// quarter of the average character width, a vertical one an eighth of the character
// height), so the layout keeps its proportions whatever the font. Every control keeps its
// number in the dynamic property "controlId" (use -1 for unnumbered labels and frames);
// captions and texts are set exactly as given (UTF-8).
#include "ui/DialogLook.h"

#include <QDialog>
#include <QRect>
#include <QSize>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;

// A modal dialog of one template: a fixed client size in dialog units, a caption (the
// window title, e.g. " Mixora Settings Panel"), the skin background of `bitmap`, and
// dialogFont(). Its template number is kept in the dynamic property "templateId". It
// first shows centred over its owner's window, or over the nearest shown window above
// that when the owner is not on the screen yet (a message from a dialog being built).
class TemplateDialog : public QDialog {
public:
    TemplateDialog(QWidget* owner, int templateId, QSize sizeDlu, const char* caption,
                   int bitmap = SkinBitmap::DialogPattern);

protected:
    void showEvent(QShowEvent* event) override;

private:
    bool placed_ = false;
};

// Places numbered controls on one surface (a TemplateDialog or a page widget).
class DialogBuilder {
public:
    // Measures the dialog units from the surface's current font.
    explicit DialogBuilder(QWidget* surface);

    // A rectangle in dialog units, in pixels of the surface.
    QRect pixels(QRect dlu) const;
    QSize pixels(QSize dlu) const;

    // Parents `control` to the surface, numbers it and places it at `dlu`.
    template <class Control>
    Control* place(Control* control, int id, QRect dlu)
    {
        placeWidget(control, id, dlu);
        return control;
    }

    QPushButton* button(int id, const char* text, QRect dlu);
    QCheckBox* check(int id, const char* text, QRect dlu);
    QLabel* text(int id, const char* text, QRect dlu);
    QLabel* picture(int id, const QImage& image, QPoint dlu);
    QLineEdit* edit(int id, QRect dlu);
    QComboBox* list(int id, QRect dlu);  // a drop-down list without an edit field
    QGroupBox* group(const char* text, QRect dlu);

    QWidget* surface() const { return surface_; }

private:
    void placeWidget(QWidget* control, int id, QRect dlu);

    QWidget* surface_;
    int baseX_;  // average character width in pixels
    int baseY_;  // character height in pixels
};

// The control numbered `id` among the descendants of `root`, or null.
QWidget* controlById(const QWidget* root, int id);

template <class Control>
Control* controlById(const QWidget* root, int id)
{
    return qobject_cast<Control*>(controlById(root, id));
}
