/*
 * Checks the train graph window, which the main window opens and closes, through key presses and
 * through a paint counter. The chart takes its time from the Sim when Follow is called, and
 * painting happens only once the event loop runs, so the redraw test calls processEvents before it
 * reads a count.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>

#include "app/main_window.h"
#include "app/qt_platform.h"
#include "app/train_graph_window.h"
#include "base/sim.h"

namespace kelvor {
namespace {

void PressOn(QWidget& w, Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    QKeyEvent press(QEvent::KeyPress, key, modifiers);
    QApplication::sendEvent(&w, &press);
}

TEST(TrainGraphWindow, ItsKeyOpensAndClosesItWithoutTakingTheKeyboard) {
    QtPlatform platform;
    Sim sim(platform, "/nonexistent", "99");
    platform.Attach(&sim);
    MainWindow& window = platform.window();
    TrainGraphWindow& chart = window.trainGraph();
    EXPECT_FALSE(chart.isVisible());
    // The key goes to the main window each time, also to close the chart, because the chart never
    // accepts the focus.
    PressOn(window, Qt::Key_G);
    EXPECT_TRUE(chart.isVisible());
    EXPECT_TRUE(chart.isWindow()) << "a window of its own";
    EXPECT_TRUE(chart.windowFlags().testFlag(Qt::WindowDoesNotAcceptFocus));
    EXPECT_TRUE(chart.testAttribute(Qt::WA_ShowWithoutActivating));
    EXPECT_EQ(chart.focusPolicy(), Qt::NoFocus);
    // With a modifier the letter is no command of the chart.
    PressOn(window, Qt::Key_G, Qt::ShiftModifier);
    EXPECT_TRUE(chart.isVisible());
    PressOn(window, Qt::Key_G);
    EXPECT_FALSE(chart.isVisible());
}

TEST(TrainGraphWindow, ItRedrawsOnlyWhenTheRedLineMovesByAPixel) {
    QtPlatform platform;
    Sim sim(platform, "/nonexistent", "99");
    platform.Attach(&sim);
    TrainGraphWindow& chart = platform.window().trainGraph();
    sim.run.Hours = 0;
    sim.run.Minutes = 10;
    chart.Toggle();
    QApplication::processEvents();
    // This count is the baseline: equal later means no redraw, greater means at least one.
    const int first = chart.view().paints();
    ASSERT_GT(first, 0) << "the window was drawn when it opened";
    // Ten simulated seconds are less than a pixel at 120 pixels an hour.
    sim.run.Seconds = 10;
    chart.Follow();
    QApplication::processEvents();
    EXPECT_EQ(chart.view().paints(), first);
    // The seconds stay at 10, so the time moves from 620 to 730 seconds; at 30 seconds a pixel
    // that is more than three pixels.
    sim.run.Minutes = 12;
    chart.Follow();
    QApplication::processEvents();
    EXPECT_GT(chart.view().paints(), first);
    EXPECT_EQ(chart.graph().now, 12 * 60 + 10);
    // Taller window, taller chart.
    chart.resize(600, 500);
    QApplication::processEvents();
    EXPECT_EQ(chart.view().height(), chart.viewport()->height());
    chart.Toggle();
}

}  // namespace
}  // namespace kelvor
