/*
 * Builds the logo and backdrop windows and the object whose timer runs the housekeeping callback.
 * The logo enters itself in shownLogo, which lets the static raiseShown find it without a pointer
 * from the caller; its destructor clears the entry. The timers need a running Qt event loop, so
 * nothing ticks or closes before it starts.
 */
#include "app/StartupWindows.h"

#include "app/MainWindow.h"
#include "app/SkinBitmaps.h"
#include "app/SkinResources.h"

#include <QGuiApplication>
#include <QPainter>
#include <QScreen>

namespace {

LogoWindow* shownLogo = nullptr;

}  // namespace

LogoWindow::LogoWindow()
    : QWidget(nullptr, Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::Tool)
{
    shownLogo = this;
    // close() ends in deletion, so the window must be created with new, and a pointer to it is
    // stale after the third tick.
    setAttribute(Qt::WA_DeleteOnClose);
    setAttribute(Qt::WA_OpaquePaintEvent);
    setFixedSize(563, 238);
    centreOnDesktop(this);
    timer_.setInterval(1000);
    QObject::connect(&timer_, &QTimer::timeout, this, [this] {
        if (++ticks_ >= 3) {
            timer_.stop();
            close();
        }
    });
    timer_.start();
}

LogoWindow::~LogoWindow()
{
    // A later logo may have taken the entry over; then it must stay.
    if (shownLogo == this)
        shownLogo = nullptr;
}

void LogoWindow::raiseShown()
{
    if (shownLogo && shownLogo->isVisible())
        shownLogo->raise();
}

void LogoWindow::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    if (SkinLogo.isNull())
        p.fillRect(rect(), Qt::black);
    else
        p.drawImage(0, 0, SkinLogo);
}

BackgroundWindow::BackgroundWindow() : QWidget(nullptr, Qt::Window | Qt::FramelessWindowHint)
{
    setWindowTitle("Mixora");
    setAttribute(Qt::WA_OpaquePaintEvent);
    if (QScreen* screen = QGuiApplication::primaryScreen())
        setGeometry(screen->geometry());
    setEnabled(false);
}

void BackgroundWindow::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), skinBrushes().background);
}

TimerWindow::TimerWindow(std::function<void()> housekeeping)
{
    setObjectName("Mixora");
    timer_.setInterval(HousekeepingPeriodMs);
    QObject::connect(&timer_, &QTimer::timeout, this, std::move(housekeeping));
    timer_.start();
}
