/*
 * Turns a point on the diagram into the menu of the element drawn there. ElementMenuTargetAt asks
 * one hit test after the other and takes the first that answers, so its order decides where areas
 * overlap; the tests search their records by index and return 0 for no hit. The menu code is the
 * index plus a thousands value for the kind, and OpenElementMenuAt passes it on.
 */
#include "interlocking/menu_targets.h"

#include <cstdlib>

#include "base/modifiers.h"
#include "base/sim.h"
#include "display/diagram.h"
#include "interlocking/command_stack.h"
#include "interlocking/level_crossings.h"
#include "interlocking/selection.h"
#include "layout/track_model.h"

namespace kelvor {

namespace {

using TO = Turnout::Field;
using SW = Switch::Field;
using TS = TrackSection::Field;
using LP = LocalPost::Field;
using ST = StationTrack::Field;

template <class R, class F>
int Num(const R& record, F field) {
    return static_cast<int>(record.Get(field));
}

}  // namespace

int TurnoutAt(const Sim& sim, int x, int y) {
    const auto count = static_cast<int>(sim.track.turnouts.Count());
    for (int i = 1; i <= count; ++i) {
        const Turnout& t = sim.track.turnouts[i];
        for (const TO field : {TO::Switch1, TO::Switch2}) {
            // The sign of a switch reference is ignored, as only its position counts here.
            // References without a switch or section are passed over.
            const Switch* sw = sim.track.switches.Find(std::llabs(t.Get(field)));
            if (sw == nullptr) continue;
            const TrackSection* s = sim.track.trackSections.Find(Num(*sw, SW::Section));
            if (s == nullptr) continue;
            const int sx = Num(*s, TS::X);
            const int sy = Num(*s, TS::Y);
            // The limits are open, so a section at x = 100 answers from 95 to 105. With
            // overlapping turnouts the lowest index wins.
            if (sx - 6 < x && x < sx + 6 && sy - 6 < y && y < sy + 6) return i;
        }
    }
    return 0;
}

int LocalPostAt(const Sim& sim, int x, int y) {
    const auto count = static_cast<int>(sim.track.localPosts.Count());
    for (int i = 1; i <= count; ++i) {
        const LocalPost& p = sim.track.localPosts[i];
        const int px = Num(p, LP::X);
        const int py = Num(p, LP::Y);
        // A post at 0, 0 has no place on the diagram and must not catch clicks in the corner.
        if (px == 0 && py == 0) continue;
        // A post at 200, 100 answers for x from 198 to 204 and y from 83 to 101.
        if (px - 3 < x && x < px + 5 && py - 18 < y && y < py + 2) return i;
    }
    return 0;
}

int StationTrackBoxAt(const Sim& sim, int x, int y) {
    const auto count = static_cast<int>(sim.track.stationTracks.Count());
    for (int i = 1; i <= count; ++i) {
        const StationTrack& t = sim.track.stationTracks[i];
        const int tx = Num(t, ST::X);
        const int ty = Num(t, ST::Y);
        if (tx == 0 && ty == 0) continue;
        if (tx - 1 < x && x < tx + 25 && ty - 3 < y && y < ty + 6) return i;
    }
    return 0;
}

MenuTarget ElementMenuTargetAt(const Sim& sim, int x, int y, int modifiers) {
    const bool alt = (modifiers & kAlt) != 0;
    // Alt swaps signals for turnouts, but when no turnout is hit the remaining tests below still
    // run.
    if (!alt) {
        if (const int s = SignalAt(sim, x, y); s != 0) return {MenuKind::Signals, 1000 + s};
        if (const int s = ShuntSignalAt(sim, x, y); s != 0) return {MenuKind::Signals, 2000 + s};
    } else if (const int t = TurnoutAt(sim, x, y); t != 0) {
        return {MenuKind::Turnouts, 3000 + t};
    }
    if (const int c = CrossingAt(sim, x, y); c != 0) return {MenuKind::Crossings, 8000 + c};
    if (const int p = LocalPostAt(sim, x, y); p != 0) return {MenuKind::LocalPosts, 10000 + p};
    if (const int t = LineTrackTrainAt(sim, x, y); t != 0) return {MenuKind::TrainSpeed, 7000 + t};
    if (const int l = LineTrackArrowAt(sim, x, y); l != 0) return {MenuKind::LineTracks, 6000 + l};
    if (const int s = StationTrackBoxAt(sim, x, y); s != 0) {
        // The same box serves two menus: station track 12 gives 5012, or 9012 with Shift.
        if ((modifiers & kShift) != 0) return {MenuKind::StandingTrain, 9000 + s};
        return {MenuKind::StationTracks, 5000 + s};
    }
    if (const StationLabel label = StationLabelAt(sim, x, y); label.letter != 0) {
        // The station code holds the letter's character value, not an index: 'B' gives 4066.
        return {MenuKind::Stations, 4000 + label.letter};
    }
    return {};
}

void OpenElementMenuAt(Sim& sim, int x, int y, int modifiers) {
    const MenuTarget target = ElementMenuTargetAt(sim, x, y, modifiers);
    if (target.kind == MenuKind::Closed) return;
    OpenElementMenu(sim, target.kind, target.code, x, y);
}

}  // namespace kelvor
