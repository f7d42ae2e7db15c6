#include "traffic/renumber.h"

#include <string>

#include "base/sim.h"
#include "base/text.h"
#include "display/diagram.h"
#include "display/messages.h"
#include "layout/track_model.h"
#include "traffic/station_stops.h"
#include "traffic/steps.h"
#include "traffic/time_arithmetic.h"
#include "traffic/timetable.h"
#include "traffic/timetable_file.h"
#include "trains/score.h"
#include "trains/train_event_items.h"
#include "trains/train_state.h"
#include "trains/train_table.h"

namespace kelvor {

namespace {

namespace tt = train_text;
using ST = StationTrack::Field;
using TF = TrainRecord::Field;

constexpr int kDepartureReminder = 15;
constexpr int kLastReminder = 10;

std::string NumberOf(std::string_view text) {
    return TextPart(text, tt::kNumber, tt::kNumber + 4);
}

std::string ShortNameOf(const Sim& sim, char letter) {
    const Station* s = sim.track.FindStation(letter);
    if (s == nullptr) return std::string(1, letter);
    return Trim(s->Text(Station::Field::ShortName));
}

// Another train of the table (parked sets included) that carries the number with the
// prefix digit.
bool NumberTaken(const Sim& sim, std::string_view number, int prefixDigit, int train) {
    const auto& table = sim.trains.table;
    for (int i = 1; i <= static_cast<int>(table.Count()); ++i) {
        const TrainRecord& r = table[i];
        if (i == train || SlotFree(r)) continue;
        if (NumberOf(r.Text(TF::Text)) == number && r.Get(TF::NumberPrefix) == prefixDigit)
            return true;
    }
    return false;
}

// The departure of the train from the station by its itinerary; empty when it has none.
std::string DepartureOf(std::string_view text, char station) {
    const std::string start = TextPart(text, tt::kTime, tt::kTime + 3);
    const std::string_view cells = text.size() >= static_cast<std::size_t>(tt::kItinerary)
                                       ? text.substr(tt::kItinerary - 1)
                                       : std::string_view();
    return TimeAtStation(start, cells, station, StationTime::Departure);
}

bool IsLetter(char c) {
    return c >= 'A' && c <= 'Z';
}

// The reminders of one track: its occupancy text and its name.
void RemindParkedSets(Sim& sim, std::string_view occupancy, std::string_view name) {
    for (std::size_t at = occupancy.find("#="); at != std::string_view::npos;
         at = occupancy.find("#=", at + 2)) {
        const std::string digits(occupancy.substr(at + 2, 5));
        if (digits.size() < 5 || digits.find_first_not_of("0123456789") != std::string::npos)
            continue;
        const int x = std::stoi(digits);
        TrainRecord* r = FindTrain(sim, x);
        if (r == nullptr || SlotFree(*r)) continue;
        const std::string text = r->Text(TF::Text);
        const char last = r->Char(TF::LastStation);
        const char s = IsLetter(last) ? last : (name.empty() ? ' ' : name[0]);
        if (!IsLetter(s)) continue;
        const std::string departure = DepartureOf(text, s);
        // A train without a departure time there has nothing to be reminded of.
        if (departure.empty()) continue;
        const int g = -MinutesBetween(departure, sim.run.TimeHHMM);
        const auto flags = static_cast<std::uint32_t>(r->Get(TF::Flags));
        if ((flags & kTrainDepartureNoticed) == 0 &&
            (g == kDepartureReminder || g == kLastReminder)) {
            r->Set(TF::Flags, flags | kTrainDepartureNoticed);
            std::string notice = NumberToText(g) + " MIN. DO ODJ.VL." + Trim(NumberOf(text));
            if (IsLetter(last)) notice += " ZE ST." + ShortNameOf(sim, last);
            notice += ". SV NA KOL." + std::string(name.size() > 1 ? name.substr(1) : "");
            PostNotice(sim, notice);
            if (g < 12) ShowMessage(sim, notice);
        } else if ((flags & kTrainDepartureNoticed) != 0 && ((g >= 11 && g <= 14) || g <= 9)) {
            // Cleared between the two reminders, so that the second one can follow.
            r->Set(TF::Flags, flags & ~kTrainDepartureNoticed);
        }
    }
}

}  // namespace

void RenumberTrain(Sim& sim, int prefixDigit, std::string_view number, std::string_view kind,
                   int reference, bool stopsAtHalts) {
    const StationTrack* s = sim.track.stationTracks.Find(reference);
    if (s == nullptr) return;
    const int train = static_cast<int>(s->Get(ST::Train));
    const TrainRecord* r = FindTrain(sim, train);
    if (r == nullptr || SlotFree(*r)) return;
    const std::string text = r->Text(TF::Text);
    const std::string n = PadLeft(number, ' ', 5);
    // Its own number the train may keep with another kind or stops; another train's number
    // with the same prefix it never takes, whatever else changes, or two trains would
    // answer to one number.
    if (NumberTaken(sim, n, prefixDigit, train)) {
        ShowMessage(sim, "DUPLICITNÍ ČÍSLO VLAKU."_w);
        return;
    }
    const char mark =
        TextAt(text, tt::kKind) == 'M' && TextAt(text, tt::kKind + 1) != 'M' ? 'M' : ' ';

    Timetable& timetable = sim.timetable;
    const auto count = static_cast<std::size_t>(timetable.file.LineCount());
    for (const RenumberMode mode : {RenumberMode::Number, RenumberMode::Continuation}) {
        for (std::size_t i = 0; i < count; ++i) {
            std::string line = ReadTimetableLine(timetable, i);
            if (line.empty()) continue;
            const bool found =
                mode == RenumberMode::Number
                    ? TextPart(line, 1, 5) == n
                    : TextPart(line, tt::kContinuation, tt::kContinuation + 4) == n &&
                          TextAt(line, tt::kEntry) != ' ';
            if (!found) continue;
            ApplyRenumber(sim, prefixDigit, n, kind, std::move(line), mode, train, reference,
                          stopsAtHalts, mark);
            return;
        }
    }
    ShowMessage(sim, "ZADANÉ ČÍSLO VLAKU NENÍ V GVD"_w);
}

void ApplyRenumber(Sim& sim, int prefixDigit, std::string_view number, std::string_view kind,
                   std::string line, RenumberMode mode, int train, int stationTrack,
                   bool stopsAtHalts, char mark) {
    StationTrack* s = sim.track.stationTracks.Find(stationTrack);
    TrainRecord* r = FindTrain(sim, train);
    if (s == nullptr || r == nullptr || SlotFree(*r)) return;
    const std::string old = r->Text(TF::Text);
    const char st = StationLetterOf(*s);
    if (line.size() < static_cast<std::size_t>(tt::kItinerary - 1))
        line.resize(tt::kItinerary - 1, ' ');
    char d = TextAt(line, tt::kDirection);
    const char e = TextAt(line, tt::kTurn);
    const char c = TextAt(old, tt::kDirection);
    const char checkMark = TextAt(old, tt::kDirectionCheck);

    // The kind: the new one (with the manipulation mark kept in front), or the old one; the
    // fourth place is the halt mark the dispatcher chose.
    std::string k;
    if (!kind.empty()) {
        k = std::string(kind.substr(0, 4));
        if (mark == 'M' && k[0] != 'M') k = ("M" + k).substr(0, 4);
        k = PadRight(k, ' ', 4);
    } else {
        k = TextPart(old, tt::kKind, tt::kHaltMark);
    }
    k[3] = stopsAtHalts ? 'z' : ' ';
    PutTextPart(line, tt::kKind, k);

    if (mode == RenumberMode::Number) {
        PutTextPart(line, tt::kNumber, PadLeft(number, ' ', 5));
    } else {
        PutTextPart(line, tt::kNumber, TextPart(line, tt::kContinuation, tt::kContinuation + 4));
        // The line continues in the direction it turns to; a line that does not turn keeps
        // its own.
        if (e != ' ') d = e;
    }
    PutTextPart(line, tt::kLength, TextPart(old, tt::kLength, tt::kLength + 1));
    PutTextPart(line, tt::kContinuation, "     ");
    PutTextPart(line, tt::kLocoSource, "     ");
    PutTextAt(line, tt::kEntry, st);
    for (const int p : {36, tt::kTurn, tt::kCrewMark, tt::kEnd})
        PutTextAt(line, p, ' ');

    std::string text = CompressItinerary(line);
    if (d == c) {
        PutTextAt(text, tt::kDirection, d);
        r->SetText(TF::Text, text);
    } else {
        PutTextAt(text, tt::kDirection, c);
        r->SetText(TF::Text, text);
        if (TextAt(text, tt::kKind) == 'M') {
            std::string p = DepartureOf(text, st);
            const std::string departure = s->Text(ST::DepartureText);
            if (p.empty()) p = departure;
            const int m = MinutesBetween(p, departure);
            PutTextAt(text, tt::kDirection, d);
            PutTextAt(text, tt::kState, 'F');
            PutTextAt(text, tt::kState2, 'Z');
            r->SetText(TF::Text, text);
            s->SetText(ST::DepartureText, m < -3 ? p : AddMinutes(departure, 4));
        } else {
            // Turned round as the train's own reversal does, but this is no command of the
            // dispatcher's: it costs nothing.
            sim.ask.ReverseTrain(sim, train, false, true);
            text = r->Text(TF::Text);
            PutTextAt(text, tt::kDirection, d);
            r->SetText(TF::Text, text);
        }
    }
    text = r->Text(TF::Text);
    r->Set(TF::NumberPrefix, prefixDigit);
    if (checkMark == '!') {
        PutTextAt(text, tt::kDirectionCheck, '!');
        r->SetText(TF::Text, text);
    }
    RefreshTrainEvent(sim, train);
    r->Set(TF::EntryDelay, r->Get(TF::Delay));

    DrawStationTrackBox(sim, stationTrack, 0, 19);
    if (TextAt(r->Text(TF::Text), tt::kState) == 'F') return;
    ArrivalDispatch(sim, stationTrack, false);
    StopAtStation(sim, stationTrack);
}

void SetNoticeStep(Sim& sim) {
    // A parked set keeps its track's section red, so the section's colour cannot tell
    // whether anything else stands there: a track on which a train stands besides its sets
    // gives no reminders (the dispatcher is busy with that train there), a siding always
    // does.
    for (const StationTrack& k : sim.track.stationTracks) {
        if (k.Get(ST::Train) != 0) continue;
        RemindParkedSets(sim, k.Text(ST::Marks), TrimRight(k.Text(ST::Name)));
    }
    for (const Siding& k : sim.track.sidings) {
        RemindParkedSets(sim, k.Text(Siding::Field::Contents),
                         TrimRight(k.Text(Siding::Field::Name)));
    }
}

}  // namespace kelvor
