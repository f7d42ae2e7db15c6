/*
 * Decides when a shunting movement may leave a track, and keeps train records, station tracks,
 * signals and route slots in step when a train is shortened, has its locomotive run round or may
 * lose its banking engine. Further checks compare a route with a train's itinerary and warn of
 * passengers boarding on a nearer track. Facts about a train come from fixed positions of its
 * record text, and what stands on a track comes from its occupancy marks, which are parsed,
 * changed and stored back. Work that spans several calls is remembered there: a vehicle's leave
 * mark and the train's banking mark tell a later call what has been done.
 */
#include "trains/shunting.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "base/diary.h"
#include "base/element_state.h"
#include "base/object_code.h"
#include "base/sim.h"
#include "base/text.h"
#include "display/diagram.h"
#include "display/messages.h"
#include "display/train_fields.h"
#include "interlocking/route_search.h"
#include "interlocking/route_tables.h"
#include "layout/track_model.h"
#include "trains/occupancy_text.h"
#include "trains/score.h"
#include "trains/station_stops.h"
#include "trains/train_event_items.h"
#include "trains/train_table.h"

namespace kelvor {

namespace {

using LT = LineTrack::Field;
using SD = Siding::Field;
using SG = Signal::Field;
using SH = ShuntSignal::Field;
using ST = StationTrack::Field;
using TF = TrainRecord::Field;
using TS = TrackSection::Field;

namespace tt = train_text;

// A null section counts as not occupied, so callers can pass the result of a lookup straight in
// and may use the pointer once this has returned true.
bool SectionOccupied(const TrackSection* e) {
    return e != nullptr && StateColour::Occupied == e->Get(TS::Colour);
}

// The train the track records, when its slot really holds one.
TrainRecord* RecordedTrain(Sim& sim, const StationTrack& t) {
    TrainRecord* r = FindTrain(sim, static_cast<int>(t.Get(ST::Train)));
    return r == nullptr || SlotFree(*r) ? nullptr : r;
}

// Fills the fixed fields in front of the itinerary with spaces when the record's text is shorter,
// so that a field can be written at its position. A longer text comes back unchanged, itinerary
// included.
std::string PaddedText(const TrainRecord& r) {
    std::string text = r.Text(TF::Text);
    if (text.size() < tt::kItinerary - 1) text.resize(tt::kItinerary - 1, ' ');
    return text;
}

// The stations of the itinerary cells, with the entry point in front when the train has
// one: the cells that the direction checks compare the route against.
std::vector<char> ItineraryStations(std::string_view text) {
    // A cell is three characters wide and starts with its station letter, hence the step of 3.
    // Cells that do not start with a capital letter are left out, so positions in the result can
    // lie closer together than in the text. A station that fills two cells appears twice.
    std::vector<char> out;
    if (const char entry = TextAt(text, tt::kEntry); entry != ' ') out.push_back(entry);
    for (std::size_t p = tt::kItinerary - 1; p < text.size(); p += 3) {
        const char letter = text[p];
        if (letter >= 'A' && letter <= 'Z') out.push_back(letter);
    }
    return out;
}

bool Holds(const std::vector<char>& cells, char letter) {
    return std::find(cells.begin(), cells.end(), letter) != cells.end();
}

// Whether two stations stand in the cells next to each other or with one cell between.
bool NearInCells(const std::vector<char>& cells, char a, char b) {
    // Each occurrence of both letters is tried, because a station can appear more than once. In
    // the cells A B C D, A and C are 2 apart and pass, A and D are 3 apart and fail. A single cell
    // is never near itself, since the distance must be at least 1.
    for (std::size_t i = 0; i < cells.size(); ++i) {
        if (cells[i] != a) continue;
        for (std::size_t j = 0; j < cells.size(); ++j) {
            const std::size_t apart = i > j ? i - j : j - i;
            if (cells[j] == b && apart >= 1 && apart <= 2) return true;
        }
    }
    return false;
}

// A letter other than L or S, a blank included, has no opposite and gives a blank.
char Opposite(char d) {
    if (d == 'L') return 'S';
    if (d == 'S') return 'L';
    return ' ';
}

// The element codes of a registered route: its text without the trailer of three bytes
// (start signal, speed, length).
std::vector<int> RouteCodesOf(std::string_view route) {
    // One code of four characters and the trailer make 7 bytes, the shortest text that is read. A
    // shorter one gives an empty list, so a caller that finds a code here also knows that the
    // trailer bytes can be addressed from the end.
    if (route.size() < 7) return {};
    return CodesOf(route.substr(0, route.size() - 3));
}

}  // namespace

// The two special texts are accepted before the number is compared. Five blanks are refused
// explicitly, otherwise a nameless locomotive would match a train whose number field is blank too.
bool LocomotiveCanWorkTrain(std::string_view locomotive, std::string_view trainText) {
    if (locomotive.size() != 5) return false;
    if (locomotive == "?????" || locomotive == "OPER.") return true;
    return locomotive != "     " && locomotive == TextPart(trainText, 1, 5);
}

// The answer depends on the banking mark that BankerStepAt changes: '0' means the engine may
// already be uncoupled, so the start track no longer matters, while '1' counts only when the start
// track is a banking track. In both cases the route must end on a line track with at least one of
// the tested flag bits set.
bool BankerMustUncouple(const Sim& sim, int train, int routeEnd, bool bankingTrack) {
    const TrainRecord* r = FindTrain(sim, train);
    if (r == nullptr || KindOf(routeEnd) != CodeKind::kLineTrack) return false;
    const LineTrack* k = sim.track.lineTracks.Find(IndexOf(routeEnd));
    if (k == nullptr) return false;
    const char mark = TextAt(r->Text(TF::Text), tt::kBanking);
    const bool uncouple = mark == '0' || (mark == '1' && bankingTrack);
    return uncouple && (k->Get(LT::Flags) & 0x3E) != 0;
}

// Compares the stations around the route end with the train's itinerary cells. Cases that cannot
// be judged, such as a free slot, an unknown element or another kind of route end, give false, so
// true is a definite contradiction of the itinerary.
bool WrongDirection(const Sim& sim, int train, int routeEnd) {
    const TrainRecord* r = FindTrain(sim, train);
    if (r == nullptr || SlotFree(*r)) return false;
    const std::string text = r->Text(TF::Text);
    // These two marks in the train's text exempt it from the check altogether.
    if (TextAt(text, tt::kNoHalts) == '1' || TextAt(text, tt::kDirectionCheck) == '!') return false;
    const std::vector<char> cells = ItineraryStations(text);
    // A train without an itinerary has no way of its own to be checked against.
    if (cells.empty()) return false;
    if (KindOf(routeEnd) == CodeKind::kLineTrack) {
        const LineTrack* k = sim.track.lineTracks.Find(IndexOf(routeEnd));
        if (k == nullptr) return false;
        const std::string stations = k->Text(LT::Stations);
        const char a = TextAt(stations, 1);
        const char b = TextAt(stations, 3);
        // Both stations of the line must be in the itinerary and close together there. For the
        // cells A B C D, a line from B to C is right, but one from A to D is wrong although the
        // train calls at both.
        return !(Holds(cells, a) && Holds(cells, b) && NearInCells(cells, a, b));
    }
    if (KindOf(routeEnd) != CodeKind::kStationTrack) return false;
    const StationTrack* e = sim.track.stationTracks.Find(IndexOf(routeEnd));
    if (e == nullptr) return false;
    const std::string letters = e->Text(ST::DirectionLetters);
    // A track without direction letters leads every way.
    const char x = TextAt(letters, 1);
    const char y = TextAt(letters, 2);
    // A blank letter counts as found, so it puts no condition on that side. With the cells A B C
    // and the track letters A and D, hasX is true and hasY false: a train passing through is on
    // the wrong way, one that ends at this station is not.
    const bool hasX = x == ' ' || Holds(cells, x);
    const bool hasY = y == ' ' || Holds(cells, y);
    const bool endsHere = TextAt(text, tt::kEnd) == StationLetterOf(*e);
    const bool reverses = endsHere && TextAt(text, tt::kEnd) != TextAt(text, tt::kCheckStation) &&
                          Opposite(TextAt(text, tt::kTurn)) == TextAt(text, tt::kDirection);
    if (reverses) return hasX ? false : !hasY;
    // A train that ends at the station goes no further than this track: the side it comes
    // from is enough, the track's far direction is none of its way.
    if (endsHere) return !(hasX || hasY);
    return !(hasX && hasY);
}

// Works in two stages that may fall into different calls. First the vehicle nearest the signal
// gets its leave mark, which is stored on the track; then, once the ready time has come and the
// section at the signal is occupied, the route slot gets start time, state and speed. The slot is
// written only in the last lines, so a call that returns earlier leaves it ready for another try.
void ShuntStart(Sim& sim, int signalCode) {
    const bool main = KindOf(signalCode) == CodeKind::kSignal;
    if (!main && KindOf(signalCode) != CodeKind::kShuntSignal) return;
    const int index = IndexOf(signalCode);
    std::int64_t ref = 0;
    int aspect = 0;
    int track = 0;
    int atSignal = 0;
    bool bit = false;
    if (main) {
        const Signal* s = sim.track.signals.Find(index);
        if (s == nullptr) return;
        ref = s->Get(SG::RouteRef);
        aspect = static_cast<int>(s->Get(SG::Aspect));
        track = FirstLinkInDirection(*s);
        atSignal = SecondLinkInDirection(*s);
        bit = DirectionBitSet(*s);
    } else {
        const ShuntSignal* s = sim.track.shuntSignals.Find(index);
        if (s == nullptr) return;
        ref = s->Get(SH::RouteRef);
        aspect = static_cast<int>(s->Get(SH::Aspect));
        track = FirstLinkInDirection(*s);
        atSignal = SecondLinkInDirection(*s);
        bit = DirectionBitSet(*s);
    }
    const char table = main ? 'H' : 'P';
    const int slotNumber = static_cast<int>(ref % 1000);
    // A route reference is the table's digit times 1000 plus the slot number: 2012 is slot 12 of
    // table H for a main signal, 3012 slot 12 of table P for a shunting signal. The range is
    // tested before the slot is fetched, since 2000 would give slot 0.
    if (ref / 1000 != (main ? 2 : 3) || slotNumber < 1 || slotNumber > RouteTableSize(table))
        return;
    RouteSlot& slot = RouteSlotAt(sim, table, slotNumber);
    // A slot whose state is no longer 0 has already been started; going on would move its start
    // time with each call.
    if (aspect != ColourOf(StateColour::ShuntProceed) || slot.trainState != 0) return;
    const char direction = bit ? 'L' : 'S';

    const std::int32_t clock = sim.run.SimClock;
    std::int64_t ready = 0;
    std::string marks = OccupancyOf(sim, track);
    auto text = ParseOccupancy(marks);
    if (!text) return;
    // The item at the end of the track that faces the signal.
    const auto outer = [&]() -> std::optional<std::size_t> {
        // Without this test, size() - 1 of an empty list would wrap round to a huge index.
        if (text->Empty()) return std::nullopt;
        return direction == 'S' ? text->items.size() - 1 : 0;
    };
    if (KindOf(track) == CodeKind::kSiding) {
        const Siding* g = sim.track.sidings.Find(IndexOf(track));
        if (g == nullptr) return;
        ready = g->Get(SD::FreeTime) + g->Get(SD::RunInTime);
    } else if (KindOf(track) == CodeKind::kStationTrack) {
        const StationTrack* t = sim.track.stationTracks.Find(IndexOf(track));
        if (t == nullptr) return;
        const auto group = text->First(OccupancyKind::Group);
        // Only a real future time holds the group back: kNever is let through, and so is a group
        // that is not the item nearest the signal.
        const std::int64_t readyTime = t->Get(ST::ReadyTime);
        // A shunting group at the signal's end waits for its ready time.
        if (group && group == outer() && readyTime > clock && readyTime != kNever) return;
        const bool waits = t->Get(ST::Train) != 0 || (marks.find('+') != std::string::npos &&
                                                      marks.find('_') != std::string::npos);
        // Times are in tenths of a second. With entry at 1000, a run-in of 300, the extra wait and
        // a draw of 5, the track is ready at 1000 + 300 + 480 + 50 = 1830. The draw is repeated at
        // each call, so the ready time can differ from one call to the next until the movement
        // starts.
        ready = t->Get(ST::EntryTime) + t->Get(ST::RunInTime) + (waits ? 480 : 0) +
                10 * static_cast<std::int64_t>(sim.random.Draw(12));
    } else {
        return;
    }

    // The outermost item is announced to leave; the train's mark is no item that a
    // shunting movement takes.
    const char leave = direction == 'S' ? '>' : '<';
    char marker = ' ';
    if (const auto o = outer(); o && text->items[*o].IsVehicle()) {
        OccupancyItem& item = text->items[*o];
        // Only the neutral '=' is replaced. A vehicle that already carries the opposite arrow
        // keeps it, fails the marked test below and does not leave past this signal.
        if (item.leaveMark == '=') item.leaveMark = leave;
        marker = static_cast<char>(item.kind);
        StoreOccupancy(sim, track, *text);
    }
    const auto o = outer();
    const bool marked = o && text->items[*o].IsVehicle() && text->items[*o].leaveMark == leave;
    const TrackSection* g = KindOf(atSignal) == CodeKind::kTrackSection
                                ? sim.track.trackSections.Find(IndexOf(atSignal))
                                : nullptr;
    // The leave mark has been stored by now even when this returns, so the next call finds it in
    // place and only the time and the section are still awaited. A ready time of 0 stands for no
    // time recorded and never starts a movement.
    if (clock < ready || ready == 0 || text->Empty() || !SectionOccupied(g) || !marked) return;
    // A start noticed within 30 tenths of a second of the ready time follows after 60: ready at
    // 5000 and clock 5020 give 5080. When noticed later, the delay is at least 100 plus a drawn
    // part.
    const int y = clock - ready < 31 ? 60 : 100 + 10 * static_cast<int>(sim.random.Draw(10));
    // The element before the end track must be a section for the movement to run in.
    const std::vector<int> codes = RouteCodesOf(slot.text);
    if (codes.size() < 2 || KindOf(codes[codes.size() - 2]) != CodeKind::kTrackSection) return;
    const int speed = marker == '#' ? 6 : 8;
    slot.startTime = clock + y;
    slot.trainState = 2;
    // The speed is the second byte from the end, the middle of the trailer. The two codes read
    // above prove the text long enough, and the slot's own speed field must carry the same value.
    slot.text[slot.text.size() - 2] = static_cast<char>(speed);
    slot.speed = static_cast<std::uint8_t>(speed);
}

// Looks up the track in the station's platform groups, collects the tracks listed before it and
// reports the first of them where a train needing a platform stands with a positive dwell. It
// returns after that report, so one call deducts points once at most.
void BoardingCheck(Sim& sim, int stationTrack) {
    const StationTrack* s = sim.track.stationTracks.Find(stationTrack);
    if (s == nullptr) return;
    const char st = StationLetterOf(*s);
    if (st < 'A' || st > 'Z') return;
    const std::string_view groups = sim.track.PlatformGroups(st);
    if (groups.empty() || groups.front() < 'A' || groups.front() > 'D') return;
    const std::string own = ZeroPadNumber(stationTrack, 2);
    // After the leading letter come two-digit track numbers, with '@' between groups. In
    // A010203@0405, track 3 has tracks 1 and 2 in front of it, track 5 has only track 4, and track
    // 1 has none. Tracks of another group are not considered.
    std::string_view rest = groups.substr(1);
    while (!rest.empty()) {
        const std::size_t end = std::min(rest.find('@'), rest.size());
        const std::string_view group = rest.substr(0, end);
        rest = end < rest.size() ? rest.substr(end + 1) : std::string_view();
        // The tracks between this one and the station building.
        std::vector<int> between;
        bool found = false;
        for (std::size_t at = 0; at + 2 <= group.size(); at += 2) {
            const std::string place(group.substr(at, 2));
            if (place == own) {
                found = true;
                break;
            }
            between.push_back(std::atoi(place.c_str()));
        }
        if (!found) continue;
        for (const int u : between) {
            const StationTrack* k = sim.track.stationTracks.Find(u);
            if (k == nullptr || u == stationTrack || !SectionOccupied(sim.track.EndSectionOf(*k)))
                continue;
            const int v = static_cast<int>(k->Get(ST::Train));
            const TrainRecord* r = FindTrain(sim, v);
            if (r == nullptr || SlotFree(*r)) continue;
            const std::string text = r->Text(TF::Text);
            if (TextAt(text, tt::kNeedsPlatform) != 'T' || DwellOf(sim, v, st) <= 0) continue;
            const std::string n = TrimLeft(TextPart(text, tt::kNumber, tt::kNumber + 4));
            const int points = 2 * PenaltyWeightOf(sim, v);
            ShowMessage(sim, std::string("OHROŽEN NÁSTUP U VL."_w) + n + ".");
            DeductPoints(sim, v, points);
            const Station* station = sim.track.stations.Find(st - 'A' + 1);
            const std::string name = station == nullptr
                                         ? std::string()
                                         : TrimRight(station->Text(Station::Field::ShortName));
            WriteDiary(sim, "VE ST." + name + " OHROZEN NASTUP U VL." + n + PenaltyText(points));
            return;
        }
    }
}

// Cuts the train to its end section's length and writes the new length in three places: the
// train's text, the track's occupied length and the length byte of the route that brought it. They
// describe the same train and must stay equal. Nothing is changed while the train is still running
// in.
void EmergencyShortening(Sim& sim, int track, bool fromKey) {
    StationTrack* s = sim.track.stationTracks.Find(track);
    if (s == nullptr || KindOf(s->Link(2)) != CodeKind::kTrackSection) return;
    const int endCode = s->Link(2);
    const TrackSection* e = sim.track.trackSections.Find(IndexOf(endCode));
    if (e == nullptr || s->Text(ST::Marks).find('@') == std::string::npos || !SectionOccupied(e))
        return;
    if (sim.run.SimClock < s->Get(ST::EntryTime) + s->Get(ST::RunInTime)) {
        ShowMessage(sim, "VYČKEJTE ZASTAVENÍ VLAKU."_w);
        return;
    }
    const int train = static_cast<int>(s->Get(ST::Train));
    TrainRecord* r = RecordedTrain(sim, *s);
    if (r == nullptr) return;
    const int length = TrainLength(sim, train);
    // Two units of the section stay free, and a very short section gives 0 rather than a negative
    // length. A section of 20 leaves 18: a train of 24 is cut to 18, one of 18 is left alone.
    const int c = std::max(static_cast<int>(e->Get(TS::Length)) - 2, 0);
    // A train that already fits its track (shortened before, or short enough) is not
    // shortened again, and costs nothing.
    if (length <= c) return;
    std::string text = PaddedText(*r);
    PutTextPart(text, tt::kLength, TwoCharacterField(c));
    r->SetText(TF::Text, text);
    s->Set(ST::OccupiedLength, c);
    RefreshTrainEvent(sim, train);
    // The route that brought the train ends at the end section (or on the track behind it):
    // its length byte follows.
    for (int g = 1; g <= kTrainRouteSlots; ++g) {
        RouteSlot& slot = RouteSlotAt(sim, 'V', g);
        if (SlotFree(slot) || slot.text.size() < 7) continue;
        const std::vector<int> codes = RouteCodesOf(slot.text);
        // A station track's object code is 5000 plus its number, so for track 7 the route ends
        // either with the end section itself or with that section followed by 5007.
        const bool ends = !codes.empty() && (codes.back() == endCode ||
                                             (codes.size() >= 2 && codes.back() == 5000 + track &&
                                              codes[codes.size() - 2] == endCode));
        if (!ends) continue;
        slot.text.back() = static_cast<char>(c);
        break;
    }
    const std::string number = Trim(TextPart(text, tt::kNumber, tt::kNumber + 4));
    constexpr int kPoints = 20;
    WriteDiary(sim, std::string(fromKey ? "F5-" : "") + "NOUZOVE ZKRACEN VL." + number + "." +
                        PenaltyText(kPoints));
    ChangeScore(sim, -kPoints);
    ShowMessage(sim, std::string("NOUZOVĚ ZKRÁCEN VL."_w) + number + ".");
}

// Looks for a waiting train route of four elements that ends on this track and turns it round, so
// that it leads from a facing signal to a second, stopping track. All checks come before the first
// write: a result of 0 leaves slot, signals and tracks as they were.
int LocomotiveChange(Sim& sim, int track) {
    StationTrack* s = sim.track.stationTracks.Find(track);
    if (s == nullptr) return 0;
    const TrainRecord* r = RecordedTrain(sim, *s);
    if (r == nullptr) return 0;
    const std::string text = r->Text(TF::Text);
    const char turn = TextAt(text, tt::kTurn);
    // The train must end at this station and have a turn letter that differs from its direction.
    // DwellOfText uses the same condition to give such a train time for the run-round.
    if (turn == ' ' || turn == TextAt(text, tt::kDirection) ||
        TextAt(text, tt::kEnd) != StationLetterOf(*s)) {
        return 0;
    }
    const auto signals = static_cast<int>(sim.track.signals.Count());
    for (int g = 1; g <= kTrainRouteSlots; ++g) {
        RouteSlot& slot = RouteSlotAt(sim, 'V', g);
        if (SlotFree(slot) || slot.text.size() < 16 || slot.text.size() > 19) continue;
        const std::vector<int> codes = RouteCodesOf(slot.text);
        if (codes.size() != 4 || codes[3] != 5000 + track) continue;
        if (KindOf(codes[0]) != CodeKind::kTrackSection) continue;
        if (!SectionOccupied(sim.track.trackSections.Find(IndexOf(codes[0])))) continue;
        // The signal at that section, with a stopping station track in front of it.
        int at = 0;
        int second = 0;
        for (int i = 1; i <= signals && at == 0; ++i) {
            const Signal& sg = sim.track.signals[i];
            const int front = FirstLinkInDirection(sg);
            if (SecondLinkInDirection(sg) != codes[0] || KindOf(front) != CodeKind::kStationTrack)
                continue;
            const StationTrack* t2 = sim.track.stationTracks.Find(IndexOf(front));
            if (t2 == nullptr || (t2->Get(ST::Flags) & kTrackStopping) == 0) continue;
            at = i;
            second = IndexOf(front);
        }
        if (at == 0 || second == track) continue;
        // A route that a movement already runs through is left as it is: only a route
        // still waiting for its train is turned round.
        if (slot.trainState != 0 || slot.head != 0) return 0;
        const Signal& from = sim.track.signals[at];
        int facing = 0;
        for (int i = 1; i <= signals && facing == 0; ++i) {
            const Signal& sg = sim.track.signals[i];
            // The facing signal stands at the same height of the diagram, less than 15 columns
            // away, and looks the other way. From column 100, column 114 still qualifies and 115
            // does not.
            if (i == at || sg.Get(SG::Y) != from.Get(SG::Y) ||
                std::abs(static_cast<int>(sg.Get(SG::X)) - static_cast<int>(from.Get(SG::X))) >=
                    15 ||
                DirectionBitSet(sg) == DirectionBitSet(from)) {
                continue;
            }
            facing = i;
        }
        StationTrack& t2 = sim.track.stationTracks[second];
        auto marks = ParseOccupancy(t2.Text(ST::Marks));
        if (facing == 0 || !marks) return 0;
        const bool toRight = s->Get(ST::X) > t2.Get(ST::X);
        // The train's mark goes on the end of the second track that lies towards the first one,
        // and is not added twice. Only the parsed copy changes here; it is stored further down,
        // once nothing can refuse any more.
        if (!marks->Train() &&
            !(toRight ? marks->Append(TrainMark()) : marks->Prepend(TrainMark())))
            return 0;
        std::string route;
        for (const int code : {codes[2], codes[1], codes[0], 5000 + second})
            route += ZeroPadNumber(code, 4);
        route += slot.text.substr(slot.text.size() - 3);
        // The element order is reversed and the old trailer is kept, except that its first byte
        // now names the facing signal. Sections 1, 2, 3 and track 5007 become 3, 2, 1 and the
        // second track.
        route[route.size() - 3] = static_cast<char>(facing);
        slot.text = route;
        // The route now starts at the signal facing the other way.
        Signal& old = sim.track.signals[at];
        Signal& now = sim.track.signals[facing];
        // The reference must be copied before the old signal is cleared. The slot keeps its
        // number, so the reference stays valid at its new signal. The search above excludes the
        // old signal itself, otherwise the clearing would wipe out what was just set.
        now.Set(SG::RouteRef, old.Get(SG::RouteRef));
        now.Set(SG::RouteEnd, 5000 + second);
        old.Set(SG::RouteRef, 0);
        old.Set(SG::RouteEnd, 0);
        StoreOccupancy(sim, 5000 + second, *marks);
        t2.Set(ST::Train, t2.Get(ST::ExpectedTrain));
        t2.SetText(ST::DepartureText, s->Text(ST::DepartureText));
        t2.SetText(ST::ArrivalText, s->Text(ST::ArrivalText));
        DrawStationTrackBox(sim, second, ColourOf(StateColour::Occupied), 0);
        return second;
    }
    return 0;
}

// Called for each station track on each tick. Changing the mark from '1' to '0' is what keeps the
// notice from being posted again, and it also makes BankerMustUncouple demand uncoupling whatever
// the start track is.
void BankerStepAt(Sim& sim, int track) {
    StationTrack* s = sim.track.stationTracks.Find(track);
    if (s == nullptr) return;
    const int train = static_cast<int>(s->Get(ST::Train));
    TrainRecord* r = RecordedTrain(sim, *s);
    const TrackSection* e = sim.track.EndSectionOf(*s);
    // The order matters: SectionOccupied rules out a missing section before its flags are read. A
    // section still held by a train route postpones the step.
    if (r == nullptr || !SectionOccupied(e) || (e->Get(TS::Flags) & kSectionTrainRoute) != 0)
        return;
    // With entry at 3000 and a run-in of 400, the banking engine may go from clock 3600 on.
    if (sim.run.SimClock < s->Get(ST::EntryTime) + s->Get(ST::RunInTime) + 200) return;
    std::string text = PaddedText(*r);
    if (TextAt(text, tt::kBanking) != '1') return;
    const char direction = TextAt(text, tt::kDirection);
    const auto flags = s->Get(ST::Flags);
    const bool here = (direction == 'S' && (flags & kTrackBankingS) != 0) ||
                      (direction == 'L' && (flags & kTrackBankingL) != 0);
    if (!here) return;
    PutTextAt(text, tt::kBanking, '0');
    r->SetText(TF::Text, text);
    PostNotice(sim, "U VL." + TrainLabel(sim, train) + std::string(" JE MOŽNO ODVĚSIT POSTRK."_w));
}

}  // namespace kelvor
