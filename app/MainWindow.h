#pragma once
// MainWindow: the program's one skinned window. It holds the 929 x 600 skin (SkinView) and
// the status strip of five fields below it, and receives every command: the menus and
// keys, the idle work's parked loads and the program's own "Record".
//
// Commands reach it through sendCommand: a direct call on the main thread; from the
// refresh thread a blocking queued call, made with no lock held.
#include "ui/Command.h"

#include <QElapsedTimer>
#include <QString>
#include <QWidget>

#include <array>

class SkinView;
class StatusStrip;

// The client area: the skin, then the status strip (y 600, 18 pixels high).
inline constexpr int MainClientWidth = 929;
inline constexpr int MainClientHeight = 618;
inline constexpr int StatusStripTop = 600;
inline constexpr int StatusStripHeight = 18;

// The status fields: x and width of fields 1 to 5. Field 4 is the disk status (1040),
// field 5 the memory status (1041).
inline constexpr std::array<int, 5> StatusFieldX = {0, 239, 464, 620, 773};
inline constexpr std::array<int, 5> StatusFieldWidth = {239, 225, 156, 153, 156};

// The command procedure of the menus, keys and skin buttons (installed by the commands);
// it returns false for a command it does not know.
inline bool (*MainCommandHandler)(Command command) = nullptr;

class MainWindow : public QWidget {
public:
    MainWindow();
    ~MainWindow() override;

    SkinView* skin() const { return skin_; }

    // Field 1 .. 5 shows text. Any thread (queued from others).
    void setStatusText(int field, const QString& text);
    QString statusText(int field) const;

    // Carries out one command on the main thread.
    void command(Command command);

    // True once the window was closed (the exit hand-shake has begun).
    bool closed() const { return closed_; }

protected:
    void closeEvent(QCloseEvent* event) override;
    // Paints at most once per ScreenFramePeriodMs: the marks made in between join into
    // one copy to the screen.
    bool event(QEvent* event) override;

private:
    SkinView* skin_ = nullptr;
    StatusStrip* status_ = nullptr;
    bool closed_ = false;
    QElapsedTimer lastPaint_;
    bool paintDeferred_ = false;
};

// The shortest time between two copies of the skin to the screen (30 frames a second): the
// refresh marks areas up to 100 times a second each, and every copy to the screen costs
// about the same whatever its size.
inline constexpr int ScreenFramePeriodMs = 33;

// The window of this run (nullptr before start-up and after shutdown).
inline MainWindow* TheMainWindow = nullptr;

// Sends the command to MainWindow and returns once it has been carried out. Main thread:
// direct; any other thread: a blocking queued call (the caller holds no lock). Nothing
// happens without a window.
void sendCommand(Command command);

// Places the window centred in the screen's available area (the frame included), but never
// with its top-left corner off that area, whatever the window's size.
void centreOnDesktop(QWidget* window);
