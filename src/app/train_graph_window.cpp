/*
 * Shows the train graph as a scrolling chart in a tool window of its own. While the window is
 * visible a timer calls Follow, which either builds the graph anew from the simulation or updates
 * it with FollowRun, and calls Relayout when the chart needs drawing again. Relayout turns the
 * graph into a layout and a scene, and the view paints from that scene. The horizontal scroll bar
 * tells the view its left edge, so the pinned texts stay in sight.
 */
#include "app/train_graph_window.h"

#include <QPaintEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScreen>
#include <QScrollBar>
#include <cmath>
#include <utility>

#include "app/qt_text.h"
#include "base/sim.h"
#include "traffic/timetable.h"
#include "trains/train_state.h"

namespace kelvor {

namespace {

QColor ColourOf(std::uint32_t rgb) {
    return QColor::fromRgb(static_cast<QRgb>(0xFF000000u | rgb));
}

}  // namespace

void TrainGraphView::SetScene(ChartScene scene) {
    scene_ = std::move(scene);
    setFixedSize(scene_.width, scene_.height);
    update();
}

// Scrolling moves the pixels already painted, names included, so the old strip and the new one are
// both repainted. labelWidth_ is measured while painting; 8 pixels are added as a margin.
void TrainGraphView::SetVisibleLeft(int x) {
    if (x == visibleLeft_) return;
    // The names leave their old place and take the new one.
    update(QRect(visibleLeft_, 0, labelWidth_ + 8, height()));
    visibleLeft_ = x;
    update(QRect(visibleLeft_, 0, labelWidth_ + 8, height()));
}

void TrainGraphView::paintEvent(QPaintEvent* event) {
    ++paints_;
    QPainter painter(this);
    painter.fillRect(event->rect(), ColourOf(scene_.background));
    painter.setRenderHint(QPainter::Antialiasing, true);
    const QRectF exposed = QRectF(event->rect()).adjusted(-4, -4, 4, 4);
    for (const ChartPolyline& line : scene_.lines) {
        if (line.points.size() < 2) continue;
        QPen pen(ColourOf(line.rgb), static_cast<qreal>(line.width));
        pen.setJoinStyle(Qt::RoundJoin);
        pen.setCapStyle(Qt::RoundCap);
        painter.setPen(pen);
        for (std::size_t i = 1; i < line.points.size(); ++i) {
            const QPointF a(line.points[i - 1].x, line.points[i - 1].y);
            const QPointF b(line.points[i].x, line.points[i].y);
            // Growing the box by a pixel matters for level, upright and zero-length segments:
            // QRectF::intersects is false for a rectangle without area. From (10, 50) to (40, 50)
            // the box has no height until it is grown to 2. Normalising covers segments that run
            // left or up.
            if (!exposed.intersects(QRectF(a, b).normalized().adjusted(-1, -1, 1, 1))) continue;
            // A line of no length is a dot: a round pen draws it as a point.
            if (a == b)
                painter.drawPoint(a);
            else
                painter.drawLine(a, b);
        }
    }
    QFont font = painter.font();
    font.setPixelSize(11);
    painter.setFont(font);
    const QFontMetrics metrics(font);
    for (const ChartText& t : scene_.texts) {
        if (t.pinned) continue;
        const QPointF at(t.x, t.y + 10);
        // Only the starting point is tested, so the area reaches 200 pixels further left for texts
        // that begin outside and run into it.
        if (!exposed.adjusted(-200, -20, 20, 20).contains(at)) continue;
        painter.setPen(ColourOf(t.rgb));
        painter.drawText(at, QtText(t.text));
    }
    // The station names stay at the left edge over whatever part of the day is shown.
    for (const ChartText& t : scene_.texts) {
        if (!t.pinned) continue;
        const QString name = QtText(t.text);
        const QRectF box(visibleLeft_ + t.x - 3, t.y - 1, metrics.horizontalAdvance(name) + 6,
                         metrics.height() + 2);
        // At t.x = 4 a name 60 pixels wide gives a box from 1 to 67, so labelWidth_ becomes at
        // least 67. It only grows here, so SetVisibleLeft covers the widest name painted so far.
        labelWidth_ = std::max(labelWidth_, static_cast<int>(box.right()) - visibleLeft_);
        painter.fillRect(box, QColor(255, 255, 255, 225));
        painter.setPen(ColourOf(t.rgb));
        painter.drawText(QPointF(visibleLeft_ + t.x, t.y + 10), name);
    }
}

TrainGraphWindow::TrainGraphWindow(QWidget* parent) : QScrollArea(parent) {
    setObjectName("TrainGraph");
    setWindowTitle(QString::fromUtf8("Grafikon vlakové dopravy"));
    // A window of its own that stays with the main window and never takes the keyboard
    // from the diagram.
    setWindowFlags(Qt::Tool | Qt::WindowStaysOnTopHint | Qt::WindowDoesNotAcceptFocus);
    setAttribute(Qt::WA_ShowWithoutActivating);
    setFocusPolicy(Qt::NoFocus);
    viewport()->setFocusPolicy(Qt::NoFocus);
    horizontalScrollBar()->setFocusPolicy(Qt::NoFocus);
    verticalScrollBar()->setFocusPolicy(Qt::NoFocus);
    setWidgetResizable(false);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    view_ = new TrainGraphView(this);
    setWidget(view_);
    resize(900, 420);
    timer_.setInterval(200);
    connect(&timer_, &QTimer::timeout, this, &TrainGraphWindow::Follow);
    connect(horizontalScrollBar(), &QScrollBar::valueChanged, view_,
            &TrainGraphView::SetVisibleLeft);
}

void TrainGraphWindow::PlaceBesideMainWindow() {
    const QWidget* main = parentWidget();
    const QScreen* screen = main != nullptr ? main->screen() : nullptr;
    if (main == nullptr || screen == nullptr) return;
    const QRect free = screen->availableGeometry();
    const QRect beside = main->frameGeometry();
    // To the right of the main window when there is room, else below it, else over the
    // lower part of the screen.
    if (free.right() - beside.right() >= 400) {
        // QRect::right() is the last pixel inside: with the screen ending at 1919 and the main
        // window at 1400, 519 columns are free and the window takes 1401 to 1919.
        setGeometry(beside.right() + 1, beside.top(), free.right() - beside.right(),
                    std::min(beside.height(), free.height()));
    } else if (free.bottom() - beside.bottom() >= 250) {
        setGeometry(free.left(), beside.bottom() + 1, free.width(),
                    free.bottom() - beside.bottom());
    } else {
        setGeometry(free.left(), free.bottom() - free.height() * 2 / 5, free.width(),
                    free.height() * 2 / 5);
    }
}

void TrainGraphWindow::Toggle() {
    if (isVisible()) {
        hide();
        timer_.stop();
        return;
    }
    // Each opening jumps to the current time again, while placed_ lets the window keep the place
    // it had before.
    scrolledToNow_ = false;
    if (!placed_) {
        placed_ = true;
        PlaceBesideMainWindow();
    }
    show();
    timer_.start();
    Follow();
}

bool TrainGraphWindow::NeedsRebuild() const {
    if (sim_ == nullptr) return false;
    if (!built_ || runSeen_ != sim_->driver.runsStarted) return true;
    // A new run empties the log; a timetable loaded after the window opened brings the plan.
    if (graph_.eventsTaken > sim_->trains.eventLog.events.size()) return true;
    return graph_.trains.empty() && !sim_->timetable.index.empty();
}

void TrainGraphWindow::Follow() {
    if (sim_ == nullptr || !isVisible()) return;
    bool relayout = false;
    if (NeedsRebuild()) {
        graph_ = BuildTrainGraph(*sim_);
        built_ = true;
        runSeen_ = sim_->driver.runsStarted;
        relayout = true;
    } else {
        FollowRun(graph_, *sim_);
    }
    const int column = static_cast<int>(std::lround(ChartX(layout_, graph_.now)));
    // Ticks that bring no event and leave the time in the same pixel column redraw nothing.
    if (relayout || graph_.eventsTaken != drawnEvents_ || column != drawnNowColumn_) {
        Relayout();
    }
}

void TrainGraphWindow::Relayout() {
    const int height = std::max(200, viewport()->height());
    layout_ = WholeDayLayout(graph_, kPixelsPerHour, height);
    view_->SetScene(DrawTrainGraph(graph_, layout_));
    drawnEvents_ = graph_.eventsTaken;
    drawnNowColumn_ = static_cast<int>(std::lround(ChartX(layout_, graph_.now)));
    if (!scrolledToNow_ && graph_.now >= 0) {
        scrolledToNow_ = true;
        // Puts the current time a third of the way in: column 1500 in a viewport 900 wide scrolls
        // to 1200. It follows SetScene because the view's width sets the bar's range.
        horizontalScrollBar()->setValue(drawnNowColumn_ - viewport()->width() / 3);
    }
}

void TrainGraphWindow::resizeEvent(QResizeEvent* event) {
    QScrollArea::resizeEvent(event);
    // Before the first build there is no graph to lay out.
    if (built_) Relayout();
}

}  // namespace kelvor
