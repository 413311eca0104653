#pragma once
// The three windows around MainWindow:
// - LogoWindow: the logo, topmost, 563 x 238, centred; closes itself on the third tick of
//   its 1000 ms timer.
// - BackgroundWindow: a disabled backdrop over the whole desktop behind MainWindow, shown
//   only with "Enable Background".
// - TimerWindow: never shown; it owns the 500 ms housekeeping timer.
#include <QTimer>
#include <QWidget>

#include <functional>

class LogoWindow : public QWidget {
public:
    LogoWindow();
    ~LogoWindow() override;

    // Brings the logo, while it shows, back above the windows shown after it: "topmost"
    // is only a hint, which the screen ignores without a window manager.
    static void raiseShown();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QTimer timer_;
    int ticks_ = 0;
};

class BackgroundWindow : public QWidget {
public:
    BackgroundWindow();

protected:
    void paintEvent(QPaintEvent* event) override;
};

// Named "Mixora" and 1 x 1 like the window it stands for, but no widget: it only has to
// run the housekeeping timer on the main thread.
class TimerWindow : public QObject {
public:
    explicit TimerWindow(std::function<void()> housekeeping);
    void stop() { timer_.stop(); }
    bool running() const { return timer_.isActive(); }

private:
    QTimer timer_;
};

inline constexpr int HousekeepingPeriodMs = 500;
