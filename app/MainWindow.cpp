#include "app/MainWindow.h"
#include "app/ExitSignals.h"
#include "library/UnsavedPlaylist.h"

#include "app/SkinResources.h"
#include "app/SkinView.h"
#include "engine/DeckLoader.h"
#include "engine/EngineFlags.h"
#include "library/AutoScan.h"
#include "library/Playlist.h"
#include "library/PlaylistCommands.h"
#include "library/RecordingCommand.h"
#include "library/UnsavedPlaylist.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QTimer>
#include <QGuiApplication>
#include <QMetaObject>
#include <QPainter>
#include <QScreen>
#include <QThread>

#include <algorithm>
#include <ctime>
#include <mutex>

// The five fields along the bottom edge, drawn on the strip's black brush in the small
// font. Texts may arrive from the refresh thread; they are kept under a lock of their own
// and the strip repaints on the main thread.
class StatusStrip : public QWidget {
public:
    explicit StatusStrip(QWidget* parent) : QWidget(parent)
    {
        setFixedSize(MainClientWidth, StatusStripHeight);
        setAttribute(Qt::WA_OpaquePaintEvent);
    }

    void setText(int field, const QString& text)
    {
        {
            std::lock_guard lock(textLock_);
            if (texts_[size_t(field)] == text)
                return;
            texts_[size_t(field)] = text;
        }
        const QRect r(StatusFieldX[size_t(field)], 0, StatusFieldWidth[size_t(field)], StatusStripHeight);
        QMetaObject::invokeMethod(this, [this, r] { update(r); }, Qt::QueuedConnection);
    }

    QString text(int field) const
    {
        std::lock_guard lock(textLock_);
        return texts_[size_t(field)];
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.fillRect(rect(), skinBrushes().black);
        p.setFont(skinFonts().small);
        for (size_t i = 0; i < 5; ++i) {
            const QRect field(StatusFieldX[i], 0, StatusFieldWidth[i], StatusStripHeight);
            // A sunken field: dark top and left edge, lighter bottom and right edge.
            p.setPen(QColor(40, 40, 44));
            p.drawLine(field.left(), field.top(), field.right(), field.top());
            p.drawLine(field.left(), field.top(), field.left(), field.bottom());
            p.setPen(QColor(90, 90, 98));
            p.drawLine(field.left(), field.bottom(), field.right(), field.bottom());
            p.drawLine(field.right(), field.top(), field.right(), field.bottom());
            p.setPen(QColor(210, 214, 220));
            p.drawText(field.adjusted(4, 1, -3, -1), Qt::AlignLeft | Qt::AlignVCenter, text(int(i)));
        }
    }

private:
    mutable std::mutex textLock_;
    std::array<QString, 5> texts_;
};

MainWindow::MainWindow()
{
    setWindowTitle("Mixora 2.2");
    setFixedSize(MainClientWidth, MainClientHeight);
    setAttribute(Qt::WA_OpaquePaintEvent);
    setFocusPolicy(Qt::StrongFocus);
    setAcceptDrops(true);
    skin_ = new SkinView(this);
    skin_->move(0, 0);
    status_ = new StatusStrip(this);
    status_->move(0, StatusStripTop);
    TheMainWindow = this;
}

MainWindow::~MainWindow()
{
    if (TheMainWindow == this)
        TheMainWindow = nullptr;
}

void MainWindow::setStatusText(int field, const QString& text)
{
    if (field >= 1 && field <= 5)
        status_->setText(field - 1, text);
}

QString MainWindow::statusText(int field) const
{
    return field >= 1 && field <= 5 ? status_->text(field - 1) : QString();
}

void MainWindow::command(Command command)
{
    switch (command) {
    case Command::LoadParkedDeckA:
        loadPendingPath(0);
        return;
    case Command::LoadParkedDeckB:
        loadPendingPath(1);
        return;
    case Command::Record:
        toggleRecording(this);
        return;
    default:
        if (MainCommandHandler)
            MainCommandHandler(command);
    }
}

void MainWindow::closeEvent(QCloseEvent* event)
{
    event->accept();
    if (closed_)
        return;
    // An unsaved play list is saved before the window goes: with the Save questions when
    // the user closes, without them when a signal ends the run (also one that came while a
    // question was open).
    if (PlaylistModified && !ExitBySignal)
        savePlaylistCommand(this);
    if (PlaylistModified && ExitBySignal)
        saveUnsavedPlaylistAtExit(std::time(nullptr));
    closed_ = true;
    hide();
    // The window is gone: the scan stops at once and the housekeeping timer takes the
    // audio down.
    AutoScanStopRequest = true;
    ExitRequested = 1;
    autoScanStep();
}

bool MainWindow::event(QEvent* event)
{
    if (event->type() == QEvent::UpdateRequest) {
        if (paintDeferred_)
            return true;
        const qint64 since = lastPaint_.isValid() ? lastPaint_.elapsed() : ScreenFramePeriodMs;
        if (since < ScreenFramePeriodMs) {
            // The request comes again when the frame time is up; until then Qt keeps
            // gathering the marked areas.
            paintDeferred_ = true;
            QTimer::singleShot(int(ScreenFramePeriodMs - since), Qt::PreciseTimer, this, [this] {
                paintDeferred_ = false;
                QCoreApplication::postEvent(this, new QEvent(QEvent::UpdateRequest));
            });
            return true;
        }
        lastPaint_.start();
    }
    return QWidget::event(event);
}

void sendCommand(Command command)
{
    MainWindow* window = TheMainWindow;
    if (!window)
        return;
    if (QThread::currentThread() == window->thread())
        window->command(command);
    else
        QMetaObject::invokeMethod(window, [window, command] { window->command(command); },
                                  Qt::BlockingQueuedConnection);
}

void centreOnDesktop(QWidget* window)
{
    QScreen* screen = window->screen() ? window->screen() : QGuiApplication::primaryScreen();
    if (!screen)
        return;
    // The area the desktop leaves free of panels; the frame counts as part of the window.
    const QRect area = screen->availableGeometry();
    const QSize outer = window->frameGeometry().size().expandedTo(window->size());
    const int x = area.x() + (area.width() - outer.width()) / 2;
    const int y = area.y() + (area.height() - outer.height()) / 2;
    // A window larger than the screen keeps its top-left corner, the title and the menu
    // bar, in view.
    window->move(std::max(x, area.x()), std::max(y, area.y()));
}
