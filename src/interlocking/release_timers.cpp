/*
 * Runs the delay between cancelling a route and releasing it, with three timers kept in the
 * station's record as pairs of signal and expiry time. ReleaseRouteAtSignal puts the signal to
 * stop and starts a timer; ProcessReleaseTimers has to be called as the clock runs and hands the
 * signal to ReleaseRoute once its time has come. An expiry of kNever marks a timer as free, so
 * signal and expiry are written together. The bars that show the remaining time are drawn only
 * while the station is under control.
 */
#include "interlocking/release_timers.h"

#include <algorithm>
#include <cstdlib>

#include "base/sim.h"
#include "display/diagram.h"
#include "display/surface.h"
#include "interlocking/command_stack.h"
#include "interlocking/element_fields.h"
#include "interlocking/interlocking_state.h"
#include "interlocking/level_crossings.h"
#include "interlocking/route_search.h"
#include "interlocking/route_setting.h"
#include "layout/track_model.h"

namespace kelvor {

namespace {

constexpr int kTimers = 3;

std::int32_t Delay(int delayClass) {
    return delayClass == 1 ? 48 : delayClass == 2 ? 600 : 1800;
}
// The time a full bar stands for. Class 1 uses 50 although it runs for 48 units, and its bar still
// starts at full width: 48 * 15 / 50 = 14.
std::int32_t BarFull(int timer) {
    return timer == 1 ? 50 : timer == 2 ? 600 : 1800;
}

// 'C' gives 2. Anything but a capital letter shares slot 0 with 'A', which keeps the index within
// the alphabet.
std::size_t StationSlot(char letter) {
    return static_cast<std::size_t>(letter >= 'A' && letter <= 'Z' ? letter - 'A' : 0);
}

// Paints over the place where DrawReleaseTimers puts the bar, so both must work it out alike.
// Timer 3 of a station at X = 100 covers 134 to 148.
void EraseBar(Sim& sim, const Station& st, int timer) {
    const int x = static_cast<int>(st.Get(Station::Field::X)) + 22 * (timer - 1) - 10;
    const int y = static_cast<int>(st.Get(Station::Field::Y)) + 15;
    LineAt(sim.surface, x, y, x + 14, y, 0);
}

}  // namespace

bool StartReleaseTimer(Sim& sim, int signalCode, int delayClass) {
    if (delayClass < 1 || delayClass > kTimers) return false;
    Station* st = sim.track.FindStation(SignalStation(sim.track, signalCode));
    if (st == nullptr) return false;
    // All three timers are searched, not just the wanted one, so this call cannot give a signal a
    // second timer.
    for (std::size_t i = 0; i < kTimers; ++i) {
        if (st->Get(Station::Field::TimerSignal, i) == signalCode) return false;
    }
    const auto k = static_cast<std::size_t>(delayClass - 1);
    if (st->Get(Station::Field::TimerExpiry, k) != kNever) return false;
    st->Set(Station::Field::TimerSignal, signalCode, k);
    // Class 2 started at clock 1000 is kept at index 1 and expires at 1600.
    st->Set(Station::Field::TimerExpiry, sim.run.SimClock + Delay(delayClass), k);
    return true;
}

// Only the timer is undone: the signal's aspect and its route reference stay as
// ReleaseRouteAtSignal left them.
bool CancelReleaseTimer(Sim& sim, int signalCode) {
    const char letter = SignalStation(sim.track, signalCode);
    Station* st = sim.track.FindStation(letter);
    if (st == nullptr) return false;
    for (std::size_t i = 0; i < kTimers; ++i) {
        if (st->Get(Station::Field::TimerSignal, i) != signalCode ||
            st->Get(Station::Field::TimerExpiry, i) == kNever)
            continue;
        st->Set(Station::Field::TimerSignal, 0, i);
        st->Set(Station::Field::TimerExpiry, kNever, i);
        if (UnderControl(*st)) EraseBar(sim, *st, static_cast<int>(i + 1));
        return true;
    }
    return false;
}

void DrawReleaseTimers(Sim& sim, char station) {
    const Station* st = sim.track.FindStation(station);
    if (st == nullptr || !UnderControl(*st)) return;
    const int y = static_cast<int>(st->Get(Station::Field::Y)) + 15;
    for (int i = 1; i <= kTimers; ++i) {
        const auto expiry = st->Get(Station::Field::TimerExpiry, static_cast<std::size_t>(i - 1));
        if (expiry == kNever) continue;
        const int x = static_cast<int>(st->Get(Station::Field::X)) + 22 * (i - 1) - 10;
        const auto left = expiry - sim.run.SimClock;
        if (left <= 0) {
            LineAt(sim.surface, x, y, x + 14, y, 0);
            continue;
        }
        // Capped at 14, because a full class 2 timer gives 600 * 15 / 600 = 15. With 300 units
        // left, red ends at pixel 7 and colour 15 takes over from pixel 8.
        const int red = static_cast<int>(std::min<std::int64_t>(left * 15 / BarFull(i), 14));
        LineAt(sim.surface, x, y, x + red, y, 12);
        if (x + red + 1 <= x + 14) LineAt(sim.surface, x + red + 1, y, x + 14, y, 15);
    }
}

void ProcessReleaseTimers(Sim& sim, char station) {
    Station* st = sim.track.FindStation(station);
    if (st == nullptr) return;
    // Remembers the clock value of the last drawing. One call of DrawReleaseTimers paints the bars
    // of all running timers, so one drawing per clock value is enough.
    auto& drawnAt = sim.interlocking.timerBarsDrawnAt[StationSlot(station)];
    for (int i = 1; i <= kTimers; ++i) {
        const auto k = static_cast<std::size_t>(i - 1);
        const auto expiry = st->Get(Station::Field::TimerExpiry, k);
        if (expiry == kNever) continue;
        if (sim.run.SimClock >= expiry) {
            DrawReleaseTimers(sim, station);
            // The code is read before the timer is cleared, and the timer is cleared before
            // ReleaseRoute runs, so the release already finds it free.
            const int code = static_cast<int>(st->Get(Station::Field::TimerSignal, k));
            st->Set(Station::Field::TimerExpiry, kNever, k);
            st->Set(Station::Field::TimerSignal, 0, k);
            if (UnderControl(*st)) EraseBar(sim, *st, i);
            ReleaseRoute(sim, code);
        } else if (drawnAt != sim.run.SimClock) {
            drawnAt = sim.run.SimClock;
            DrawReleaseTimers(sim, station);
        }
    }
}

bool ReleaseRouteAtSignal(Sim& sim, int signalCode, int delayClass) {
    const bool train = KindOf(signalCode) == CodeKind::kSignal;
    std::int64_t ref = 0;
    if (train) {
        const Signal* s = sim.track.signals.Find(IndexOf(signalCode));
        if (s == nullptr) return false;
        ref = s->Get(Signal::Field::RouteRef);
    } else if (KindOf(signalCode) == CodeKind::kShuntSignal) {
        const ShuntSignal* s = sim.track.shuntSignals.Find(IndexOf(signalCode));
        if (s == nullptr) return false;
        ref = s->Get(ShuntSignal::Field::RouteRef);
    } else {
        return false;
    }
    if (ref == 0) return false;
    // The thousands of the reference tell the kind of route: 1004, 5004 and 11004 count as train
    // routes, with either sign.
    const bool trainRoute = train && (std::abs(ref) / 1000 == 1 || std::abs(ref) / 1000 == 11 ||
                                      std::abs(ref) / 1000 == 5);
    if (delayClass == 0) {
        delayClass = !sim.ask.TrainApproachingSignal(sim, signalCode) ? 1 : trainRoute ? 3 : 2;
    }
    // The timer comes before any change at the signal: if it is refused, the signal keeps both its
    // aspect and its route.
    if (!StartReleaseTimer(sim, signalCode, delayClass)) return false;
    if (train) {
        Signal& s = sim.track.signals[IndexOf(signalCode)];
        DrawSignal(sim, IndexOf(signalCode), StateColour::Stop);
        // The negative sign marks the route as cancelled while its number stays readable. Taking
        // the absolute value first keeps a reference that is negative already from turning
        // positive.
        s.Set(Signal::Field::RouteRef, -std::abs(ref));
        // The cancelled route no longer carries the train or group it announced.
        if (trainRoute) {
            sim.ask.RevokeTrainRoute(sim, signalCode);
        } else if (std::abs(ref) / 1000 == 2) {
            sim.ask.RevokeShuntRoute(sim, signalCode);
        }
    } else {
        ShuntSignal& s = sim.track.shuntSignals[IndexOf(signalCode)];
        DrawShuntSignal(sim, IndexOf(signalCode), StateColour::Stop);
        s.SetChar(ShuntSignal::Field::Status, '0');
        s.Set(ShuntSignal::Field::RouteRef, -std::abs(ref));
        if (std::abs(ref) / 1000 == 3) sim.ask.RevokeShuntSignalRoute(sim, signalCode);
    }
    return true;
}

}  // namespace kelvor
