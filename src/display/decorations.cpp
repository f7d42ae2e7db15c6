// The static parts of the drawing (tick marks, boxes, bars, texts, typed symbols) and the
// route points that a route selection may end on.
#include "base/sim.h"
#include "display/diagram.h"
#include "display/display_state.h"
#include "display/fonts.h"
#include "display/surface.h"
#include "layout/track_model.h"

namespace kelvor {

namespace {

constexpr int kDecorationColour = 6;
// In simulation clock units; at 600 to the minute, as the line track status counts them, this is
// half a minute.
constexpr std::int32_t kRoutePointsShownFor = 300;

// Works for any record type whose Field enumeration has an X, so the drawing loops below need no
// accessor per type.
template <typename R>
int X(const R& r) {
    return static_cast<int>(r.Get(R::Field::X));
}
template <typename R>
int Y(const R& r) {
    return static_cast<int>(r.Get(R::Field::Y));
}

// The type letter selects the shape and Length scales it; the short end strokes of 'D', 'U', 'L'
// and 'P' keep a fixed size. An unknown letter draws nothing.
void DrawDiagramSymbol(Surface& s, const DiagramSymbol& d) {
    const int x = X(d);
    const int y = Y(d);
    const int n = static_cast<int>(d.Get(DiagramSymbol::Field::Length));
    const int c = kDecorationColour;
    switch (d.Char(DiagramSymbol::Field::Type)) {
        case 'D':
            DrawH(s, x, y, n, c);
            DrawV(s, x, y + 1, 3, c);
            break;
        case 'U':
            DrawH(s, x, y, n, c);
            DrawV(s, x, y - 3, 3, c);
            break;
        case 'K':
            DrawDd(s, x, y, n, c);
            break;
        case 'M':
            // Each step goes one column left and two pixels down: from (10, 5) with n = 2 the
            // strokes are (10, 5)-(10, 6) and (9, 7)-(9, 8). 'T' is the same going up.
            for (int i = 0; i < n; ++i)
                LineAt(s, x - i, y + 2 * i, x - i, y + 2 * i + 1, c);
            break;
        case 'S':
            DrawDu(s, x, y, n, c);
            break;
        case 'T':
            for (int i = 0; i < n; ++i)
                LineAt(s, x - i, y - 2 * i, x - i, y - 2 * i - 1, c);
            break;
        case 'L':
            LineAt(s, x - 2, y, x, y, c);
            DrawV(s, x, y, n, c);
            break;
        case 'P':
            LineAt(s, x, y, x + 2, y, c);
            DrawV(s, x, y, n, c);
            break;
        default:
            break;
    }
}

}  // namespace

void DrawStaticDecorations(Sim& sim) {
    Surface& s = sim.surface;
    for (const TickMark& t : sim.track.tickMarks)
        DrawV(s, X(t), Y(t) - 2, 5, 8);
    for (const SmallBox& b : sim.track.smallBoxes)
        BoxFilled(s, X(b), Y(b), X(b) + 9, Y(b) + 4, kDecorationColour);
    for (const ShortBar& b : sim.track.shortBars)
        DrawH(s, X(b), Y(b), 30, kDecorationColour);
    for (const TextLabel& l : sim.track.textLabels)
        TextAt(sim, X(l), Y(l), 8, false, kFaceSpec8, l.Text(TextLabel::Field::Text));
}

void DrawDiagramSymbols(Sim& sim) {
    for (const DiagramSymbol& d : sim.track.diagramSymbols)
        DrawDiagramSymbol(sim.surface, d);
}

void DrawRoutePoint(Sim& sim, int point, int colour) {
    const RoutePoint* p = sim.track.routePoints.Find(point);
    if (p == nullptr) return;
    // Hiding has to come before the new bar is drawn, or it would erase that bar as well. The
    // recursion ends there, because hiding draws in colour 0, which is neither of the two route
    // colours.
    if (colour == StateColour::TrainRoute || colour == StateColour::ShuntRoute)
        HideAllRoutePoints(sim);
    const int x = X(*p);
    const int y = Y(*p);
    // A point at (0, 0) gets no bar, but a route colour has already hidden the others by then.
    if (x == 0 && y == 0) return;
    LineAt(sim.surface, x, y - 2, x, y + 2, colour);
}

void HideAllRoutePoints(Sim& sim) {
    // Route points are numbered from 1, so the loop includes Count().
    for (std::size_t i = 1; i <= sim.track.routePoints.Count(); ++i)
        DrawRoutePoint(sim, static_cast<int>(i), 0);
    // Resetting both values also ends a timed display early, for instance when a route colour is
    // drawn while the points are shown.
    sim.display.routePointsShown = false;
    sim.display.routePointsHideTime = kNever;
}

void ShowAllRoutePoints(Sim& sim) {
    if (sim.display.routePointsShown) {
        HideAllRoutePoints(sim);
        return;
    }
    for (std::size_t i = 1; i <= sim.track.routePoints.Count(); ++i)
        DrawRoutePoint(sim, static_cast<int>(i), 3);
    sim.display.routePointsShown = true;
    sim.display.routePointsHideTime = sim.run.SimClock + kRoutePointsShownFor;
}

void ExpireShownRoutePoints(Sim& sim) {
    // The comparison is >=, so a clock that steps past the deadline without hitting it still hides
    // the points.
    if (sim.display.routePointsShown && sim.run.SimClock >= sim.display.routePointsHideTime) {
        HideAllRoutePoints(sim);
    }
}

}  // namespace kelvor
