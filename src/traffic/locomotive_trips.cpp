#include "traffic/locomotive_trips.h"

#include <algorithm>
#include <string>

#include "base/element_state.h"
#include "base/sim.h"
#include "base/text.h"
#include "display/diagram.h"
#include "display/messages.h"
#include "layout/track_model.h"
#include "traffic/route_announcements.h"
#include "traffic/start_of_traffic.h"
#include "traffic/station_stops.h"
#include "traffic/time_arithmetic.h"
#include "traffic/timetable.h"
#include "traffic/timetable_file.h"
#include "traffic/traffic_state.h"
#include "traffic/train_placement.h"
#include "trains/train_event_items.h"
#include "trains/train_state.h"
#include "trains/train_table.h"

namespace kelvor {

namespace {

namespace tt = train_text;
using ST = StationTrack::Field;
using TF = TrainRecord::Field;

// An itinerary group: the station letter, the run and the dwell minutes.
constexpr std::size_t kGroup = 5;
constexpr std::size_t kItineraryAt = tt::kItinerary - 1;

// The station a letter stands for in the timetable: the second diagram part of a station
// ("@" and the letter of the first part in its definition) is that station.
char TimetableStation(const Sim& sim, char letter) {
    const Station* s = sim.track.FindStation(letter);
    if (s == nullptr) return letter;
    const std::string definition = s->Text(Station::Field::LongName);
    return definition.size() >= 2 && definition[0] == '@' ? definition[1] : letter;
}

// The place (from 0) in the text of the itinerary group of the station, by its first
// occurrence; npos when none. Only the letter of each group counts: the run and dwell
// minutes may be written with a letter in the tens place ("A5") and are no station.
std::size_t GroupOf(std::string_view text, char station) {
    for (std::size_t at = kItineraryAt; at < text.size(); at += kGroup) {
        if (text[at] == station) return at;
    }
    return std::string_view::npos;
}

std::string ShortNameOf(const Sim& sim, char letter) {
    const Station* s = sim.track.FindStation(letter);
    if (s == nullptr) return std::string(1, letter);
    return TrimRight(s->Text(Station::Field::ShortName));
}

// The trip's train is created on the station track, where the locomotive stood; 0 when the
// train table has no room, and then the track is left as it was.
int CreateTrip(Sim& sim, int track, std::string text, char station) {
    StationTrack* k = sim.track.stationTracks.Find(track);
    if (k == nullptr) return 0;
    PutTextAt(text, tt::kState, 'F');
    PutTextAt(text, tt::kState2, '2');
    const int train = AllocateTrain(sim, text);
    if (train == 0) return 0;
    TrainRecord& r = sim.trains.table[train];
    r.SetChar(TF::LastStation, station);
    r.Set(TF::PositionCode, 5000 + track);
    // It starts where it stands: the stations of the trip before this one are behind it.
    MarkPassed(sim, train, station);
    k->SetText(ST::Marks, "@");
    k->Set(ST::Train, static_cast<std::uint16_t>(train));
    k->SetText(ST::DepartureText, AddMinutes(sim.run.TimeHHMM, 2));
    DrawStationTrackBox(sim, track, ColourOf(StateColour::Occupied), 0);
    ReannounceTrackRoutes(sim, 5000 + track);
    // A train in the area like any other: the train list shows it.
    RefreshTrainEvent(sim, train);
    return train;
}

enum class Source { InsideArea, FromOutside };

// The first line from `start` on that the locomotive on the track may run towards the
// destination; -1 when none.
int QualifyingLine(Sim& sim, std::int32_t start, Source source, char station, char destination) {
    Timetable& timetable = sim.timetable;
    const auto count = static_cast<std::int32_t>(timetable.file.LineCount());
    for (std::int32_t i = std::max(start, 0); i < count; ++i) {
        const std::string line = ReadTimetableLine(timetable, static_cast<std::size_t>(i));
        const std::string number = Trim(TextPart(line, tt::kNumber, tt::kNumber + 4));
        if (number.empty() || number[0] != '7') continue;
        const bool entering = TextAt(line, tt::kEntry) != ' ';
        if (entering != (source == Source::FromOutside)) continue;
        const std::size_t from = GroupOf(line, station);
        const std::size_t to = GroupOf(line, destination);
        if (from == std::string::npos || to == std::string::npos || to <= from) continue;
        if (TrainPresent(sim, TextPart(line, tt::kNumber, tt::kNumber + 4))) continue;
        return i;
    }
    return -1;
}

// The trip of the line shortened to the destination, with the waiting locomotive's number
// as its locomotive source when it has one of a train.
std::string TripText(const Sim& sim, std::string line, int track, char destination) {
    const std::size_t to = GroupOf(line, destination);
    for (std::size_t i = to + kGroup; i < line.size(); ++i)
        line[i] = ' ';
    const StationTrack* k = sim.track.stationTracks.Find(track);
    const std::string marks = k != nullptr ? k->Text(ST::Marks) : std::string();
    if (marks.size() >= 7 && marks.compare(0, 2, "*=") == 0) {
        const char third = marks[4];
        if (third == ' ' || (third >= '1' && third <= '6') || third == '8' || third == '9') {
            for (int i = 0; i < 5; ++i)
                PutTextAt(line, tt::kLocoSource + i, marks[static_cast<std::size_t>(2 + i)]);
        }
    }
    PutTextAt(line, tt::kCheckStation, destination);
    // The trip ends where its way now ends: a trip still marked for the line's old end would
    // find every track of the destination leading the wrong way and never run in.
    PutTextAt(line, tt::kEnd, destination);
    return line;
}

void EndAwaiting(Sim& sim) {
    sim.traffic.pendingLocomotiveTrip = 0;
    sim.traffic.locomotiveDestinationAwaited = false;
}

}  // namespace

void AwaitLocomotiveDestination(Sim& sim, int stationTrack) {
    if (sim.track.stationTracks.Find(stationTrack) == nullptr) return;
    sim.traffic.pendingLocomotiveTrip = static_cast<std::uint16_t>(stationTrack);
    // The menu that asks for the destination says so in the selection line.
    sim.traffic.locomotiveDestinationAwaited = true;
}

bool LocomotiveDestinationAwaited(const Sim& sim) {
    return sim.traffic.locomotiveDestinationAwaited && sim.traffic.pendingLocomotiveTrip != 0;
}

void FindLocomotiveTrip(Sim& sim, char destination) {
    TrafficState& traffic = sim.traffic;
    const int track = traffic.pendingLocomotiveTrip;
    const StationTrack* k = sim.track.stationTracks.Find(track);
    if (!traffic.locomotiveDestinationAwaited || k == nullptr) {
        EndAwaiting(sim);
        return;
    }
    const char station = TimetableStation(sim, StationLetterOf(*k));
    const char d = TimetableStation(sim, destination);
    TimetableLoadResults& r = sim.timetable.results;
    const auto count = static_cast<std::int32_t>(sim.timetable.file.LineCount());
    const bool onDemandLines = r.firstOnDemandLine != 0;
    if (onDemandLines &&
        (traffic.onDemandCursor < r.firstOnDemandLine || traffic.onDemandCursor >= count))
        traffic.onDemandCursor = r.firstOnDemandLine;

    for (int pass = 1; pass <= 4; ++pass) {
        const bool inside = pass <= 2;
        const std::int32_t start =
            inside && onDemandLines ? traffic.onDemandCursor : r.unscheduledCursor + 1;
        const int line = QualifyingLine(
            sim, start, inside ? Source::InsideArea : Source::FromOutside, station, d);
        if (line < 0) {
            if (pass == 1 && onDemandLines) traffic.onDemandCursor = r.firstOnDemandLine;
            if (pass == 3) r.unscheduledCursor = r.scheduledEnd;
            continue;
        }
        const std::string text = TripText(
            sim, ReadTimetableLine(sim.timetable, static_cast<std::size_t>(line)), track, d);
        if (CreateTrip(sim, track, text, station) == 0) break;
        if (inside) {
            traffic.onDemandCursor = line + 1 < count ? line + 1 : r.firstOnDemandLine;
        } else {
            r.unscheduledCursor = line;
        }
        EndAwaiting(sim);
        return;
    }
    ShowMessage(sim, "VHODNÁ TRASA NEBYLA NALEZENA."_w);
    EndAwaiting(sim);
}

void StartNumberedTrip(Sim& sim, int stationTrack, std::string_view number, char stationLetter) {
    if (sim.track.stationTracks.Find(stationTrack) == nullptr) return;
    const std::string n = PadLeft(Trim(number), ' ', 5);
    const char station = TimetableStation(sim, stationLetter);
    Timetable& timetable = sim.timetable;
    const std::size_t count = timetable.file.LineCount();
    for (std::size_t i = 0; i < count; ++i) {
        const std::string line = ReadTimetableLine(timetable, i);
        const bool own = TextPart(line, tt::kNumber, tt::kNumber + 4) == n;
        const bool continuation = TextPart(line, tt::kContinuation, tt::kContinuation + 4) == n;
        if (!own && !continuation) continue;
        if (GroupOf(line, station) == std::string::npos) {
            const char first = TextAt(line, tt::kItinerary);
            ShowMessage(sim, std::string("VL.") + Trim(n) + std::string(" JE TRASOVÁN ZE ST."_w) +
                                 ShortNameOf(sim, first));
            continue;
        }
        const int train = CreateTrip(sim, stationTrack, line, station);
        if (train != 0 && !own) {
            // Run on as the continuation of the line: its stand here begins now.
            sim.track.stationTracks[stationTrack].Set(ST::EntryTime, sim.run.SimClock);
        }
        return;
    }
}

}  // namespace kelvor
