#pragma once
// The widget that shows BackBuffer: 929 x 600, painted by copying the marked rectangles
// out of BackBuffer under BlitLock. It registers itself as the skin's screen, so
// markForScreen repaints it and the hover cursors are set on it.
#include <QWidget>

class SkinView : public QWidget {
public:
    explicit SkinView(QWidget* parent = nullptr);
    ~SkinView() override;

protected:
    void paintEvent(QPaintEvent* event) override;
};
