#include "sim/auto/auto_dispatcher.h"

#include <algorithm>
#include <cstdlib>
#include <nlohmann/json.hpp>

#include "base/element_state.h"
#include "base/modifiers.h"
#include "base/object_code.h"
#include "base/sim.h"
#include "base/text.h"
#include "commands/info_lines.h"
#include "display/element_menus.h"
#include "interlocking/command_stack.h"
#include "interlocking/interlocking_state.h"
#include "interlocking/route_search.h"
#include "interlocking/selection.h"
#include "layout/topology_reader.h"
#include "layout/track_model.h"
#include "shell/keys.h"
#include "shell/main_window.h"
#include "traffic/locomotive_trips.h"
#include "traffic/timetable_text.h"
#include "trains/train_movement.h"
#include "trains/train_state.h"
#include "trains/train_table.h"

namespace kelvor {

namespace {

using LB = LineBlock::Field;
using LT = LineTrack::Field;
using NS = NeighbourStation::Field;
using SG = Signal::Field;
using ST = StationTrack::Field;
using TF = TrainRecord::Field;
using TS = TrackSection::Field;

char StationLetterOf(const Signal& s) {
    const std::string name = s.Text(SG::Name);
    return name.empty() ? ' ' : name.front();
}

// The direction letter of the trains a signal leads: "L" with its direction bit.
char SignalDirection(const Signal& s) {
    return DirectionBitSet(s) ? 'L' : 'S';
}

bool Holds(std::string_view letters, char c) {
    return c == ' ' || letters.find(c) != std::string_view::npos;
}

// The itinerary cells of a train text: letter, run minutes, dwell minutes.
struct Call {
    char station = ' ';
    int dwell = 0;
};
std::vector<Call> Itinerary(std::string_view text) {
    std::vector<Call> calls;
    for (std::size_t p = train_text::kItinerary - 1; p + 2 < text.size(); p += 3) {
        const char letter = text[p];
        if (letter < 'A' || letter > 'Z') break;
        calls.push_back({letter, static_cast<unsigned char>(text[p + 2])});
    }
    return calls;
}

// The minutes the train stands at the station over all its groups there (a long stop is
// written as two).
int StopMinutesAt(std::string_view text, char station) {
    int minutes = 0;
    for (const Call& c : Itinerary(text))
        if (c.station == station) minutes += c.dwell;
    return minutes;
}

// The station after `station` on a way of calls ending at `end`: the next call, or the end
// station when the train does not call after it; blank when the train ends here.
char NextStationIn(const std::vector<Call>& calls, char end, char station) {
    if (end == station) return ' ';
    for (std::size_t i = 0; i < calls.size(); ++i) {
        if (calls[i].station != station) continue;
        for (std::size_t j = i + 1; j < calls.size(); ++j)
            if (calls[j].station != station) return calls[j].station;
        break;
    }
    return end;
}

char NextStationOf(std::string_view text, char station) {
    return NextStationIn(Itinerary(text), TextAt(text, train_text::kEnd), station);
}

// What the dispatcher needs to know of a train to find it a track: a train of the table,
// or one that a neighbour station offers (its queue entry is a timetable line, whose calls
// are five characters each: the letter, the run and the dwell minutes in digits).
struct TrainWay {
    char direction = ' ';
    char end = ' ';
    int length = 0;
    bool passenger = false;
    std::vector<Call> calls;
};

TrainWay WayOfTrain(const Sim& sim, int train) {
    const std::string text = TrainTextOf(sim, train);
    return {TextAt(text, train_text::kDirection), TextAt(text, train_text::kEnd),
            TrainLength(sim, train), TrainCategoryOf(text) <= 3, Itinerary(text)};
}

TrainWay WayOfOffer(std::string_view entry) {
    TrainWay way{TextAt(entry, train_text::kDirection),
                 TextAt(entry, train_text::kEnd),
                 static_cast<int>(TextToNumber(TextPart(entry, 25, 26))),
                 TrainCategoryOf(entry) <= 3,
                 {}};
    for (std::size_t p = train_text::kItinerary - 1; p + 4 < entry.size(); p += 5) {
        const char letter = entry[p];
        if (letter < 'A' || letter > 'Z') break;
        way.calls.push_back({letter, static_cast<int>(TextToNumber(entry.substr(p + 3, 2)))});
    }
    return way;
}

char NextStationOf(const TrainWay& way, char station) {
    return NextStationIn(way.calls, way.end, station);
}

int DwellAt(const TrainWay& way, char station) {
    for (const Call& c : way.calls)
        if (c.station == station) return c.dwell;
    return 0;
}

// Tracks are tried in the order a dispatcher fills them: the main track of the train's
// direction first, then its other tracks, then those of the other direction.
int TrackRank(const StationTrack& t, char direction) {
    const std::string name = TrimRight(t.Text(ST::Name));
    const std::string_view order = direction == 'L' ? "13572468" : "24681357";
    const auto at = name.empty() ? std::string_view::npos : order.find(name.back());
    return at == std::string_view::npos ? 100 : static_cast<int>(at);
}

// Whether the line track joins `here` with `next`.
bool LineJoins(const LineTrack& k, char here, char next) {
    const std::string name = k.Text(LT::Stations);
    return name.size() >= 3 &&
           ((name[0] == here && name[2] == next) || (name[2] == here && name[0] == next));
}

// Whether the line track is the one of its line that carries trains of the direction (its
// middle letter: blank for a single track, "1" for "L", "2" for "S").
bool LineOfDirection(const LineTrack& k, char direction) {
    const std::string name = k.Text(LT::Stations);
    const char digit = direction == 'L' ? '1' : '2';
    return name.size() >= 3 && (name[1] == ' ' || name[1] == digit);
}

// A main track through the station: the trains passing it run over tracks 1 and 2 (the
// station's letter and the number; "L1" and "P1" are side tracks).
bool ThroughTrack(const StationTrack& t) {
    const std::string name = TrimRight(t.Text(ST::Name));
    return name.size() == 2 && (name.back() == '1' || name.back() == '2');
}

const TrackSection* SectionOf(const Sim& sim, const StationTrack& t) {
    const int link = t.Link(2);
    return KindOf(link) == CodeKind::kTrackSection ? sim.track.trackSections.Find(IndexOf(link))
                                                   : nullptr;
}

// How far (units of 10 m) a train that runs through a station may stand out over the
// sections before the through track it is routed onto.
constexpr int kPassingOverhang = 5;

// Whether the train's passengers need a platform at station `here`: it calls there, it
// carries passengers, and the station has platforms.
bool NeedsPlatform(const Sim& sim, const TrainWay& way, char here) {
    const Station* station = sim.track.FindStation(here);
    return DwellAt(way, here) > 0 && way.passenger && station != nullptr &&
           (station->Get(Station::Field::Flags) & kStationNoPlatform) == 0;
}

// Whether a station track of `here` can take the train, its occupancy aside: its list of
// allowed letters holds the train's end and its next station, it has a platform where the
// train's passengers need one, it leads on towards the next station, and it is long enough.
enum class TrackFit { kFits, kNotServed, kNoPlatform, kNoWayOn, kTooShort };

TrackFit FitOfTrack(Sim& sim, AutoDispatcher& d, int track, const TrainWay& way, char here) {
    const StationTrack* st = sim.track.stationTracks.Find(track);
    const TrackSection* section = st != nullptr ? SectionOf(sim, *st) : nullptr;
    if (section == nullptr) return TrackFit::kNotServed;
    const char next = NextStationOf(way, here);
    const std::string allowed = st->Text(ST::Text195);
    if (Trim(allowed).empty() || !Holds(allowed, way.end) ||
        !Holds(allowed, next == ' ' ? here : next)) {
        return TrackFit::kNotServed;
    }
    if (NeedsPlatform(sim, way, here) && (st->Get(ST::Flags) & kTrackStopping) == 0)
        return TrackFit::kNoPlatform;
    // A track with no way on towards the next station would hold the train for good.
    if (next != ' ' && !TrackLeadsTo(sim, d, track, here, next, way.direction))
        return TrackFit::kNoWayOn;
    // A train that runs through without a stop may stand out a little over the sections
    // before a through track (the longest trains of the day are a few metres longer than
    // any track of the crossing stations).
    const bool passes = next != ' ' && DwellAt(way, here) == 0;
    const int overhang = passes && ThroughTrack(*st) ? kPassingOverhang : 0;
    if (section->Get(TS::Length) + overhang < way.length) return TrackFit::kTooShort;
    return TrackFit::kFits;
}

// Whether an occupancy text holds vehicles ("*", "#" or "+" items) in front of its train's
// mark "@" for a train of `direction`: to its right for "S", to its left for "L".
bool VehiclesAhead(std::string_view marks, char direction) {
    const auto at = marks.find('@');
    if (at == std::string_view::npos) return false;
    const std::string_view ahead = direction == 'S' ? marks.substr(at + 1) : marks.substr(0, at);
    return ahead.find_first_of("*#+") != std::string_view::npos;
}

// Whether the interlocking could set the route now, as the desk shows it: every section
// free and unlocked, the line track open and running the route's way or free to turn.
bool RouteClear(const Sim& sim, int signal, std::string_view text, std::string& reason) {
    const Signal* s = sim.track.signals.Find(signal);
    bool direction = s != nullptr && DirectionBitSet(*s);
    const std::vector<int> codes = CodesOf(text);
    for (std::size_t i = 1; i < codes.size(); ++i) {
        const int code = codes[i];
        if (KindOf(code) == CodeKind::kTrackSection) {
            const TrackSection* t = sim.track.trackSections.Find(IndexOf(code));
            if (t == nullptr) return false;
            const auto flags = t->Get(TS::Flags);
            if ((flags & kSectionSwapLinks) != 0) direction = !direction;
            if (!(StateColour::Free == t->Get(TS::Colour)) ||
                (flags & (kSectionTrainRoute | kSectionClosed | kSectionShunt)) != 0) {
                reason = "úsek " + Utf8FromCp1250(TrimRight(t->Text(TS::Name))) + " není volný";
                return false;
            }
        } else if (KindOf(code) == CodeKind::kLineBlock) {
            const LineBlock* b = sim.track.lineBlocks.Find(IndexOf(code));
            if (b == nullptr || !(StateColour::Free == b->Get(LB::Colour))) {
                reason = "oddíl trati není volný";
                return false;
            }
        } else if (KindOf(code) == CodeKind::kLineTrack) {
            const LineTrack* k = sim.track.lineTracks.Find(IndexOf(code));
            if (k == nullptr) return false;
            const auto state = k->Get(LT::State);
            if ((state & (kLineBlocked | kLineClosed)) != 0) {
                reason =
                    "trať " + Utf8FromCp1250(TrimRight(k->Text(LT::Stations))) + " je uzavřená";
                return false;
            }
            const bool runs = (state & kLineDirection) != 0;
            if (runs != direction && (state & kLineChangeAllowed) == 0) {
                reason =
                    "trať " + Utf8FromCp1250(TrimRight(k->Text(LT::Stations))) + " má opačný směr";
                return false;
            }
        }
    }
    return true;
}

void Click(Sim& sim, int button, ClickPoint p) {
    CvaklaMys(sim, button, p.x, p.y, 0);
    PaintBox1Click(sim);
}

// The middle of a station track's number box (x - 1 < px < x + 25, y - 3 < py < y + 6), where
// the pointer stands for the keys of the train commands.
ClickPoint NumberBoxPoint(const StationTrack& t) {
    return {static_cast<int>(t.Get(ST::X)) + 12, static_cast<int>(t.Get(ST::Y)) + 1};
}

// Presses a key with the pointer on the number box of station track `track` (index) and puts
// the pointer back; false, with no key pressed, when the box there is not the track's.
bool KeyAtNumberBox(Sim& sim, int track, int key, int modifiers) {
    const StationTrack* t = sim.track.stationTracks.Find(track);
    if (t == nullptr) return false;
    const ClickPoint p = NumberBoxPoint(*t);
    if (StationTrackAt(sim, p.x, p.y) != track) return false;
    const ClickPoint before{sim.mouse.x, sim.mouse.y};
    PaintBox1MouseMove(sim, p.x, p.y);
    CtiKlavesnici(sim, key, modifiers);
    PaintBox1MouseMove(sim, before.x, before.y);
    return true;
}

// The station a line track leads its trains to: a line running "L" to its first station, else
// to its third; blank for a line without two stations.
char LineRunsTo(const LineTrack& k) {
    const std::string name = k.Text(LT::Stations);
    if (name.size() < 3) return ' ';
    return (k.Get(LT::State) & kLineDirection) != 0 ? name[0] : name[2];
}

// Selects a route as a dispatcher does: a click with `button` on its start (which must start a
// selection at `startCode`) and one on its end. A selection the clicks leave open is cancelled
// again with a right click on the start. True when the route went onto a stack.
bool SelectByClicks(Sim& sim, int button, std::optional<ClickPoint> start, int startCode,
                    int endCode);

// Where a signal is clicked: the middle of its hit box.
std::optional<ClickPoint> SignalPoint(const Sim& sim, int signal) {
    const Signal* s = sim.track.signals.Find(signal);
    if (s == nullptr) return std::nullopt;
    const auto flags = s->Get(SG::Flags);
    const int side = ((flags & kSignalDirection) != 0) != ((flags & kSignalMirror) != 0) ? 1 : -1;
    const ClickPoint p{static_cast<int>(s->Get(SG::X)) + 2 * side,
                       static_cast<int>(s->Get(SG::Y)) + 1};
    if (SignalAt(sim, p.x, p.y) != signal) return std::nullopt;
    return p;
}

// A point at which a click ends the selection in progress at `endCode`, looked for around
// the elements that a click there can mean.
std::optional<ClickPoint> EndPoint(const Sim& sim, int endCode) {
    std::vector<ClickPoint> centres;
    const TrackModel& m = sim.track;
    const auto add = [&centres](std::int64_t x, std::int64_t y) {
        centres.push_back({static_cast<int>(x), static_cast<int>(y)});
    };
    if (KindOf(endCode) == CodeKind::kTrackSection) {
        if (const TrackSection* t = m.trackSections.Find(IndexOf(endCode)))
            add(t->Get(TS::X), t->Get(TS::Y));
    } else if (KindOf(endCode) == CodeKind::kLineBlock) {
        const LineBlock* b = m.lineBlocks.Find(IndexOf(endCode));
        const LineTrack* k = b != nullptr && KindOf(b->Link(1)) == CodeKind::kLineTrack
                                 ? m.lineTracks.Find(IndexOf(b->Link(1)))
                                 : nullptr;
        if (k != nullptr) {
            const auto first = k->Get(LT::FirstBlock);
            const auto last = k->Get(LT::LastBlock);
            for (auto i = std::min(first, last); i <= std::max(first, last); ++i)
                if (const LineBlock* x = m.lineBlocks.Find(i)) add(x->Get(LB::X), x->Get(LB::Y));
        }
        for (std::size_t n = 1; n <= m.trackSections.Count(); ++n) {
            const TrackSection& t = m.trackSections[static_cast<std::int64_t>(n)];
            if (t.Link(1) == endCode || t.Link(3) == endCode) add(t.Get(TS::X), t.Get(TS::Y));
        }
    } else if (KindOf(endCode) == CodeKind::kSiding) {
        if (const Siding* g = m.sidings.Find(IndexOf(endCode)))
            add(g->Get(Siding::Field::X), g->Get(Siding::Field::Y));
    }
    constexpr std::array kRows = {0, 1, -1, 2, -2, 3, -3, 4, -4};
    for (const ClickPoint c : centres) {
        for (int dx = 0; dx <= 60; ++dx) {
            for (const int sign : {1, -1}) {
                for (const int dy : kRows) {
                    const ClickPoint p{c.x + sign * dx, c.y + dy};
                    if (SelectionEndAt(sim, p.x, p.y) == endCode) return p;
                }
            }
        }
    }
    return std::nullopt;
}

int StackTotal(const Sim& sim) {
    int total = 0;
    for (std::size_t n = 1; n <= sim.track.stations.Count(); ++n)
        total += StackCount(sim.track.stations[static_cast<std::int64_t>(n)]);
    return total;
}

// Whether a route set for a train other than `train`, or one waiting on a station's stack,
// has a text whose element codes satisfy `wanted`.
template <typename Wanted>
bool RouteSetOrStacked(const Sim& sim, int train, Wanted wanted) {
    const auto matches = [&wanted](std::string_view text) {
        return wanted(CodesOf(text.substr(0, text.size() / 4 * 4)));
    };
    for (const RouteSlot& slot : sim.interlocking.routes.train)
        if (slot.text != "*" && slot.train != train && matches(slot.text)) return true;
    for (std::size_t n = 1; n <= sim.track.stations.Count(); ++n) {
        const Station& station = sim.track.stations[static_cast<std::int64_t>(n)];
        for (int e = 1; e <= StackCount(station); ++e)
            if (matches(ReadStackEntry(station, e).slots[0])) return true;
    }
    return false;
}

// Whether the track waits for a train other than `train`: a route to it is set, or waits
// on a stack (the expected-train mark alone says nothing: a train whose route to the track
// was given up, or that has run through, leaves it behind).
bool AwaitsTrain(const Sim& sim, int track, int train) {
    return RouteSetOrStacked(sim, train, [track](const std::vector<int>& codes) {
        return std::find(codes.begin(), codes.end(), 5000 + track) != codes.end();
    });
}

// Whether a route onto line track `line` is being set, or waits on a station's stack.
bool RouteOntoLineWaits(const Sim& sim, int line) {
    return RouteSetOrStacked(sim, -1, [line](const std::vector<int>& codes) {
        return !codes.empty() && codes.back() == 6000 + line;
    });
}

// Whether trains on the line track stand in the way of trains the other way when they
// must wait: a single track, or a track of a double line run against its direction (on its
// own track a train waits at the home signal without standing in anyone's way).
bool InTheWayWhenWaiting(const LineTrack& k) {
    const std::string name = k.Text(LT::Stations);
    const bool runsL = (k.Get(LT::State) & kLineDirection) != 0;
    return name.size() >= 3 && (name[1] == ' ' || !LineOfDirection(k, runsL ? 'L' : 'S'));
}

// The trains in the line track's list, in its order.
std::vector<int> TrainsOn(const LineTrack& k) {
    std::vector<int> trains;
    const auto count = std::min<std::size_t>(k.Get(LT::TrainCount), 10);
    for (std::size_t i = 0; i < count; ++i)
        if (const auto t = static_cast<int>(k.Get(LT::TrainList, i)); t != 0) trains.push_back(t);
    return trains;
}

// The station tracks of station `letter`.
std::vector<int> TracksOf(const Sim& sim, char letter) {
    std::vector<int> tracks;
    for (std::size_t n = 1; n <= sim.track.stationTracks.Count(); ++n) {
        const std::string name =
            sim.track.stationTracks[static_cast<std::int64_t>(n)].Text(ST::Name);
        if (!name.empty() && name.front() == letter) tracks.push_back(static_cast<int>(n));
    }
    return tracks;
}

// The home signal of station `letter` at the end of line track `line`: the one whose
// track in front is the line track. 0 when none.
int HomeSignalOf(const Sim& sim, char letter, int line) {
    for (std::size_t n = 1; n <= sim.track.signals.Count(); ++n) {
        const Signal& s = sim.track.signals[static_cast<std::int64_t>(n)];
        if (StationLetterOf(s) == letter && FirstLinkInDirection(s) == 6000 + line)
            return static_cast<int>(n);
    }
    return 0;
}

bool Reaches(Sim& sim, AutoDispatcher& d, int signal, int track) {
    if (signal == 0) return false;
    const std::vector<ReachableTarget>& targets = ReachableFrom(sim, d, signal);
    return std::any_of(targets.begin(), targets.end(),
                       [track](const ReachableTarget& t) { return t.target == 5000 + track; });
}

// How many tracks station `letter` of the area has to spare for the train when it arrives
// by line track `line`: its tracks that the route choice would give the train (`way`: its
// letters, a platform, the way on, long enough, as FitOfTrack tells), holding no train, not
// waiting for another one and reached from the line's home signal, less the trains already running
// towards the station on its other lines that want them too (a train counts only when its own home
// signal reaches one of those tracks, and only on a single track); with `ownLine` the
// trains on the train's own line count as well. A station outside the area (a neighbour) or without
// tracks takes every train (nullopt).
std::optional<int> SpareTracksAt(Sim& sim, AutoDispatcher& d, char letter, int line, int train,
                                 bool ownLine, const TrainWay& way) {
    if (sim.track.FindStation(letter) == nullptr) return std::nullopt;
    const int home = HomeSignalOf(sim, letter, line);
    const std::vector<int> tracks = TracksOf(sim, letter);
    if (tracks.empty()) return std::nullopt;
    std::vector<int> free;
    for (const int n : tracks) {
        const StationTrack& t = sim.track.stationTracks[n];
        // A track the route choice would not give the train is no room for it: a train that
        // passes may stand out over the sections before a main track, not before a side one.
        if (FitOfTrack(sim, d, n, way, letter) != TrackFit::kFits) continue;
        if (t.Get(ST::Train) == 0 && Trim(t.Text(ST::Marks)).empty() &&
            !AwaitsTrain(sim, n, train) && (home == 0 || Reaches(sim, d, home, n)))
            free.push_back(n);
    }
    int incoming = 0;
    for (std::size_t n = 1; n <= sim.track.lineTracks.Count(); ++n) {
        const LineTrack& k = sim.track.lineTracks[static_cast<std::int64_t>(n)];
        const int index = static_cast<int>(n);
        // A train on a double line can wait at the home signal without standing in anyone's
        // way, so it takes a track only once its route there is set.
        if ((index == line && !ownLine) || !InTheWayWhenWaiting(k) || LineRunsTo(k) != letter)
            continue;
        // A train whose route onto the line is set, or waits on a stack, is on its way here
        // as much as one on it.
        const bool routed =
            (k.Get(LT::State) & kLineRouteSet) != 0 || RouteOntoLineWaits(sim, index);
        const auto trains = std::max<int>(static_cast<int>(k.Get(LT::TrainCount)), routed ? 1 : 0);
        if (trains == 0) continue;
        const int theirs = HomeSignalOf(sim, letter, index);
        const bool competes =
            index == line || theirs == 0 || std::any_of(free.begin(), free.end(), [&](int track) {
                return Reaches(sim, d, theirs, track);
            });
        if (competes) incoming += trains;
    }
    return static_cast<int>(free.size()) - incoming;
}

// Whether station `letter` has a track for the train arriving by line track `line` (see
// SpareTracksAt).
bool RoomAt(Sim& sim, AutoDispatcher& d, char letter, int line, int train, bool ownLine,
            const TrainWay& way) {
    const auto spare = SpareTracksAt(sim, d, letter, line, train, ownLine, way);
    return !spare || *spare > 0;
}

// The single line track joining the two stations, 0 when they are joined by none.
int SingleLineBetween(const Sim& sim, char here, char next) {
    for (std::size_t n = 1; n <= sim.track.lineTracks.Count(); ++n) {
        const LineTrack& k = sim.track.lineTracks[static_cast<std::int64_t>(n)];
        const std::string name = k.Text(LT::Stations);
        if (name.size() >= 3 && name[1] == ' ' && LineJoins(k, here, next))
            return static_cast<int>(n);
    }
    return 0;
}

}  // namespace

namespace {

// Who holds a station track, as far as a crossing goes: nobody, a train that goes on in
// the direction considered, one that goes on the other way (it leaves by the other end and
// so frees the track for a train coming from there), or something that stays.
enum class Holder { kFree, kSameWay, kOtherWay, kStays };

Holder HolderOf(const Sim& sim, int track, char direction, int train) {
    const StationTrack& t = sim.track.stationTracks[track];
    const TrainRecord* r = FindTrain(sim, static_cast<int>(t.Get(ST::Train)));
    if (r == nullptr || SlotFree(*r)) {
        if (!Trim(t.Text(ST::Marks)).empty() || AwaitsTrain(sim, track, train))
            return Holder::kStays;
        return Holder::kFree;
    }
    const std::string text = r->Text(TF::Text);
    const char here = t.Text(ST::Name).front();
    if (NextStationOf(text, here) == ' ') return Holder::kStays;
    const char way = TextAt(text, train_text::kDirection);
    if (way != 'L' && way != 'S') return Holder::kStays;
    return way == direction ? Holder::kSameWay : Holder::kOtherWay;
}

// The trains on the line tracks that run towards station `letter` and stand in the way of
// trains the other way when they must wait (all but line `except` and the tracks of a double
// line run the right way), in the order of the lines.
std::vector<int> TrainsRunningTo(const Sim& sim, char letter, int except) {
    std::vector<int> trains;
    for (std::size_t n = 1; n <= sim.track.lineTracks.Count(); ++n) {
        const LineTrack& k = sim.track.lineTracks[static_cast<std::int64_t>(n)];
        if (static_cast<int>(n) == except || !InTheWayWhenWaiting(k) || LineRunsTo(k) != letter)
            continue;
        const std::vector<int> on = TrainsOn(k);
        trains.insert(trains.end(), on.begin(), on.end());
    }
    return trains;
}

// Whether a route into a station track is set or waits for the train.
bool RoutedToTrack(const Sim& sim, int train, char letter) {
    for (const int track : TracksOf(sim, letter))
        if (AwaitsTrain(sim, track, 0) && !AwaitsTrain(sim, track, train)) return true;
    return false;
}

}  // namespace

bool LeavesCrossingTrack(Sim& sim, AutoDispatcher& d, char letter, int train,
                         const std::string& text, bool offered) {
    const TrainWay way = offered ? WayOfOffer(text) : WayOfTrain(sim, train);
    const char direction = way.direction;
    const char other = direction == 'L' ? 'S' : 'L';
    const char wayOn = NextStationOf(way, letter);
    if (wayOn == ' ' || (direction != 'L' && direction != 'S')) return true;
    // The line track the train leaves by, and the one that brings the trains from there: the
    // same single track, or the two tracks of a double line. A train waits on its own track
    // of a double line without standing in anyone's way, but the station tracks here fill
    // up all the same: with trains waiting to leave here, and trains there and on the other
    // track waiting to come, neither can move.
    int onward = SingleLineBetween(sim, letter, wayOn);
    int inward = onward;
    for (std::size_t n = 1; n <= sim.track.lineTracks.Count(); ++n) {
        const LineTrack& k = sim.track.lineTracks[static_cast<std::int64_t>(n)];
        if (!LineJoins(k, letter, wayOn)) continue;
        if (onward == 0 && LineOfDirection(k, direction)) onward = static_cast<int>(n);
        if (inward == 0 && LineOfDirection(k, other)) inward = static_cast<int>(n);
    }
    if (onward == 0 || inward == 0) return true;

    // The trains that will want to come from there to here: every train of the area running
    // the other way whose way still leads through there and on to here (one standing there,
    // or one further off: a station between fills up as well). From a neighbour station only
    // those on the line already come.
    std::vector<TrainWay> coming;
    const LineTrack& between = sim.track.lineTracks[inward];
    const std::vector<int> onBetween = TrainsOn(between);
    for (std::size_t n = 1; n <= sim.trains.table.Count(); ++n) {
        const TrainRecord& r = sim.trains.table[static_cast<std::int64_t>(n)];
        if (SlotFree(r) || static_cast<int>(n) == train) continue;
        const std::string theirs = r.Text(TF::Text);
        if (TextAt(theirs, train_text::kDirection) != other ||
            NextStationOf(theirs, wayOn) != letter ||
            std::find(onBetween.begin(), onBetween.end(), static_cast<int>(n)) != onBetween.end())
            continue;
        // Its way from where it was last: a train past there is not coming.
        const std::vector<Call> calls = Itinerary(theirs);
        const char last = r.Char(TF::LastStation);
        std::size_t from = 0;
        for (std::size_t i = 0; i < calls.size(); ++i)
            if (calls[i].station == last) from = i;
        if (std::any_of(calls.begin() + static_cast<std::ptrdiff_t>(from), calls.end(),
                        [&](const Call& c) { return c.station == wayOn; }))
            coming.push_back(WayOfTrain(sim, static_cast<int>(n)));
    }
    // Those already on the line track between, running here.
    const bool onTheWay = LineRunsTo(between) == letter && !onBetween.empty();
    if (onTheWay)
        for (const int t : onBetween)
            coming.push_back(WayOfTrain(sim, t));
    if (coming.empty()) return true;

    // The trains of this way that will stand here: this one, and those running here that
    // have no track here yet.
    std::vector<TrainWay> ours{way};
    int forWayOn = 1;
    for (const int t : TrainsRunningTo(sim, letter, onward)) {
        if (t == train || TextAt(TrainTextOf(sim, t), train_text::kDirection) != direction ||
            RoutedToTrack(sim, t, letter)) {
            continue;
        }
        ours.push_back(WayOfTrain(sim, t));
        if (NextStationOf(ours.back(), letter) == wayOn) ++forWayOn;
    }

    // What the trains coming the other way could stand on here: a track that fits them all
    // (one after another) and that the home signal from there reaches.
    const int home = HomeSignalOf(sim, letter, inward);
    std::vector<int> free;
    std::vector<bool> crossing;
    int heldTheOtherWay = 0;
    for (const int track : TracksOf(sim, letter)) {
        const Holder holder = HolderOf(sim, track, direction, train);
        if (holder == Holder::kSameWay) {
            const TrainRecord* r =
                FindTrain(sim, static_cast<int>(sim.track.stationTracks[track].Get(ST::Train)));
            if (NextStationOf(r->Text(TF::Text), letter) == wayOn) ++forWayOn;
        }
        if (holder != Holder::kFree && holder != Holder::kOtherWay) continue;
        const bool serves =
            (home == 0 || Reaches(sim, d, home, track)) &&
            std::all_of(coming.begin(), coming.end(), [&](const TrainWay& c) {
                TrainWay towards = c;
                towards.direction = other;
                return FitOfTrack(sim, d, track, towards, letter) == TrackFit::kFits;
            });
        if (holder == Holder::kOtherWay) {
            if (serves) ++heldTheOtherWay;
            continue;
        }
        free.push_back(track);
        crossing.push_back(serves);
    }
    if (heldTheOtherWay > 0) return true;
    // The trains of this way take the free tracks, a track the crossing cannot use first.
    for (const TrainWay& t : ours) {
        int pick = -1;
        for (std::size_t i = 0; i < free.size(); ++i) {
            if (free[i] == 0 || FitOfTrack(sim, d, free[i], t, letter) != TrackFit::kFits) continue;
            if (pick < 0 || (crossing[static_cast<std::size_t>(pick)] && !crossing[i]))
                pick = static_cast<int>(i);
        }
        if (pick >= 0) free[static_cast<std::size_t>(pick)] = 0;
    }
    for (std::size_t i = 0; i < free.size(); ++i)
        if (free[i] != 0 && crossing[i]) return true;
    // No track is left for the crossing here; the trains can still cross there when the
    // single track between is free of them and the station there has a track for each train
    // of this way that goes on to it.
    if (onTheWay && inward == onward) return false;
    const auto spare = SpareTracksAt(sim, d, wayOn, onward, train, false, way);
    return !spare || *spare >= forWayOn;
}

namespace {

void Hold(AutoDispatcher& d, const Sim& sim, int signal, int train, const std::string& reason) {
    auto [it, fresh] = d.held.try_emplace(signal);
    if (fresh || it->second.reason != reason || it->second.train != train)
        it->second = {signal, train, reason, sim.run.SimClock};
}

}  // namespace

int TrainAtSignal(Sim& sim, int signal) {
    const Signal* s = sim.track.signals.Find(signal);
    if (s == nullptr || !TrainApproachingSignal(sim, 1000 + signal)) return 0;
    const int at = SecondLinkInDirection(*s);
    const int front = FirstLinkInDirection(*s);
    int train = 0;
    if (KindOf(at) == CodeKind::kLineBlock) {
        if (const LineBlock* b = sim.track.lineBlocks.Find(IndexOf(at)))
            train = static_cast<int>(b->Get(LB::BlockTrain));
    } else if (KindOf(front) == CodeKind::kStationTrack) {
        if (const StationTrack* t = sim.track.stationTracks.Find(IndexOf(front)))
            train = static_cast<int>(t->Get(ST::Train));
    }
    const TrainRecord* r = FindTrain(sim, train);
    if (r == nullptr || SlotFree(*r)) return 0;
    const char direction = TextAt(r->Text(TF::Text), train_text::kDirection);
    if (direction != 'A' && direction != SignalDirection(*s)) return 0;
    // The tail of a train whose head runs through a route, or that already stands on a
    // station track, still holds the block at the signal; that train has its way.
    if (KindOf(at) == CodeKind::kLineBlock) {
        for (const RouteSlot& slot : sim.interlocking.routes.train)
            if (slot.text != "*" && slot.train == train && slot.head >= 2) return 0;
        for (std::size_t n = 1; n <= sim.track.stationTracks.Count(); ++n)
            if (sim.track.stationTracks[static_cast<std::int64_t>(n)].Get(ST::Train) == train)
                return 0;
    }
    return train;
}

bool RouteOnStack(const Sim& sim, int signal) {
    const std::string code = std::to_string(1000 + signal);
    for (std::size_t n = 1; n <= sim.track.stations.Count(); ++n) {
        const Station& station = sim.track.stations[static_cast<std::int64_t>(n)];
        for (int e = 1; e <= StackCount(station); ++e) {
            if (ReadStackEntry(station, e).slots[0].starts_with(code)) return true;
        }
    }
    return false;
}

std::string WaitingReason(Sim& sim, const AutoDispatcher& dispatcher, int signal, int train) {
    if (const auto h = dispatcher.held.find(signal); h != dispatcher.held.end())
        return h->second.reason;
    const Signal* s = sim.track.signals.Find(signal);
    const TrainRecord* r = FindTrain(sim, train);
    if (s == nullptr || r == nullptr) return {};
    const std::string text = r->Text(TF::Text);
    const bool standing = KindOf(FirstLinkInDirection(*s)) == CodeKind::kStationTrack;
    if (RouteOnStack(sim, signal)) return "cesta čeká v zásobníku";
    if (standing && NextStationOf(text, StationLetterOf(*s)) == ' ') return "končí zde";
    if (standing && TextAt(text, train_text::kState) != 'T') return "nemá pokyn k odjezdu";
    return {};
}

int TrainNeedingRoute(Sim& sim, int signal) {
    const Signal* s = sim.track.signals.Find(signal);
    if (s == nullptr) return 0;
    const Station* station = sim.track.FindStation(StationLetterOf(*s));
    if (station == nullptr || !UnderControl(*station)) return 0;
    // The route end alone says nothing: a shunting move leaves it behind at its signal when
    // it starts. A route being set still waits on its stack.
    if (s->Get(SG::RouteRef) != 0) return 0;
    const int train = TrainAtSignal(sim, signal);
    if (train == 0 || RouteOnStack(sim, signal)) return 0;
    if (KindOf(FirstLinkInDirection(*s)) == CodeKind::kStationTrack) {
        const std::string text = FindTrain(sim, train)->Text(TF::Text);
        // A train that ends here stays; one that stands here gets its route in the last two
        // minutes of its countdown, so that the signal is clear when it is ready (a ready
        // train without a route costs points), and it leaves when it is ready.
        if (NextStationOf(text, StationLetterOf(*s)) == ' ') return 0;
        // A train that has just run in gets its way on only once its stop has been taken, a
        // little after it stands: a long stop may begin then, and a route set before it would
        // hold the station's exit for the whole stop.
        // A train that calls here (a stop of any group of the station, a long stop among
        // them) and still runs in from the line waits for it too.
        const StationTrack& track = sim.track.stationTracks[IndexOf(FirstLinkInDirection(*s))];
        const auto entered = track.Get(ST::EntryTime);
        const auto position = static_cast<int>(FindTrain(sim, train)->Get(TF::PositionCode));
        if (entered == 0 && KindOf(position) == CodeKind::kLineTrack &&
            StopMinutesAt(text, StationLetterOf(*s)) > 0)
            return 0;
        if (entered != 0 && sim.run.SimClock < entered + track.Get(ST::RunInTime) + kStopTakenAfter)
            return 0;
        const char countdown = TextAt(text, train_text::kState2);
        if (TextAt(text, train_text::kState) != 'T' && countdown != '1' && countdown != '2')
            return 0;
    }
    return train;
}

namespace {

// Keeps one route to each target: the first found, or a shorter one found later.
void KeepShortestRoute(std::vector<ReachableTarget>& targets, ReachableTarget found) {
    const auto same = std::find_if(targets.begin(), targets.end(), [&](const ReachableTarget& t) {
        return t.target == found.target;
    });
    if (same == targets.end()) {
        targets.push_back(std::move(found));
    } else if (found.text.size() < same->text.size()) {
        *same = std::move(found);
    }
}

}  // namespace

const std::vector<ReachableTarget>& ReachableFrom(Sim& sim, AutoDispatcher& dispatcher,
                                                  int signal) {
    const auto known = dispatcher.reachable.find(signal);
    if (known != dispatcher.reachable.end()) return known->second;
    std::vector<ReachableTarget>& targets = dispatcher.reachable[signal];
    const Signal* s = sim.track.signals.Find(signal);
    if (s == nullptr) return targets;
    const char station = StationLetterOf(*s);
    const TrackModel& m = sim.track;
    std::vector<int> ends;
    for (std::size_t n = 1; n <= m.trackSections.Count(); ++n) {
        const std::string name = m.trackSections[static_cast<std::int64_t>(n)].Text(TS::Name);
        if (!name.empty() && name.front() == station) ends.push_back(4000 + static_cast<int>(n));
    }
    for (std::size_t n = 1; n <= m.lineTracks.Count(); ++n) {
        const LineTrack& k = m.lineTracks[static_cast<std::int64_t>(n)];
        if (k.Text(LT::Stations).find(station) == std::string::npos) continue;
        for (const auto b : {k.Get(LT::FirstBlock), k.Get(LT::LastBlock)})
            if (m.lineBlocks.Has(b)) ends.push_back(3000 + static_cast<int>(b));
    }
    for (const int end : ends) {
        const auto text = FindRouteSection(m, 1000 + signal, end, 0);
        if (!text) continue;
        const std::vector<int> codes = CodesOf(*text);
        if (codes.empty()) continue;
        const int target = codes.back();
        if (KindOf(target) != CodeKind::kStationTrack && KindOf(target) != CodeKind::kLineTrack)
            continue;
        KeepShortestRoute(targets, {end, target, *text});
    }
    return targets;
}

int WaysOut(Sim& sim, AutoDispatcher& dispatcher, int track) {
    int ways = 0;
    for (std::size_t n = 1; n <= sim.track.signals.Count(); ++n) {
        const Signal& s = sim.track.signals[static_cast<std::int64_t>(n)];
        const int from = FirstLinkInDirection(s);
        if (KindOf(from) != CodeKind::kStationTrack || IndexOf(from) != track) continue;
        for (const ReachableTarget& t : ReachableFrom(sim, dispatcher, static_cast<int>(n)))
            if (KindOf(t.target) == CodeKind::kLineTrack) ++ways;
    }
    return ways;
}

bool TrackLeadsTo(Sim& sim, AutoDispatcher& dispatcher, int track, char here, char next,
                  char direction) {
    for (std::size_t n = 1; n <= sim.track.signals.Count(); ++n) {
        const Signal& s = sim.track.signals[static_cast<std::int64_t>(n)];
        const int from = FirstLinkInDirection(s);
        if (KindOf(from) != CodeKind::kStationTrack || IndexOf(from) != track) continue;
        // Either way out will do: a train that reverses here leaves by the other end.
        for (const ReachableTarget& t : ReachableFrom(sim, dispatcher, static_cast<int>(n))) {
            if (KindOf(t.target) != CodeKind::kLineTrack) continue;
            const LineTrack* k = sim.track.lineTracks.Find(IndexOf(t.target));
            if (k != nullptr && LineJoins(*k, here, next) && LineOfDirection(*k, direction))
                return true;
        }
    }
    return false;
}

std::optional<RouteChoice> ChooseRoute(Sim& sim, AutoDispatcher& dispatcher, int signal, int train,
                                       std::string& reason) {
    const Signal* s = sim.track.signals.Find(signal);
    const TrainRecord* r = FindTrain(sim, train);
    if (s == nullptr || r == nullptr || SlotFree(*r)) {
        reason = "žádný vlak";
        return std::nullopt;
    }
    const std::string text = r->Text(TF::Text);
    const char here = StationLetterOf(*s);
    char direction = TextAt(text, train_text::kDirection);
    if (direction == 'A') direction = SignalDirection(*s);
    TrainWay way = WayOfTrain(sim, train);
    way.direction = direction;
    const bool intoStation = KindOf(FirstLinkInDirection(*s)) == CodeKind::kLineTrack;
    const std::vector<ReachableTarget>& targets = ReachableFrom(sim, dispatcher, signal);

    std::vector<const ReachableTarget*> candidates;
    reason.clear();
    if (intoStation) {
        const bool platform = NeedsPlatform(sim, way, here);
        const char next = NextStationOf(text, here);
        for (const ReachableTarget& t : targets) {
            if (KindOf(t.target) != CodeKind::kStationTrack) continue;
            const TrackFit fit = FitOfTrack(sim, dispatcher, IndexOf(t.target), way, here);
            if (fit == TrackFit::kNoWayOn && reason.empty())
                reason = std::string("žádná kolej s odjezdem do ") + next;
            if (fit == TrackFit::kTooShort && reason.empty())
                reason = "žádná dost dlouhá volná kolej";
            if (fit != TrackFit::kFits) continue;
            const StationTrack& st = sim.track.stationTracks[IndexOf(t.target)];
            if (st.Get(ST::Train) != 0 || !Trim(st.Text(ST::Marks)).empty() ||
                AwaitsTrain(sim, IndexOf(t.target), train)) {
                continue;
            }
            candidates.push_back(&t);
        }
        // A train that ends here stands on for a long while: it goes onto the track with
        // the fewest ways out onto the lines, off the through tracks where it can, so that
        // the tracks the passing trains need stay free.
        // A train that needs no platform takes the shortest track that fits it: the long
        // tracks stay for the long trains (on a single-track line a short train on the one long
        // track of a crossing station locks out the long train coming the other way).
        const auto rank = [&](const ReachableTarget* t) {
            const StationTrack& st = sim.track.stationTracks[IndexOf(t->target)];
            const auto fit = static_cast<int>(SectionOf(sim, st)->Get(TS::Length));
            const int order = (platform ? 0 : 1000 * fit) + TrackRank(st, direction);
            if (next != ' ') return order;
            return (ThroughTrack(st) ? 100000000 : 0) +
                   1000000 * WaysOut(sim, dispatcher, IndexOf(t->target)) + order;
        };
        std::stable_sort(candidates.begin(), candidates.end(),
                         [&](auto* a, auto* b) { return rank(a) < rank(b); });
        if (candidates.empty() && reason.empty())
            reason = platform ? "žádná volná kolej u nástupiště" : "žádná volná kolej";
        // A train on a double line waits at the home signal without standing in anyone's
        // way; in the station it would take the track a crossing there needs.
        const int line = IndexOf(FirstLinkInDirection(*s));
        const LineTrack* k = sim.track.lineTracks.Find(line);
        const std::string lineName = k != nullptr ? k->Text(LT::Stations) : std::string();
        if (!candidates.empty() && lineName.size() >= 3 && lineName[1] != ' ' &&
            !LeavesCrossingTrack(sim, dispatcher, here, train, text, false)) {
            reason = std::string("v ") + here + " zbývá kolej pro křižování";
            candidates.clear();
        }
    } else {
        const StationTrack* from =
            KindOf(FirstLinkInDirection(*s)) == CodeKind::kStationTrack
                ? sim.track.stationTracks.Find(IndexOf(FirstLinkInDirection(*s)))
                : nullptr;
        const auto trackFlags =
            from != nullptr ? static_cast<std::uint16_t>(from->Get(ST::Flags)) : std::uint16_t{0};
        if (std::string why = BankerHoldsDeparture(text, here, trackFlags); !why.empty()) {
            reason = std::move(why);
            return std::nullopt;
        }
        // Vehicles that came to stand in front of the train (a locomotive of the list put at
        // the track's end) are not run through: a train sent out would stand on the line for
        // good, with the line shut to every other train.
        if (from != nullptr && VehiclesAhead(from->Text(ST::Marks), direction)) {
            reason = "před vlakem stojí vozidla";
            return std::nullopt;
        }
        const char next = NextStationOf(text, here);
        // The track of the train's direction; the other track of a double line only when
        // the train's own cannot be reached from here at all (the line lets it run the other
        // way only while it is free to turn, which the route check asks). A train sent the
        // wrong way while its own track is busy finds no home signal at the far end and
        // stands there for good.
        for (const bool own : {true, false}) {
            if (!own && !candidates.empty()) break;
            for (const ReachableTarget& t : targets) {
                if (KindOf(t.target) != CodeKind::kLineTrack) continue;
                const LineTrack* k = sim.track.lineTracks.Find(IndexOf(t.target));
                if (k == nullptr || !LineJoins(*k, here, next) ||
                    LineOfDirection(*k, direction) != own) {
                    continue;
                }
                // A track whose far end has no home signal for the train leads it nowhere: it
                // would stand before the station for good, in the way of every train the track
                // carries.
                const Station* far = sim.track.FindStation(next);
                if (!own && far != nullptr && UnderControl(*far) &&
                    HomeSignalOf(sim, next, IndexOf(t.target)) == 0)
                    continue;
                candidates.push_back(&t);
            }
        }
        if (candidates.empty()) reason = std::string("žádná trať do ") + next;
        // On a single track the train meets whatever comes the other way at the next
        // station: it goes only when a track there can take it, or the two would stand
        // face to face on the line for good.
        // The other track of a double line, run the wrong way, is a single track for the
        // train: it meets whatever that track carries.
        const auto single = [&](const ReachableTarget* t) {
            const LineTrack& k = sim.track.lineTracks[IndexOf(t->target)];
            const std::string name = k.Text(LT::Stations);
            return name.size() >= 3 && (name[1] == ' ' || !LineOfDirection(k, direction));
        };
        if (!candidates.empty() && single(candidates.front()) &&
            !RoomAt(sim, dispatcher, next, IndexOf(candidates.front()->target), train, false,
                    way)) {
            reason = std::string("v ") + next + " není volná kolej";
            candidates.clear();
        }
        if (!candidates.empty() && single(candidates.front()) &&
            !LeavesCrossingTrack(sim, dispatcher, next, train, text, false)) {
            reason = std::string("v ") + next + " zbývá kolej pro křižování";
            candidates.clear();
        }
    }
    for (const ReachableTarget* t : candidates) {
        std::string blocked;
        if (RouteClear(sim, signal, t->text, blocked)) return RouteChoice{t->endCode, t->target};
        if (reason.empty()) reason = blocked;
    }
    if (reason.empty()) reason = "cesta není volná";
    return std::nullopt;
}

namespace {

// Whether the station that the neighbour's line leads to can take the offered train: a
// train let onto a single track must find room there, or it meets the trains that wait
// there to come out the other way face to face. A double line always can.
bool RoomForOffer(Sim& sim, AutoDispatcher& d, const NeighbourStation& b, int line) {
    const LineTrack& k = sim.track.lineTracks[line];
    const std::string name = k.Text(LT::Stations);
    if (name.size() < 3 || name[1] != ' ') return true;
    const bool atLast = (b.Get(NS::Flags) & kNeighbourDirection) != 0;
    const char letter = atLast ? name[0] : name[2];
    return RoomAt(sim, d, letter, line, 0, true, WayOfOffer(b.Text(NS::Entries, 0)));
}

}  // namespace

bool ConsentWanted(Sim& sim, AutoDispatcher& d, int station) {
    const NeighbourStation* b = sim.track.neighbourStations.Find(station);
    if (b == nullptr || (b->Get(NS::Flags) & kOfferShown) == 0) return false;
    const LineTrack* k = sim.track.lineTracks.Find(b->Get(NS::LineTrack));
    if (k == nullptr) return false;
    const auto first = k->Get(LT::FirstBlock);
    const auto last = k->Get(LT::LastBlock);
    const std::int64_t step = last >= first ? 1 : -1;
    const bool atLast = (b->Get(NS::Flags) & kNeighbourDirection) != 0;
    const std::array<std::int64_t, 2> nearest =
        atLast ? std::array{last, last - step} : std::array{first, first + step};
    for (const auto i : nearest) {
        // A line track of a single block has only the one.
        if (i < std::min(first, last) || i > std::max(first, last)) continue;
        const LineBlock* block = sim.track.lineBlocks.Find(i);
        if (block == nullptr || !(StateColour::Free == block->Get(LB::Colour))) return false;
    }
    // A line that a train of the area is leaving by, or is about to, is not promised to the
    // neighbour's train: the two would meet on it.
    const std::string stations = k->Text(LT::Stations);
    const char ours = atLast ? stations.front() : stations.back();
    if (LineRunsTo(*k) != ours &&
        (k->Get(LT::TrainCount) > 0 || (k->Get(LT::State) & kLineRouteSet) != 0)) {
        return false;
    }
    if (!RoomForOffer(sim, d, *b, static_cast<int>(b->Get(NS::LineTrack)))) return false;
    // Behind a single track the offered train must not take the track a crossing at the
    // station needs; it waits at the neighbour for the crossing instead.
    const std::string name = k->Text(LT::Stations);
    if (name.size() < 3 || name[1] != ' ') return true;
    return LeavesCrossingTrack(sim, d, atLast ? name[0] : name[2], 0, b->Text(NS::Entries, 0),
                               true);
}

bool RefusalWanted(Sim& sim, AutoDispatcher& d, int station) {
    const NeighbourStation* b = sim.track.neighbourStations.Find(station);
    if (b == nullptr || (b->Get(NS::Flags) & kOfferShown) == 0) return false;
    const std::string offered = b->Text(NS::Entries, 0);
    if (TextAt(offered, train_text::kTime) != '9') return false;
    const Station* end = sim.track.FindStation(TextAt(offered, train_text::kEnd));
    if (end != nullptr && UnderControl(*end)) return true;
    const LineTrack* k = sim.track.lineTracks.Find(b->Get(NS::LineTrack));
    return k != nullptr && !RoomForOffer(sim, d, *b, static_cast<int>(b->Get(NS::LineTrack)));
}

ClickPoint RefusalPoint(const Sim& sim, int station) {
    const NeighbourStation* b = sim.track.neighbourStations.Find(station);
    if (b == nullptr) return {};
    // Inside the "N" field: strictly between x + 49 and x + 56, y + 3 and y + 11.
    return {static_cast<int>(b->Get(NS::X)) + 52, static_cast<int>(b->Get(NS::Y)) + 7};
}

bool LightEngineDone(const Sim& sim, int track) {
    const StationTrack* t = sim.track.stationTracks.Find(track);
    if (t == nullptr) return false;
    const TrainRecord* r = FindTrain(sim, static_cast<int>(t->Get(ST::Train)));
    if (r == nullptr || SlotFree(*r)) return false;
    const std::string text = r->Text(TF::Text);
    const std::string name = t->Text(ST::Name);
    if (text.empty() || text.front() != '7' || name.empty()) return false;
    const std::vector<Call> calls = Itinerary(text);
    if (calls.empty() || calls.back().station != name.front()) return false;
    const TrackSection* section = SectionOf(sim, *t);
    return section != nullptr && StateColour::Occupied == section->Get(TS::Colour) &&
           (section->Get(TS::Flags) & kSectionTrainRoute) == 0 &&
           NextStationOf(text, name.front()) == ' ';
}

bool ChangeLightEngineByKey(Sim& sim, int track) {
    const StationTrack* t = sim.track.stationTracks.Find(track);
    if (t == nullptr) return false;
    const auto train = t->Get(ST::Train);
    return KeyAtNumberBox(sim, track, vk::F8, 0) &&
           sim.track.stationTracks[track].Get(ST::Train) != train;
}

bool LocomotiveBlocksTraffic(const Sim& sim, const AutoDispatcher& d, int track) {
    const StationTrack* t = sim.track.stationTracks.Find(track);
    if (t == nullptr || t->Get(ST::Train) != 0) return false;
    const std::string marks = t->Text(ST::Marks);
    const std::string name = t->Text(ST::Name);
    // One locomotive item and nothing else on the track; a locomotive track ("_") is where
    // engines are meant to stand.
    if (marks.size() != 7 || !marks.starts_with("*=") || name.empty() || name.back() == '_')
        return false;
    // A train waits for a track here: one that may not leave for here, or one at a home
    // signal of this station that finds no free track.
    const std::string wanted = std::string("v ") + name.front() + " není volná kolej";
    return std::any_of(d.held.begin(), d.held.end(), [&](const auto& h) {
        const Signal* s = sim.track.signals.Find(h.first);
        const bool atHome = s != nullptr && StationLetterOf(*s) == name.front() &&
                            KindOf(FirstLinkInDirection(*s)) == CodeKind::kLineTrack &&
                            h.second.reason.starts_with("žádná") &&
                            h.second.reason.find("volná kolej") != std::string::npos;
        return (h.second.reason == wanted || atHome) &&
               sim.run.SimClock >= h.second.since + kLocomotiveBlocking;
    });
}

bool LocomotiveCanHead(Sim& sim, AutoDispatcher& d, int track, char destination) {
    const StationTrack* t = sim.track.stationTracks.Find(track);
    const std::string name = t != nullptr ? t->Text(ST::Name) : std::string();
    const Station* here = name.empty() ? nullptr : sim.track.FindStation(name.front());
    const Station* there = sim.track.FindStation(destination);
    if (here == nullptr || there == nullptr) return false;
    // The station next on the way: the first step of the shortest chain of lines from here.
    std::map<char, char> firstStep{{name.front(), ' '}};
    std::vector<char> wave{name.front()};
    while (!wave.empty() && firstStep.count(destination) == 0) {
        std::vector<char> next;
        for (const char at : wave) {
            for (std::size_t n = 1; n <= sim.track.lineTracks.Count(); ++n) {
                const std::string stations =
                    sim.track.lineTracks[static_cast<std::int64_t>(n)].Text(LT::Stations);
                if (stations.size() < 3 || (stations[0] != at && stations[2] != at)) continue;
                const char y = stations[0] == at ? stations[2] : stations[0];
                if (firstStep.count(y) != 0) continue;
                firstStep[y] = at == name.front() ? y : firstStep[at];
                next.push_back(y);
            }
        }
        wave = std::move(next);
    }
    const auto step = firstStep.find(destination);
    if (step == firstStep.end()) return false;
    const Station* hop = sim.track.FindStation(step->second);
    if (hop == nullptr) return false;
    const bool south = hop->Get(Station::Field::Position) > here->Get(Station::Field::Position);
    return TrackLeadsTo(sim, d, track, name.front(), step->second, south ? 'S' : 'L');
}

bool SendLocomotiveByClicks(Sim& sim, int track, char destination) {
    const StationTrack* t = sim.track.stationTracks.Find(track);
    const Station* station = sim.track.FindStation(destination);
    if (t == nullptr || station == nullptr) return false;
    // The number box of the track opens its menu; ČÍS. is the fourth item.
    const ClickPoint box{static_cast<int>(t->Get(ST::X)) + 5, static_cast<int>(t->Get(ST::Y)) + 1};
    if (StationTrackAt(sim, box.x, box.y) != track) return false;
    const ClickPoint number{121, 53};
    if (MenuItemAt(number.x, number.y) != 4) return false;
    const ClickPoint label{static_cast<int>(station->Get(Station::Field::X)) + 20,
                           static_cast<int>(station->Get(Station::Field::Y)) + 6};
    const StationLabel at = StationLabelAt(sim, label.x, label.y);
    if (at.letter != destination || InModeBox(at, label.x, label.y)) return false;
    if (SignalAt(sim, label.x, label.y) != 0 || ShuntSignalAt(sim, label.x, label.y) != 0)
        return false;
    Click(sim, kButtonRight, box);
    Click(sim, kButtonLeft, number);
    if (!LocomotiveDestinationAwaited(sim)) return false;
    Click(sim, kButtonLeft, label);
    const StationTrack& after = sim.track.stationTracks[track];
    return after.Get(ST::Train) != 0 && after.Text(ST::Marks) == "@";
}

ClickPoint ConsentPoint(const Sim& sim, int station) {
    const NeighbourStation* b = sim.track.neighbourStations.Find(station);
    if (b == nullptr) return {};
    // Inside the "A" field: strictly between x + 35 and x + 43, y + 3 and y + 11.
    return {static_cast<int>(b->Get(NS::X)) + 39, static_cast<int>(b->Get(NS::Y)) + 7};
}

int TrainAwaitingBanker(const Sim& sim, int track) {
    const StationTrack* t = sim.track.stationTracks.Find(track);
    if (t == nullptr) return 0;
    const std::string name = t->Text(ST::Name);
    const int train = static_cast<int>(t->Get(ST::Train));
    const TrainRecord* r = FindTrain(sim, train);
    if (r == nullptr || SlotFree(*r) || name.empty()) return 0;
    // Only once the train stands there: a shunting route into the track while the train
    // still runs in would wait on the stack, and hold every command of the station behind it.
    const auto entered = t->Get(ST::EntryTime);
    if (r->Get(TF::PositionCode) != 5000 + track || entered == 0 ||
        sim.run.SimClock < entered + t->Get(ST::RunInTime) + kStopTakenAfter)
        return 0;
    const Station* station = sim.track.FindStation(name.front());
    if (station == nullptr || !UnderControl(*station)) return 0;
    return TextAt(r->Text(TF::Text), train_text::kBanking) == name.front() ? train : 0;
}

namespace {

bool FreeEngineText(std::string_view marks) {
    return marks == "*=?????" || marks == "*=OPER.";
}

}  // namespace

int FreeEngineAt(const Sim& sim, char letter) {
    for (std::size_t n = 1; n <= sim.track.stationTracks.Count(); ++n) {
        const StationTrack& t = sim.track.stationTracks[static_cast<std::int64_t>(n)];
        const std::string name = t.Text(ST::Name);
        if (!name.empty() && name.front() == letter && t.Get(ST::Train) == 0 &&
            FreeEngineText(TrimRight(t.Text(ST::Marks))))
            return 5000 + static_cast<int>(n);
    }
    for (std::size_t n = 1; n <= sim.track.sidings.Count(); ++n) {
        const Siding& g = sim.track.sidings[static_cast<std::int64_t>(n)];
        const std::string name = g.Text(Siding::Field::Name);
        if (!name.empty() && name.front() == letter &&
            FreeEngineText(TrimRight(g.Text(Siding::Field::Contents))))
            return 7000 + static_cast<int>(n);
    }
    return 0;
}

std::vector<ShuntStart> ShuntStartsOf(const Sim& sim, char letter) {
    std::vector<ShuntStart> starts;
    for (std::size_t n = 1; n <= sim.track.signals.Count(); ++n) {
        const Signal& s = sim.track.signals[static_cast<std::int64_t>(n)];
        if (StationLetterOf(s) != letter || (s.Get(SG::Flags) & kSignalShuntUsable) == 0) continue;
        starts.push_back({2000 + static_cast<int>(n), FirstLinkInDirection(s), SignalDirection(s)});
    }
    for (std::size_t n = 1; n <= sim.track.shuntSignals.Count(); ++n) {
        const ShuntSignal& s = sim.track.shuntSignals[static_cast<std::int64_t>(n)];
        const std::string name = s.Text(ShuntSignal::Field::Name);
        if (name.empty() || name.front() != letter) continue;
        starts.push_back(
            {3000 + static_cast<int>(n), FirstLinkInDirection(s), DirectionBitSet(s) ? 'L' : 'S'});
    }
    return starts;
}

const std::vector<ReachableTarget>& ShuntTargetsFrom(Sim& sim, AutoDispatcher& dispatcher,
                                                     int selectionCode) {
    const auto known = dispatcher.shuntReachable.find(selectionCode);
    if (known != dispatcher.shuntReachable.end()) return known->second;
    std::vector<ReachableTarget>& targets = dispatcher.shuntReachable[selectionCode];
    const TrackModel& m = sim.track;
    const int index = selectionCode % 1000;
    std::string name;
    if (selectionCode / 1000 == 2) {
        if (const Signal* s = m.signals.Find(index)) name = s->Text(SG::Name);
    } else if (const ShuntSignal* s = m.shuntSignals.Find(index)) {
        name = s->Text(ShuntSignal::Field::Name);
    }
    if (name.empty()) return targets;
    std::vector<int> ends;
    for (std::size_t n = 1; n <= m.trackSections.Count(); ++n) {
        const std::string section = m.trackSections[static_cast<std::int64_t>(n)].Text(TS::Name);
        if (!section.empty() && section.front() == name.front())
            ends.push_back(4000 + static_cast<int>(n));
    }
    for (std::size_t n = 1; n <= m.sidings.Count(); ++n) {
        const std::string siding =
            m.sidings[static_cast<std::int64_t>(n)].Text(Siding::Field::Name);
        if (!siding.empty() && siding.front() == name.front())
            ends.push_back(7000 + static_cast<int>(n));
    }
    for (const int end : ends) {
        const auto text = FindRouteSection(m, selectionCode, end, 0);
        if (!text) continue;
        // The place the move ends on: the last station track or siding it passes into.
        int target = 0;
        for (const int code : CodesOf(*text))
            if (KindOf(code) == CodeKind::kStationTrack || KindOf(code) == CodeKind::kSiding)
                target = code;
        if (target == 0) continue;
        KeepShortestRoute(targets, {end, target, *text});
    }
    return targets;
}

namespace {

// Whether a shunting move may end on the place on its way to the train: nothing stands
// there and no train is expected.
bool EmptyPlace(Sim& sim, int place) {
    if (KindOf(place) == CodeKind::kSiding) {
        const Siding* g = sim.track.sidings.Find(IndexOf(place));
        return g != nullptr && Trim(g->Text(Siding::Field::Contents)).empty();
    }
    const StationTrack* t = sim.track.stationTracks.Find(IndexOf(place));
    return t != nullptr && t->Get(ST::Train) == 0 && Trim(t->Text(ST::Marks)).empty() &&
           !AwaitsTrain(sim, IndexOf(place), 0);
}

// The move from `place` onto the train's track in the train's direction, if one exists.
std::optional<ShuntMove> StraightBehind(Sim& sim, AutoDispatcher& d,
                                        const std::vector<ShuntStart>& starts, int place, int track,
                                        char direction) {
    for (const ShuntStart& s : starts) {
        if (s.place != place || s.direction != direction) continue;
        for (const ReachableTarget& t : ShuntTargetsFrom(sim, d, s.selectionCode))
            if (t.target == 5000 + track) return ShuntMove{s.selectionCode, t.endCode};
    }
    return std::nullopt;
}

}  // namespace

std::optional<ShuntMove> BankerMove(Sim& sim, AutoDispatcher& d, int engine, int track,
                                    char direction) {
    const StationTrack* t = sim.track.stationTracks.Find(track);
    if (t == nullptr || t->Text(ST::Name).empty()) return std::nullopt;
    const std::vector<ShuntStart> starts = ShuntStartsOf(sim, t->Text(ST::Name).front());
    // A banking engine couples at the rear: it runs onto the train's track the way the train
    // will leave, up to its last vehicle.
    if (auto straight = StraightBehind(sim, d, starts, engine, track, direction)) return straight;
    // Otherwise it runs out to a place from which it can come back behind the train (the
    // headshunt beyond the train's end of the station).
    for (const ShuntStart& s : starts) {
        if (s.place != engine) continue;
        for (const ReachableTarget& via : ShuntTargetsFrom(sim, d, s.selectionCode)) {
            if (via.target == engine || via.target == 5000 + track || !EmptyPlace(sim, via.target))
                continue;
            if (StraightBehind(sim, d, starts, via.target, track, direction))
                return ShuntMove{s.selectionCode, via.endCode};
        }
    }
    return std::nullopt;
}

namespace {

// Where a selection is started from a shunting start: the middle of its signal's hit box.
std::optional<ClickPoint> ShuntStartPoint(const Sim& sim, int selectionCode) {
    const int index = selectionCode % 1000;
    if (selectionCode / 1000 == 2) return SignalPoint(sim, index);
    const ShuntSignal* s = sim.track.shuntSignals.Find(index);
    if (s == nullptr) return std::nullopt;
    const int x = static_cast<int>(s->Get(ShuntSignal::Field::X));
    const int y = static_cast<int>(s->Get(ShuntSignal::Field::Y));
    for (int dy = -3; dy <= 3; ++dy)
        for (int dx = -4; dx <= 4; ++dx)
            if (ShuntSignalAt(sim, x + dx, y + dy) == index && SignalAt(sim, x + dx, y + dy) == 0)
                return ClickPoint{x + dx, y + dy};
    return std::nullopt;
}

// Whether a shunting route of the station waits on its stack or is being run.
bool ShuntingUnderWay(const Sim& sim, char letter) {
    // Shunting route slots start with the object code of their signal.
    const auto ofStation = [&](const std::string& text) {
        const std::vector<int> codes =
            CodesOf(text.substr(0, std::min<std::size_t>(4, text.size())));
        if (codes.empty()) return false;
        if (KindOf(codes.front()) == CodeKind::kSignal) {
            const Signal* s = sim.track.signals.Find(IndexOf(codes.front()));
            return s != nullptr && StationLetterOf(*s) == letter;
        }
        const ShuntSignal* s = KindOf(codes.front()) == CodeKind::kShuntSignal
                                   ? sim.track.shuntSignals.Find(IndexOf(codes.front()))
                                   : nullptr;
        return s != nullptr && s->Text(ShuntSignal::Field::Name).starts_with(letter);
    };
    for (const RouteSlot& slot : sim.interlocking.routes.signalShunt)
        if (slot.text != "*" && ofStation(slot.text)) return true;
    for (const RouteSlot& slot : sim.interlocking.routes.shuntSignal)
        if (slot.text != "*" && ofStation(slot.text)) return true;
    if (const Station* station = sim.track.FindStation(letter)) {
        for (int e = 1; e <= StackCount(*station); ++e) {
            const int kind = StackEntryKind(*station, e) & kCommandKindMask;
            if (kind == kSignalShuntRoute || kind == kShuntSignalRoute) return true;
        }
    }
    return false;
}

}  // namespace

bool SelectShuntRouteByClicks(Sim& sim, int selectionCode, int endCode) {
    return SelectByClicks(sim, kButtonMiddle, ShuntStartPoint(sim, selectionCode), selectionCode,
                          endCode);
}

bool BankerToDetach(const Sim& sim, int track) {
    const StationTrack* t = sim.track.stationTracks.Find(track);
    if (t == nullptr) return false;
    // An exit route set (by hand) refuses the uncoupling; the key is not pressed then.
    for (std::size_t n = 1; n <= sim.track.signals.Count(); ++n) {
        const Signal& s = sim.track.signals[static_cast<std::int64_t>(n)];
        if (FirstLinkInDirection(s) == 5000 + track && s.Get(SG::RouteRef) != 0) return false;
    }
    const TrainRecord* r = FindTrain(sim, static_cast<int>(t->Get(ST::Train)));
    return r != nullptr && !SlotFree(*r) && TextAt(r->Text(TF::Text), train_text::kBanking) == '0';
}

bool DetachBankerByKey(Sim& sim, int track) {
    return BankerToDetach(sim, track) && KeyAtNumberBox(sim, track, vk::F8, kAlt) &&
           !BankerToDetach(sim, track);
}

std::string BankerHoldsDeparture(std::string_view text, char here, std::uint16_t trackFlags) {
    const char mark = TextAt(text, train_text::kBanking);
    // The banker couples at the rear of the standing train; an exit route set before would
    // let the train go without it (or stand ready and cost points while it comes).
    if (mark == here) return "čeká na postrk";
    // The banker must be uncoupled before the train leaves, and a set exit route refuses the
    // uncoupling; on the track where bankers are uncoupled the train is told so only after it
    // has stood a little, so the exit waits for that too.
    const std::uint16_t banking =
        TextAt(text, train_text::kDirection) == 'S' ? kTrackBankingS : kTrackBankingL;
    if (mark == '0' || (mark == '1' && (trackFlags & banking) != 0)) return "odvěšuje se postrk";
    return {};
}

namespace {

bool SelectByClicks(Sim& sim, int button, std::optional<ClickPoint> start, int startCode,
                    int endCode) {
    const RouteSelection& sel = sim.interlocking.selection;
    if (!sel.text.empty() || !start) return false;
    Click(sim, button, *start);
    if (sel.text.empty() || sel.elements[0] != startCode) {
        if (!sel.text.empty()) Click(sim, kButtonRight, *start);
        return false;
    }
    const std::optional<ClickPoint> end = EndPoint(sim, endCode);
    if (!end) {
        Click(sim, kButtonRight, *start);  // cancels the selection
        return false;
    }
    const int before = StackTotal(sim);
    Click(sim, button, *end);
    if (!sel.text.empty()) Click(sim, kButtonRight, *start);
    return StackTotal(sim) > before;
}

}  // namespace

bool SelectRouteByClicks(Sim& sim, int signal, int endCode) {
    return SelectByClicks(sim, kButtonLeft, SignalPoint(sim, signal), 1000 + signal, endCode);
}

bool DeleteStackEntryByClicks(Sim& sim, char letter, int entry) {
    const Station* station = sim.track.FindStation(letter);
    if (station == nullptr || entry < 1 || entry > StackCount(*station)) return false;
    if (!sim.interlocking.selection.text.empty() || sim.interlocking.commandList.station != 0)
        return false;
    const ClickPoint label{static_cast<int>(station->Get(Station::Field::X)) + 20,
                           static_cast<int>(station->Get(Station::Field::Y)) + 6};
    const StationLabel at = StationLabelAt(sim, label.x, label.y);
    if (at.letter != letter || InModeBox(at, label.x, label.y)) return false;
    // The rows of the list and its "ANO" lie over the top of the diagram; a signal there
    // would take the click first.
    const ClickPoint row{150, 11 * entry + 5};
    const ClickPoint yes{165, 71};
    for (const ClickPoint p : {row, yes})
        if (SignalAt(sim, p.x, p.y) != 0 || ShuntSignalAt(sim, p.x, p.y) != 0) return false;
    const int before = StackCount(*station);
    Click(sim, kButtonRight, label);
    if (sim.interlocking.commandList.station != letter) return false;
    Click(sim, kButtonLeft, row);
    Click(sim, kButtonLeft, yes);
    // Whatever the list did, it does not stay open.
    if (sim.interlocking.commandList.station != 0) Click(sim, kButtonRight, label);
    return StackCount(*station) < before;
}

namespace {

// Whether a route onto a line track can no longer be set for a long while: the line has
// turned the other way for trains that are on it now (they must all come in first).
bool OpposedOnLine(const Sim& sim, int signal, const std::string& text) {
    const std::vector<int> codes = CodesOf(text.substr(0, text.size() / 4 * 4));
    const Signal* s = sim.track.signals.Find(signal);
    if (s == nullptr || codes.empty() || KindOf(codes.back()) != CodeKind::kLineTrack) return false;
    const LineTrack* k = sim.track.lineTracks.Find(IndexOf(codes.back()));
    return k != nullptr && k->Get(LT::TrainCount) > 0 && LineRunsTo(*k) == StationLetterOf(*s);
}

// Deletes the dispatcher's own entries that have waited on a stack too long: one not yet
// started, or one started onto a line that has turned the other way since.
void DropStuckEntries(Sim& sim, AutoDispatcher& d) {
    for (auto it = d.pushed.begin(); it != d.pushed.end();) {
        const int signal = it->first;
        const std::string code = std::to_string(1000 + signal);
        bool found = false;
        bool dropped = false;
        for (std::size_t n = 1; n <= sim.track.stations.Count() && !found; ++n) {
            const Station& station = sim.track.stations[static_cast<std::int64_t>(n)];
            for (int e = 1; e <= StackCount(station); ++e) {
                if (!ReadStackEntry(station, e).slots[0].starts_with(code)) continue;
                found = true;
                const bool started = (StackEntryKind(station, e) & kCommandStarted) != 0;
                const bool stuck =
                    !started || OpposedOnLine(sim, signal, ReadStackEntry(station, e).slots[0]);
                if (stuck && sim.run.SimClock >= it->second + kStackPatience) {
                    const char letter = static_cast<char>('A' + n - 1);
                    if (DeleteStackEntryByClicks(sim, letter, e)) {
                        ++d.entriesDeleted;
                        dropped = true;
                    }
                }
                break;
            }
        }
        if (!found || dropped) {
            it = d.pushed.erase(it);
        } else {
            ++it;
        }
    }
}

}  // namespace

void AutoDispatchStep(Sim& sim, AutoDispatcher& d) {
    if (!d.on || sim.run.SimClock < d.nextLook) return;
    d.nextLook = sim.run.SimClock + kAutoLookInterval;
    // The dispatcher does not take the mouse while a selection or a command list of someone
    // else is open.
    if (!sim.interlocking.selection.text.empty() || sim.interlocking.commandList.station != 0)
        return;
    DropStuckEntries(sim, d);

    // A light engine at the end of its trip stands on as a locomotive: the track is free
    // for the next train once the locomotive is shunted off.
    for (std::size_t n = 1; n <= sim.track.stationTracks.Count(); ++n) {
        const int track = static_cast<int>(n);
        if (LightEngineDone(sim, track) && ChangeLightEngineByKey(sim, track)) ++d.enginesChanged;
    }

    // A standing locomotive that takes the track a waiting train needs goes on a trip to
    // another station of the area, the first whose search finds one.
    for (std::size_t n = 1; n <= sim.track.stationTracks.Count(); ++n) {
        const int track = static_cast<int>(n);
        if (!LocomotiveBlocksTraffic(sim, d, track)) {
            d.locomotiveRetry.erase(track);
            continue;
        }
        const auto retry = d.locomotiveRetry.find(track);
        if (retry != d.locomotiveRetry.end() && sim.run.SimClock < retry->second) continue;
        const char here = sim.track.stationTracks[track].Text(ST::Name).front();
        bool sent = false;
        for (std::size_t s = 1; s <= sim.track.stations.Count() && !sent; ++s) {
            const Station& station = sim.track.stations[static_cast<std::int64_t>(s)];
            const char letter = static_cast<char>('A' + s - 1);
            if (letter == here || !UnderControl(station) || station.Get(Station::Field::X) == 0 ||
                !LocomotiveCanHead(sim, d, track, letter)) {
                continue;
            }
            sent = SendLocomotiveByClicks(sim, track, letter);
        }
        if (sent) {
            ++d.locomotivesSent;
            d.locomotiveRetry.erase(track);
        } else {
            d.locomotiveRetry[track] = sim.run.SimClock + kLocomotiveRetry;
        }
    }

    // Banking engines: one uncoupled where its train has been told it may go, one brought
    // behind a train that waits for it, a shunting move at a time per station.
    for (std::size_t n = 1; n <= sim.track.stationTracks.Count(); ++n) {
        const int track = static_cast<int>(n);
        if (BankerToDetach(sim, track) && DetachBankerByKey(sim, track)) ++d.bankersDetached;
        const int train = TrainAwaitingBanker(sim, track);
        if (train == 0) continue;
        const char letter = sim.track.stationTracks[track].Text(ST::Name).front();
        if (ShuntingUnderWay(sim, letter)) continue;
        const int engine = FreeEngineAt(sim, letter);
        if (engine == 0) continue;
        const char direction = TextAt(TrainTextOf(sim, train), train_text::kDirection);
        const auto move = BankerMove(sim, d, engine, track, direction);
        if (move && SelectShuntRouteByClicks(sim, move->selectionCode, move->endCode))
            ++d.bankerMoves;
    }

    for (std::size_t n = 1; n <= sim.track.neighbourStations.Count(); ++n) {
        const int b = static_cast<int>(n);
        if (RefusalWanted(sim, d, b)) {
            const ClickPoint p = RefusalPoint(sim, b);
            if (SignalAt(sim, p.x, p.y) != 0 || ShuntSignalAt(sim, p.x, p.y) != 0) continue;
            Click(sim, kButtonLeft, p);
            ++d.offersRefused;
            continue;
        }
        if (!ConsentWanted(sim, d, b)) continue;
        const ClickPoint p = ConsentPoint(sim, b);
        if (SignalAt(sim, p.x, p.y) != 0 || ShuntSignalAt(sim, p.x, p.y) != 0) continue;
        Click(sim, kButtonLeft, p);
        const auto flags = sim.track.neighbourStations[b].Get(NS::Flags);
        if ((flags & kOfferShown) == 0) ++d.consentsGiven;
    }

    for (std::size_t n = 1; n <= sim.track.signals.Count(); ++n) {
        const int signal = static_cast<int>(n);
        const int train = TrainNeedingRoute(sim, signal);
        if (train == 0) {
            d.held.erase(signal);
            continue;
        }
        std::string reason;
        const auto choice = ChooseRoute(sim, d, signal, train, reason);
        if (!choice) {
            Hold(d, sim, signal, train, reason);
            continue;
        }
        if (SelectRouteByClicks(sim, signal, choice->endCode)) {
            ++d.routesSelected;
            d.pushed[signal] = sim.run.SimClock;
            d.held.erase(signal);
        } else {
            ++d.selectionsRefused;
            Hold(d, sim, signal, train, "volba nebyla přijata");
        }
    }
}

void AutoDispatcherToJson(const Sim& sim, const AutoDispatcher& d, nlohmann::json& out) {
    out = nlohmann::json::object();
    out["on"] = d.on;
    out["nextLook"] = d.nextLook;
    out["routesSelected"] = d.routesSelected;
    out["selectionsRefused"] = d.selectionsRefused;
    out["consentsGiven"] = d.consentsGiven;
    out["entriesDeleted"] = d.entriesDeleted;
    out["offersRefused"] = d.offersRefused;
    out["enginesChanged"] = d.enginesChanged;
    out["locomotivesSent"] = d.locomotivesSent;
    out["bankerMoves"] = d.bankerMoves;
    out["bankersDetached"] = d.bankersDetached;
    nlohmann::json pushed = nlohmann::json::array();
    for (const auto& [signal, since] : d.pushed)
        pushed.push_back({{"signal", signal}, {"since", since}});
    out["pushed"] = pushed;
    nlohmann::json held = nlohmann::json::array();
    for (const auto& [signal, h] : d.held) {
        const Signal* s = sim.track.signals.Find(signal);
        held.push_back({{"signal", s != nullptr ? Utf8FromCp1250(TrimRight(s->Text(SG::Name)))
                                                : std::to_string(signal)},
                        {"train", Utf8FromCp1250(Trim(TextPart(TrainTextOf(sim, h.train), 1, 5)))},
                        {"reason", h.reason},
                        {"since", h.since}});
    }
    out["held"] = held;
}

}  // namespace kelvor
