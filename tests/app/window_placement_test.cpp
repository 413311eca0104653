// Windows are placed centred in the screen's available area (1280 x 800 in the tests), and
// never with their top-left corner off it.
#include "app/MainWindow.h"

#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

TEST(WindowPlacement, CentredAndTopLeftCornerKeptOnTheScreen)
{
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    ASSERT_EQ(area, QRect(0, 0, 1280, 800));
    struct Case {
        QSize size;
        QPoint expected;
    } cases[] = {
        {{935, 650}, {172, 75}},     // the main window
        {{563, 238}, {358, 281}},    // the logo
        {{1280, 800}, {0, 0}},       // exactly the screen
        {{1400, 650}, {0, 75}},      // wider than the screen: the left edge stays in view
        {{935, 1262}, {172, 0}},     // taller: the title stays in view
        {{1856, 1236}, {0, 0}},      // both
    };
    for (const Case& c : cases) {
        QWidget window;
        window.setFixedSize(c.size);
        window.move(-500, -500);
        centreOnDesktop(&window);
        EXPECT_EQ(window.pos(), c.expected) << c.size.width() << " x " << c.size.height();
    }
}
