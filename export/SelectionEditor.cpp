/*
 * Keeps a fixed-size dialog, one off-screen picture and the deck in step through a single
 * SelectionEdit. Button, scroll and mouse handlers pass their input to the edit functions, then
 * call afterChange, which copies the resulting state back into the controls. The picture follows
 * separately: the timer's tick calls redraw when redrawRequested is set, and a child widget shows
 * the image. The play cursor is an inverted column of that same image, so it is taken out before a
 * redraw and put back after it.
 */
#include "export/SelectionEditor.h"

#include "engine/Transport.h"
#include "export/ExportDialog.h"
#include "ui/UserDialogs.h"
#include "ui/WaveformPicture.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QTimer>

#include <algorithm>
#include <tuple>

namespace {

// The picture on the dialog: shows the editor's off-screen picture; the mouse goes to the
// dialog, which maps it in its own coordinates.
class PictureView : public QWidget {
public:
    // Keeps a reference, not a copy, so the image must outlive this widget.
    explicit PictureView(const QImage& picture) : picture_(picture)
    {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setAttribute(Qt::WA_OpaquePaintEvent);
    }

protected:
    void paintEvent(QPaintEvent* event) override
    {
        QPainter painter(this);
        // Source and target share one rectangle because widget and image have the same size and
        // origin; a cursor update copies a single column.
        painter.drawImage(event->rect(), picture_, event->rect());
    }

private:
    const QImage& picture_;
};

// The flag sits centred on its line, but never past the picture's edges: a marker at the
// first or last column keeps its whole letter.
void drawFlag(QPainter& painter, int x, int top, const char* letter)
{
    // The left edge is held to 0 .. 586: x = 3 gives 0 instead of -5, and x = 601 gives 586
    // instead of 593. The line itself still stands at x.
    const QRect flag(std::clamp(x - 8, 0, PictureWidth - 16), top, 16, 16);
    painter.fillRect(flag, Qt::white);
    painter.drawLine(x, 0, x, PictureHeight);
    painter.setPen(QColor(128, 0, 0));
    painter.drawText(flag, Qt::AlignCenter, letter);
    // The next flag's line is drawn with the pen left here, so white is put back.
    painter.setPen(Qt::white);
}

// The play cursor and the shading change pixels in place.
void invertColumn(QImage& picture, int x)
{
    if (x < 0 || x >= picture.width())
        return;
    for (int y = 0; y < picture.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(picture.scanLine(y));
        // XOR is its own inverse: a second call on the same column restores its pixels exactly.
        line[x] ^= 0x00FFFFFF;
    }
}

// Tints columns from .. to, both included, by setting red bits, so the waveform stays visible.
// Black becomes (160, 0, 0), white stays white, and from > to shades nothing.
void shadeColumns(QImage& picture, int from, int to)
{
    from = std::max(0, from);
    to = std::min(picture.width() - 1, to);
    for (int y = 0; y < picture.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(picture.scanLine(y));
        for (int x = from; x <= to; ++x)
            line[x] |= qRgb(160, 0, 0);
    }
}

}  // namespace

SelectionEditorDialog::SelectionEditorDialog(QWidget* owner, DeckId id)
    : TemplateDialog(owner, 361, {420, 260}, id == DeckA ? " Edit Selection - Deck A" : " Edit Selection - Deck B"),
      picture_(PictureWidth, PictureHeight, QImage::Format_RGB32)
{
    picture_.fill(Qt::black);
    // Comes first because afterChange and redraw read the deck and view set up here; they also
    // need the widgets from build.
    openSelectionEdit(edit_, id);
    build();
    play_->setText(edit_.deck().playing.load() ? "Stop" : "Play");
    fillRegions(0);
    afterChange();
    redraw();
    // The cursor phase starts false, so this call draws the cursor, and the first tick can begin
    // by erasing it.
    toggleCursor();
    timer_ = new QTimer(this);
    timer_->setTimerType(Qt::PreciseTimer);
    connect(timer_, &QTimer::timeout, this, [this] { tick(); });
    timer_->start(1);
}

void SelectionEditorDialog::build()
{
    // The picture's place is fixed in pixels (the mouse mapping relies on it); the other
    // controls are laid out in pixels around it.
    setFixedSize(648, 424);
    DialogBuilder form(this);
    auto px = [](QWidget* w, QRect r) {
        w->setGeometry(r);
        return w;
    };

    zoomIn_ = form.button(9, "Zoom In", {});
    zoomOut_ = form.button(8, "Zoom Out", {});
    QPushButton* zoomSel = form.button(10, "Zoom Sel", {});
    QPushButton* zoomAllButton = form.button(12, "Zoom All", {});
    px(zoomIn_, {14, 8, 84, 24});
    px(zoomOut_, {104, 8, 84, 24});
    px(zoomSel, {194, 8, 84, 24});
    px(zoomAllButton, {284, 8, 84, 24});
    start_ = form.place(new QRadioButton("Start"), 1008, {});
    end_ = form.place(new QRadioButton("End"), 1009, {});
    px(start_, {470, 10, 70, 20});
    px(end_, {548, 10, 70, 20});

    QGroupBox* wave = form.group("Wave Display", {});
    wave->setProperty("controlId", 1043);
    wave->setAttribute(Qt::WA_TransparentForMouseEvents);
    px(wave, {10, 38, 628, 230});
    view_ = form.place(new PictureView(picture_), -1, {});
    px(view_, {PictureX, PictureY, PictureWidth, PictureHeight});
    scroll_ = form.place(new QScrollBar(Qt::Horizontal), 1040, {});
    px(scroll_, {PictureX, PictureY + PictureHeight + 8, PictureWidth, 18});

    QGroupBox* selection = form.group("Selection", {});
    selection->setProperty("controlId", 1045);
    px(selection, {10, 276, 330, 104});
    QPushButton* back = form.button(6, "<", {});
    QPushButton* forward = form.button(7, ">", {});
    QPushButton* half = form.button(11, "Half", {});
    QPushButton* twice = form.button(5, "Double", {});
    QPushButton* all = form.button(4, "All", {});
    px(back, {22, 298, 36, 24});
    px(forward, {62, 298, 36, 24});
    px(half, {22, 328, 76, 24});
    px(twice, {22, 354, 76, 24});
    px(all, {104, 298, 56, 24});
    snap_ = form.check(999, "Snap Quantize", {});
    px(snap_, {104, 330, 120, 22});
    int row = 296;
    // Each tuple carries the address of the member that receives its label; afterChange fills in
    // the texts.
    for (auto [caption, id, target] : {std::tuple{"Start :", 1051, &startText_}, std::tuple{"End :", 1052, &endText_},
                                       std::tuple{"Length:", 1053, &lengthText_}}) {
        px(form.text(-1, caption, {}), {232, row, 52, 20});
        *target = form.text(id, "", {});
        px(*target, {282, row, 52, 20});
        row += 26;
    }

    QGroupBox* regionsBox = form.group("Regions", {});
    regionsBox->setProperty("controlId", 1046);
    px(regionsBox, {348, 276, 290, 104});
    regions_ = form.list(1057, {});
    regions_->setMaxVisibleItems(5);
    px(regions_, {360, 300, 266, 24});
    QPushButton* save = form.button(13, "Save", {});
    QPushButton* load = form.button(14, "Load", {});
    px(save, {360, 336, 80, 26});
    px(load, {446, 336, 80, 26});

    play_ = form.button(1031, "Play", {});
    QPushButton* exportButton = form.button(998, "Export", {});
    QPushButton* ok = form.button(1, "OK", {});
    px(play_, {10, 388, 96, 28});
    px(exportButton, {112, 388, 96, 28});
    px(ok, {542, 388, 96, 28});
    ok->setDefault(true);
    start_->setChecked(true);

    // Wraps an edit function as a click handler that runs it on edit_ and refreshes the controls.
    // The picture waits for the next tick.
    auto after = [this](auto action) {
        return [this, action] {
            action(edit_);
            afterChange();
        };
    };
    connect(zoomIn_, &QPushButton::clicked, this, after(zoomIn));
    connect(zoomOut_, &QPushButton::clicked, this, after(zoomOut));
    connect(zoomSel, &QPushButton::clicked, this, after(zoomSelection));
    connect(zoomAllButton, &QPushButton::clicked, this, after(zoomAll));
    // setChecked does not emit clicked, so afterChange can set both radio buttons without centring
    // the view again.
    connect(start_, &QRadioButton::clicked, this, after([](SelectionEdit& e) { centreOnAnchor(e, true); }));
    connect(end_, &QRadioButton::clicked, this, after([](SelectionEdit& e) { centreOnAnchor(e, false); }));
    connect(back, &QPushButton::clicked, this, after(selectionBack));
    connect(forward, &QPushButton::clicked, this, after(selectionForward));
    connect(half, &QPushButton::clicked, this, after(halveSelection));
    connect(twice, &QPushButton::clicked, this, after(doubleSelection));
    connect(all, &QPushButton::clicked, this, after(selectAll));
    connect(snap_, &QCheckBox::toggled, this, [this](bool on) { edit_.snapQuantize = on; });
    connect(save, &QPushButton::clicked, this, [this] { saveChosenRegion(); });
    connect(load, &QPushButton::clicked, this, [this] { loadChosenRegion(); });
    connect(play_, &QPushButton::clicked, this, [this] { playOrStop(); });
    connect(exportButton, &QPushButton::clicked, this, [this] { exportSelection(); });
    connect(ok, &QPushButton::clicked, this, [this] { accept(); });
    // Qt emits actionTriggered after moving sliderPosition but before changing the value, so the
    // thumb case reads the new place and the handler can still overrule it.
    connect(scroll_, &QScrollBar::actionTriggered, this, [this](int action) {
        switch (action) {
        case QAbstractSlider::SliderSingleStepAdd: scrollView(edit_, ScrollAction::LineRight); break;
        case QAbstractSlider::SliderSingleStepSub: scrollView(edit_, ScrollAction::LineLeft); break;
        case QAbstractSlider::SliderPageStepAdd: scrollView(edit_, ScrollAction::PageRight); break;
        case QAbstractSlider::SliderPageStepSub: scrollView(edit_, ScrollAction::PageLeft); break;
        case QAbstractSlider::SliderToMinimum: scrollView(edit_, ScrollAction::Top); break;
        case QAbstractSlider::SliderToMaximum: scrollView(edit_, ScrollAction::Bottom); break;
        case QAbstractSlider::SliderMove:
            scrollView(edit_, ScrollAction::Thumb, scroll_->sliderPosition());
            break;
        default: return;
        }
        // The view decides where the thumb goes, not the scroll bar's own step.
        scroll_->setSliderPosition(int(edit_.view.position));
        afterChange();
    });
}

void SelectionEditorDialog::afterChange()
{
    const EditorView& v = edit_.view;
    zoomIn_->setEnabled(edit_.zoomInEnabled);
    zoomOut_->setEnabled(edit_.zoomOutEnabled);
    start_->setChecked(edit_.anchorStart);
    end_->setChecked(!edit_.anchorStart);
    const QSignalBlocker quiet(scroll_);
    // The last scroll position is maximum - width: for a track of 0 .. 1000000 and a width of
    // 250000 the range stops at 750000. The range is set before the value because setValue clamps
    // to it.
    scroll_->setRange(int(v.minimum), int(std::max(v.minimum, v.maximum - v.width)));
    scroll_->setPageStep(int(std::max<int64_t>(1, v.width)));
    scroll_->setSingleStep(int(std::max<int64_t>(1, v.width / 32)));
    scroll_->setValue(int(v.position));
    const Deck& deck = edit_.deck();
    startText_->setText(QString::fromStdString(selectionFrameText(deck.loopStart.load() - deck.startPos.load())));
    endText_->setText(QString::fromStdString(selectionFrameText(deck.loopEnd.load() - deck.startPos.load())));
    lengthText_->setText(QString::fromStdString(selectionFrameText(deck.loopEnd.load() - deck.loopStart.load())));
}

// Clearing the list loses the current entry, so the caller names the one to select afterwards.
void SelectionEditorDialog::fillRegions(int chosen)
{
    regions_->clear();
    for (int k = 0; k < 5; ++k)
        regions_->addItem(QString::fromStdString(regionEntryText(edit_.deck(), k)));
    regions_->setCurrentIndex(chosen);
}

// Paints in layers: waveform, flags, then shading. The result holds no cursor, so the cursor phase
// has to be false afterwards.
void SelectionEditorDialog::redraw()
{
    EditorView& v = edit_.view;
    const Deck& deck = edit_.deck();
    // A view as wide as the track leaves nothing to scroll or zoom out to. The button is disabled
    // along with the flag because afterChange may already have run for this edit.
    if (v.width >= v.maximum - v.minimum) {
        v.width = v.maximum - v.minimum;
        edit_.zoomOutEnabled = false;
        scroll_->setEnabled(false);
        zoomOut_->setEnabled(false);
    } else {
        scroll_->setEnabled(true);
    }

    const int16_t* pcm = deck.pcm.acquire();
    if (deck.hasAudio.load() && pcm) {
        // Never past the buffer, whatever the view holds.
        const uint64_t held = deck.pcmBytes.load();
        // Rounds down to a 4-byte stereo frame so the channels keep their order: position 1003
        // becomes 1000, sample index 500. As from is at most held, held - from cannot wrap: with
        // 1000000 bytes held, position 999000 and width 4096 give 1000 bytes.
        const uint64_t from = std::min<uint64_t>(uint64_t(std::max<int64_t>(0, v.position)) & ~uint64_t(3), held);
        const uint64_t bytes = std::min<uint64_t>(uint64_t(std::max<int64_t>(0, v.width)), held - from);
        waveformPicture(picture_, QRect(0, 0, PictureWidth, PictureHeight), pcm + from / 2, uint32_t(bytes),
                        QColor(200, 200, 255), uint32_t((v.maximum - v.minimum) / 16));
    } else {
        picture_.fill(Qt::black);
    }

    startX_ = markerColumn(v, deck.loopStart.load());
    endX_ = markerColumn(v, deck.loopEnd.load());
    {
        // The enclosing block ends the painter before shadeColumns writes to the pixels directly.
        QPainter painter(&picture_);
        painter.setPen(Qt::white);
        painter.setBrush(Qt::white);
        QFont font = painter.font();
        font.setBold(true);
        painter.setFont(font);
        if (startX_ >= 0)
            drawFlag(painter, startX_, 0, "S");
        if (endX_ >= 0)
            drawFlag(painter, endX_, PictureHeight - 16, "E");
    }
    // The picture's edge stands in for a marker out of view: with only the start visible, at
    // column 200, columns 200 .. 601 are shaded; with only the end there, 0 .. 200. With neither
    // visible, the whole picture is shaded if the selection encloses the view.
    if (startX_ >= 0 || endX_ >= 0)
        shadeColumns(picture_, startX_ >= 0 ? startX_ : 0, endX_ >= 0 ? endX_ : 601);
    else if (deck.loopStart.load() < double(v.position) && double(v.position + v.width) < deck.loopEnd.load())
        shadeColumns(picture_, 0, 601);
    view_->update();
}

void SelectionEditorDialog::toggleCursor()
{
    // Calls alternate between drawing and erasing. The column is computed only when drawing,
    // because erasing must invert the same cursorX_ although the deck has played on.
    cursorPhase_ = !cursorPhase_;
    if (cursorPhase_)
        cursorX_ = cursorColumn(edit_.view, edit_.deck().playPos.load());
    invertColumn(picture_, cursorX_);
    // Only the cursor's column goes to the screen.
    view_->update(QRect(cursorX_, 0, 1, PictureHeight));
}

void SelectionEditorDialog::tick()
{
    ++ticks_;
    // Erases the cursor drawn last; without this, its column would stay inverted when no redraw
    // follows.
    toggleCursor();
    if (edit_.redrawRequested) {
        edit_.redrawRequested = false;
        redraw();
        cursorPhase_ = false;
    }
    toggleCursor();
}

void SelectionEditorDialog::playOrStop()
{
    toggleStartStop(edit_.id);
    // The caption is read back from the deck, not flipped, so it shows the state after the toggle.
    play_->setText(edit_.deck().playing.load() ? "Stop" : "Play");
}

void SelectionEditorDialog::exportSelection()
{
    exportDeckSelection(this, edit_.id);
}

void SelectionEditorDialog::saveChosenRegion()
{
    // currentIndex is -1 when nothing is chosen; region 0 is used then.
    const int k = std::max(0, regions_->currentIndex());
    saveRegion(edit_, k);
    fillRegions(k);
    showMessage(this, "Region Saved Successfully!", " Save Region");
}

void SelectionEditorDialog::loadChosenRegion()
{
    loadRegion(edit_, std::max(0, regions_->currentIndex()));
    afterChange();
}

void SelectionEditorDialog::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton) {
        // The picture lets the mouse through, so these are dialog coordinates, which the edit
        // functions expect.
        const QPoint at = event->position().toPoint();
        mousePressLeft(edit_, at.x(), at.y());
        afterChange();
    }
}

void SelectionEditorDialog::mouseMoveEvent(QMouseEvent* event)
{
    const QPoint at = event->position().toPoint();
    // The comparison is with the whole button set, so a move with both buttons held changes
    // nothing.
    if (event->buttons() == Qt::LeftButton)
        mouseDrag(edit_, true, at.x(), at.y());
    else if (event->buttons() == Qt::RightButton)
        mouseDrag(edit_, false, at.x(), at.y());
    else
        return;
    afterChange();
}

void SelectionEditorDialog::mouseReleaseEvent(QMouseEvent* event)
{
    const QPoint at = event->position().toPoint();
    // button() names the button that went up; buttons() no longer contains it.
    if (event->button() == Qt::LeftButton)
        mouseRelease(edit_, true, at.x(), at.y());
    else if (event->button() == Qt::RightButton)
        mouseRelease(edit_, false, at.x(), at.y());
    else
        return;
    afterChange();
}

void SelectionEditorDialog::done(int result)
{
    // Accepting and rejecting both end here. The timer stops first so that no tick runs on a
    // closed dialog.
    timer_->stop();
    TemplateDialog::done(result);
    if (QWidget* owner = parentWidget()) {
        owner->activateWindow();
        owner->setFocus();
    }
}

void openSelectionEditor(QWidget* owner, DeckId id)
{
    const Deck& deck = decks[id];
    // The constructor does not look at openSelectionEdit's result, so the deck has to be ready
    // before the dialog is built.
    if (!deck.hasAudio.load() || !deck.loadComplete.load()) {
        showMessage(owner,
                    "Either the Deck is not Loaded or the Deck is busy Loading.\n\nTry again once the Deck has "
                    "completed Loading.",
                    id == DeckA ? " Deck 1 - Selection Edit" : " Deck 2 - Selection Edit");
        return;
    }
    // exec returns only when the dialog has closed, so it can live on the stack.
    SelectionEditorDialog dialog(owner, id);
    dialog.exec();
}
