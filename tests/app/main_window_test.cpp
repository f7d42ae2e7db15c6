/*
 * Checks how the main window maps its positions to surface pixels and how key presses and clicks
 * become changes in a Sim. The mapping tests use a bare MainWindow; the input tests attach a Sim
 * to a QtPlatform and send events to that platform's window. Delivery is synchronous, so the Sim
 * is read right after each event. The main function creates the QApplication that the widgets
 * need.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>

#include "app/main_window.h"
#include "app/qt_platform.h"
#include "base/sim.h"
#include "display/display_state.h"
#include "display/messages.h"

namespace kelvor {
namespace {

TEST(MainWindow, MapsWindowPositionsBackToSurfacePixelsExactly) {
    MainWindow window;
    window.SetSurfaceSize(800, 600);
    window.resize(1700, 1300);  // scale 2, a border of 50 pixels all round
    struct Case {
        QPoint at;
        bool inside;
        int x;
        int y;
    };
    // A position p maps to (p - 50) / 2, so 50 and 51 share pixel 0 and 1649 gives 1599 / 2 = 799,
    // the last column. Position 49 has to be refused on its own account, since -1 / 2 is also 0 in
    // C++; 1650 gives 800, one past the end.
    const Case cases[] = {
        {{50, 50}, true, 0, 0},         {{51, 51}, true, 0, 0},  {{52, 53}, true, 1, 1},
        {{1649, 1249}, true, 799, 599}, {{49, 50}, false, 0, 0}, {{1650, 600}, false, 0, 0},
    };
    for (const Case& c : cases) {
        int x = -1;
        int y = -1;
        EXPECT_EQ(window.MapToSurface(c.at, x, y), c.inside) << c.at.x() << "," << c.at.y();
        if (c.inside) {
            EXPECT_EQ(x, c.x);
            EXPECT_EQ(y, c.y);
        }
    }
}

TEST(MainWindow, UsesTheLargestIntegerScaleThatFits) {
    MainWindow window;
    window.SetSurfaceSize(960, 600);
    window.resize(2000, 1250);  // 2.08 across, 2.08 down: scale 2
    int x = 0;
    int y = 0;
    // The scaled surface is 1920 by 1200, which leaves 80 and 50 pixels, hence borders of 40 and
    // 25; 1919 and 1199 are the last offsets inside it.
    ASSERT_TRUE(window.MapToSurface(QPoint(40 + 1919, 25 + 1199), x, y));
    EXPECT_EQ(x, 959);
    EXPECT_EQ(y, 599);
    window.resize(900, 600);  // smaller than the surface: scale 1, surface centred and cut
    EXPECT_TRUE(window.MapToSurface(QPoint(0, 0), x, y));
}

TEST(MainWindow, HandsKeysWithTheirModifiersAndClicksToTheCore) {
    QtPlatform platform;
    Sim sim(platform, "/nonexistent", "99");
    platform.Attach(&sim);
    MainWindow& window = platform.window();
    window.SetSurfaceSize(800, 600);
    window.resize(800, 600);
    struct Case {
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        bool ends;
        bool keepsRecord;
    };
    // The modifiers have to match exactly: Alt+F4 ends the program, Alt+Shift+F4 does not.
    // Shift+F10 ends it too, but takes SaveAtEnd off 1.
    const Case cases[] = {
        {Qt::Key_F4, Qt::AltModifier, true, true},
        {Qt::Key_F10, Qt::ShiftModifier, true, false},
        {Qt::Key_F4, Qt::ControlModifier, false, true},
        {Qt::Key_F4, Qt::AltModifier | Qt::ShiftModifier, false, true},
        {Qt::Key_F10, Qt::AltModifier, false, true},
    };
    for (const Case& c : cases) {
        // The cases share one Sim, so without this reset the first Alt+F4 would make the later
        // keys look as if they ended the program.
        sim.run.StopRun = sim.run.EndProgram = false;
        sim.settings[Setting::SaveAtEnd] = 1;
        QKeyEvent press(QEvent::KeyPress, c.key, c.modifiers);
        QApplication::sendEvent(&window, &press);
        EXPECT_EQ(sim.run.EndProgram, c.ends) << c.key << " with " << c.modifiers.toInt();
        EXPECT_EQ(sim.settings[Setting::SaveAtEnd] == 1, c.keepsRecord) << c.key;
    }

    // A left click into the status line clears it.
    sim.run.StopRun = sim.run.EndProgram = false;
    ShowStatusText(sim, "INFO", 3);
    // If no clear time were pending, the check after the click would hold even for a click that
    // did nothing.
    ASSERT_NE(sim.display.statusClearTime, kNever);
    QMouseEvent click(QEvent::MouseButtonPress, QPointF(200, 570), QPointF(200, 570),
                      Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&window, &click);
    EXPECT_EQ(sim.display.statusClearTime, kNever);
}

TEST(MainWindow, TheKeysOfTheTableComeFromTheirQtKeys) {
    QtPlatform platform;
    Sim sim(platform, "/nonexistent", "99");
    platform.Attach(&sim);
    MainWindow& window = platform.window();
    window.SetSurfaceSize(800, 600);
    struct Case {
        const char* name;
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        int speed;
        int frequency;
    };
    // From speed 1 and frequency 3, one key at a time.
    const Case cases[] = {
        {"Up", Qt::Key_Up, Qt::NoModifier, 2, 3},
        {"Down", Qt::Key_Down, Qt::NoModifier, 3, 3},
        {"keypad +", Qt::Key_Plus, Qt::KeypadModifier, 1, 4},
        {"keypad -", Qt::Key_Minus, Qt::KeypadModifier, 1, 2},
        {"+ of the main keys", Qt::Key_Plus, Qt::NoModifier, 1, 3},
        {"Up with Ctrl", Qt::Key_Up, Qt::ControlModifier, 1, 3},
        {"keypad + with Shift", Qt::Key_Plus, Qt::KeypadModifier | Qt::ShiftModifier, 1, 3},
    };
    for (const Case& c : cases) {
        // Every case starts again from 1 and 3: Up gives speed 2, while Down gives 3 rather than
        // staying at 1.
        sim.settings[Setting::Speed] = 1;
        sim.settings[Setting::ExtraTrainFrequency] = 3;
        QKeyEvent press(QEvent::KeyPress, c.key, c.modifiers);
        QApplication::sendEvent(&window, &press);
        EXPECT_EQ(sim.settings[Setting::Speed], c.speed) << c.name;
        EXPECT_EQ(sim.settings[Setting::ExtraTrainFrequency], c.frequency) << c.name;
    }
    QKeyEvent f10(QEvent::KeyPress, Qt::Key_F10, Qt::NoModifier);
    QApplication::sendEvent(&window, &f10);
    EXPECT_TRUE(sim.run.Paused);
}

}  // namespace
}  // namespace kelvor

int main(int argc, char** argv) {
    // Widget tests never need a display, also when the build lists them.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    // Qt picks its platform plugin while this object is constructed, so the variable has to be set
    // before it.
    QApplication app(argc, argv);
    // Many windows come and go in one process; the last one closed must not end it.
    QApplication::setQuitOnLastWindowClosed(false);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
