#include "traffic/release.h"

#include <algorithm>
#include <cctype>
#include <string>

#include "base/diary.h"
#include "base/element_state.h"
#include "base/object_code.h"
#include "base/sim.h"
#include "base/sound.h"
#include "base/text.h"
#include "display/diagram.h"
#include "display/messages.h"
#include "display/train_fields.h"
#include "layout/track_model.h"
#include "traffic/neighbour_stations.h"
#include "traffic/route_announcements.h"
#include "traffic/start_of_traffic.h"
#include "traffic/steps.h"
#include "traffic/time_arithmetic.h"
#include "traffic/timetable.h"
#include "traffic/timetable_file.h"
#include "traffic/timetable_text.h"
#include "traffic/traffic_state.h"
#include "traffic/train_placement.h"
#include "trains/train_events.h"
#include "trains/train_movement.h"
#include "trains/train_record.h"
#include "trains/train_state.h"
#include "trains/train_table.h"

namespace kelvor {

namespace {

using LT = LineTrack::Field;
using LB = LineBlock::Field;
using TF = TrainRecord::Field;

constexpr std::int64_t kMinutesPerDay = 1440;
// The release waits for the first 35 simulated seconds of a run.
constexpr std::int32_t kReleaseStartClock = 999;
// A scheduled train may enter up to five minutes before its time.
constexpr std::int64_t kEarliestRelease = -5;
// An extra train is due two minutes after it was drawn.
constexpr int kExtraTrainLead = 2;
constexpr int kExtraDrawTries = 101;
constexpr std::int32_t kExtraDrawRetry = 10;
constexpr std::size_t kNumberWidth = 5;
constexpr std::size_t kMaxRecentText = 250;
constexpr std::size_t kMaxLineMarks = 20;  // two characters for each of ten listed trains

std::int64_t Minute(std::string_view hhmm) {
    return ClockMinutes(hhmm);
}

// The clock's day moves on when the minute of the day falls back (midnight).
void FollowClockDay(Sim& sim) {
    TrafficState& t = sim.traffic;
    const auto minute = static_cast<std::int16_t>(Minute(sim.run.TimeHHMM));
    if (t.lastClockMinute >= 0 && minute < t.lastClockMinute) ++t.clockDay;
    t.lastClockMinute = minute;
}

const TimetableIndexEntry* CursorEntry(const Sim& sim) {
    const Timetable& tt = sim.timetable;
    if (tt.index.empty()) return nullptr;
    const auto count = static_cast<std::int32_t>(tt.index.size());
    const std::int32_t cursor = ((tt.results.nextTrainCursor % count) + count) % count;
    return &tt.index[static_cast<std::size_t>(cursor)];
}

// The cursors start on the day of the clock; a next-train cursor that the load had to put
// at the first train because the rest of the day holds none points at tomorrow.
void StartRelease(Sim& sim) {
    TrafficState& t = sim.traffic;
    if (t.releaseStarted) return;
    t.releaseStarted = true;
    t.cursorDay = t.clockDay;
    t.announcementDay = t.clockDay;
    if (const TimetableIndexEntry* e = CursorEntry(sim);
        e != nullptr && Minute(e->time) < Minute(sim.run.TimeHHMM) - 1) {
        ++t.cursorDay;
    }
}

void FollowReleaseClock(Sim& sim) {
    FollowClockDay(sim);
    StartRelease(sim);
}

std::string MinuteDigits(std::string_view hhmm) {
    return std::string(TextField(hhmm, 3, 4));
}

bool IsBlank(std::string_view s) {
    return Trim(s).empty();
}

bool InArea(Sim& sim, std::string_view text) {
    const std::string continuation = TextPart(text, train_text::kContinuation, 43);
    return TrainPresent(sim, TextPart(text, 1, 5)) ||
           (!IsBlank(continuation) && TrainPresent(sim, continuation));
}

// A light engine trip without a scheduled time comes only on four draws of ten.
bool LightEngineStaysAway(Sim& sim, std::string_view text) {
    const std::string number = Trim(TextPart(text, 1, 5));
    return !number.empty() && number.front() == '7' && TextChar(text, train_text::kTime) == '9' &&
           sim.random.Draw(10) < 6;
}

void CountHandedOver(Sim& sim, bool extra) {
    std::uint16_t& count = extra ? sim.traffic.handedOverExtraTrains : sim.traffic.handedOverTrains;
    if (count < 0xFFFF) ++count;
}

// The train in hand gives up: a timetable train is passed over, an extra train dropped.
void DropTrainInHand(Sim& sim, bool extra) {
    if (extra)
        sim.traffic.extraLine = -1;
    else
        AdvanceNextTrain(sim);
}

std::string ShortNameOf(const Sim& sim, char letter) {
    const Station* s = sim.track.FindStation(letter);
    if (s == nullptr) return std::string(1, letter);
    return Trim(s->Text(Station::Field::ShortName));
}

// The event of a train's run told as it enters: a banking engine, an inspection on the
// way, an exceptional consignment.
void AnnounceEvent(Sim& sim, int train, char code) {
    const std::string label = TrainLabel(sim, train);
    std::string message;
    std::string diary;
    if (code >= 'A' && code <= '^') {
        const std::string station = ShortNameOf(sim, code);
        message = "VL." + label + std::string(" POTŘEBUJE POSTRK ZE ST."_w) + station;
        diary = "VL." + label + " POTREBUJE POSTRK ZE ST." + station;
    } else if (code >= 'a' && code <= '~') {
        const std::string station = ShortNameOf(sim, static_cast<char>(code - 'a' + 'A'));
        message = "VL." + label + std::string(" : NÁCESTNÁ TECHNICKÁ PROHLÍDKA VE ST."_w) + station;
        diary = "VL." + label + " : NACESTNA TECHNICKA PROHLIDKA VE ST." + station;
    } else if (code == '!') {
        message = "VL." + label + std::string(" VEZE MIM. ZÁSILKU, RYCHLOST N/20 KM/H."_w);
        diary = "VL." + label + " VEZE MIM. ZASILKU, RYCHLOST N/20 KM/H.";
        if (sim.trains.exceptionalTrains < 0xFFFF) ++sim.trains.exceptionalTrains;
    } else {
        return;
    }
    ShowMessage(sim, message);
    PlaySound(sim, Sound::Notice);
    WriteDiary(sim, diary);
}

// The minute of entry joins the line track's marks, two characters for each listed train.
void AppendLineMark(LineTrack& k, std::string_view minute) {
    auto marks = k.Area(LT::Marks);
    const std::size_t length = std::min<std::size_t>(marks[0], marks.size() - 1);
    if (length + 2 > kMaxLineMarks || minute.size() < 2) return;
    marks[length + 1] = static_cast<std::uint8_t>(minute[0]);
    marks[length + 2] = static_cast<std::uint8_t>(minute[1]);
    marks[0] = static_cast<std::uint8_t>(length + 2);
}

// The line track must lead into the area in the entry's direction; a line that may change
// its direction is turned for the train, any other one keeps the train waiting.
bool LeadsIntoArea(LineTrack& k, char direction) {
    const auto state = static_cast<std::uint8_t>(k.Get(LT::State));
    const bool wanted = direction == 'L';
    if (((state & kLineDirection) != 0) == wanted) return true;
    if ((state & kLineChangeAllowed) == 0) return false;
    k.Set(LT::State, state ^ kLineDirection);
    return true;
}

// The train in hand enters the area. `a` is how late it is in minutes (up to 0), `minute`
// the two characters of its minute of entry.
void Release(Sim& sim, const std::string& line, std::int64_t a, const std::string& minute,
             bool extra) {
    TrafficState& ts = sim.traffic;
    const char entry = TextChar(line, train_text::kEntry);
    const Station* st = entry == ' ' ? nullptr : sim.track.FindStation(entry);
    const std::string definition = st == nullptr ? "" : st->Text(Station::Field::LongName);
    if (definition.size() < 4 || (definition[0] != 'L' && definition[0] != 'S')) {
        DropTrainInHand(sim, extra);
        return;
    }
    int block = 0;
    for (std::size_t i = 1; i < 4; ++i) {
        const char c = definition[i];
        if (c < '0' || c > '9') {
            DropTrainInHand(sim, extra);
            return;
        }
        block = block * 10 + (c - '0');
    }
    LineBlock* b = sim.track.lineBlocks.Find(block);
    if (b == nullptr || KindOf(b->Link(1)) != CodeKind::kLineTrack) {
        DropTrainInHand(sim, extra);
        return;
    }
    const int lineTrack = IndexOf(b->Link(1));
    LineTrack* k = sim.track.lineTracks.Find(lineTrack);
    if (k == nullptr) {
        DropTrainInHand(sim, extra);
        return;
    }

    const auto state = static_cast<std::uint8_t>(k->Get(LT::State));
    const bool unscheduled = TextChar(line, train_text::kTime) > '2';
    // A line with a neighbour station beyond it: the train is handed to that station, which
    // offers it to the dispatcher and sends it in with consent. A train whose number is in
    // the area (or queued there already) waits until that train has left.
    if (const int neighbour = NeighbourAtLineTrack(sim, lineTrack); neighbour != 0) {
        if (InArea(sim, line)) return;
        // A closed line takes no train without a timetable time: it would stand first in
        // the station's queue for as long as the closure lasts.
        if (unscheduled && (state & kLineClosed) != 0) {
            sim.timetable.results.extraTrainClock = sim.run.SimClock;
            DropTrainInHand(sim, extra);
            return;
        }
        const int place = FirstFreePendingPlace(sim, neighbour);
        if (place == 0) return;  // the neighbour's list is full: the train waits
        if (extra) {
            SetPendingPlace(sim, neighbour, place, ts.extraLine);
            sim.timetable.results.extraTrainClock = sim.run.SimClock;
            ts.extraLine = -1;
        } else {
            const auto count = static_cast<std::int32_t>(sim.timetable.index.size());
            const std::int32_t cursor = sim.timetable.results.nextTrainCursor;
            SetPendingPlace(sim, neighbour, place, ((cursor % count) + count) % count);
            AdvanceNextTrain(sim);
        }
        CountHandedOver(sim, extra);
        return;
    }

    // A line track closed or blocked takes no train without a timetable time: waiting
    // there for hours would hold up every other extra train.
    if (unscheduled && (state & (kLineClosed | kLineBlocked)) != 0) {
        sim.timetable.results.extraTrainClock = sim.run.SimClock;
        DropTrainInHand(sim, extra);
        return;
    }
    if (!BlockIsFree(sim, block)) return;
    const std::uint8_t before = state;
    if (!LeadsIntoArea(*k, definition[0])) return;
    const int next = NextBlock(sim, block, 'C');
    // The blocks first: a train waiting at the entry costs no search of the area.
    if ((next > 0 && !BlockIsFree(sim, next)) || InArea(sim, line)) {
        k->Set(LT::State, before);
        return;
    }

    std::string text = line;
    // An inspection on the way is dropped on five draws of fourteen, once for the train.
    const char event = TextChar(text, train_text::kBanking);
    if (event >= 'a' && event <= '~' && sim.random.Draw(14) > 8)
        text[train_text::kBanking - 1] = ' ';
    const int train = AllocateTrain(sim, text);
    if (train == 0) {  // a full train table: the train waits
        k->Set(LT::State, before);
        return;
    }
    if (!PlaceTrainInBlock(sim, train, block)) {
        ClearTrainSlot(sim, train);
        k->Set(LT::State, before);
        return;
    }
    // A line with a train on it keeps its direction until the train has left it.
    k->Set(LT::State, k->Get(LT::State) & ~kLineChangeAllowed);
    if (((before ^ k->Get(LT::State)) & kLineDirection) != 0) {
        k->Set(LT::ChangeTime, sim.run.SimClock);
        DrawLineTrack(sim, lineTrack);
    }
    PlaySound(sim, Sound::NewTrain);
    // A train released early enters at its minute.
    b->Set(LB::EntryTime, sim.run.SimClock - static_cast<std::int32_t>(a) * 600);
    RecordTrainEvent(sim, train, TrainEventKind::Entry, TextChar(text, train_text::kEntry),
                     static_cast<std::int32_t>(b->Get(LB::EntryTime)));
    TrainRecord& r = sim.trains.table[train];
    const std::string time = TextPart(text, train_text::kTime, 10);
    if (time != "9999") {
        const int delay = MinutesBetween(time, AddMinutes(sim.run.TimeHHMM, -static_cast<int>(a)));
        r.Set(TF::Delay, delay);
        r.Set(TF::EntryDelay, delay);
    }
    NoteTrainEntered(sim, train);
    CountHandedOver(sim, extra);
    AppendLineMark(*k, minute);
    DrawLineTrackTrains(sim, lineTrack, true);
    // The first train of the line is announced to a cleared exit signal at once.
    if (k->Get(LT::TrainCount) == 1) {
        const int exit = k->Link(TextChar(text, train_text::kDirection) == 'S' ? 4 : 1);
        const Signal* s =
            KindOf(exit) == CodeKind::kSignal ? sim.track.signals.Find(IndexOf(exit)) : nullptr;
        if (s != nullptr && StateColour::TrainProceed == s->Get(Signal::Field::Aspect))
            AnnounceTrainRoute(sim, exit);
    }
    if (extra) {
        sim.timetable.results.extraTrainClock = sim.run.SimClock;
        ts.extraLine = -1;
    } else {
        AdvanceNextTrain(sim);
    }
    AnnounceEvent(sim, train, TextChar(r.Text(TF::Text), train_text::kBanking));
}

}  // namespace

void NoteTrainEntered(Sim& sim, int train) {
    const TrainRecord* r = FindTrain(sim, train);
    if (r == nullptr) return;
    const std::string text = r->Text(TF::Text);
    const bool unscheduled = TextChar(text, train_text::kTime) == '9';
    std::string entered = "VL." + TrainLabel(sim, train) + " VSTUPUJE ZE ST." +
                          ShortNameOf(sim, TextChar(text, train_text::kEntry));
    if (!unscheduled && r->Get(TF::Delay) != kUnknownDelay)
        entered += " ZPOZDENI " + std::to_string(r->Get(TF::Delay)) + " MIN.";
    WriteDiary(sim, entered);
    TrafficState& ts = sim.traffic;
    std::uint16_t& count = unscheduled ? ts.releasedExtraTrains : ts.releasedTrains;
    if (count < 0xFFFF) ++count;
}

std::int64_t ReleaseMinute(Sim& sim) {
    FollowReleaseClock(sim);
    return sim.traffic.clockDay * kMinutesPerDay + Minute(sim.run.TimeHHMM);
}

void PrepareNextLine(Sim& sim) {
    const TimetableIndexEntry* e = CursorEntry(sim);
    sim.traffic.preparedLine = e == nullptr ? "" : ReadTimetableLine(sim.timetable, e->line);
}

void AdvanceNextTrain(Sim& sim) {
    Timetable& tt = sim.timetable;
    TrafficState& ts = sim.traffic;
    ts.preparedLine.clear();
    const auto count = static_cast<std::int32_t>(tt.index.size());
    std::int32_t& cursor = tt.results.nextTrainCursor;
    if (count == 0) {
        cursor = 0;
        return;
    }
    cursor = ((cursor % count) + count) % count + 1;
    if (cursor >= count) {
        cursor = 0;
        ++ts.cursorDay;
    }
}

bool RecentlyUsed(const Sim& sim, std::string_view number) {
    const std::string& recent = sim.traffic.recentExtraTrains;
    const std::string wanted = PadLeft(Trim(number), ' ', kNumberWidth);
    for (std::size_t i = 0; i + kNumberWidth <= recent.size(); i += kNumberWidth) {
        if (std::string_view(recent).substr(i, kNumberWidth) == wanted) return true;
    }
    return false;
}

void NoteRecentExtraTrain(Sim& sim, std::string_view number) {
    std::string& recent = sim.traffic.recentExtraTrains;
    recent += PadLeft(Trim(number), ' ', kNumberWidth).substr(0, kNumberWidth);
    // The list keeps three quarters of the unscheduled lines at most, so that a quarter of
    // them can always be drawn.
    const auto lines =
        static_cast<std::size_t>(std::max(0, sim.timetable.results.unscheduledEnteringCount));
    const std::size_t limit = std::min(kMaxRecentText, 15 * lines / 4);
    while (recent.size() > limit)
        recent.erase(0, std::min(kNumberWidth, recent.size()));
}

bool DrawExtraTrain(Sim& sim) {
    Timetable& tt = sim.timetable;
    const std::int64_t first = tt.results.scheduledEnd;
    const auto lines = static_cast<std::int64_t>(tt.file.LineCount());
    // The unscheduled section may mix entering lines with continuations: the draw goes over
    // the whole section and takes only an entering train line.
    if (tt.results.unscheduledEnteringCount <= 0 || first < 0 || first >= lines) return false;
    const auto range = static_cast<std::uint32_t>(lines - first);
    for (int attempt = 0; attempt < kExtraDrawTries; ++attempt) {
        const auto n = static_cast<std::size_t>(first + sim.random.Draw(range));
        const std::string text = ReadTimetableLine(tt, n);
        if (!IsTrainLine(text) || TextChar(text, train_text::kEntry) == ' ') continue;
        if (RecentlyUsed(sim, TextPart(text, 1, 5))) continue;
        // A train on its way already (handed to a neighbour station, queued there, or in
        // the area) is noted as used only when it enters: it is not drawn a second time.
        if (PendingAtNeighbour(sim, static_cast<int>(n)) || InArea(sim, text)) continue;
        if (LightEngineStaysAway(sim, text)) return false;
        sim.traffic.extraLine = static_cast<std::int32_t>(n);
        return true;
    }
    return false;
}

void ReleaseTrains(Sim& sim) {
    const std::int64_t now = ReleaseMinute(sim);
    if (sim.run.SimClock <= kReleaseStartClock) return;
    Timetable& tt = sim.timetable;
    TrafficState& ts = sim.traffic;

    if (ts.preparedLine.empty() && !tt.index.empty()) {
        PrepareNextLine(sim);
        if (!ts.preparedLine.empty() && LightEngineStaysAway(sim, ts.preparedLine)) {
            AdvanceNextTrain(sim);
            return;
        }
    }
    if (const TimetableIndexEntry* e = CursorEntry(sim); e != nullptr && !ts.preparedLine.empty()) {
        const std::int64_t a = now - (ts.cursorDay * kMinutesPerDay + Minute(e->time));
        if (a >= kEarliestRelease) {
            const std::string line = ts.preparedLine;
            const char day = TextChar(line, 19);
            if (!RunsOnDay(sim.settings[Setting::DayOfWeek], day, std::nullopt, 1) ||
                (day == 'P' && e->runs == 0) || InArea(sim, line)) {
                AdvanceNextTrain(sim);
                return;
            }
            const std::string minute = MinuteDigits(a > 0 ? sim.run.TimeHHMM : e->time);
            Release(sim, line, std::min<std::int64_t>(a, 0), minute, false);
            return;
        }
    }

    // No timetable train is due: an extra train when the interval has passed since the
    // last one.
    if (ts.extraLine < 0) {
        if (std::int64_t{sim.run.SimClock} <
                std::int64_t{tt.results.extraTrainClock} + sim.run.ExtraTrainInterval ||
            sim.run.SimClock < ts.nextExtraDraw) {
            return;
        }
        // None found this time: the next try comes a simulated second later.
        if (!DrawExtraTrain(sim)) {
            ts.nextExtraDraw = sim.run.SimClock + kExtraDrawRetry;
            return;
        }
    }
    const std::string line = ReadTimetableLine(tt, static_cast<std::size_t>(ts.extraLine));
    if (!IsTrainLine(line)) {
        ts.extraLine = -1;
        return;
    }
    Release(sim, line, -kExtraTrainLead,
            MinuteDigits(AddMinutes(sim.run.TimeHHMM, kExtraTrainLead)), true);
}

}  // namespace kelvor
