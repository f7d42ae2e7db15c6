#include "running/route_running.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "base/element_state.h"
#include "base/object_code.h"
#include "base/sim.h"
#include "base/text.h"
#include "display/diagram.h"
#include "interlocking/route_search.h"
#include "interlocking/route_tables.h"
#include "interlocking/turnouts.h"
#include "layout/track_model.h"
#include "running/line_track_choice.h"
#include "running/route_elements.h"
#include "running/steps.h"
#include "traffic/route_announcements.h"
#include "traffic/station_stops.h"
#include "trains/occupancy_text.h"
#include "trains/shunting.h"
#include "trains/train_events.h"
#include "trains/train_movement.h"
#include "trains/train_state.h"
#include "trains/train_table.h"

namespace kelvor {

namespace {

using LB = LineBlock::Field;
using LT = LineTrack::Field;
using SG = Signal::Field;
using ST = StationTrack::Field;
using TF = TrainRecord::Field;
using TS = TrackSection::Field;

int Int(std::int64_t v) {
    return static_cast<int>(v);
}

bool RouteIsShort(const Sim& sim, const std::vector<int>& codes) {
    long long metres = 0;
    for (std::size_t i = 1; i < codes.size(); ++i)
        metres += static_cast<long long>(ElementLength(sim, codes[i])) * 10;
    return metres < kShortRouteMetres;
}

char StationOf(std::string_view name) {
    return name.empty() ? ' ' : name.front();
}

// The elements of a route text, and where its running ends: a route onto the line ends
// in the block that leads onto the line track, the line track's code only names it.
struct RouteElements {
    std::vector<int> codes;
    std::size_t end = 0;  // the element (from 1) the running ends in
};

RouteElements ElementsOf(std::string_view text) {
    RouteElements r;
    r.codes = RouteCodes(text);
    r.end = r.codes.size();
    if (r.end >= 2 && KindOf(r.codes[r.end - 1]) == CodeKind::kLineTrack) --r.end;
    return r;
}

int Code(const RouteElements& r, std::size_t element) {
    return element >= 1 && element <= r.codes.size() ? r.codes[element - 1] : 0;
}

// The signal that follows the route: one of the same direction standing at the route's
// end track or at its last section.
int NextSignalOf(const Sim& sim, const RouteElements& r, int startSignal) {
    const Signal* start = sim.track.signals.Find(startSignal);
    if (start == nullptr || r.end < 2) return 0;
    const bool bit = DirectionBitSet(*start);
    const int end = Code(r, r.end);
    const int last = Code(r, r.end - 1);
    const auto count = static_cast<int>(sim.track.signals.Count());
    for (int i = 1; i <= count; ++i) {
        const Signal& s = sim.track.signals[i];
        if (i == startSignal || DirectionBitSet(s) != bit) continue;
        const int front = FirstLinkInDirection(s);
        const int at = SecondLinkInDirection(s);
        if ((KindOf(end) == CodeKind::kStationTrack && front == end) ||
            (KindOf(end) == CodeKind::kTrackSection && at == end) ||
            (KindOf(last) == CodeKind::kTrackSection && at == last && front == end)) {
            return i;
        }
    }
    return 0;
}

// A section behind the train is released: free, white in a shunting area; its turnout
// locks go.
void ReleaseSection(Sim& sim, int section) {
    TrackSection* t = sim.track.trackSections.Find(section);
    if (t == nullptr) return;
    const auto flags = t->Get(TS::Flags);
    UnlockSectionSwitches(sim, section);
    const bool shuntArea = (flags & (kSectionShunt | kSectionShuntInPost)) != 0;
    DrawTrackSection(sim, section, shuntArea ? StateColour::ShuntRoute : StateColour::Free);
    t->Set(TS::Flags, t->Get(TS::Flags) & ~(kSectionTrainRoute | kSectionKeptSet));
}

// The block at the home signal that the train came from is left: free, and the train
// leaves its line track.
void LeaveBlock(Sim& sim, int block, int train) {
    LineBlock* b = sim.track.lineBlocks.Find(block);
    if (b == nullptr || b->Get(LB::BlockTrain) != train) return;
    DrawLineBlock(sim, block, StateColour::Free);
    b->Set(LB::BlockTrain, 0);
    b->Set(LB::EntryTime, 0);
    b->Set(LB::RunningTime, 0);
    b->Set(LB::TailTime, 0);
    b->Set(LB::Flags, b->Get(LB::Flags) & ~(kBlockWarned | kBlockStopPenalty));
    if (KindOf(b->Link(1)) != CodeKind::kLineTrack) return;
    const int line = IndexOf(b->Link(1));
    const LineTrack* k = sim.track.lineTracks.Find(line);
    if (k != nullptr && k->Get(LT::TrainCount) > 0 && k->Get(LT::TrainList, 0) == train) {
        RevokeAtLineTrackEnds(sim, line);
        DropFirstLineTrain(sim, line);
    }
    // The train that ran into the station was the line's last: the line may turn again, or
    // no train could ever leave the station the other way onto it.
    AllowDirectionChange(sim, line);
}

// The train has left the station track it started from: the track holds no train and
// waits for the next one to run in.
void LeaveStationTrack(Sim& sim, int signal, int train) {
    const Signal* s = sim.track.signals.Find(signal);
    if (s == nullptr) return;
    const int front = FirstLinkInDirection(*s);
    if (KindOf(front) != CodeKind::kStationTrack) return;
    StationTrack* st = sim.track.stationTracks.Find(IndexOf(front));
    // The train's leaving of its signal has cleared the track's train already.
    if (st == nullptr || (st->Get(ST::Train) != train && st->Get(ST::Train) != 0)) return;
    st->Set(ST::Train, 0);
    st->Set(ST::EntryTime, 0);
    st->Set(ST::RunInTime, 0);
    auto marks = ParseOccupancy(st->Text(ST::Marks));
    if (const auto at = marks ? marks->Train() : std::nullopt) {
        marks->Remove(*at);
        st->SetText(ST::Marks, WriteOccupancy(*marks));
    }
}

// The train's tail leaves the section of the station track it stood on. Vehicles it left
// there (a banking engine uncoupled at its rear, a locomotive, or a trip already made of
// that engine) still stand on the track, so its section stays occupied: drawn free, it would
// take a train route onto them, and a train there would never count down to its departure.
void LeaveStartSection(Sim& sim, int section, int signal, int train) {
    ReleaseSection(sim, section);
    LeaveStationTrack(sim, signal, train);
    const Signal* s = sim.track.signals.Find(signal);
    const int front = s != nullptr ? FirstLinkInDirection(*s) : 0;
    const StationTrack* st = KindOf(front) == CodeKind::kStationTrack
                                 ? sim.track.stationTracks.Find(IndexOf(front))
                                 : nullptr;
    if (st != nullptr && st->Link(2) == 4000 + section && !Trim(st->Text(ST::Marks)).empty())
        DrawTrackSection(sim, section, StateColour::Occupied);
}

// Whether the train's itinerary (or its entry point) names the station.
bool OnItinerary(std::string_view text, char station) {
    if (station == ' ') return false;
    if (TextAt(text, train_text::kEntry) == station) return true;
    if (text.size() < train_text::kItinerary) return false;
    return FindItineraryStation(station, text.substr(train_text::kItinerary - 1)) != 0;
}

// Whether a place of the train (a station track, or a line track between two stations)
// lies on its itinerary; any other place counts as on it.
bool PlaceOnItinerary(const Sim& sim, std::string_view text, int code) {
    if (KindOf(code) == CodeKind::kStationTrack) {
        const StationTrack* st = sim.track.stationTracks.Find(IndexOf(code));
        return st == nullptr || OnItinerary(text, StationOf(st->Text(ST::Name)));
    }
    if (KindOf(code) == CodeKind::kLineTrack) {
        const LineTrack* k = sim.track.lineTracks.Find(IndexOf(code));
        if (k == nullptr) return true;
        const std::string stations = k->Text(LT::Stations);
        return OnItinerary(text, TextAt(stations, 1)) && OnItinerary(text, TextAt(stations, 3));
    }
    return true;
}

// The train stands where the track records it: its mark in the occupancy text, at the end
// it runs towards ("S" to the right, last; "L" first).
void MarkTrainOnTrack(StationTrack& st, char direction) {
    auto marks = ParseOccupancy(st.Text(ST::Marks));
    if (!marks || marks->Train()) return;
    // A text full to the brim takes no mark; the track still records its train.
    const bool placed = direction == 'L' ? marks->Prepend(TrainMark()) : marks->Append(TrainMark());
    if (placed) st.SetText(ST::Marks, WriteOccupancy(*marks));
}

// The train found at the start of the route: the one in the block in front of the home
// signal, or the one on the station track at the exit signal.
int TrainAtStart(Sim& sim, const RouteElements& r, int signal) {
    if (const int t = RouteTrain(sim, 1000 + signal); t != 0) return t;
    const int first = Code(r, 1);
    if (KindOf(first) == CodeKind::kLineBlock) {
        if (const LineBlock* b = sim.track.lineBlocks.Find(IndexOf(first)))
            return Int(b->Get(LB::BlockTrain));
        return 0;
    }
    const Signal* s = sim.track.signals.Find(signal);
    if (s == nullptr) return 0;
    const int front = FirstLinkInDirection(*s);
    if (KindOf(front) != CodeKind::kStationTrack) return 0;
    const StationTrack* st = sim.track.stationTracks.Find(IndexOf(front));
    return st != nullptr ? Int(st->Get(ST::Train)) : 0;
}

// The speed of the movement for this tick, from the route's speed byte.
int CurrentSpeed(Sim& sim, const RouteSlot& slot, const RouteElements& r, int signal, int train) {
    const std::size_t speedAt = slot.text.size() - 2;
    int v = static_cast<unsigned char>(slot.text[speedAt]);
    if (KindOf(Code(r, 1)) == CodeKind::kLineBlock && slot.head == 2 && v > 17) --v;
    v = ApproachSpeed(sim, slot.text, v, slot.speedCap, NextSignalOf(sim, r, signal), signal);
    const int end = Code(r, r.end);
    if (KindOf(end) == CodeKind::kStationTrack) {
        const StationTrack* st = sim.track.stationTracks.Find(IndexOf(end));
        const int standing = st != nullptr ? Int(st->Get(ST::Train)) : 0;
        if (standing != 0 && standing != train) {
            const int trackSpeed = Int(st->Get(ST::ExitSpeed));
            if (trackSpeed > 0) v = std::min(v, trackSpeed);
            const int top = TrainTopSpeed(sim, standing);
            const int last = Code(r, r.end - 1);
            if (top > 0 && KindOf(last) == CodeKind::kTrackSection &&
                StateColour::Occupied ==
                    sim.track.trackSections[IndexOf(last)].Get(TrackSection::Field::Colour)) {
                v = std::min(v, top);
            }
        }
    }
    if (TextAt(TrainTextOf(sim, train), train_text::kBanking) == '!' && v < 18) v = 6;
    return v;
}

void StartMovement(Sim& sim, char table, int slotNumber, RouteSlot& slot, const RouteElements& r,
                   int signal, int v) {
    const std::int32_t clock = sim.run.SimClock;
    const int train = TrainAtStart(sim, r, signal);
    TrainRecord* record = FindTrain(sim, train);
    if (record == nullptr || SlotFree(*record)) return;
    slot.train = static_cast<std::uint16_t>(train);
    std::string text = record->Text(TF::Text);
    if (text.size() < train_text::kState2) text.resize(train_text::kState2, ' ');
    text[train_text::kState - 1] = 'T';
    text[train_text::kState2 - 1] = ' ';
    record->SetText(TF::Text, text);
    record->Set(TF::LineSpeed, v);
    record->Set(TF::SpeedPercent, 100);

    slot.trainLength = TrainLength(sim, train);
    slot.head = 2;
    slot.tail = 0;
    slot.startTime = clock;
    slot.eventTime = clock + RunTime(slot.trainLength, v);
    const int entered = Code(r, 2);
    slot.runDistance += ElementLength(sim, entered);
    if (KindOf(entered) == CodeKind::kTrackSection)
        DrawTrackSection(sim, IndexOf(entered), StateColour::Occupied);

    Signal& s = sim.track.signals[signal];
    DrawSignal(sim, signal, StateColour::Stop);
    s.SetText(SG::AspectCode, "00");
    if ((s.Get(SG::Flags) & kSignalAutomatic) == 0) s.Set(SG::RouteRef, 0);

    // A route that the train is leaving into this one counts the way it has run on.
    const int first = Code(r, 1);
    const int tableSize = RouteTableSize(table);
    for (int j = 1; j <= tableSize; ++j) {
        if (j == slotNumber) continue;
        RouteSlot& other = RouteSlotAt(sim, table, j);
        if (SlotFree(other)) continue;
        const RouteElements o = ElementsOf(other.text);
        if (o.codes.size() >= 2 && o.codes[o.codes.size() - 2] == first) other.runDistance += 70;
    }

    const int front = FirstLinkInDirection(s);
    if (KindOf(first) == CodeKind::kTrackSection && KindOf(front) == CodeKind::kStationTrack) {
        if (StationTrack* st = sim.track.stationTracks.Find(IndexOf(front))) {
            st->SetText(ST::ArrivalText, "    ");
            st->SetText(ST::DepartureText, "    ");
            st->Set(ST::ReadyTime, kNever);
            if ((st->Get(ST::Flags) & kTrackStopping) != 0)
                DepartureDelayUpdate(sim, train, StationOf(st->Text(ST::Name)));
            st->Set(ST::OccupiedLength,
                    std::max<std::int64_t>(0, st->Get(ST::OccupiedLength) - slot.trainLength));
            record->SetChar(TF::LastStation, StationOf(st->Text(ST::Name)));
            RecordTrainEvent(sim, train, TrainEventKind::Departure, StationOf(st->Text(ST::Name)));
        }
    }
    // A train that runs through a station of the area from line to line departs from it as
    // it passes its home signal.
    if (KindOf(front) == CodeKind::kLineTrack && !r.codes.empty() &&
        KindOf(r.codes.back()) == CodeKind::kLineTrack) {
        const char station = StationOf(s.Text(SG::Name));
        if (sim.track.FindStation(station) != nullptr) {
            DepartureDelayUpdate(sim, train, station);
            RecordTrainEvent(sim, train, TrainEventKind::Pass, station);
        }
    }
    TrainLeavesSignal(sim, 1000 + signal, train);
}

// The head runs into a station track: the train stands there from now on.
void RunIntoStationTrack(Sim& sim, RouteSlot& slot, const RouteElements& r, int v, int signal) {
    const int code = Code(r, r.end);
    StationTrack* st = sim.track.stationTracks.Find(IndexOf(code));
    const int last = Code(r, r.end - 1);
    if (st == nullptr || st->Get(ST::EntryTime) != 0) return;
    const std::int32_t clock = sim.run.SimClock;
    const int x = ElementLength(sim, last);
    if (KindOf(last) == CodeKind::kTrackSection)
        DrawTrackSection(sim, IndexOf(last), StateColour::Occupied);
    DrawStationTrackBox(sim, IndexOf(code), ColourOf(StateColour::Occupied), 0);
    const int train = slot.train;
    TrainRecord* record = FindTrain(sim, train);
    const char station = StationOf(st->Text(ST::Name));
    const bool stopping = (st->Get(ST::Flags) & kTrackStopping) != 0;
    const std::size_t speedAt = slot.text.size() - 2;
    const int R = static_cast<unsigned char>(slot.text[speedAt]);
    const int L = slot.trainLength;
    int runIn = v < R ? RunTime(std::max(0, x - L), R) + 10 + RunTime(L, v) : RunTime(x, R) + 10;
    const std::string text = TrainTextOf(sim, train);
    const bool halts = TextAt(text, train_text::kHaltMark) == 'z';
    const bool halt = KindOf(last) == CodeKind::kTrackSection &&
                      (sim.track.trackSections[IndexOf(last)].Get(TS::Flags) & kSectionHalt) != 0;
    if (halts && halt && !stopping) runIn += 420;
    st->Set(ST::EntryTime, clock);
    st->Set(ST::RunInTime, std::min(runIn, 0xFFFF));
    st->Set(ST::OccupiedLength, L);
    st->Set(ST::ExitSpeed, R);
    const bool reverses = RouteReverses(sim, r.codes);
    const char direction = RouteDirection(DirectionBitSet(sim.track.signals[signal]), reverses);
    if (record == nullptr || SlotFree(*record)) return;
    std::string own = record->Text(TF::Text);
    if (TextAt(own, train_text::kDirectionCheck) == '!' &&
        !PlaceOnItinerary(sim, own, Int(record->Get(TF::PositionCode))) &&
        OnItinerary(own, station)) {
        own[train_text::kDirectionCheck - 1] = ' ';
    }
    if (reverses && own.size() >= train_text::kDirection) {
        char& d = own[train_text::kDirection - 1];
        d = d == 'L' ? 'S' : d == 'S' ? 'L' : d;
    }
    record->SetText(TF::Text, own);
    st->Set(ST::Train, train);
    st->Set(ST::ExpectedTrain, train);
    MarkTrainOnTrack(*st, direction);
    if (record->Char(TF::LastStation) != station) {
        if (stopping) record->Set(TF::PositionCode, code);
        record->Set(TF::Flags, record->Get(TF::Flags) & ~kTrainStopOver);
    }
    BoardingCheck(sim, IndexOf(code));
    RecordTrainEvent(sim, train, TrainEventKind::Arrival, station);
}

// The head runs into the block that leads onto the line track: the line movement takes
// the train on from there.
void RunOntoLine(Sim& sim, RouteSlot& slot, const RouteElements& r, int v, int signal) {
    const int code = Code(r, r.end);
    LineBlock* b = sim.track.lineBlocks.Find(IndexOf(code));
    const int train = slot.train;
    TrainRecord* record = FindTrain(sim, train);
    if (b == nullptr || record == nullptr || SlotFree(*record)) return;
    const std::int32_t clock = sim.run.SimClock;
    DrawLineBlock(sim, IndexOf(code), StateColour::Occupied);
    b->Set(LB::BlockTrain, train);
    b->Set(LB::EntryTime, clock);
    const int top = TrainTopSpeed(sim, train);
    int w = ApproachSpeed(sim, slot.text, v, slot.speedCap, 0, signal);
    const int previous = Int(record->Get(TF::LineSpeed));
    const std::string text = TrainTextOf(sim, train);
    if (top > 0 && TextAt(text, train_text::kBanking) != '#' &&
        TextAt(text, train_text::kHaltMark) != 'z') {
        const int change = std::abs(w - previous);
        w = change > 7 ? (previous + top + w) / 3 : (top + w) / 2;
    }
    const int ahead = NextBlock(sim, IndexOf(code), 'C');
    const LineBlock* n = ahead >= 1 ? sim.track.lineBlocks.Find(ahead) : nullptr;
    if (n != nullptr && StateColour::Occupied == n->Get(LB::Colour) && w > 22) w = w * 7 / 10;
    w = std::max(1, w);
    record->Set(TF::LineSpeed, w);
    const int run = Int(b->Get(LB::Length)) * 1000 / w;
    b->Set(LB::RunningTime, std::max(run, MinimumBlockRunTime(sim, IndexOf(code), run)));
    if (KindOf(b->Link(1)) != CodeKind::kLineTrack) return;
    const int line = IndexOf(b->Link(1));
    record->Set(TF::PositionCode, 6000 + line);
    CheckLineTrackChoice(sim, train, line);
    LineTrack* k = sim.track.lineTracks.Find(line);
    if (k == nullptr) return;
    const auto count = k->Get(LT::TrainCount);
    for (std::int64_t i = 0; i < count; ++i) {
        if (k->Get(LT::TrainList, static_cast<std::size_t>(i)) == train) return;
    }
    constexpr std::int64_t kListed = 10;
    if (count >= kListed) return;
    k->Set(LT::TrainList, train, static_cast<std::size_t>(count));
    k->Set(LT::TrainCount, count + 1);
    DrawLineTrackTrains(sim, line, true);
}

// A route onto the line track has been run through: the train holds the line by its
// blocks now, and the line may turn again once they are free, unless another route still
// leads onto it (without this a single-track line kept the direction of its first train
// for the rest of the day).
void RouteRunOntoLine(Sim& sim, int line) {
    LineTrack* k = sim.track.lineTracks.Find(line);
    if (k == nullptr) return;
    for (const RouteSlot& other : sim.interlocking.routes.train) {
        if (SlotFree(other)) continue;
        const std::vector<int> codes = RouteCodes(other.text);
        if (!codes.empty() && codes.back() == 6000 + line) return;
    }
    k->Set(LT::State, k->Get(LT::State) & ~kLineRouteSet);
    AllowDirectionChange(sim, line);
}

// The slot is done: free, or kept for the next train of an automatic signal.
void FinishRoute(Sim& sim, int slotNumber, RouteSlot& slot, int signal) {
    Signal* s = sim.track.signals.Find(signal);
    const bool kept = s != nullptr && (s->Get(SG::Flags) & kSignalAutomatic) != 0 &&
                      std::abs(s->Get(SG::RouteRef)) % 1000 == slotNumber;
    if (kept) {
        s->Set(SG::RouteRef, std::abs(s->Get(SG::RouteRef)) % 1000 + 5000);
    } else {
        const std::vector<int> codes = RouteCodes(slot.text);
        slot.text = "*";
        if (!codes.empty() && KindOf(codes.back()) == CodeKind::kLineTrack)
            RouteRunOntoLine(sim, IndexOf(codes.back()));
        slot.crossings.clear();
        slot.crossingsToClose.clear();
        slot.timetableValue = 0;
    }
    slot.trainState = 0;
    slot.startTime = kNever;
    slot.eventTime = 0;
    slot.speed = 0;
    slot.speedCap = 0;
    slot.head = 0;
    slot.tail = 0;
    slot.runDistance = 0;
    slot.trainLength = 0;
    slot.train = 0;
    slot.messageFlag = 0;
}

void RunTrainSlot(Sim& sim, int slotNumber) {
    RouteSlot& slot = RouteSlotAt(sim, 'V', slotNumber);
    // The numbers first: most slots of the table are free or hold no running route.
    if (!SlotRunning(slot)) return;
    const std::int32_t clock = sim.run.SimClock;
    if (slot.startTime > clock) return;
    const RouteElements r = ElementsOf(slot.text);
    if (r.end < 2) return;
    const int signal = static_cast<unsigned char>(slot.text[slot.text.size() - 3]);
    if (sim.track.signals.Find(signal) == nullptr) return;
    const int train = slot.head >= 2 ? slot.train : TrainAtStart(sim, r, signal);
    const int v = CurrentSpeed(sim, slot, r, signal, train);
    slot.speed = static_cast<std::uint8_t>(std::clamp(v, 0, 255));

    if (slot.head < 2) {
        StartMovement(sim, 'V', slotNumber, slot, r, signal, v);
        return;
    }

    const std::string text = TrainTextOf(sim, slot.train);
    const bool halts = TextAt(text, train_text::kHaltMark) == 'z';
    const auto haltTime = [&](int code) {
        if (!halts || KindOf(code) != CodeKind::kTrackSection) return 0;
        const auto flags = sim.track.trackSections[IndexOf(code)].Get(TS::Flags);
        return (flags & kSectionHalt) != 0 ? 420 : 0;
    };

    // Head step.
    if (v > 0 && slot.head < r.end) {
        const int at = Code(r, slot.head);
        if (slot.startTime + RunTime(ElementLength(sim, at), v) + haltTime(at) < clock) {
            ++slot.head;
            slot.startTime = clock;
            const int next = Code(r, slot.head);
            const bool last = slot.head == r.end;
            switch (KindOf(next)) {
                case CodeKind::kTrackSection:
                    DrawTrackSection(sim, IndexOf(next), StateColour::Occupied);
                    slot.runDistance += ElementLength(sim, next);
                    break;
                case CodeKind::kStationTrack:
                    if (last) RunIntoStationTrack(sim, slot, r, v, signal);
                    break;
                case CodeKind::kLineBlock:
                    if (last) {
                        slot.runDistance += ElementLength(sim, next);
                        RunOntoLine(sim, slot, r, v, signal);
                    }
                    break;
                default:
                    break;
            }
        }
    }

    // Tail step: element 1 is where the train stood; it is left once the head has run
    // the train's length into the route.
    const int endCode = Code(r, r.end);
    const bool toStation = KindOf(endCode) == CodeKind::kStationTrack;
    // The sections a train on a station track stands on stay occupied and locked; a train
    // gone onto the line leaves every section behind it.
    const std::size_t lastReleased = toStation ? r.end - 2 : r.end - 1;
    if (slot.tail < lastReleased && slot.tail + 1 < slot.head) {
        const std::size_t k = slot.tail + 1;
        const int code = Code(r, k);
        const int length = k == 1 ? 0 : ElementLength(sim, code);
        const bool due = slot.eventTime + RunTime(length, v) + haltTime(code) < clock;
        const bool clear = k == 1 ? slot.runDistance >= slot.trainLength
                                  : slot.runDistance - length > slot.trainLength;
        if (due && clear) {
            if (KindOf(code) == CodeKind::kTrackSection) {
                if (k == 1) {
                    LeaveStartSection(sim, IndexOf(code), signal, slot.train);
                } else {
                    ReleaseSection(sim, IndexOf(code));
                }
            } else if (KindOf(code) == CodeKind::kLineBlock) {
                LeaveBlock(sim, IndexOf(code), slot.train);
            }
            slot.runDistance -= length;
            slot.eventTime = clock;
            slot.tail = static_cast<std::uint8_t>(k);
        }
    }

    // Finish: the train stands on its station track with every section before that
    // track's own released, or it has left every section for the line.
    const bool arrived = slot.head == r.end;
    if (!arrived) return;
    if (toStation) {
        const StationTrack* st = sim.track.stationTracks.Find(IndexOf(endCode));
        if (st == nullptr || clock < st->Get(ST::EntryTime) + st->Get(ST::RunInTime)) return;
        // A train longer than its track stands over sections before it; the train is on the
        // track now, and what the route still holds of them goes with the route. A train
        // longer than the whole route has not yet left where it started (the block at the
        // home signal, or its station track): it leaves that too, or its head would stay
        // recorded there while it runs on from this track.
        for (std::size_t k = slot.tail + 1; k <= lastReleased; ++k) {
            const int code = Code(r, k);
            if (KindOf(code) == CodeKind::kTrackSection) {
                if (k == 1) {
                    LeaveStartSection(sim, IndexOf(code), signal, slot.train);
                } else {
                    ReleaseSection(sim, IndexOf(code));
                }
            } else if (KindOf(code) == CodeKind::kLineBlock && k == 1) {
                LeaveBlock(sim, IndexOf(code), slot.train);
            }
        }
        sim.track.stationTracks[IndexOf(endCode)].SetText(ST::ArrivalText, sim.run.TimeHHMM);
    } else if (slot.tail < lastReleased) {
        return;
    }
    FinishRoute(sim, slotNumber, slot, signal);
    // The train has come to a stand: what the stand means for it (a stop, its end) is
    // decided now.
    if (toStation) ArrivalDispatch(sim, IndexOf(endCode), false);
}

}  // namespace

int ElementLength(const Sim& sim, int code) {
    if (KindOf(code) == CodeKind::kTrackSection) {
        if (const TrackSection* t = sim.track.trackSections.Find(IndexOf(code)))
            return Int(t->Get(TS::Length));
    } else if (KindOf(code) == CodeKind::kLineBlock) {
        if (const LineBlock* b = sim.track.lineBlocks.Find(IndexOf(code)))
            return Int(b->Get(LB::Length)) * 10;
    }
    return 0;
}

std::vector<int> RouteCodes(std::string_view text) {
    if (text.size() < 3) return {};
    return CodesOf(text.substr(0, (text.size() - 3) / 4 * 4));
}

bool RouteReverses(const Sim& sim, const std::vector<int>& codes) {
    return std::any_of(codes.begin(), codes.end(), [&](int code) {
        if (KindOf(code) != CodeKind::kTrackSection) return false;
        const TrackSection* t = sim.track.trackSections.Find(IndexOf(code));
        return t != nullptr && (t->Get(TS::Flags) & kSectionSwapLinks) != 0;
    });
}

char RouteDirection(bool directionBit, bool reverses) {
    return directionBit != reverses ? 'L' : 'S';
}

int ApproachRule(int speed, int cap, int next, bool shortRoute) {
    // A cap of 0 is a train without a top speed: it is not held to 0 m/s.
    const int c = cap <= 0 ? speed : cap > 17 ? cap - 1 : cap;
    speed = std::min(speed, c);
    const int d = next > 0 ? std::min(next, c) : 0;
    if (d >= speed) return speed;
    const int e = speed - d;
    if (d == 0) return speed > 21 ? speed - e / 5 : speed;
    if (shortRoute && e > 5) return d;
    return speed > 21 ? speed - e / 5 : speed - e / 2;
}

int ApproachSpeed(Sim& sim, std::string_view routeText, int speed, int cap, int nextSignal,
                  int startSignal) {
    const Signal* next = sim.track.signals.Find(nextSignal);
    const Signal* start = sim.track.signals.Find(startSignal);
    if (next == nullptr || start == nullptr) return speed;
    if (StationOf(next->Text(SG::Name)) != StationOf(start->Text(SG::Name))) return speed;
    int d = 0;
    if (StateColour::TrainProceed == next->Get(SG::Aspect)) {
        const int g = Int(std::abs(next->Get(SG::RouteRef)) % 1000);
        if (g >= 1 && g <= kTrainRouteSlots) {
            const RouteSlot& own = RouteSlotAt(sim, 'V', g);
            if (!SlotFree(own) && own.text.size() >= 3)
                d = static_cast<unsigned char>(own.text[own.text.size() - 2]);
        }
    }
    return ApproachRule(speed, cap, d, RouteIsShort(sim, ElementsOf(routeText).codes));
}

int FreeTrainsOnLineTrack(Sim& sim, int lineTrack) {
    const LineTrack* k = sim.track.lineTracks.Find(lineTrack);
    if (k == nullptr) return 0;
    // Every used train slot carries the slot mark, so a test of it would count no train:
    // the blocks count that a live train occupies.
    const auto first = k->Get(LT::FirstBlock);
    const auto last = k->Get(LT::LastBlock);
    int count = 0;
    for (auto i = std::min(first, last); i <= std::max(first, last); ++i) {
        const LineBlock* b = sim.track.lineBlocks.Find(i);
        if (b == nullptr || !(StateColour::Occupied == b->Get(LB::Colour))) continue;
        const TrainRecord* r = FindTrain(sim, Int(b->Get(LB::BlockTrain)));
        if (r != nullptr && !SlotFree(*r)) ++count;
    }
    return count;
}

void RunTrainRoutes(Sim& sim) {
    // Tested here without a call: most slots hold no running train.
    const std::span<const RouteSlot> slots = sim.interlocking.routes.train;
    for (std::size_t g = 0; g < slots.size(); ++g) {
        if (SlotRunning(slots[g])) RunTrainSlot(sim, static_cast<int>(g + 1));
    }
}

}  // namespace kelvor
