// The chart of the day in a window of its own beside the diagram: planned and actual
// paths of the trains, the current time as a red line. It never takes the keyboard from
// the main window (it is shown without activation and accepts no focus), scrolls over the
// day, follows the window's height, and repaints only when a path has changed or the red
// line has moved by a pixel.
#pragma once

#include <QScrollArea>
#include <QTimer>
#include <cstdint>

#include "windows/train_graph.h"
#include "windows/train_graph_draw.h"

namespace kelvor {

struct Sim;

// The chart itself: as wide as the day, as high as the window.
class TrainGraphView : public QWidget {
    Q_OBJECT
  public:
    explicit TrainGraphView(QWidget* parent) : QWidget(parent) {}
    void SetScene(ChartScene scene);
    // The left edge of the visible part: the station names are drawn there.
    void SetVisibleLeft(int x);
    const ChartScene& scene() const { return scene_; }
    int paints() const { return paints_; }

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    ChartScene scene_;
    int visibleLeft_ = 0;
    int labelWidth_ = 0;
    int paints_ = 0;
};

class TrainGraphWindow : public QScrollArea {
    Q_OBJECT
  public:
    // The key of the main window that opens and closes the chart (a letter the simulator
    // itself gives no meaning).
    static constexpr int kToggleKey = Qt::Key_G;
    static constexpr int kPixelsPerHour = 120;

    explicit TrainGraphWindow(QWidget* parent);
    void Attach(Sim* sim) { sim_ = sim; }
    void Toggle();
    // Takes what the run has done since the last call and redraws when the picture changed.
    void Follow();
    TrainGraphView& view() { return *view_; }
    const TrainGraph& graph() const { return graph_; }

  protected:
    void resizeEvent(QResizeEvent* event) override;

  private:
    void Relayout();
    void PlaceBesideMainWindow();
    bool NeedsRebuild() const;

    Sim* sim_ = nullptr;
    TrainGraphView* view_ = nullptr;
    QTimer timer_;
    TrainGraph graph_;
    bool built_ = false;
    int runSeen_ = -1;
    ChartLayout layout_;
    // What the picture shows: the events taken and the column of the red line.
    std::size_t drawnEvents_ = 0;
    int drawnNowColumn_ = -1;
    bool scrolledToNow_ = false;
    bool placed_ = false;
};

}  // namespace kelvor
