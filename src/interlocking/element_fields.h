// The runtime fields of the track records that the interlocking gives a meaning, under
// names, and small readers of element state shared by its files.
#pragma once

#include <cstdint>

#include "base/run_state.h"
#include "layout/track_model.h"

namespace kelvor {

struct Sim;

// Signal: route reference (routeCode), route end, clearing limit, aspect code.
inline constexpr auto kSignalRouteRef = Signal::Field::RouteCode;
inline constexpr auto kSignalRouteEnd = Signal::Field::Runtime31;
inline constexpr auto kSignalClearingLimit = Signal::Field::Runtime16;
inline constexpr auto kSignalAspectCode = Signal::Field::StateText;
inline constexpr std::uint16_t kSignalDirection = 0x80;
inline constexpr std::uint16_t kSignalAutomatic = 0x8000;

// ShuntSignal: route reference, route end, clearing limit, status, expected time.
inline constexpr auto kShuntRouteRef = ShuntSignal::Field::Runtime21;
inline constexpr auto kShuntRouteEnd = ShuntSignal::Field::Runtime29;
inline constexpr auto kShuntClearingLimit = ShuntSignal::Field::Runtime34;
inline constexpr auto kShuntStatus = ShuntSignal::Field::StateChar;
inline constexpr auto kShuntExpectedTime = ShuntSignal::Field::RuntimeTime36;

// StationTrack: expected train and release time; Siding: its free time.
inline constexpr auto kTrackExpectedTrain = StationTrack::Field::Runtime21;
inline constexpr auto kTrackReleaseTime = StationTrack::Field::Runtime161;
inline constexpr auto kSidingFreeTime = Siding::Field::RuntimeTime122;

// LineTrack: the flags byte and the time of the last change of direction.
inline constexpr auto kLineFlagsByte = LineTrack::Field::Value40;
inline constexpr auto kLineChangeTime = LineTrack::Field::Runtime44;
inline constexpr std::uint8_t kLineDirection = 0x01;
inline constexpr std::uint8_t kLineRouteSet = 0x02;
inline constexpr std::uint8_t kLineBlocked = 0x10;
inline constexpr std::uint8_t kLineClosed = 0x20;
inline constexpr std::uint8_t kLineChangeAllowed = 0x80;

// LevelCrossing flags word: bit 0x01 closed.
inline constexpr auto kCrossingFlags = LevelCrossing::Field::Runtime8;

// Station: the three release timers (expiry times and signal codes).
inline constexpr auto kStationTimerExpiry = Station::Field::RuntimeTimes3589;
inline constexpr auto kStationTimerCode = Station::Field::Runtime3605;

// True when one of the station's release timers runs (has an expiry time).
inline bool ReleaseTimerRunning(const Station& station) {
    for (std::size_t i = 0; i < Station::Spec(kStationTimerExpiry).count; ++i) {
        if (station.Get(kStationTimerExpiry, i) != kNever) return true;
    }
    return false;
}

// LocalPost flags word and its second time.
inline constexpr auto kPostFlags = LocalPost::Field::Flags;
inline constexpr auto kPostConsentTime = LocalPost::Field::RuntimeTime8;
inline constexpr auto kPostTime = LocalPost::Field::RuntimeTime12;

// The colour an element was last drawn in: TrackSection, LineBlock, Signal and
// ShuntSignal aspects; -1 for other kinds and unknown codes.
int ColourOfElement(const TrackModel& model, int code);

// The station letter that a signal (object code 1xxx or 2xxx) belongs to: the first
// character of its name, or the partner when it lies right of the station's x limit.
char SignalStation(const TrackModel& model, int signalCode);

// A signal's direction bit (object code 1xxx or 2xxx).
bool SignalDirectionBit(const TrackModel& model, int signalCode);

}  // namespace kelvor
