// The program in its window under bad conditions: the data check seen with its verdict,
// an end at the settings panel that really ends.
#include <gtest/gtest.h>

#include <algorithm>

#include <QApplication>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPushButton>
#include <QScreen>
#include <QTemporaryDir>
#include <QTimer>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>

#include "app/main_window.h"
#include "app/qt_platform.h"
#include "app/settings_panel_widget.h"
#include "base/sim.h"
#include "display/surface.h"
#include "shell/driver.h"
#include "shell/program_dir.h"
#include "shell/settings_panel.h"

namespace kelvor {
namespace {

std::filesystem::path DeliveredArea() {
    const auto dir = InstalledDataDirectory("04");
    EXPECT_TRUE(dir.has_value());
    return dir.value_or(std::filesystem::path());
}

std::string ReadText(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

int CountColour(const QImage& image, QRect area, std::uint32_t rgb) {
    int n = 0;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x)
            n += (image.pixel(x, y) & 0xFFFFFF) == (rgb & 0xFFFFFF) ? 1 : 0;
    }
    return n;
}

void SendKey(QWidget* to, int key, Qt::KeyboardModifiers modifiers) {
    QKeyEvent press(QEvent::KeyPress, key, modifiers);
    QApplication::sendEvent(to, &press);
}

// An empty program directory: the check refuses the topology, its display with the
// verdict is in the window, the reason is kept for standard error, and a key leaves it.
TEST(DriverWindow, TheDataCheckIsSeenWithItsVerdictUntilAKey) {
    QTemporaryDir dir;
    const std::filesystem::path path = dir.path().toStdString();
    QtPlatform platform;
    Sim sim(platform, path, "04");
    platform.Attach(&sim);
    platform.window().show();
    MainDriver(sim);
    EXPECT_FALSE(sim.driver.DataOk);
    // Every issued file is missing; the topology is among those told.
    const auto& told = sim.driver.dataCheckFailures;
    EXPECT_TRUE(std::any_of(told.begin(), told.end(), [](const std::string& f) {
        return f.find("TOPO04.DAT: soubor chyb") != std::string::npos;
    })) << (told.empty() ? std::string("nothing told") : told[0]);
    EXPECT_FALSE(std::filesystem::exists(path / "denik.txt")) << "no run";

    ASSERT_TRUE(platform.window().isVisible()) << "the verdict stays on the screen";
    const QImage shown = platform.window().grab().toImage();
    // Where the surface stands in the window: the window position of surface pixel 0,0.
    QPoint origin(-1, -1);
    for (int y = 0; y < shown.height() && origin.x() < 0; ++y) {
        for (int x = 0; x < shown.width() && origin.x() < 0; ++x) {
            int sx = -1;
            int sy = -1;
            if (platform.window().MapToSurface(QPoint(x, y), sx, sy)) origin = QPoint(x, y);
        }
    }
    const int left = origin.x();
    const int top = origin.y();
    const auto at = [&](int x, int y, int w, int h) { return QRect(left + x, top + y, w, h); };
    EXPECT_EQ(shown.pixel(left + 10, top + 10) & 0xFFFFFF, 0x002060u) << "the check's background";
    EXPECT_GT(CountColour(shown, at(310, 570, 170, 16), sim.surface.palette[12]), 50)
        << "PROGRAM NELZE SPUSTIT";
    EXPECT_GT(CountColour(shown, at(420, 550, 60, 16), sim.surface.palette[14]), 20) << "CHYBA !";

    bool watchdog = false;
    QTimer::singleShot(100, [&] { SendKey(&platform.window(), Qt::Key_A, Qt::NoModifier); });
    QTimer::singleShot(5000, [&] {
        watchdog = true;
        platform.window().close();
    });
    platform.window().WaitForKeyOrClick();
    EXPECT_FALSE(watchdog) << "a key leaves the verdict";
}

TEST(DriverWindow, AKeyAClickOrClosingLeavesAScreenThatOnlyTells) {
    struct Case {
        const char* name;
        std::function<void(MainWindow&)> act;
    };
    const Case cases[] = {
        {"key", [](MainWindow& w) { SendKey(&w, Qt::Key_Space, Qt::NoModifier); }},
        {"click",
         [](MainWindow& w) {
             QMouseEvent press(QEvent::MouseButtonPress, QPointF(40, 40), QPointF(40, 40),
                               Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
             QApplication::sendEvent(&w, &press);
         }},
        {"close", [](MainWindow& w) { w.close(); }},
    };
    for (const Case& c : cases) {
        MainWindow window;
        window.show();
        bool acted = false;
        bool watchdog = false;
        QTimer::singleShot(50, [&] {
            acted = true;
            c.act(window);
        });
        QTimer::singleShot(5000, [&] {
            watchdog = true;
            window.hide();
            QMouseEvent press(QEvent::MouseButtonPress, QPointF(1, 1), QPointF(1, 1),
                              Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(&window, &press);
        });
        window.WaitForKeyOrClick();
        EXPECT_TRUE(acted) << c.name << ": the wait lasts until then";
        EXPECT_FALSE(watchdog) << c.name;
        QApplication::processEvents();  // the watchdog of this case is gone with the window
    }
}

// Alt+F4 and Shift+F10 pressed at the settings panel before the first Start (the keys go
// to its focused button first), and the window manager's close: the program ends at once
// and closes its diary.
TEST(DriverWindow, AnEndAtTheSettingsPanelEndsTheProgramAtOnce) {
    struct Case {
        const char* name;
        std::function<void(QtPlatform&)> end;
    };
    const auto focused = [](QtPlatform& p) -> QWidget* {
        QWidget* w = p.window().settingsPanel().focusWidget();
        return w != nullptr ? w : &p.window().settingsPanel();
    };
    const Case cases[] = {
        {"Alt+F4", [&](QtPlatform& p) { SendKey(focused(p), Qt::Key_F4, Qt::AltModifier); }},
        {"Shift+F10", [&](QtPlatform& p) { SendKey(focused(p), Qt::Key_F10, Qt::ShiftModifier); }},
        {"closed by the window manager", [](QtPlatform& p) { p.window().close(); }},
    };
    for (const Case& c : cases) {
        QTemporaryDir dir;
        const std::filesystem::path path = dir.path().toStdString();
        for (const auto& entry : std::filesystem::directory_iterator(DeliveredArea()))
            std::filesystem::copy_file(entry.path(), path / entry.path().filename());
        QtPlatform platform;
        Sim sim(platform, path, "04");
        platform.Attach(&sim);
        sim.driver.skipDataCheck = true;  // shown above; here only the end matters
        platform.window().show();

        bool sent = false;
        bool stuck = false;
        QElapsedTimer sinceEnd;
        QTimer poll;
        QObject::connect(&poll, &QTimer::timeout, [&] {
            if (!sent && sim.panel.shown && platform.window().settingsPanel().isVisible()) {
                sent = true;
                sinceEnd.start();
                c.end(platform);
            } else if (sent && sinceEnd.elapsed() > 5000 && !stuck) {
                // Still running long after the end: let the test finish, and fail it.
                stuck = true;
                sim.run.StopRun = sim.run.EndProgram = true;
                if (sim.panel.shown) PressPanelButton(sim, kButtonStart);
            }
        });
        poll.start(20);
        MainDriver(sim);
        poll.stop();
        EXPECT_TRUE(sent) << c.name;
        EXPECT_FALSE(stuck) << c.name << ": the program ends at once";
        EXPECT_EQ(sim.driver.ticksRun, 0u) << c.name;
        EXPECT_FALSE(platform.window().settingsPanel().isVisible()) << c.name;
        EXPECT_NE(ReadText(path / "denik.txt").find("KONEC PROGRAMU"), std::string::npos)
            << c.name << ": the diary is closed with its end banner";
    }
}

// The simulator's screen is the whole screen, also where no window manager acts on the
// full-screen state; the surface stands in it at the largest integer scale.
TEST(DriverWindow, TheFullScreenModeCoversTheWholeScreen) {
    if (!qEnvironmentVariableIsEmpty("KELVOR_WINDOWED")) GTEST_SKIP() << "windowed on purpose";
    QtPlatform platform;
    ASSERT_TRUE(platform.SwitchDisplayMode(800, 600).switched);
    platform.FitWindow(800, 600);
    QApplication::processEvents();
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    EXPECT_EQ(platform.window().geometry(), screen);
    int x = -1;
    int y = -1;
    const int scale = std::max(1, std::min(screen.width() / 800, screen.height() / 600));
    EXPECT_TRUE(platform.window().MapToSurface(
        QPoint(screen.width() / 2 + scale * 10, screen.height() / 2), x, y));
    EXPECT_EQ(x, 410) << "the surface centred";
    EXPECT_EQ(y, 300);
}

}  // namespace
}  // namespace kelvor
