#include "commands/train_commands.h"

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/element_state.h"
#include "base/object_code.h"
#include "base/sim.h"
#include "base/text.h"
#include "commands/info_lines.h"
#include "display/diagram.h"
#include "display/messages.h"
#include "display/train_fields.h"
#include "interlocking/route_tables.h"
#include "layout/topology_reader.h"
#include "layout/track_model.h"
#include "traffic/route_announcements.h"
#include "traffic/time_arithmetic.h"
#include "trains/occupancy_text.h"
#include "trains/score.h"
#include "trains/shunting.h"
#include "trains/train_event_items.h"
#include "trains/train_state.h"
#include "trains/train_table.h"

namespace kelvor {

namespace {

using SG = Signal::Field;
using ST = StationTrack::Field;
using TF = TrainRecord::Field;
using TS = TrackSection::Field;

namespace tt = train_text;

// Where a train stored as a position 6 of its text keeps its own top speed while it runs
// reversed: one character, the speed in m/s above the character "0", so that no speed can
// read as the blank of "no speed kept".
constexpr int kKeptSpeedBase = '0';
constexpr int kKeptSpeedMax = 78;

// Flags of a TrackSection that lock it in a route.
constexpr std::uint16_t kLockedInRoute = kSectionTrainRoute | kSectionShunt | kSectionShuntInPost;

// The time a parked train counts since the previous parking on the same track.
constexpr std::int32_t kParkedTimerFull = 1800;
constexpr std::int32_t kParkedTimerSince = 1400;
constexpr std::int32_t kParkedTimerShort = 400;
constexpr std::int32_t kParkingTimeModulus = 1000000;  // what six digits hold

// A command on a station track: the track, its end section and the train it records (the
// train only when its slot really holds one: a "@" whose train could not be allocated
// stands for no train).
struct TrackCommand {
    int index = 0;
    StationTrack* track = nullptr;
    TrackSection* section = nullptr;
    int train = 0;
    TrainRecord* record = nullptr;
    std::string text;  // the train text, at least 43 positions
    // The occupancy text read item by item; a text of no known shape is none, and the
    // commands leave it alone.
    std::optional<OccupancyText> marks;

    bool Occupied() const {
        return section != nullptr && StateColour::Occupied == section->Get(TS::Colour);
    }
    std::uint16_t SectionFlags() const {
        return section == nullptr ? 0 : static_cast<std::uint16_t>(section->Get(TS::Flags));
    }
    bool HasMark() const { return marks && marks->Train().has_value(); }
    char Station() const {
        const std::string name = track->Text(ST::Name);
        return name.empty() ? ' ' : name.front();
    }
    int SectionCode() const { return track->Link(2); }
    int SectionIndex() const { return section == nullptr ? 0 : IndexOf(track->Link(2)); }
};

std::optional<TrackCommand> CommandOn(Sim& sim, int stationTrack) {
    TrackCommand c;
    c.index = stationTrack;
    c.track = sim.track.stationTracks.Find(stationTrack);
    if (c.track == nullptr) return std::nullopt;
    const int end = c.track->Link(2);
    if (KindOf(end) == CodeKind::kTrackSection)
        c.section = sim.track.trackSections.Find(IndexOf(end));
    c.marks = ParseOccupancy(c.track->Text(ST::Marks));
    const int train = static_cast<int>(c.track->Get(ST::Train));
    TrainRecord* r = FindTrain(sim, train);
    if (r != nullptr && !SlotFree(*r)) {
        c.train = train;
        c.record = r;
        c.text = r->Text(TF::Text);
        if (c.text.size() < tt::kItinerary - 1) c.text.resize(tt::kItinerary - 1, ' ');
    }
    return c;
}

std::string NumberOf(std::string_view text) {
    return TextPart(text, tt::kNumber, tt::kNumber + 4);
}

// The number with its blanks removed, as the messages name a train.
std::string PlainNumber(std::string_view text) {
    return Trim(NumberOf(text));
}

// A unit train: kind "M" whose second character is not "n" (a "Mn" is a freight train).
bool IsUnitTrain(std::string_view text) {
    return TextAt(text, tt::kKind) == 'M' && TextAt(text, tt::kKind + 1) != 'n';
}

// A light engine trip: a train whose number begins with "7".
bool IsLocomotiveTrip(std::string_view text) {
    const std::string n = PlainNumber(text);
    return !n.empty() && n.front() == '7';
}

void Refuse(Sim& sim, bool show, std::string_view message) {
    if (show) ShowMessage(sim, message);
}

void StoreText(TrackCommand& c) {
    c.record->SetText(TF::Text, c.text);
}

void StoreMarks(TrackCommand& c) {
    if (c.marks) c.track->SetText(ST::Marks, WriteOccupancy(*c.marks));
}

// Every Signal whose element in its direction is the section (the signals at the track's
// end section), as object codes.
std::vector<int> SignalsAtSection(const Sim& sim, int sectionCode) {
    std::vector<int> out;
    const auto count = static_cast<int>(sim.track.signals.Count());
    for (int i = 1; i <= count; ++i) {
        if (SecondLinkInDirection(sim.track.signals[i]) == sectionCode) out.push_back(1000 + i);
    }
    return out;
}

int AspectOf(const Sim& sim, int signalCode) {
    const Signal* s = sim.track.signals.Find(IndexOf(signalCode));
    return s == nullptr ? 0 : static_cast<int>(s->Get(SG::Aspect));
}

// The start of the train over the routes cleared at the track's two end signals is
// decided again: the slot state of each route whose train has not yet started becomes 0.
void DecideStartsAgain(Sim& sim, const StationTrack& track) {
    for (const int slot : {1, 4}) {
        const int code = track.Link(slot);
        if (KindOf(code) != CodeKind::kSignal) continue;
        const Signal* s = sim.track.signals.Find(IndexOf(code));
        if (s == nullptr || !(StateColour::TrainProceed == s->Get(SG::Aspect))) continue;
        const auto ref = s->Get(SG::RouteRef);
        const int g = static_cast<int>(ref % 1000);
        if (ref <= 0 || g < 1 || g > kTrainRouteSlots) continue;
        RouteSlot& route = RouteSlotAt(sim, 'V', g);
        // A train that has already run into the route is not stopped by this.
        if (route.head < 2) route.trainState = 0;
    }
}

// An item put in front of the train's mark or behind it; false when the text has no room.
bool InsertBeside(OccupancyText& marks, OccupancyItem item, bool behind) {
    const auto at = marks.Train();
    if (!at) return false;
    return marks.Insert(behind ? *at + 1 : *at, std::move(item));
}

// Parked trains hold their slots of the train table without holding a track, so the table
// could fill until no train can enter the area any more. A train is parked only while the
// free slots outnumber the parked trains: each parked train keeps one free slot in reserve
// for the train that may come to the track in its place.
bool RoomToPark(const Sim& sim) {
    int free = 0;
    int parked = 0;
    for (const TrainRecord& r : sim.trains.table) {
        if (SlotFree(r)) {
            ++free;
        } else if ((static_cast<std::uint32_t>(r.Get(TF::Flags)) & kTrainParked) != 0) {
            ++parked;
        }
    }
    return free > parked;
}

// The last station of the itinerary: the letter of its last cell that names a station.
char LastItineraryStation(std::string_view text) {
    char last = ' ';
    for (std::size_t p = tt::kItinerary - 1; p < text.size(); p += 3) {
        const char letter = text[p];
        if (letter >= 'A' && letter <= 'Y') last = letter;
    }
    return last;
}

std::string DepartureAt(std::string_view text, char station) {
    if (text.size() < tt::kItinerary) return {};
    return TimeAtStation(TextPart(text, tt::kTime, tt::kTime + 3), text.substr(tt::kItinerary - 1),
                         station, StationTime::Departure);
}

}  // namespace

int PointedStationTrack(const Sim& sim) {
    return StationTrackAt(sim, sim.mouse.x, sim.mouse.y);
}

void CancelDirectionCheck(Sim& sim, int stationTrack) {
    auto c = CommandOn(sim, stationTrack);
    if (!c || c->record == nullptr || !c->Occupied() || TextAt(c->text, tt::kDirectionCheck) != ' ')
        return;
    PutTextAt(c->text, tt::kDirectionCheck, '!');
    StoreText(*c);
    const std::string label = TrainLabel(sim, c->train);
    constexpr int kPoints = 20;
    PenaliseScore(sim, kPoints, std::string("ZRUŠENA KONTROLA SMĚRU U VL."_w) + label + ".",
                  "ZRUSENA KONTROLA SMERU U VL." + label + "." + PenaltyText(kPoints));
    TrainInfoLine(sim, c->train, c->SectionIndex(), c->index, false);
}

void ReverseTrain(Sim& sim, int train, bool keepDirection, bool quiet) {
    TrainRecord* r = FindTrain(sim, train);
    if (r == nullptr || SlotFree(*r)) return;
    std::string text = r->Text(TF::Text);
    if (text.size() < tt::kItinerary - 1) text.resize(tt::kItinerary - 1, ' ');
    if (!keepDirection) {
        const char d = TextAt(text, tt::kDirection);
        if (d == 'L') PutTextAt(text, tt::kDirection, 'S');
        if (d == 'S') PutTextAt(text, tt::kDirection, 'L');
    }
    // A train with a banking engine ("1") keeps its speed: the engine pushes it.
    if (TextAt(text, tt::kBanking) != '1' && !IsUnitTrain(text) && !IsLocomotiveTrip(text)) {
        const char mark = TextAt(text, tt::kNoHalts);
        const char kept = TextAt(text, tt::kKeptTopSpeed);
        // Running reversed is told by the mark together with a kept speed: a "1" alone is
        // the timetable's "no halts counted" and keeps no speed to give back.
        if ((mark == '1' || mark == '2') && kept != ' ') {
            PutTextPart(text, tt::kTopSpeed, TwoCharacterField(kept - kKeptSpeedBase));
            PutTextAt(text, tt::kKeptTopSpeed, ' ');
            PutTextAt(text, tt::kNoHalts, ' ');
        } else {
            const int speed =
                std::clamp(TwoCharacterNumberAt(text, tt::kTopSpeed), 0, kKeptSpeedMax);
            PutTextAt(text, tt::kKeptTopSpeed, static_cast<char>(kKeptSpeedBase + speed));
            PutTextPart(text, tt::kTopSpeed, "08");
            PutTextAt(text, tt::kNoHalts, keepDirection ? '2' : '1');
        }
    }
    r->SetText(TF::Text, text);
    if (quiet) return;
    constexpr int kPoints = 25;
    PenaliseScore(sim, kPoints, {},
                  "ZMENA SMERU U VL." + TrainLabel(sim, train) + "." + PenaltyText(kPoints));
}

void DetachLocomotive(Sim& sim, int stationTrack, bool showRefusals, bool ownNumber) {
    auto c = CommandOn(sim, stationTrack);
    if (!c) return;
    if (c->record == nullptr || !c->HasMark()) {
        Refuse(sim, showRefusals, "CHYBNÝ PŘÍKAZ"_w);
        return;
    }
    if ((c->SectionFlags() & kSectionTrainRoute) != 0) {
        Refuse(sim, showRefusals, "VYČKEJTE ZASTAVENÍ VLAKU."_w);
        return;
    }
    const int units = static_cast<int>(c->record->Get(TF::TractionUnits));
    if (IsUnitTrain(c->text) && units == 1) {
        Refuse(sim, showRefusals, "UCELENÁ JEDNOTKA - PŘÍKAZ NESPLNĚN"_w);
        return;
    }
    if (TextAt(c->text, tt::kState2) == 'O') {
        Refuse(sim, showRefusals, "VLAK BEZ LOK. - PŘÍKAZ NESPLNĚN"_w);
        return;
    }
    const std::string number = ownNumber ? NumberOf(c->text) : std::string("OPER.");
    OccupancyText marks = *c->marks;
    const bool placed =
        InsertBeside(marks, LocomotiveItem(number), TextAt(c->text, tt::kDirection) == 'S');
    if ((units < 2 && !ownNumber) || !placed) {
        Refuse(sim, showRefusals, "PŘÍKAZ NESPLNĚN"_w);
        return;
    }
    const int left = std::max(units - 1, 0);
    c->record->Set(TF::TractionUnits, left);
    const char state = TextAt(c->text, tt::kState2);
    if (left > 0 && (state == ' ' || (state >= '1' && state <= '3'))) {
        c->track->SetText(ST::DepartureText, AddMinutes(sim.run.TimeHHMM, 4));
        PutTextAt(c->text, tt::kState2, 'P');
    }
    if (left == 0) PutTextAt(c->text, tt::kState2, 'O');
    PutTextAt(c->text, tt::kState, 'F');
    // The locomotive takes its 20 m with it, as its coupling adds them again.
    PutTextPart(c->text, tt::kLength,
                TwoCharacterField(std::max(TwoCharacterNumberAt(c->text, tt::kLength) - 2, 0)));
    StoreText(*c);
    c->marks = marks;
    StoreMarks(*c);
    c->track->Set(ST::ReadyTime, sim.run.SimClock + 900);
    DecideStartsAgain(sim, *c->track);
    StationTrackInfoLine(sim, c->index);
}

void AttachLocomotive(Sim& sim, int stationTrack) {
    auto c = CommandOn(sim, stationTrack);
    if (!c) return;
    if (c->record == nullptr || !c->Occupied() ||
        (c->SectionFlags() & (kSectionTrainRoute | kSectionShunt)) != 0 || !c->HasMark() ||
        !c->marks->First(OccupancyKind::Locomotive)) {
        ShowMessage(sim, "CHYBNÝ PŘÍKAZ"_w);
        return;
    }
    // The locomotive must stand at the head: left of "@" for an "L" train, right of it for
    // an "S" train.
    const std::vector<OccupancyItem>& items = c->marks->items;
    const std::size_t at = *c->marks->Train();
    const bool right = TextAt(c->text, tt::kDirection) == 'S';
    std::string locomotive;
    if (right && at + 1 < items.size() && items[at + 1].kind == OccupancyKind::Locomotive)
        locomotive = items[at + 1].body;
    if (!right && at > 0 && items[at - 1].kind == OccupancyKind::Locomotive)
        locomotive = items[at - 1].body;
    if (!LocomotiveCanWorkTrain(locomotive, c->text)) {
        ShowMessage(sim, "CHYBNÝ PŘÍKAZ"_w);
        return;
    }
    if (c->record->Get(TF::TractionUnits) > 1) {
        ShowMessage(sim, "V ČELE VLAKU JIŽ VÍCE HN.VOZIDEL, PŘÍKAZ NESPLNĚN"_w);
        return;
    }
    const auto flags = static_cast<std::uint32_t>(c->record->Get(TF::Flags));
    c->record->Set(TF::Flags, flags | kTrainTakesWaitingLoco);
}

void ParkTrain(Sim& sim, int stationTrack) {
    auto c = CommandOn(sim, stationTrack);
    if (!c) return;
    const std::int32_t clock = sim.run.SimClock;
    // A train has stopped once it has run in to its stand.
    const bool stopped = c->record != nullptr &&
                         clock >= c->track->Get(ST::EntryTime) + c->track->Get(ST::RunInTime);
    if (!c->Occupied() || (c->SectionFlags() & kLockedInRoute) != 0 || !c->HasMark() ||
        c->record == nullptr || !stopped) {
        ShowMessage(sim, "CHYBNÝ PŘÍKAZ"_w);
        return;
    }
    if (TextAt(c->text, tt::kState2) == 'O') {
        ShowMessage(sim, "CHYBNÝ PŘÍKAZ. VLAK BEZ LOKOMOTIVY."_w);
        return;
    }
    // A light engine at the end of its trip stands as a locomotive again.
    if (TextPart(c->text, tt::kKind, tt::kKind + 3).find("Lv") != std::string::npos &&
        TextAt(c->text, tt::kCheckStation) == c->Station()) {
        ChangeTrain(sim, stationTrack, true);
        return;
    }
    OccupancyText marks = *c->marks;
    if (!RoomToPark(sim) || !marks.Replace(*marks.Train(), ParkedItem(c->train))) {
        ShowMessage(sim, "CHYBNÝ PŘÍKAZ"_w);
        return;
    }
    DecideStartsAgain(sim, *c->track);
    c->marks = marks;
    StoreMarks(*c);
    c->track->Set(ST::Train, 0);
    const std::string previous = Trim(c->track->Text(ST::ParkingTime));
    std::int32_t timer = kParkedTimerShort;
    if (!previous.empty()) {
        const std::int32_t since =
            ((clock - std::stoi(previous)) % kParkingTimeModulus + kParkingTimeModulus) %
            kParkingTimeModulus;
        if (since < kParkedTimerSince) timer = kParkedTimerFull - since;
    }
    c->track->SetText(ST::ParkingTime, NumberToText(clock % kParkingTimeModulus));
    c->track->SetText(ST::ParkedTrainTimer, NumberToText(timer));
    DrawStationTrackBox(sim, c->index, ColourOf(StateColour::Occupied), 0);
    DrawTrackSection(sim, c->SectionIndex(), StateColour::Occupied);
    const auto flags = static_cast<std::uint32_t>(c->record->Get(TF::Flags));
    c->record->Set(TF::Flags, flags | kTrainParked);
}

void ResumeParkedTrain(Sim& sim, int stationTrack) {
    auto c = CommandOn(sim, stationTrack);
    if (!c) return;
    if (!c->Occupied() || (c->SectionFlags() & kLockedInRoute) != 0 ||
        c->track->Get(ST::Train) != 0 || !c->marks) {
        ShowMessage(sim, "CHYBNÝ PŘÍKAZ"_w);
        return;
    }
    const char station = c->Station();
    // The parked train that departs latest from now; one without a known departure counts
    // below every known one, so that it can still be chosen.
    constexpr int kUnknownDeparture = -720;
    std::size_t chosen = std::string::npos;
    int train = 0;
    int latest = kUnknownDeparture - 1;
    for (std::size_t item = 0; item < c->marks->items.size(); ++item) {
        const int t = ParkedTrainOf(c->marks->items[item]);
        const TrainRecord* r = FindTrain(sim, t);
        if (r == nullptr || SlotFree(*r)) continue;
        const std::string departure = DepartureAt(r->Text(TF::Text), station);
        const int m = IsClockTime(departure) ? MinutesBetween(sim.run.TimeHHMM, departure)
                                             : kUnknownDeparture;
        if (m > latest) {
            latest = m;
            chosen = item;
            train = t;
        }
    }
    // A track that records no train may still show a mark "@" of one whose slot could not
    // be allocated: the parked train takes its place.
    if (const auto stale = c->marks->Train()) {
        if (*stale < chosen && chosen != std::string::npos) --chosen;
        c->marks->Remove(*stale);
    }
    if (chosen == std::string::npos || !c->marks->Replace(chosen, TrainMark())) {
        ShowMessage(sim, "CHYBNÝ PŘÍKAZ"_w);
        return;
    }
    StoreMarks(*c);
    c->track->Set(ST::Train, train);
    TrainRecord& r = sim.trains.table[train];
    std::string text = r.Text(TF::Text);
    if (text.size() < tt::kItinerary - 1) text.resize(tt::kItinerary - 1, ' ');
    PutTextAt(text, tt::kState, 'F');
    PutTextAt(text, tt::kState2, 'Z');
    if (TextAt(text, tt::kEnd) == station) {
        PutTextAt(text, tt::kEntry, station);
        PutTextAt(text, tt::kEnd, ' ');
    }
    r.SetText(TF::Text, text);
    r.SetChar(TF::LastStation, station);
    r.Set(TF::Flags, static_cast<std::uint32_t>(r.Get(TF::Flags)) & ~kTrainParked);
    r.Set(TF::PositionCode, 5000 + c->index);
    c->track->SetText(ST::ParkedTrainTimer, NumberToText(10));
    c->track->Set(ST::ReadyTime,
                  sim.run.SimClock + 400 + static_cast<std::int32_t>(sim.random.Draw(150)));

    const std::string departure = DepartureAt(text, station);
    const bool known = IsClockTime(departure);
    if (known && r.Get(TF::Delay) == kUnknownDelay) {
        const int late = MinutesBetween(departure, sim.run.TimeHHMM);
        if (late > 0) {
            r.Set(TF::Delay, late);
            r.Set(TF::EntryDelay, late);
        }
    }
    // A freight train gets ready sooner: 3 minutes when its departure is less than 4
    // minutes away, where a passenger train gets 5 within 6.
    const bool freight = NumberOf(text) >= "30000";
    const int lead = freight ? 3 : 5;
    const int within = freight ? 4 : 6;
    const bool soon = !known || MinutesBetween(sim.run.TimeHHMM, departure) < within;
    c->track->SetText(ST::DepartureText, soon ? AddMinutes(sim.run.TimeHHMM, lead) : departure);
    DrawStationTrackBox(sim, c->index, ColourOf(StateColour::Occupied), 19);
}

void ReverseCommand(Sim& sim, int stationTrack) {
    auto c = CommandOn(sim, stationTrack);
    if (!c || !c->Occupied() || !c->HasMark() || c->record == nullptr) return;
    if ((c->SectionFlags() & kLockedInRoute) != 0 ||
        sim.run.SimClock < c->track->Get(ST::EntryTime) + 350) {
        ShowMessage(sim, "VYČKEJTE ZASTAVENÍ VLAKU."_w);
        return;
    }
    if (TextAt(c->text, tt::kState2) == 'O') {
        ShowMessage(sim, std::string("VLAK "_w) + PlainNumber(c->text) +
                             std::string(" NEMÁ PŘIVĚŠENOU LOKOMOTIVU"_w));
        return;
    }
    ReverseTrain(sim, c->train, false, false);
    std::string text = c->record->Text(TF::Text);
    if (TextAt(text, tt::kState) == 'T') {
        // A train ready to leave needs time for the crew to change ends.
        const bool unit = IsUnitTrain(text);
        const int h = unit ? 6 : 3;
        c->track->SetText(ST::DepartureText, AddMinutes(sim.run.TimeHHMM, h));
        PutTextAt(text, tt::kState, 'F');
        PutTextAt(text, tt::kState2, unit ? 'Z' : '3');
        c->record->SetText(TF::Text, text);
        if (unit) {
            DrawStationTrackBox(sim, c->index, 0, 19);
        } else {
            DrawStationTrackBox(sim, c->index, ColourOf(StateColour::Occupied), 9);
        }
    }
    TrainInfoLine(sim, c->train, c->SectionIndex(), c->index, false);
    DecideStartsAgain(sim, *c->track);
}

void ChangeTrain(Sim& sim, int stationTrack, bool showRefusals) {
    auto c = CommandOn(sim, stationTrack);
    if (!c || !c->Occupied() || (c->SectionFlags() & kSectionTrainRoute) != 0 || !c->HasMark() ||
        c->record == nullptr) {
        return;
    }
    const std::string source = TextPart(c->text, tt::kLocoSource, tt::kLocoSource + 4);
    const std::string n =
        source[4] != ' ' ? source : TextPart(c->text, tt::kContinuation, tt::kContinuation + 4);
    const bool changes = IsLocomotiveTrip(c->text) &&
                         (LastItineraryStation(c->text) == c->Station() || sim.random.Draw(11) > 5);
    const int units = static_cast<int>(c->record->Get(TF::TractionUnits));
    // "@" becomes an item of seven characters, and a second engine stands beside it.
    const std::size_t grows = kOccupancyItemLength - 1 + (units > 1 ? kOccupancyItemLength : 0);
    if (!changes || c->marks->Length() + grows > kOccupancyTextLength) {
        Refuse(
            sim, showRefusals,
            std::string("U VLAKU "_w) + PlainNumber(c->text) + std::string(" NENÍ ZMĚNA MOŽNÁ."_w));
        return;
    }
    if (units > 1) {
        DetachLocomotive(sim, stationTrack, true, false);
        c->marks = ParseOccupancy(c->track->Text(ST::Marks));
        if (!c->HasMark()) return;
    }
    ScoreLeavingTrain(sim, c->train);
    c->marks->Replace(*c->marks->Train(), LocomotiveItem(n[4] != ' ' ? n : "?????"));
    StoreMarks(*c);
    const std::vector<int> signals = SignalsAtSection(sim, c->SectionCode());
    for (const int s : signals) {
        if (AspectOf(sim, s) == ColourOf(StateColour::TrainProceed)) RevokeTrainRoute(sim, s);
    }
    c->track->Set(ST::Train, 0);
    DrawStationTrackBox(sim, c->index, ColourOf(StateColour::Occupied), 0);
    DrawTrackSection(sim, c->SectionIndex(), StateColour::Occupied);
    for (const int s : signals) {
        if (AspectOf(sim, s) == ColourOf(StateColour::ShuntProceed)) AnnounceShuntRoute(sim, s);
    }
    DropTrainEvent(sim, c->train);
    ClearTrainSlot(sim, c->train);
}

void DetachBanker(Sim& sim, int stationTrack, bool showRefusals) {
    auto c = CommandOn(sim, stationTrack);
    if (!c || !c->Occupied() || !c->HasMark() || c->record == nullptr) return;
    if (TextAt(c->text, tt::kBanking) != '0') {
        Refuse(sim, showRefusals,
               std::string("U VLAKU "_w) + PlainNumber(c->text) +
                   std::string(" NENÍ MOŽNO ODVĚSIT POSTRK."_w));
        return;
    }
    const std::vector<int> signals = SignalsAtSection(sim, c->SectionCode());
    const bool proceed = std::any_of(signals.begin(), signals.end(), [&](int s) {
        return AspectOf(sim, s) == ColourOf(StateColour::TrainProceed);
    });
    if (proceed) {
        Refuse(sim, showRefusals, "NEJPRVE ZRUŠTE ODJEZDOVOU CESTU!"_w);
        return;
    }
    const auto standsFrom = c->track->Get(ST::EntryTime) + c->track->Get(ST::RunInTime) + 200;
    if (!signals.empty() && sim.run.SimClock < standsFrom) {
        Refuse(sim, showRefusals, "VYČKEJTE ZASTAVENÍ VLAKU."_w);
        return;
    }
    // The banking engine stands at the rear of the train.
    OccupancyText marks = *c->marks;
    if (!InsertBeside(marks, LocomotiveItem("?????"), TextAt(c->text, tt::kDirection) != 'S')) {
        Refuse(sim, showRefusals, "PŘÍKAZ NESPLNĚN"_w);
        return;
    }
    PutTextPart(c->text, tt::kLength,
                TwoCharacterField(std::max(TwoCharacterNumberAt(c->text, tt::kLength) - 2, 0)));
    PutTextAt(c->text, tt::kState, 'F');
    // A train without its own locomotive stays without one: the banking engine was not it.
    if (TextAt(c->text, tt::kState2) != 'O') PutTextAt(c->text, tt::kState2, '2');
    PutTextAt(c->text, tt::kBanking, ' ');
    StoreText(*c);
    c->track->SetText(ST::DepartureText, AddMinutes(sim.run.TimeHHMM, 2));
    DrawStationTrackBox(sim, c->index, 4, ColourOf(StateColour::Free));
    c->marks = marks;
    StoreMarks(*c);
    for (const int s : signals) {
        if (AspectOf(sim, s) == ColourOf(StateColour::ShuntProceed)) AnnounceShuntRoute(sim, s);
    }
}

}  // namespace kelvor
