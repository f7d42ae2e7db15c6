// Small readers of element state shared by the interlocking's files.
#pragma once

#include <cstdint>

#include "base/run_state.h"
#include "layout/track_model.h"

namespace kelvor {

struct Sim;

// True when one of the station's release timers runs (has an expiry time).
inline bool ReleaseTimerRunning(const Station& station) {
    for (std::size_t i = 0; i < Station::Spec(Station::Field::TimerExpiry).count; ++i) {
        if (station.Get(Station::Field::TimerExpiry, i) != kNever) return true;
    }
    return false;
}

// The colour an element was last drawn in: TrackSection, LineBlock, Signal and
// ShuntSignal aspects; -1 for other kinds and unknown codes.
int ColourOfElement(const TrackModel& model, int code);

// The station letter that a signal (object code 1xxx or 2xxx) belongs to: the first
// character of its name, or the partner when it lies right of the station's x limit.
char SignalStation(const TrackModel& model, int signalCode);

// A signal's direction bit (object code 1xxx or 2xxx).
bool SignalDirectionBit(const TrackModel& model, int signalCode);

}  // namespace kelvor
