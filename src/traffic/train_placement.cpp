/*
 * Answers questions about trains from the track model, the train table, the timetable lines and
 * the locomotive list. Trains are matched by number, as five right-aligned characters, against
 * fixed columns of a timetable text counted from 1: 1 to 5 hold the number, 31 to 35 the
 * locomotive source, 39 to 43 the continuation. TrainPresent compares these columns in place,
 * while the two locomotive questions read the timetable line by line and keep only lines that run
 * today. ChooseStationTrack looks at the tracks alone, and CurrentStation walks the itinerary of
 * one text and may rewrite that text on the way.
 */
#include "traffic/train_placement.h"

#include <algorithm>
#include <cstdlib>

#include "base/element_state.h"
#include "base/object_code.h"
#include "base/sim.h"
#include "base/text.h"
#include "layout/track_model.h"
#include "traffic/time_arithmetic.h"
#include "traffic/timetable.h"
#include "traffic/timetable_file.h"
#include "traffic/timetable_text.h"
#include "trains/train_state.h"
#include "trains/train_table.h"

namespace kelvor {

namespace {

using ST = StationTrack::Field;
using LT = LineTrack::Field;

int Today(const Sim& sim) {
    return sim.settings[Setting::DayOfWeek];
}

// A number as the five characters of a timetable text.
std::string Five(std::string_view number) {
    // Right-aligned, so "123" becomes two blanks and 123; the callers compare this form directly
    // with timetable columns.
    return PadLeft(Trim(number), ' ', 5);
}

// Whether the five characters from position `from` are `wanted`; a text too short reads as
// blanks. Compared in place: the release asks this of every train at every tick.
bool FieldIs(std::string_view text, std::size_t from, std::string_view wanted) {
    for (std::size_t i = 0; i < wanted.size(); ++i) {
        // Positions count from 1 as in the timetable columns, hence the step back by one.
        const std::size_t p = from - 1 + i;
        if ((p < text.size() ? text[p] : ' ') != wanted[i]) return false;
    }
    return true;
}

bool Matches(std::string_view text, const std::string& wanted) {
    return FieldIs(text, 1, wanted) || FieldIs(text, 39, wanted);
}

bool TrainTextMatches(const Sim& sim, int train, const std::string& wanted) {
    const TrainRecord* r = FindTrain(sim, train);
    // An index without a live record matches nothing, so callers can pass a track's train field
    // without testing it first.
    if (r == nullptr || SlotFree(*r)) return false;
    const auto area = r->Area(TrainRecord::Field::Text);
    // The first byte is the text length; capping it at the bytes that follow keeps the view inside
    // the record.
    const std::size_t length = std::min<std::size_t>(area[0], area.size() - 1);
    return Matches(std::string_view(reinterpret_cast<const char*>(area.data() + 1), length),
                   wanted);
}

// Here `at` counts from 0, unlike the column positions. A character that is no digit counts as 0,
// so " 7" gives 7; a text that ends after one digit gives that digit alone.
int TwoDigits(std::string_view text, std::size_t at) {
    int v = 0;
    for (std::size_t i = at; i < at + 2 && i < text.size(); ++i) {
        const char c = text[i];
        v = v * 10 + (c >= '0' && c <= '9' ? c - '0' : 0);
    }
    return v;
}

bool Holds(std::string_view letters, char c) {
    return c == ' ' || letters.find(c) != std::string_view::npos;
}

}  // namespace

bool TrainPresent(Sim& sim, std::string_view number) {
    const std::string trimmed = Trim(number);
    // A blank number must stop here: blanks would match every train without a continuation, since
    // missing columns read as blanks.
    if (trimmed.empty() || trimmed == "POSUN") return false;
    const std::string wanted = Five(trimmed);
    for (std::size_t i = 1; i <= sim.track.stationTracks.Count(); ++i) {
        const int train =
            static_cast<int>(sim.track.stationTracks[static_cast<std::int64_t>(i)].Get(ST::Train));
        if (TrainTextMatches(sim, train, wanted)) return true;
    }
    for (std::size_t i = 1; i <= sim.track.lineTracks.Count(); ++i) {
        const LineTrack& k = sim.track.lineTracks[static_cast<std::int64_t>(i)];
        // Reads at most ten entries of the list, whatever the count field says.
        const auto count = std::min<std::int64_t>(k.Get(LT::TrainCount), 10);
        for (std::int64_t j = 0; j < count; ++j) {
            const int train = static_cast<int>(k.Get(LT::TrainList, static_cast<std::size_t>(j)));
            if (TrainTextMatches(sim, train, wanted)) return true;
        }
    }
    // The queue slots are read in place, a length byte then the text: this runs for every
    // train the release looks at, on every tick.
    const FieldSpec& queue = NeighbourStation::Spec(NeighbourStation::Field::Entries);
    for (const NeighbourStation& n : sim.track.neighbourStations) {
        const auto area = n.Area(NeighbourStation::Field::Entries);
        for (std::size_t slot = 0; slot < queue.count; ++slot) {
            const auto at = area.subspan(slot * queue.ElementWidth(), queue.ElementWidth());
            const std::size_t length = std::min<std::size_t>(at[0], at.size() - 1);
            const std::string_view text(reinterpret_cast<const char*>(at.data() + 1), length);
            if (Matches(text, wanted)) return true;
        }
    }
    return false;
}

int LocomotiveSuccessor(Sim& sim, std::string_view number) {
    const std::string n = Five(number);
    if (Trim(n).empty()) return -1;
    const int day = Today(sim);
    // The locomotive list is asked before the timetable, so an entry valid today wins over any
    // train line that names the same number.
    for (const LocomotiveListEntry& e : sim.timetable.locomotives) {
        if (e.train == n && RunsOnDay(day, e.dayCode, std::nullopt, 1)) return 0;
    }
    Timetable& tt = sim.timetable;
    const std::size_t lines = tt.file.LineCount();
    for (std::size_t i = 0; i < lines; ++i) {
        const std::string text = ReadTimetableLine(tt, i);
        if (!IsTrainLine(text) || !RunsOnDay(day, TextChar(text, 19), text, 1)) continue;
        // Numbers are right-aligned, so column 35 tells whether a source is given at all. The
        // second test applies only when it is blank, and needs a mark in column 37 that differs
        // from column 23.
        const bool source = TextChar(text, 35) != ' ' && TextPart(text, 31, 35) == n;
        const char turn = TextChar(text, 37);
        const bool continues = TextChar(text, 35) == ' ' && TextPart(text, 39, 43) == n &&
                               turn != ' ' && turn != TextChar(text, 23);
        if (source || continues) return TrainNumberOf(text);
    }
    return -1;
}

bool LocomotiveIsFree(Sim& sim, std::string_view number, char station) {
    const std::string n = Five(number);
    // A blank number must not go on: it would equal the blank source columns of unrelated lines.
    if (Trim(n).empty()) return true;
    const int day = Today(sim);
    const std::string& clock = sim.run.TimeHHMM;
    const Station* here = sim.track.FindStation(station);
    Timetable& tt = sim.timetable;
    const std::size_t lines = tt.file.LineCount();
    for (std::size_t i = 0; i < lines; ++i) {
        const std::string text = ReadTimetableLine(tt, i);
        if (!IsTrainLine(text) || !RunsOnDay(day, TextChar(text, 19), text, 1)) continue;
        // Only the first line running today that names this locomotive source decides; both the
        // distance test and the time test end the loop after it.
        if (TextPart(text, 31, 35) != n) continue;
        char end = TextChar(text, 17);
        if (end == ' ') end = TextChar(text, 18);
        const Station* there = sim.track.FindStation(end);
        // If either station is unknown, only equal letters count as near.
        const bool near = end == station || (here != nullptr && there != nullptr &&
                                             std::abs(here->Get(Station::Field::Position) -
                                                      there->Get(Station::Field::Position)) < 5000);
        if (!near) break;
        const std::string time(TrainTimeOf(text));
        const int ahead = MinutesBetween(clock, time);
        // MinutesBetween runs from its first argument to its second. With the clock at 0800 and a
        // line at 1000 the first test sees -120, so the locomotive is still wanted.
        if (MinutesBetween(time, clock) < 0 || (time > clock && ahead < 960)) return false;
        break;
    }
    // A train already in the table holds the locomotive wherever it is, with no test of station or
    // time.
    for (std::size_t t = 1; t <= sim.trains.table.Count(); ++t) {
        const TrainRecord& r = sim.trains.table[static_cast<std::int64_t>(t)];
        if (!SlotFree(r) && TextPart(r.Text(TrainRecord::Field::Text), 31, 35) == n) return false;
    }
    // The times are compared as HHMM texts, so an entry at the present minute or earlier no longer
    // holds the locomotive.
    for (const LocomotiveListEntry& e : sim.timetable.locomotives) {
        if (e.train == n && RunsOnDay(day, e.dayCode, std::nullopt, 1) && e.time > clock)
            return false;
    }
    return true;
}

int ChooseStationTrack(Sim& sim, char station, char direction, char entry, char end, char check) {
    const std::string_view order = direction == 'L' ? "13572468" : "24681357";
    const char asked = end != ' ' ? end : check;
    const auto count = static_cast<std::int64_t>(sim.track.stationTracks.Count());
    // The digit order is the outer loop, so the preferred digit wins over the position in the
    // table; among tracks with the same last digit the lowest index wins.
    for (const char digit : order) {
        for (std::int64_t i = 1; i <= count; ++i) {
            StationTrack& t = sim.track.stationTracks[i];
            const std::string name = TrimRight(t.Text(ST::Name).substr(0, 6));
            // The first character of the name is the station letter and the last one the digit
            // sought, so "A3" is tried for station A at digit 3.
            if (name.size() < 2 || name.front() != station || name.back() != digit) continue;
            const int link = t.Link(2);
            // The second link is an object code; a track whose link is not a track section is
            // passed over.
            const TrackSection* s = KindOf(link) == CodeKind::kTrackSection
                                        ? sim.track.trackSections.Find(IndexOf(link))
                                        : nullptr;
            if (s == nullptr || s->Get(TrackSection::Field::Length) <= 5) continue;
            if (t.Get(ST::Train) != 0 || !Trim(t.Text(ST::Marks)).empty()) continue;
            const std::string allowed = t.Text(ST::Text195);
            // An empty list takes no train.
            if (Trim(allowed).empty() || !Holds(allowed, asked) || !Holds(allowed, entry) ||
                !Holds(allowed, end)) {
                continue;
            }
            // A track takes a train when its section is free and not closed.
            if (!(StateColour::Free == s->Get(TrackSection::Field::Colour)) ||
                (s->Get(TrackSection::Field::Flags) & (kSectionClosed | kSectionClosureAsked)) != 0)
                continue;
            return static_cast<int>(i);
        }
    }
    return 0;
}

// Adds up the itinerary in minutes relative to the clock. Each group is a letter, two digits of
// running time and two of dwell. With the clock at 1000 and a start at 0950 the count begins at
// -10; "A0803" then gives arrival -2 and departure 1, so the train stands at A. The text may be
// changed even when the answer is blank.
char CurrentStation(Sim& sim, std::string& text) {
    const std::string& clock = sim.run.TimeHHMM;
    const std::string time(TrainTimeOf(text));
    if (!IsClockTime(time)) return ' ';
    // Minutes from the clock: negative in the past.
    int at = MinutesBetween(clock, time);
    const std::size_t first = static_cast<std::size_t>(train_text::kItinerary - 1);
    const std::string groups = text.size() > first ? Trim(text.substr(first)) : std::string();
    const std::size_t count = groups.size() / 5;
    char previous = ' ';
    for (std::size_t g = 0; g < count; ++g) {
        const std::string_view cell = std::string_view(groups).substr(g * 5, 5);
        const char letter = cell[0];
        // A repeated letter is the long-stop group already used with the one before it; Z is
        // exempt, so successive Z groups each count as their own.
        if (letter == previous && letter != 'Z') continue;
        previous = letter;
        const int arrival = at + TwoDigits(cell, 1);
        int dwell = TwoDigits(cell, 3);
        const bool last = g + 1 == count;
        // A following group with the same letter replaces the dwell by a four-digit number of
        // minutes: "A0130" means 130 minutes, not an hour and a half.
        if (!last && groups[(g + 1) * 5] == letter && letter != 'Z') {
            const std::string_view longStop = std::string_view(groups).substr((g + 1) * 5, 5);
            dwell = TwoDigits(longStop, 1) * 100 + TwoDigits(longStop, 3);
        }
        const int departure = arrival + dwell;
        at = departure;
        // The last stop may be followed by its long-stop group, so the final group but one can be
        // the last stop too.
        const bool isLast = last || (g + 2 == count && groups[(g + 1) * 5] == letter);
        // The first stop not yet left decides; at the last stop the train still counts for 20
        // minutes after its departure.
        if (departure >= 0 || (isLast && departure >= -20)) {
            // A train that has arrived is returned however long it still stands; the 12-minute
            // limit below concerns only one still on its way.
            if (arrival <= 0) return letter;
            if (departure > 12 || departure < -20) return ' ';
            return letter;
        }
        if (letter == TextChar(text, train_text::kEnd)) {
            const std::string continuation = TextPart(text, 39, 43);
            if (Trim(continuation).empty()) continue;
            // A continuation with a line of its own is that line's train.
            if (!FindContinuationLine(sim, continuation).empty()) return ' ';
            // The groups are a separate copy, so the walk goes on undisturbed over the stops after
            // the end station, now under the new number.
            text.replace(0, 5, continuation);
            if (TextChar(text, 37) != ' ') text[train_text::kDirection - 1] = TextChar(text, 37);
            text.replace(30, 5, "     ");
            // With the continuation blanked, a later group with the end letter cannot apply it a
            // second time.
            text.replace(38, 5, "     ");
            text[36] = ' ';
        }
    }
    return ' ';
}

}  // namespace kelvor
