#include "traffic/station_stops.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdint>
#include <string>

#include "base/diary.h"
#include "base/element_state.h"
#include "base/object_code.h"
#include "base/sim.h"
#include "base/sound.h"
#include "base/text.h"
#include "display/diagram.h"
#include "display/display_state.h"
#include "display/messages.h"
#include "interlocking/route_tables.h"
#include "layout/link_completion.h"
#include "layout/topology_reader.h"
#include "layout/track_model.h"
#include "traffic/route_announcements.h"
#include "traffic/start_of_traffic.h"
#include "traffic/time_arithmetic.h"
#include "traffic/timetable.h"
#include "traffic/timetable_file.h"
#include "traffic/timetable_text.h"
#include "traffic/traffic_state.h"
#include "traffic/train_placement.h"
#include "trains/route_start.h"
#include "trains/score.h"
#include "trains/shunting.h"
#include "trains/station_stops.h"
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

// TrackSection flags that the arrival of a train into its route leaves on the end section.
constexpr std::uint16_t kSectionArrived = kSectionTrainRoute | kSectionShuntInPost;

// The clock time from which the missing-route check runs (a start of a run gives the
// dispatcher these first five minutes).
constexpr std::int32_t kNoRouteCheckFrom = 3650;
// A departure later than this beyond a train's delay is no delay but a later trip.
constexpr int kDelayHorizon = 180;

constexpr int kOccupied = 12;

// The positions of a train text that a continuation takes from its own timetable line;
// the others (6, 11, 16, 22, 24, 27, 28, 29) stay with the train.
constexpr std::string_view kContinuationMask = "1111101111011110111110101100011111111111111";

int Int(std::int64_t v) {
    return static_cast<int>(v);
}

bool Lower(char c) {
    return std::islower(static_cast<unsigned char>(c)) != 0;
}

char Upper(char c) {
    return static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
}

bool Blank(std::string_view text) {
    return text.find_first_not_of(' ') == std::string_view::npos;
}

// The train text, at least its 43 timetable positions long, so that any of them may be
// written.
std::string TextOf(const TrainRecord& r) {
    std::string text = r.Text(TF::Text);
    if (text.size() < 43) text.resize(43, ' ');
    return text;
}

std::string_view CellsOf(std::string_view text) {
    return text.size() >= tt::kItinerary ? text.substr(tt::kItinerary - 1) : std::string_view();
}

std::string TimeOf(std::string_view text) {
    return TextPart(text, tt::kTime, 10);
}

std::string NumberOf(std::string_view text) {
    return TextPart(text, tt::kNumber, 5);
}

// The number as messages show it.
std::string Shown(std::string_view text) {
    return Trim(NumberOf(text));
}

char FirstItineraryStation(std::string_view text) {
    const std::string_view cells = CellsOf(text);
    return cells.empty() ? ' ' : cells.front();
}

std::string Arrival(std::string_view text, char station) {
    return TimeAtStation(TimeOf(text), CellsOf(text), station, StationTime::Arrival);
}

std::string Departure(std::string_view text, char station) {
    return TimeAtStation(TimeOf(text), CellsOf(text), station, StationTime::Departure);
}

int PenaltyWeight(std::string_view text) {
    return CategoryEntry(TrainCategoryOf(text)).penaltyWeight;
}

// The track's name as messages give it: without the station letter.
std::string TrackLabel(const StationTrack& s) {
    const std::string name = s.Text(ST::Name);
    return name.size() > 1 ? name.substr(1) : std::string();
}

std::string StationName(const Sim& sim, char letter) {
    const Station* s = sim.track.FindStation(letter);
    return s == nullptr ? std::string() : TrimRight(s->Text(Station::Field::ShortName));
}

bool StationFlag(const Sim& sim, char letter, std::uint8_t flag) {
    const Station* s = sim.track.FindStation(letter);
    return s != nullptr && (s->Get(Station::Field::Flags) & flag) != 0;
}

bool Occupied(const TrackSection* e) {
    return e != nullptr && e->Get(TS::Colour) == kOccupied;
}

// The train that the station track records, nullptr when none.
TrainRecord* TrainOn(Sim& sim, const StationTrack& s) {
    TrainRecord* r = FindTrain(sim, Int(s.Get(ST::Train)));
    return r == nullptr || SlotFree(*r) ? nullptr : r;
}

bool Placing(const Sim& sim) {
    return sim.traffic.placingSituation;
}

bool Loading(const Sim& sim) {
    return sim.timetable.loading;
}

// The trains at the cleared signals in front of the track decide their start again: the
// train that has just come to a stand there is another than the one decided for.
void RestartSignalsAt(Sim& sim, int track) {
    const auto count = Int(sim.track.signals.Count());
    for (int i = 1; i <= count; ++i) {
        const Signal& s = sim.track.signals[i];
        if (FirstLinkInDirection(s) != 5000 + track || s.Get(SG::RouteRef) <= 0 ||
            s.Get(SG::Aspect) != ColourOf(StateColour::TrainProceed)) {
            continue;
        }
        const int g = Int(s.Get(SG::RouteRef) % 1000);
        if (g < 1 || g > kTrainRouteSlots) continue;
        RouteSlot& slot = RouteSlotAt(sim, 'V', g);
        if (SlotFree(slot) || slot.trainState != 2) continue;
        slot.trainState = 0;
        StartOverRoute(sim, i);
    }
}

// Minutes late at the arrival at the station, 0 when the timetable has no time for it.
int LateAtArrival(std::string_view text, char station, std::string_view now) {
    const std::string a = Arrival(text, station);
    return a.empty() ? 0 : MinutesBetween(a, now);
}

// A shunting group's length as the two characters of a train text ("A5" = 105), so that
// the item keeps its seven characters.
std::string GroupLength(int length) {
    return LengthText(std::max(length, 0));
}

// `item` put beside the train's mark "@" of an occupancy text: after it for a train of
// direction "S", before it otherwise. At the end when the text has no mark.
void InsertAtMark(std::string& marks, std::string_view item, char direction) {
    const std::size_t at = marks.find('@');
    if (at == std::string::npos) {
        marks += item;
    } else {
        marks.insert(direction == 'S' ? at + 1 : at, item);
    }
}

// A train that came with a second locomotive is told in a notice and, for a minute, in the
// train information box, its text broken between words into the box's rows.
void TellDoubleHeading(Sim& sim, const std::string& text) {
    PostNotice(sim, text);
    constexpr std::size_t kRowWidth = 20;
    constexpr int kRows = 7;
    FrameInfoBox(sim);
    int row = 0;
    std::string line;
    const auto flush = [&] {
        if (!line.empty() && row < kRows) InfoBoxText(sim, 192, 10 * row++ + 4, 3, line);
        line.clear();
    };
    std::size_t at = 0;
    while (at < text.size()) {
        const std::size_t space = std::min(text.find(' ', at), text.size());
        const std::string word = text.substr(at, space - at);
        if (!line.empty() && line.size() + 1 + word.size() > kRowWidth) flush();
        line += line.empty() ? word : " " + word;
        at = space + 1;
    }
    flush();
    sim.display.infoBoxClearTime = sim.run.SimClock + 600;
}

}  // namespace

// ---------------------------------------------------------------------------------------
// Arrival

void ArrivalStep(Sim& sim) {
    const auto count = Int(sim.track.stationTracks.Count());
    const std::int32_t clock = sim.run.SimClock;
    for (int i = 1; i <= count; ++i) {
        StationTrack& s = sim.track.stationTracks[i];
        TrackSection* e = sim.track.EndSectionOf(s);
        if (e == nullptr) continue;
        const auto flags = static_cast<std::uint16_t>(e->Get(TS::Flags));
        const std::int64_t stood = s.Get(ST::EntryTime) + s.Get(ST::RunInTime);
        // The track records its train from the announcement of its route on; the train
        // has come only once it has run in (its entry time is set).
        const bool arriving = Occupied(e) && s.Get(ST::Train) != 0 && s.Get(ST::EntryTime) != 0 &&
                              (flags & kSectionTrainRoute) != 0 && (flags & kSectionKeptSet) == 0 &&
                              Blank(s.Text(ST::ArrivalText));
        if (arriving && stood + 200 < clock) {
            const char st = StationLetterOf(s);
            const int train = Int(s.Get(ST::Train));
            s.SetText(ST::ArrivalText, sim.run.TimeHHMM);
            s.Set(ST::OccupiedLength, e->Get(TS::Length));
            const std::string text = TrainTextOf(sim, train);
            const bool stopping = (s.Get(ST::Flags) & kTrackStopping) != 0;
            if (stopping && TextAt(text, tt::kCheckStation) == st &&
                Int(e->Get(TS::Length)) - 1 < TrainLength(sim, train)) {
                EmergencyShortening(sim, i, false);
            }
            int second = 0;
            if (stopping && TextAt(text, tt::kEnd) == st) second = LocomotiveChange(sim, i);
            ArrivalDispatch(sim, i, false);
            s.Set(ST::EntryTime, s.Get(ST::EntryTime) + 200);
            if (StationTrack* t = sim.track.stationTracks.Find(second)) {
                t->SetText(ST::DepartureText, s.Text(ST::DepartureText));
                DrawStationTrackBox(sim, second, kOccupied, kOccupied);
                DrawStationTrackBox(sim, i, kOccupied, kOccupied);
            }
            RestartSignalsAt(sim, i);
        }
        // Long after the stand the end section is no longer held for the route that
        // brought the train; once, while it still is, and never below an empty track.
        const auto now = static_cast<std::uint16_t>(e->Get(TS::Flags));
        if (s.Get(ST::EntryTime) != 0 && s.Get(ST::Train) != 0 && Occupied(e) &&
            (now & kSectionTrainRoute) != 0 && (now & kSectionKeptSet) == 0 &&
            s.Get(ST::EntryTime) + s.Get(ST::RunInTime) + 2000 < clock) {
            e->Set(TS::Flags, now & ~kSectionArrived);
            s.Set(ST::OccupiedLength, std::max<std::int64_t>(s.Get(ST::OccupiedLength) - 2, 0));
        }
    }
}

ExitSignal ExitSignalInfo(const Sim& sim, int track) {
    ExitSignal out;
    const auto count = Int(sim.track.signals.Count());
    for (int i = 1; i <= count; ++i) {
        const Signal& s = sim.track.signals[i];
        if (FirstLinkInDirection(s) != 5000 + track ||
            s.Get(SG::Aspect) != ColourOf(StateColour::TrainProceed)) {
            continue;
        }
        out.found = true;
        // The signal records the track its route ends on; that is the track in front of the
        // signal at the route's far end.
        const int end = Int(s.Get(SG::RouteEnd));
        if (KindOf(end) == CodeKind::kStationTrack) {
            if (const StationTrack* t = sim.track.stationTracks.Find(IndexOf(end))) {
                out.endStation = StationLetterOf(*t);
                const auto both = kTrackPlatform | kTrackStopping;
                out.endPlatform = (t->Get(ST::Flags) & both) == both;
            }
        } else if (KindOf(end) == CodeKind::kLineTrack) {
            out.endOnLine = true;
        }
        return out;
    }
    return out;
}

void ArrivalDispatch(Sim& sim, int track, bool firstStation) {
    StationTrack* s = sim.track.stationTracks.Find(track);
    if (s == nullptr) return;
    TrainRecord* r = TrainOn(sim, *s);
    if (r == nullptr) return;
    const char st = StationLetterOf(*s);
    if (r->Char(TF::LastStation) != st) r->Set(TF::PositionCode, 5000 + track);
    const TrackSection* e = sim.track.EndSectionOf(*s);
    s->Set(ST::ExitSpeed,
           e == nullptr ? 50 : SectionSpeed(static_cast<std::uint16_t>(e->Get(TS::Flags))));

    const std::string text = r->Text(TF::Text);
    const auto flags = s->Get(ST::Flags);
    const bool low = NumberOf(text) < "40000";
    const bool platform = (flags & kTrackPlatform) != 0;
    const bool stopping = (flags & kTrackStopping) != 0;
    const bool mn = TextPart(text, tt::kKind, 15).find("Mn") != std::string::npos && stopping;
    const ExitSignal x = ExitSignalInfo(sim, track);
    const bool away = x.found && !x.endOnLine;
    const bool need =
        low ? platform || (mn && (x.endOnLine || !x.found)) : mn && (x.endOnLine || !x.found);
    const std::string letters = s->Text(ST::DirectionLetters);
    const char d1 = TextAt(letters, 1);
    const char d2 = TextAt(letters, 2);
    const bool here = r->Char(TF::LastStation) == st && (d1 == d2 || st == d1 || st == d2);
    const bool bank = Upper(TextAt(text, tt::kBanking)) == st;
    const bool ends =
        TextAt(text, tt::kEnd) == st ||
        (TextAt(text, tt::kEntry) == ' ' && FirstItineraryStation(text) == st && firstStation);

    BankerStepAt(sim, track);
    r = TrainOn(sim, *s);
    if (r == nullptr || (r->Get(TF::Flags) & kTrainStopOver) != 0) return;
    if (stopping && need && !x.endPlatform) {
        StopAtStation(sim, track);
        return;
    }
    if (stopping && !here && ends && (!x.found || x.endStation != st)) {
        StopAtStation(sim, track);
        return;
    }
    const bool passes = (!here || need || !ends) && (!bank || away) && (!mn || !here || away) &&
                        (!(stopping && bank) || x.found) && (!(stopping && low) || away);
    if (!passes) StopAtStation(sim, track);
}

void PlacedTrainStand(Sim& sim, int track) {
    StationTrack* s = sim.track.stationTracks.Find(track);
    if (s == nullptr || TrainOn(sim, *s) == nullptr) return;
    DrawStationTrackBox(sim, track, kOccupied, 0);
    const bool placing = sim.traffic.placingSituation;
    sim.traffic.placingSituation = true;
    ArrivalDispatch(sim, track, true);
    sim.traffic.placingSituation = placing;
    // A train that has no stop here waits for the time at which its timetable has it pass.
    const TrainRecord* r = TrainOn(sim, *s);
    if (r == nullptr) return;
    const std::string text = r->Text(TF::Text);
    if (TextAt(text, tt::kState) == ' ' && !IsClockTime(s->Text(ST::DepartureText))) {
        const std::string p = Departure(text, StationLetterOf(*s));
        s->SetText(ST::DepartureText, p.empty() ? sim.run.TimeHHMM : p);
    }
}

// ---------------------------------------------------------------------------------------
// The stop

void StopAtStation(Sim& sim, int track) {
    StationTrack* s = sim.track.stationTracks.Find(track);
    if (s == nullptr) return;
    TrainRecord* r = TrainOn(sim, *s);
    if (r == nullptr) return;
    const int train = Int(s->Get(ST::Train));
    std::string text = TextOf(*r);
    if (TextAt(text, tt::kState2) == 'F') return;
    const char st = StationLetterOf(*s);
    const std::string now = sim.run.TimeHHMM;
    const std::string number = NumberOf(text);

    int d = DwellOfText(text, st);
    int m = MinimumDwell(d, TextAt(text, tt::kCrewMark), number);
    // A train that starts here stands until its time; a train without a time has none to
    // wait for.
    if (TextAt(text, tt::kEntry) == ' ' && FirstItineraryStation(text) == st &&
        IsClockTime(TimeOf(text))) {
        const int k = MinutesBetween(TimeOf(text), now);
        if (k < 0) d = -k;
    }
    r->SetChar(TF::LastStation, st);
    if (Loading(sim)) m = 1;

    int k = 0;
    if (const std::string a = Arrival(text, st); !a.empty()) {
        k = MinutesBetween(a, now);
        if (!Placing(sim)) r->Set(TF::Delay, k);
    }
    std::string p = Departure(text, st);
    if (p.empty()) p = now;
    if (k >= 1) {
        // A late train keeps its shortest stand, and never leaves before its time.
        const std::string q = AddMinutes(now, m);
        s->SetText(ST::DepartureText, MinutesBetween(p, q) >= 1 ? q : p);
    } else {
        s->SetText(ST::DepartureText, p);
    }

    if (d != 0 && !Loading(sim) && TextAt(text, tt::kNeedsPlatform) == 'T') {
        const int w = PenaltyWeight(text);
        const std::string n = Shown(text);
        const std::string points = PenaltyText(2 * w);
        const std::string name = StationName(sim, st);
        if ((s->Get(ST::Flags) & kTrackPlatform) == 0 &&
            !StationFlag(sim, st, kStationNoPlatform)) {
            PenaliseTrain(sim, train, 2 * w,
                          "VL." + n + std::string(" VJEL NA KOLEJ BEZ NÁSTUPIŠTĚ."_w),
                          "VL." + n + " VJEL VE ST." + name + " NA KOLEJ BEZ NASTUPISTE." + points);
        }
        if (PlatformBlocked(sim, track)) {
            PenaliseTrain(sim, train, 2 * w, "VL." + n + std::string(" NEMÁ VOLNÉ NÁSTUPIŠTĚ."_w),
                          "VE ST." + name + " OBSAZENE NASTUPISTE U VL." + n + "." + points);
        }
    }

    const char banking = TextAt(text, tt::kBanking);
    const char crew = TextAt(text, tt::kCrewMark);
    const bool endsHere = TextAt(text, tt::kEnd) == st;
    bool done = TextAt(text, tt::kState2) == ' ' && d != 0;
    if (!done) {
        done = (banking == st && r->Get(TF::TractionUnits) < 2) || (endsHere && crew == 'o') ||
               Upper(banking) == st;
    }
    if (done) {
        PutTextAt(text, tt::kState2, 'Z');
        PutTextAt(text, tt::kState, 'F');
        r->Set(TF::Flags, r->Get(TF::Flags) | kTrainStopOver);
        r->Set(TF::StopState, r->Get(TF::StopState) | kStopHandled);
        const bool untimed = TimeOf(text) == "9999";
        if (Lower(banking) || (Trim(TextPart(text, tt::kKind, 14)) == "Mn" && untimed) ||
            (crew == 'o' && untimed)) {
            s->SetText(ST::DepartureText, AddMinutes(now, d));
        }
        DrawStationTrackBox(sim, track, kOccupied, 19);
    }
    r->SetText(TF::Text, text);
    // The arrival sets the delay that the train's item shows.
    RefreshTrainEvent(sim, train);
    if (endsHere) {
        TerminusArrival(sim, track, 'A');
        const std::string after = TrainTextOf(sim, Int(s->Get(ST::Train)));
        DrawStationTrackBox(sim, track, kOccupied, TextAt(after, tt::kState) == 'T' ? 0 : 19);
    }
    RestartSignalsAt(sim, track);
}

// ---------------------------------------------------------------------------------------
// The end station

void TerminusArrival(Sim& sim, int track, char mode) {
    if (mode != 'A') return;
    StationTrack* s = sim.track.stationTracks.Find(track);
    if (s == nullptr) return;
    TrainRecord* r = TrainOn(sim, *s);
    if (r == nullptr) return;
    const int train = Int(s->Get(ST::Train));
    const char st = StationLetterOf(*s);
    const bool placing = Placing(sim);

    std::string text = TextOf(*r);
    if (TextAt(text, tt::kEnd) == st && TextAt(text, tt::kCheckStation) == st &&
        TextAt(text, tt::kBanking) == '1') {
        // The banking engine has done its work: it is uncoupled and stays behind the train.
        PutTextAt(text, tt::kBanking, '0');
        r->SetText(TF::Text, text);
        if (sim.ask.DetachBanker != nullptr) {
            sim.ask.DetachBanker(sim, track, false);
            text = TextOf(*r);
        }
    }
    std::string marks = s->Text(ST::Marks);
    if (marks.find('@') == std::string::npos || Blank(s->Text(ST::ArrivalText))) return;

    std::string h = text.substr(0, 43);
    const bool turned = StationFlag(sim, TextAt(h, tt::kCheckStation), kStationFlagAt);
    const bool keep = TextAt(h, 35) == ' ' && (TextAt(h, tt::kNoHalts) == '2' || turned);
    if (TextAt(h, tt::kTurn) != ' ' && TextAt(h, tt::kTurn) != TextAt(h, tt::kDirection) &&
        TextAt(h, 35) == ' ' &&
        ((TextAt(h, 6) != ' ' && TextAt(h, tt::kNoHalts) == '2') || turned)) {
        sim.ask.ReverseTrain(sim, train, false, true);
        h = TextOf(*r).substr(0, 43);
    }

    PutTextAt(h, tt::kEntry, TextAt(h, tt::kEnd));
    PutTextAt(h, tt::kEnd, ' ');
    std::string c = TextPart(h, tt::kContinuation, 43);
    const std::string o = TextPart(h, tt::kLocoSource, 35);
    const bool doubleHeading = !Blank(c) && TextAt(h, tt::kCheckStation) != TextAt(h, tt::kEntry) &&
                               !Blank(o) && o != "?????" && o != c && !LocomotiveInUse(sim, c) &&
                               LocomotiveIsFree(sim, c, st);
    const std::string own = NumberOf(h);
    if (TrimLeft(own).rfind('7', 0) != 0) h.replace(tt::kLocoSource - 1, 5, "     ");

    const std::string kind = Trim(TextPart(h, tt::kKind, 14));
    const char direction = TextAt(h, tt::kDirection);
    const char turn = TextAt(h, tt::kTurn);
    const bool stays = (!kind.empty() && kind.front() == 'M') || kind == "Lv" ||
                       (TextAt(h, 35) == ' ' && TextAt(h, tt::kBanking) == '1');
    const int late = LateAtArrival(
        text, st,
        IsClockTime(s->Text(ST::ArrivalText)) ? s->Text(ST::ArrivalText) : sim.run.TimeHHMM);
    // The train that ends here is judged and booked once, under the number it arrived
    // with; its continuation starts an account of its own.
    const auto close = [&] {
        if (placing) return;
        DelayIncreaseCheck(sim, train, late);
        ScoreLeavingTrain(sim, train);
    };
    const auto continueOrOwn = [&] {
        if (!Blank(c)) {
            ContinueAs(sim, h, train);
        } else {
            c = own;
        }
        MarkPassed(sim, train, st);
    };

    if (!stays && turn != ' ' && (turn != direction || !Blank(o))) {
        // The locomotive leaves the train here.
        close();
        continueOrOwn();
        if (!keep && !placing) {
            // The locomotive waits for the train it came with, under the number that
            // train now has, or for the train whose locomotive it is.
            InsertAtMark(marks, "*=" + (Blank(o) ? c : o), direction);
            r->Set(TF::TractionUnits, 0);
            const int length = Int(TextToNumber(TextPart(h, tt::kLength, 26)));
            h.replace(tt::kLength - 1, 2, LengthText(std::max(length - 2, 0)));
            if (doubleHeading) {
                InsertAtMark(marks, "*=" + c, direction);
                TellDoubleHeading(sim, "DO ST." + StationName(sim, st) + " NA KOL." +
                                           TrackLabel(*s) +
                                           std::string(" DOJEL VLAK S PŘÍPŘEŽÍ."_w));
            }
        }
        // The direction after the change, as the text reads now: a continuation brings
        // its own direction and, mostly, no turn of its own, which must not blank it.
        if (TextAt(h, tt::kTurn) != ' ' && TextAt(h, tt::kTurn) != TextAt(h, tt::kDirection)) {
            PutTextAt(h, tt::kDirection, TextAt(h, tt::kTurn));
            PutTextAt(h, tt::kTurn, ' ');
        }
        PutTextAt(h, tt::kState, 'F');
        if (!keep && !placing) PutTextAt(h, tt::kState2, 'O');
        if (placing && (LocomotiveInUse(sim, c) || !LocomotiveIsFree(sim, c, st)))
            PutTextAt(h, tt::kState2, 'O');
    } else {
        // The train stays as it is, its locomotive with it.
        PutTextAt(h, tt::kState, 'F');
        if (turn != ' ') {
            PutTextAt(h, tt::kDirection, turn);
            PutTextAt(h, tt::kTurn, ' ');
        }
        if (kind == "Lv") {
            if (!placing) ScoreLeavingTrain(sim, train);
            continueOrOwn();
            PutTextAt(h, tt::kState, 'T');  // a light engine is ready at once
        } else {
            close();
            continueOrOwn();
        }
    }

    s->SetText(ST::Marks, marks);
    if (TextAt(h, 27) == '<') {
        const std::string written = TextPart(h, tt::kKind, 15);
        h.replace(tt::kKind - 1, 4, written.front() == 'M' ? "MSv " : "Sv  ");
        PutTextAt(h, 27, ' ');
    }
    std::string full = TextOf(*r);
    full.replace(0, 43, h);
    r->SetText(TF::Text, full);
    RefreshTrainEvent(sim, train);
    const auto count = Int(sim.track.signals.Count());
    for (int i = 1; i <= count; ++i) {
        const Signal& g = sim.track.signals[i];
        if (FirstLinkInDirection(g) == 5000 + track &&
            g.Get(SG::Aspect) == ColourOf(StateColour::TrainProceed)) {
            RevokeTrainRoute(sim, 1000 + i);
            AnnounceTrainRoute(sim, 1000 + i);
        }
    }

    if (Trim(NumberOf(h)) == "POSUN" && TextAt(h, tt::kCheckStation) == st) {
        // A shunting movement that has reached its track becomes a shunting group there:
        // its engine at the end of its direction, ready after a time that grows with its
        // length.
        const int length = Int(TextToNumber(TextPart(h, tt::kLength, 26)));
        const std::string group =
            std::string("+=") + TextAt(h, tt::kDirection) + "__" + GroupLength(length - 2);
        const std::size_t at = marks.find('@');
        if (at != std::string::npos) marks.replace(at, 1, group);
        const int e = s->Link(2);
        for (int i = 1; i <= count; ++i) {
            const Signal& g = sim.track.signals[i];
            if (SecondLinkInDirection(g) == e &&
                g.Get(SG::Aspect) == ColourOf(StateColour::TrainProceed)) {
                RevokeTrainRoute(sim, 1000 + i);
            }
        }
        const int t = length * 100 / 360 + 10;
        s->SetText(ST::DepartureText, AddMinutes(s->Text(ST::ArrivalText), t));
        s->Set(ST::ReadyTime, sim.run.SimClock + t * 600);
        s->Set(ST::Train, 0);
        ClearTrainSlot(sim, train);
        if (KindOf(e) == CodeKind::kTrackSection) DrawTrackSection(sim, IndexOf(e), kOccupied);
    }
    s->SetText(ST::Marks, marks);
    for (int i = 1; i <= count; ++i) {
        const Signal& g = sim.track.signals[i];
        if (FirstLinkInDirection(g) == 5000 + track &&
            g.Get(SG::Aspect) == ColourOf(StateColour::ShuntProceed)) {
            AnnounceShuntRoute(sim, 1000 + i);
            break;
        }
    }
}

void ContinueAs(Sim& sim, std::string& head, int train) {
    TrainRecord* r = FindTrain(sim, train);
    if (r == nullptr || SlotFree(*r)) return;
    if (head.size() < 43) head.resize(43, ' ');
    const std::string c = TextPart(head, tt::kContinuation, 43);
    // The delay that the train gained in the area was judged at its end station; the
    // continuation counts from the delay it takes on.
    const auto delay = r->Get(TF::Delay);
    if (!Placing(sim) && delay != kUnknownDelay) r->Set(TF::EntryDelay, delay);

    const std::string line = FindContinuationLine(sim, c);
    if (!line.empty()) {
        std::string merged = line;
        if (merged.size() < kTimetableTextWidth) merged.resize(kTimetableTextWidth, ' ');
        for (std::size_t i = 0; i < kContinuationMask.size(); ++i) {
            if (kContinuationMask[i] == '0') merged[i] = head[i];
        }
        if (merged[tt::kEntry - 1] == ' ') {
            const std::string itinerary = Trim(std::string_view(merged).substr(43));
            if (!itinerary.empty()) merged[tt::kEntry - 1] = itinerary.front();
        }
        const std::string compressed = CompressItinerary(merged);
        r->SetText(TF::Text, compressed);
        head = compressed.substr(0, 43);
    } else {
        head.replace(0, 5, c);
        head.replace(tt::kContinuation - 1, 5, "     ");
        std::string full = TextOf(*r);
        full.replace(0, 43, head);
        r->SetText(TF::Text, full);
        RefreshTrainEvent(sim, train);
    }
    // The points of the train that ended were booked with it: the continuation brings the
    // bonus of its own category.
    r->Set(TF::Points, CategoryEntry(TrainCategoryOf(head)).bonus);
}

void MarkPassed(Sim& sim, int train, char station) {
    TrainRecord* r = FindTrain(sim, train);
    if (r == nullptr || SlotFree(*r)) return;
    std::string text = r->Text(TF::Text);
    const int p = FindItineraryStation(station, CellsOf(text));
    if (p == 0) return;
    for (int q = 1; q < p; q += 3)
        text[static_cast<std::size_t>(tt::kItinerary - 2 + q)] = 'Z';
    r->SetText(TF::Text, text);
}

bool LocomotiveInUse(const Sim& sim, std::string_view number) {
    if (number.size() != 5 || Blank(number)) return false;
    for (const StationTrack& t : sim.track.stationTracks) {
        if (t.Text(ST::Marks).find(number) != std::string::npos) return true;
    }
    for (const Siding& g : sim.track.sidings) {
        if (g.Text(Siding::Field::Contents).find(number) != std::string::npos) return true;
    }
    for (const TrainRecord& r : sim.trains.table) {
        if (!SlotFree(r) && TextPart(r.Text(TF::Text), tt::kLocoSource, 35) == number) return true;
    }
    return false;
}

bool PlatformBlocked(const Sim& sim, int track) {
    const StationTrack* s = sim.track.stationTracks.Find(track);
    if (s == nullptr) return false;
    const std::string_view text = sim.track.PlatformGroups(StationLetterOf(*s));
    if (text.empty() || (text.front() != 'A' && text.front() != 'B')) return false;
    const std::string own = ZeroPadNumber(track, 2);
    std::string_view rest = text.substr(1);
    while (!rest.empty()) {
        const std::size_t end = std::min(rest.find('@'), rest.size());
        const std::string_view group = rest.substr(0, end);
        rest = end < rest.size() ? rest.substr(end + 1) : std::string_view();
        bool later = false;
        for (std::size_t at = 0; at + 2 <= group.size(); at += 2) {
            const std::string_view place = group.substr(at, 2);
            if (!later) {
                later = place == own;
                continue;
            }
            const StationTrack* u = sim.track.stationTracks.Find(TextToNumber(place));
            const TrackSection* e = u != nullptr ? sim.track.EndSectionOf(*u) : nullptr;
            if (!Occupied(e)) continue;
            const auto occupied = u->Get(ST::OccupiedLength);
            if (occupied > 0 && e->Get(TS::Length) - occupied < 10) return true;
        }
    }
    return false;
}

// ---------------------------------------------------------------------------------------
// Departure

void DepartureCountdown(Sim& sim) {
    const auto count = Int(sim.track.stationTracks.Count());
    struct Step {
        char state;
        int text;
        int background;
    };
    static constexpr std::array<Step, 3> kSteps = {{{'1', 12, 14}, {'2', 4, 8}, {'3', 12, 16}}};
    for (int i = 1; i <= count; ++i) {
        StationTrack& s = sim.track.stationTracks[i];
        TrainRecord* r = TrainOn(sim, s);
        if (r == nullptr) continue;
        // The short tests first: most tracks with a train have no departure to count to.
        // Read in place (a position past the end reads as a space, as in the padded
        // text); copied only when the countdown writes it.
        const std::string_view departure = s.TextView(ST::DepartureText);
        if (!IsClockTime(departure) || !Occupied(sim.track.EndSectionOf(s))) continue;
        const std::string_view stored = r->TextView(TF::Text);
        const char st = StationLetterOf(s);
        // A box drawn in no colour is the stop just handled (0/19): its "F" says so.
        if (TextAt(stored, tt::kState) != 'F' && s.Get(ST::Colour) == 0) continue;
        // A train that waits here for its banking engine does not count down.
        if (TextAt(stored, tt::kBanking) == st && r->Get(TF::TractionUnits) <= 1) continue;
        const char state = TextAt(stored, tt::kState2);
        if (std::string_view(" 123PZ").find(state) == std::string::npos) continue;
        const int c = MinutesBetween(sim.run.TimeHHMM, departure);
        if (s.Get(ST::Colour) == 15) DrawStationTrackBox(sim, i, 0, 19);
        if (c >= 1 && c <= 3) {
            const Step& step = kSteps[static_cast<std::size_t>(c - 1)];
            if (state == step.state && s.Get(ST::Colour2) == step.background) continue;
            std::string text = TextOf(*r);
            PutTextAt(text, tt::kState2, step.state);
            r->SetText(TF::Text, text);
            DrawStationTrackBox(sim, i, step.text, step.background);
        } else if (c == 0) {
            std::string text = TextOf(*r);
            PutTextAt(text, tt::kState2, ' ');
            PutTextAt(text, tt::kState, 'T');
            const bool listed = Lower(TextAt(text, tt::kCrewMark));
            if (listed) PutTextAt(text, tt::kCrewMark, ' ');
            r->SetText(TF::Text, text);
            if (listed) DropTrainEvent(sim, Int(s.Get(ST::Train)));
            DrawStationTrackBox(sim, i, kOccupied, 0);
            if (s.Get(ST::EntryTime) + s.Get(ST::RunInTime) - 200 < sim.run.SimClock)
                s.Set(ST::RunInTime, 200);
        }
    }
}

void StandingDelayStep(Sim& sim) {
    const auto count = Int(sim.track.stationTracks.Count());
    for (int i = 1; i <= count; ++i) {
        const StationTrack& s = sim.track.stationTracks[i];
        if ((s.Get(ST::Flags) & kTrackStopping) == 0 || !Occupied(sim.track.EndSectionOf(s)))
            continue;
        TrainRecord* r = TrainOn(sim, s);
        if (r == nullptr) continue;
        const std::string text = r->Text(TF::Text);
        if (!IsClockTime(TimeOf(text))) continue;
        if (r->Get(TF::Delay) == kUnknownDelay) r->Set(TF::Delay, 0);
        const std::string p = Departure(text, StationLetterOf(s));
        if (p.empty()) continue;
        const int l = MinutesBetween(p, sim.run.TimeHHMM);
        const auto delay = r->Get(TF::Delay);
        if (l >= 1 && delay < l && l - std::max<std::int64_t>(delay, 0) < kDelayHorizon)
            r->Set(TF::Delay, l);
    }
}

void NoRouteCheck(Sim& sim) {
    if (sim.run.SimClock < kNoRouteCheckFrom) return;
    const auto count = Int(sim.track.stationTracks.Count());
    for (int i = 1; i <= count; ++i) {
        StationTrack& s = sim.track.stationTracks[i];
        const TrackSection* e = sim.track.EndSectionOf(s);
        TrainRecord* r = TrainOn(sim, s);
        if (r == nullptr || !Occupied(e)) continue;
        const int train = Int(s.Get(ST::Train));
        const std::string text = TextOf(*r);
        const char st = StationLetterOf(s);
        if ((s.Get(ST::Flags) & kTrackStopping) != 0) {
            if (const std::string p = Departure(text, st); !p.empty()) {
                const int l = MinutesBetween(p, sim.run.TimeHHMM);
                if (l >= 0 && (e->Get(TS::Flags) & kSectionTrainRoute) == 0 && !Placing(sim)) {
                    const auto delay = r->Get(TF::Delay);
                    const auto g = delay < 0 || delay == kUnknownDelay ? 0 : delay;
                    if (l - g < kDelayHorizon) r->Set(TF::Delay, l);
                }
            }
        }
        if ((s.Get(ST::Flags) & kTrackRoutePenalty) != 0) continue;
        const int exit = s.Link(TextAt(text, tt::kDirection) == 'L' ? 1 : 4);
        const Signal* g =
            KindOf(exit) == CodeKind::kSignal ? sim.track.signals.Find(IndexOf(exit)) : nullptr;
        if (g == nullptr || g->Get(SG::Aspect) == ColourOf(StateColour::TrainProceed) ||
            NumberOf(text) >= "30000") {
            continue;
        }
        if (DwellOfText(text, st) != 0 || TextAt(text, tt::kEnd) == st ||
            TextAt(text, tt::kEntry) == st || text.substr(0, 43).find("Sv") != std::string::npos ||
            (s.Get(ST::Flags) & kTrackNoRouteCheck) != 0 || TextAt(text, tt::kNoHalts) == '1' ||
            TextAt(text, tt::kState) != 'T') {
            continue;
        }
        s.Set(ST::Flags, s.Get(ST::Flags) | kTrackRoutePenalty);
        const int w = PenaltyWeight(text);
        const std::string n = Shown(text);
        const std::string signal = g->Text(SG::Name);
        PenaliseTrain(sim, train, w, "VL." + n + std::string(" NEMÁ POSTAVENU JÍZDNÍ CESTU."_w),
                      "ST." + StationName(sim, st) + ",NAV." +
                          (signal.size() > 1 ? signal.substr(1) : std::string()) +
                          " NA STUJ PRO VL." + n + "." + PenaltyText(w));
    }
}

void DepartureDelayUpdate(Sim& sim, int train, char station) {
    TrainRecord* r = FindTrain(sim, train);
    if (r == nullptr || SlotFree(*r)) return;
    const std::string text = r->Text(TF::Text);
    // A train without a time of day has no delay to keep.
    if (TimeOf(text) > "2400" || !IsClockTime(TimeOf(text))) return;
    std::string p = Departure(text, station);
    if (p.empty()) p = sim.run.TimeHHMM;
    const int delay = MinutesBetween(p, sim.run.TimeHHMM);
    r->Set(TF::Delay, delay);
    if (r->Get(TF::EntryDelay) == kUnknownDelay) r->Set(TF::EntryDelay, delay);
    if (r->Get(TF::EntryDelay) < 0) r->Set(TF::EntryDelay, 0);
}

}  // namespace kelvor
