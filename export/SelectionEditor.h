#pragma once
// The selection editor (template 361): a modal dialog over a zoomable picture of a deck's
// waveform in which the user sets the deck's selection (its loop region) with both mouse
// buttons, moves, halves, doubles or snaps it to whole beats, stores it as one of five
// regions, plays the deck and exports the selection. A 1 ms timer moves the play cursor.
#include "export/SelectionEdit.h"
#include "ui/DialogBuilder.h"

#include <QImage>

class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;
class QRadioButton;
class QScrollBar;
class QTimer;

class SelectionEditorDialog : public TemplateDialog {
public:
    // The deck must have a finished load (see openSelectionEditor).
    SelectionEditorDialog(QWidget* owner, DeckId id);

    SelectionEdit& edit() { return edit_; }
    const QImage& picture() const { return picture_; }
    int cursorX() const { return cursorX_; }

    // The timer's tick: moves the play cursor and carries out a requested redraw.
    void tick();
    // Draws the whole picture now (waveform, markers, shading).
    void redraw();

    // The buttons, also reached by clicking.
    void playOrStop();
    void exportSelection();
    void saveChosenRegion();
    void loadChosenRegion();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void done(int result) override;

private:
    void build();
    void afterChange();  // controls, scroll bar and texts follow the edit state
    void fillRegions(int chosen);
    void toggleCursor();

    SelectionEdit edit_;
    QImage picture_;
    int startX_ = -1;
    int endX_ = -1;
    int cursorX_ = 0;
    bool cursorPhase_ = false;
    uint32_t ticks_ = 0;

    QWidget* view_ = nullptr;
    QScrollBar* scroll_ = nullptr;
    QPushButton* zoomIn_ = nullptr;
    QPushButton* zoomOut_ = nullptr;
    QRadioButton* start_ = nullptr;
    QRadioButton* end_ = nullptr;
    QCheckBox* snap_ = nullptr;
    QLabel* startText_ = nullptr;
    QLabel* endText_ = nullptr;
    QLabel* lengthText_ = nullptr;
    QComboBox* regions_ = nullptr;
    QPushButton* play_ = nullptr;
    QTimer* timer_ = nullptr;
};

// The main window's "Edit Selection / Regions" for a deck: the message " Deck 1 - Selection
// Edit" when the deck has no finished load, else the modal editor.
void openSelectionEditor(QWidget* owner, DeckId id);
