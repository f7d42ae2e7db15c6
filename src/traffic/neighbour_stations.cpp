#include "traffic/neighbour_stations.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "base/diary.h"
#include "base/element_state.h"
#include "base/object_code.h"
#include "base/sim.h"
#include "base/sound.h"
#include "base/text.h"
#include "display/diagram.h"
#include "display/fonts.h"
#include "display/offers.h"
#include "layout/topology_reader.h"
#include "layout/track_model.h"
#include "traffic/line_direction.h"
#include "traffic/release.h"
#include "traffic/route_announcements.h"
#include "traffic/start_of_traffic.h"
#include "traffic/time_arithmetic.h"
#include "traffic/timetable.h"
#include "traffic/timetable_file.h"
#include "traffic/timetable_text.h"
#include "trains/score.h"
#include "trains/train_events.h"
#include "trains/train_state.h"
#include "trains/train_table.h"

namespace kelvor {

namespace {

using NS = NeighbourStation::Field;
using LT = LineTrack::Field;
using LB = LineBlock::Field;
using TF = TrainRecord::Field;

constexpr int kSlots = 5;
constexpr int kPlaces = 5;
constexpr std::string_view kEmptySlot = "     ";
// Two minutes: a refused train is offered again, a departed one makes room for the next.
constexpr std::int32_t kRetryUnits = 1200;
constexpr std::int64_t kListedTrains = 10;
// The line track's data bits of an entry box: its trains do not leave by themselves.
constexpr std::int64_t kNoAutomaticDeparture = kLineDataEntryFirst | kLineDataEntryLast;

NeighbourStation* Find(Sim& sim, int station) {
    return sim.track.neighbourStations.Find(station);
}
const NeighbourStation* Find(const Sim& sim, int station) {
    return sim.track.neighbourStations.Find(station);
}

std::uint16_t Flags(const NeighbourStation& b) {
    return static_cast<std::uint16_t>(b.Get(NS::Flags));
}
void SetFlags(NeighbourStation& b, std::uint16_t flags) {
    b.Set(NS::Flags, flags);
}
void AddFlags(NeighbourStation& b, std::uint16_t bits) {
    SetFlags(b, Flags(b) | bits);
}
void DropFlags(NeighbourStation& b, std::uint16_t bits) {
    SetFlags(b, static_cast<std::uint16_t>(Flags(b) & ~bits));
}

std::string Slot(const NeighbourStation& b, int slot) {
    return b.Text(NS::Entries, static_cast<std::size_t>(slot - 1));
}
void SetSlot(NeighbourStation& b, int slot, std::string_view text) {
    b.SetText(NS::Entries, text, static_cast<std::size_t>(slot - 1));
}
bool Empty(std::string_view text) {
    return Trim(TextPart(text, 1, 5)).empty();
}
// Read in place (a length byte, then the text): the station asks this at every tick.
bool SlotEmpty(const NeighbourStation& b, int slot) {
    const FieldSpec& queue = NeighbourStation::Spec(NS::Entries);
    const auto at = b.Area(NS::Entries)
                        .subspan(static_cast<std::size_t>(slot - 1) * queue.ElementWidth(),
                                 queue.ElementWidth());
    const std::size_t length = std::min<std::size_t>(at[0], at.size() - 1);
    for (std::size_t i = 1; i <= std::min<std::size_t>(length, 5); ++i) {
        if (at[i] != ' ') return false;
    }
    return true;
}
// A train without a scheduled time: its time begins with "9".
bool Unscheduled(std::string_view text) {
    return TextAt(text, train_text::kTime) == '9';
}

int Place(const NeighbourStation& b, int place) {
    return static_cast<int>(b.Get(NS::PendingRest, static_cast<std::size_t>(place - 1)));
}

LineTrack* LineOf(Sim& sim, const NeighbourStation& b) {
    return sim.track.lineTracks.Find(b.Get(NS::LineTrack));
}
const LineTrack* LineOf(const Sim& sim, const NeighbourStation& b) {
    return sim.track.lineTracks.Find(b.Get(NS::LineTrack));
}
int LineIndex(const NeighbourStation& b) {
    return static_cast<int>(b.Get(NS::LineTrack));
}

std::uint8_t State(const LineTrack& k) {
    return static_cast<std::uint8_t>(k.Get(LT::State));
}
void SetState(LineTrack& k, std::uint8_t state) {
    k.Set(LT::State, state);
}

bool AtLastEnd(const NeighbourStation& b) {
    return (Flags(b) & kNeighbourDirection) != 0;
}

// The line runs towards the station, away from the area: a train from it needs the line
// turned first. The line's direction flag then differs from the station's direction.
bool RunsTowards(const NeighbourStation& b, const LineTrack& k) {
    return ((State(k) & kLineDirection) != 0) != AtLastEnd(b);
}

// The block nearest to the station and the one after it, towards the area.
std::pair<int, int> EntryBlocks(const NeighbourStation& b, const LineTrack& k) {
    const int f = static_cast<int>(k.Get(LT::FirstBlock));
    const int l = static_cast<int>(k.Get(LT::LastBlock));
    const int s = l > f ? 1 : (l < f ? -1 : 0);
    return AtLastEnd(b) ? std::pair{l, l - s} : std::pair{f, f + s};
}

// A block drawn free, or one without a place on the screen that holds no train's head.
bool BlockFree(const Sim& sim, int block) {
    const LineBlock* b = sim.track.lineBlocks.Find(block);
    if (b == nullptr) return false;
    return StateColour::Free == b->Get(LB::Colour) ||
           (b->Get(LB::X) == 0 && b->Get(LB::BlockTrain) == 0);
}

bool BothFree(const Sim& sim, std::pair<int, int> blocks) {
    return BlockFree(sim, blocks.first) && BlockFree(sim, blocks.second);
}

// The entries of the timetable index: an entry names a scheduled train, anything else a
// line of the timetable.
bool IndexEntry(const Sim& sim, int entry) {
    return entry >= 0 && static_cast<std::size_t>(entry) < sim.timetable.index.size();
}

// The index entry of a queued train by its number, -1 when it is not a scheduled train.
int IndexEntryOf(const Sim& sim, std::string_view text) {
    if (Empty(text)) return -1;
    const std::int32_t number = TrainNumberOf(text);
    const auto& index = sim.timetable.index;
    for (std::size_t i = 0; i < index.size(); ++i) {
        if (index[i].number == number) return static_cast<int>(i);
    }
    return -1;
}

NeighbourOffer OfferOf(const NeighbourStation& b, bool ready) {
    return NeighbourOffer{static_cast<int>(b.Get(NS::X)),
                          static_cast<int>(b.Get(NS::Y)),
                          Slot(b, 1),
                          Flags(b),
                          static_cast<std::int32_t>(b.Get(NS::Timer)),
                          ready};
}

// The offer box drawn from the station's fields; what the drawing moved on is kept.
void DrawOffer(Sim& sim, NeighbourStation& b, bool ready) {
    NeighbourOffer offer = OfferOf(b, ready);
    DrawNeighbourOffer(sim, offer);
    SetFlags(b, offer.flags);
    b.Set(NS::Timer, offer.timer);
}

void ClearOffer(Sim& sim, const NeighbourStation& b) {
    ClearNeighbourOfferBox(sim, static_cast<int>(b.Get(NS::X)), static_cast<int>(b.Get(NS::Y)));
}

std::string ShortName(const Sim& sim, char letter) {
    const Station* s = sim.track.FindStation(letter);
    return s != nullptr ? s->Text(Station::Field::ShortName) : std::string();
}

// The station letter at the end of the line track away from the neighbour station.
char AreaStation(const NeighbourStation& b, const LineTrack& k) {
    const std::string letters = PadRight(k.Text(LT::Stations), ' ', 3);
    return AtLastEnd(b) ? letters[0] : letters[2];
}

// What is special about a train that leaves the neighbour station, told as notices and in
// the diary in plain letters.
void TellSpecialTrain(Sim& sim, std::string_view text) {
    const std::string n = Trim(TextPart(text, 1, 5));
    const auto tell = [&](const std::string& notice, const std::string& diary) {
        PostNotice(sim, notice);
        WriteDiary(sim, diary);
    };
    const char mark = TextAt(text, train_text::kBanking);
    if (mark >= 'A' && mark <= '^') {
        const std::string s = ShortName(sim, mark);
        tell("VL." + n + std::string(" POTŘEBUJE POSTRK ZE ST."_w) + s,
             "VL." + n + " POTREBUJE POSTRK ZE ST." + s);
    } else if (mark == '1') {
        tell("VL." + n + " JEDE S POSTRKEM", "VL." + n + " JEDE S POSTRKEM");
    } else if (mark >= 'a' && mark <= '~') {
        const std::string s = ShortName(sim, static_cast<char>(mark - 'a' + 'A'));
        tell("VL." + n + std::string(" : NÁCESTNÁ TECHNICKÁ PROHLÍDKA VE ST."_w) + s,
             "VL." + n + " : NACESTNA TECHNICKA PROHLIDKA VE ST." + s);
    } else if (mark == '!') {
        tell("VL." + n + std::string(" VEZE MIM. ZÁSILKU, RYCHLOST N/20 KM/H."_w),
             "VL." + n + " VEZE MIM. ZASILKU, RYCHLOST N/20 KM/H.");
        ++sim.trains.exceptionalTrains;
    }
    const char end = TextAt(text, train_text::kEnd);
    if (TextAt(text, 38) == 'o' && ((end >= 'A' && end <= 'Z') || (end >= 'a' && end <= 'z'))) {
        const std::string s = ShortName(sim, end);
        tell("VL." + n + std::string(": STŘÍDÁNÍ NA OSE VE ST."_w) + s,
             "VL." + n + ": STRIDANI NA OSE VE ST." + s);
    }
}

// A train whose direction changes at the station where the line reaches the area, when
// that station turns such trains on arrival, runs reversed from the border on.
void ReverseAtEntry(Sim& sim, int train, const NeighbourStation& b, const LineTrack& k) {
    const TrainRecord* r = FindTrain(sim, train);
    if (r == nullptr) return;
    const std::string text = r->Text(TF::Text);
    const Station* s = sim.track.FindStation(AreaStation(b, k));
    if (s == nullptr || (s->Get(Station::Field::Flags) & kStationFlagAt) == 0) return;
    const char turn = TextAt(text, 37);
    const std::string kind = TextPart(text, 12, 13);
    const bool unit = kind[0] == 'M' && kind != "Mn";
    if (turn != ' ' && turn != TextAt(text, train_text::kDirection) && !unit &&
        TextAt(text, 35) == ' ') {
        if (sim.ask.ReverseTrain != nullptr) sim.ask.ReverseTrain(sim, train, false, true);
    }
}

// The line track's minute list: a length byte, then two characters per listed train.
void AppendMinute(LineTrack& k, std::string_view minute) {
    auto marks = k.Area(LT::Marks);
    const std::size_t length = std::min<std::size_t>(marks[0], marks.size() - 1);
    if (length + 2 > marks.size() - 1) return;
    const std::string two =
        PadRight(minute.substr(0, std::min<std::size_t>(minute.size(), 2)), ' ', 2);
    marks[length + 1] = static_cast<std::uint8_t>(two[0]);
    marks[length + 2] = static_cast<std::uint8_t>(two[1]);
    marks[0] = static_cast<std::uint8_t>(length + 2);
}

std::string MinutesOf(std::string_view hhmm) {
    return std::string(TextPart(hhmm, 3, 4));
}

// The length of a freight train varies from day to day by up to 50 m either way.
void VaryFreightLength(Sim& sim, std::string& text) {
    const std::string number = Trim(TextPart(text, 1, 5));
    if (number.empty()) return;
    const char first = number[0];
    const std::string length = TextPart(text, train_text::kLength, 26);
    if (first <= '3' || first == '7' || number.starts_with("59") || number.starts_with("69"))
        return;
    if (length <= "10" || length >= "61" || TextAt(text, 24) != ' ') return;
    const int a = static_cast<int>(sim.random.Draw(6));
    const int c = static_cast<int>(sim.random.Draw(5));
    const auto varied = static_cast<int>(TextToNumber(length)) - a + c;
    text.replace(train_text::kLength - 1, 2, ZeroPadNumber(std::clamp(varied, 0, 99), 2));
}

// "?" marks a train that runs only on some days: it comes as "Q" more often the more extra
// trains the dispatcher asked for. "!" (an exceptional consignment) comes now and then,
// and never with two such trains in the area already. An inspection on the way (a small
// letter) is dropped on five draws of fourteen, once for the train as it is queued.
void DrawEventCode(Sim& sim, std::string& text) {
    char& mark = text[train_text::kBanking - 1];
    if (mark >= 'a' && mark <= '~') {
        if (sim.random.Draw(14) > 8) mark = ' ';
    } else if (mark == '?') {
        const int f = sim.settings[Setting::ExtraTrainFrequency];
        mark = static_cast<int>(sim.random.Draw(11)) > 10 - f ? 'Q' : ' ';
    } else if (mark == '!') {
        const bool keep = sim.random.Draw(14) >= 7 && sim.trains.exceptionalTrains <= 1;
        if (!keep) mark = ' ';
    }
}

void ServeStation(Sim& sim, int index) {
    NeighbourStation& b = sim.track.neighbourStations[index];
    const auto timer = static_cast<std::int32_t>(b.Get(NS::Timer));
    if (timer != kNever && timer >= sim.run.SimClock) return;

    if (const int entry = Place(b, 1); entry >= 0) QueueNextTrain(sim, index, entry);

    LineTrack* k = LineOf(sim, b);
    if (!SlotEmpty(b, 1) && (Flags(b) & (kOfferShown | kOfferConsent)) == 0 &&
        EntryBlocksFree(sim, index)) {
        DrawOffer(sim, b, true);
        AddFlags(b, kOfferShown);
        b.Set(NS::Timer, sim.run.SimClock);
    }

    // Consent was given on a line that ran towards the station: once the line is clear
    // (it may change its direction again) it is turned and the train leaves. A line turned
    // only a moment ago is turned at a later tick; a train never leaves onto a line that
    // still runs towards its station.
    if (k != nullptr && !SlotEmpty(b, 1) && (State(*k) & kLineBlocked) != 0 &&
        (Flags(b) & kOfferConsent) != 0 && (State(*k) & kLineChangeAllowed) != 0 &&
        sim.run.SimClock >= k->Get(LT::ChangeTime) + 10) {
        SetState(*k, static_cast<std::uint8_t>(State(*k) & ~kLineBlocked));
        DrawLineTrack(sim, LineIndex(b));
        ReverseLineDirection(sim, LineIndex(b));
        SetState(*k, static_cast<std::uint8_t>(State(*k) & ~kLineChangeAllowed));
        NeighbourDeparture(sim, index, 1, "");
        DropFlags(b, kOfferConsent | kOfferConsentOnOpenLine);
        b.Set(NS::Timer, sim.run.SimClock + kRetryUnits);
    }

    if ((Flags(b) & kNeighbourEntryMark) != 0) {
        const int code = static_cast<int>(b.Get(NS::EntrySection));
        const TrackSection* s = KindOf(code) == CodeKind::kTrackSection
                                    ? sim.track.trackSections.Find(IndexOf(code))
                                    : nullptr;
        if (s == nullptr || !(StateColour::Occupied == s->Get(TrackSection::Field::Colour))) {
            DropFlags(b, kNeighbourEntryMark);
            TextAt(sim, static_cast<int>(b.Get(NS::X)), static_cast<int>(b.Get(NS::Y)), 0, false,
                   kFaceSpec8, "||");
        }
    }
}

void Consent(Sim& sim, int index) {
    NeighbourStation& b = sim.track.neighbourStations[index];
    LineTrack* k = LineOf(sim, b);
    if (k == nullptr) return;
    if (RunsTowards(b, *k)) {
        // The line is reserved for the train and turned when it is clear. A line reserved
        // already (a second click, or a change of direction under way) takes no train yet.
        if ((State(*k) & kLineBlocked) != 0) return;
        SetState(*k, State(*k) | kLineBlocked);
        DrawLineTrack(sim, LineIndex(b));
        DropFlags(b, kOfferShown);
        AddFlags(b, kOfferConsent | kOfferConsentOnOpenLine);
        ClearOffer(sim, b);
        b.Set(NS::Timer, kNever);
        return;
    }
    DropFlags(b, kOfferShown);
    AddFlags(b, kOfferConsent);
    ClearOffer(sim, b);
    SetState(*k, static_cast<std::uint8_t>(State(*k) & ~kLineBlocked));
    DrawLineTrack(sim, LineIndex(b));
    if ((k->Get(LT::Flags) & kNoAutomaticDeparture) == 0) NeighbourDeparture(sim, index, 1, "");
    DropFlags(b, kOfferConsent);
    b.Set(NS::Timer, kNever);
}

void Refuse(Sim& sim, int index) {
    NeighbourStation& b = sim.track.neighbourStations[index];
    LineTrack* k = LineOf(sim, b);
    // A line reserved for the refused train is free for others again.
    if ((Flags(b) & kOfferConsentOnOpenLine) != 0) {
        DropFlags(b, kOfferConsentOnOpenLine);
        if (k != nullptr && (State(*k) & kLineBlocked) != 0) {
            SetState(*k, static_cast<std::uint8_t>(State(*k) & ~kLineBlocked));
            DrawLineTrack(sim, LineIndex(b));
        }
    }
    AddFlags(b, kOfferRefused);
    DrawOffer(sim, b, false);
    if (k != nullptr && (k->Get(LT::Flags) & kNoAutomaticDeparture) != 0) return;
    b.Set(NS::Timer, sim.run.SimClock + kRetryUnits);
    if (Unscheduled(Slot(b, 1))) ShiftQueue(sim, index, 1, 'D');
    SortQueue(sim, index);
}

}  // namespace

void NeighbourStep(Sim& sim) {
    const auto count = static_cast<int>(sim.track.neighbourStations.Count());
    for (int i = 1; i <= count; ++i)
        ServeStation(sim, i);
}

void ConsentClick(Sim& sim, int x, int y) {
    if (sim.run.StopRun) return;
    const auto count = static_cast<int>(sim.track.neighbourStations.Count());
    for (int i = 1; i <= count; ++i) {
        const NeighbourStation& b = sim.track.neighbourStations[i];
        const auto bx = static_cast<int>(b.Get(NS::X));
        const auto by = static_cast<int>(b.Get(NS::Y));
        if ((Flags(b) & (kOfferShown | kOfferConsent)) == 0) continue;
        if (!(by + 3 < y && y < by + 11)) continue;
        if (bx + 35 < x && x < bx + 43) {
            Consent(sim, i);
        } else if (bx + 49 < x && x < bx + 56) {
            Refuse(sim, i);
        }
    }
}

int NeighbourAtLineTrack(const Sim& sim, int lineTrack) {
    const auto count = static_cast<int>(sim.track.neighbourStations.Count());
    for (int i = 1; i <= count; ++i) {
        if (sim.track.neighbourStations[i].Get(NS::LineTrack) == lineTrack) return i;
    }
    return 0;
}

bool EntryBlocksFree(const Sim& sim, int station) {
    const NeighbourStation* b = Find(sim, station);
    if (b == nullptr || (Flags(*b) & kOfferShown) != 0) return false;
    const LineTrack* k = LineOf(sim, *b);
    if (k == nullptr) return false;
    if (RunsTowards(*b, *k)) return true;
    return BothFree(sim, EntryBlocks(*b, *k));
}

bool NeighbourDeparture(Sim& sim, int station, int mode, std::string_view minute) {
    NeighbourStation* b = Find(sim, station);
    if (b == nullptr || SlotEmpty(*b, 1)) return false;
    LineTrack* k = LineOf(sim, *b);
    if (k == nullptr) return false;
    const auto [e, d] = EntryBlocks(*b, *k);
    if (!sim.track.lineBlocks.Has(e)) return false;
    if (mode == 1 && !BothFree(sim, {e, d})) return false;
    // The line track lists ten trains at most.
    const auto listed = k->Get(LT::TrainCount);
    if (listed >= kListedTrains) return false;

    const std::string queued = Slot(*b, 1);
    std::string text = queued;
    std::string note;
    ApplyLineNote(text, note);
    const int train = AllocateTrain(sim, text);
    if (train == 0) return false;
    ReverseAtEntry(sim, train, *b, *k);
    TrainRecord& r = sim.trains.table[train];

    SetState(*k, static_cast<std::uint8_t>(State(*k) & ~kLineChangeAllowed));
    DrawLineTrack(sim, LineIndex(*b));

    LineBlock& E = sim.track.lineBlocks[e];
    std::string minutes;
    if (mode == 1) {
        std::string p = TextPart(queued, train_text::kTime, 10);
        int entry = static_cast<int>(b->Get(NS::Pending));
        if (!IndexEntry(sim, entry) ||
            sim.timetable.index[static_cast<std::size_t>(entry)].number != TrainNumberOf(queued)) {
            entry = IndexEntryOf(sim, queued);
        }
        if (IndexEntry(sim, entry)) p = sim.timetable.index[static_cast<std::size_t>(entry)].time;
        const bool unscheduled = p == "9999";
        int w = unscheduled ? 0 : MinutesBetween(p, sim.run.TimeHHMM);
        if (unscheduled || w >= 0) {
            minutes = MinutesOf(AddMinutes(sim.run.TimeHHMM, 1));
            w = -2;
        } else {
            minutes = MinutesOf(p);
        }
        if (unscheduled) {
            E.Set(LB::EntryTime, sim.run.SimClock + kRetryUnits);
        } else {
            const int seconds = static_cast<int>(TextToNumber(TextPart(sim.run.TimeText, 7, 8)));
            const bool halts = TextAt(queued, train_text::kHaltMark) == 'z';
            E.Set(LB::EntryTime, sim.run.SimClock - 600 * w - 10 * seconds + (halts ? 150 : 0) +
                                     10 * static_cast<int>(sim.random.Draw(7)));
            // The delay is counted from the timetable's time, not from the delayed time
            // the train was due at: a train that comes as late as drawn is that late.
            const std::string q = AddMinutes(sim.run.TimeHHMM, -w);
            const std::string scheduled = TextPart(queued, train_text::kTime, 10);
            const int delay = MinutesBetween(IsClockTime(scheduled) ? scheduled : p, q);
            r.Set(TF::Delay, delay);
            r.Set(TF::EntryDelay, delay);
        }
        NoteTrainEntered(sim, train);
    } else {
        r.Set(TF::Delay, 0);
        r.Set(TF::EntryDelay, 0);
        minutes = std::string(minute);
        // The train waits at the border until it is sent on.
        E.Set(LB::EntryTime, sim.run.SimClock);
    }

    r.Set(TF::PositionCode, 6000 + LineIndex(*b));
    DrawLineBlock(sim, e, StateColour::Occupied);
    E.Set(LB::BlockTrain, train);
    RecordTrainEvent(sim, train, TrainEventKind::Entry, TextAt(text, train_text::kEntry),
                     static_cast<std::int32_t>(E.Get(LB::EntryTime)));
    if (mode == 1) {
        const int v = std::max(1, TrainSpeedOnBlock(sim, train, e));
        r.Set(TF::LineSpeed, v);
        E.Set(LB::RunningTime, E.Get(LB::Length) * 1000 / v);
    } else {
        E.Set(LB::RunningTime, kNever);
    }

    k->Set(LT::TrainList, train, static_cast<std::size_t>(listed));
    AppendMinute(*k, minutes);
    k->Set(LT::TrainCount, listed + 1);
    DrawLineTrackTrains(sim, LineIndex(*b), true);

    // The entry signal at the far end of the line announces the train along its route.
    const int signal = k->Link(AtLastEnd(*b) ? 1 : 4);
    if (KindOf(signal) == CodeKind::kSignal && listed == 0) {
        const Signal* s = sim.track.signals.Find(IndexOf(signal));
        if (s != nullptr && StateColour::TrainProceed == s->Get(Signal::Field::Aspect))
            AnnounceTrainRoute(sim, signal);
    }
    PlaySound(sim, Sound::NewTrain);
    TellSpecialTrain(sim, queued);

    ShiftQueue(sim, station, 1, 'D');
    DropFlags(*b, kOfferShown | kOfferConsent);
    b->Set(NS::Pending, -1);
    return true;
}

int FirstFreePendingPlace(const Sim& sim, int station) {
    const NeighbourStation* b = Find(sim, station);
    if (b == nullptr) return 0;
    for (int place = 1; place <= kPlaces; ++place) {
        if (Place(*b, place) < 0) return place;
    }
    return 0;
}

void SetPendingPlace(Sim& sim, int station, int place, int entry) {
    NeighbourStation* b = Find(sim, station);
    if (b == nullptr || place < 1 || place > kPlaces) return;
    b->Set(NS::PendingRest, entry, static_cast<std::size_t>(place - 1));
    // A new train does not cut short the two minutes after a refusal or a departure: the
    // refused train would be offered again at once.
    const auto timer = static_cast<std::int32_t>(b->Get(NS::Timer));
    if (place == 1 && (timer == kNever || timer < sim.run.SimClock))
        b->Set(NS::Timer, sim.run.SimClock);
}

bool PendingAtNeighbour(const Sim& sim, int entry) {
    for (const NeighbourStation& b : sim.track.neighbourStations) {
        for (int place = 1; place <= kPlaces; ++place) {
            if (Place(b, place) == entry) return true;
        }
    }
    return false;
}

void MovePendingUp(Sim& sim, int station) {
    NeighbourStation* b = Find(sim, station);
    if (b == nullptr) return;
    for (int place = 1; place < kPlaces; ++place)
        b->Set(NS::PendingRest, Place(*b, place + 1), static_cast<std::size_t>(place - 1));
    b->Set(NS::PendingRest, -1, static_cast<std::size_t>(kPlaces - 1));
}

void QueueNextTrain(Sim& sim, int station, int entry) {
    NeighbourStation* b = Find(sim, station);
    if (b == nullptr) return;
    Timetable& tt = sim.timetable;
    std::string text;
    const bool scheduled = IndexEntry(sim, entry);
    if (scheduled) {
        // A scheduled train comes before the extra trains waiting behind the first.
        for (int slot = 2; slot <= kSlots;) {
            if (!SlotEmpty(*b, slot) && Unscheduled(Slot(*b, slot)))
                ShiftQueue(sim, station, slot, 'D');
            else
                ++slot;
        }
        text = ReadTimetableLine(tt, tt.index[static_cast<std::size_t>(entry)].line);
    } else if (entry >= 0) {
        text = ReadTimetableLine(tt, static_cast<std::size_t>(entry));
    }
    if (IsTrainLine(text)) {
        text.resize(std::max<std::size_t>(text.size(), kTimetableTextWidth), ' ');
        VaryFreightLength(sim, text);
        DrawEventCode(sim, text);
        for (int slot = 1; slot <= kSlots; ++slot) {
            if (!SlotEmpty(*b, slot)) continue;
            SetSlot(*b, slot, text);
            if (slot == 1) {
                b->Set(NS::Timer, sim.run.SimClock - 1);
                if (scheduled) b->Set(NS::Pending, entry);
            }
            break;
        }
    }
    MovePendingUp(sim, station);
}

void ShiftQueue(Sim& sim, int station, int slot, char mode) {
    NeighbourStation* b = Find(sim, station);
    if (b == nullptr || slot < 1 || slot > kSlots) return;
    if (mode == 'D') {
        for (int s = slot; s < kSlots; ++s)
            SetSlot(*b, s, Slot(*b, s + 1));
        SetSlot(*b, kSlots, kEmptySlot);
        if (SlotEmpty(*b, 1)) b->Set(NS::Timer, kNever);
    } else {
        for (int s = kSlots; s > slot; --s)
            SetSlot(*b, s, Slot(*b, s - 1));
        SetSlot(*b, slot, kEmptySlot);
    }
}

void SortQueue(Sim& sim, int station) {
    NeighbourStation* b = Find(sim, station);
    if (b == nullptr) return;
    std::vector<std::string> trains;
    for (int slot = 1; slot <= kSlots; ++slot) {
        const std::string text = Slot(*b, slot);
        if (!Empty(text) && !Unscheduled(text)) trains.push_back(text);
    }
    std::stable_sort(trains.begin(), trains.end(), [](const std::string& a, const std::string& c) {
        return TextPart(a, 1, 5) < TextPart(c, 1, 5);
    });
    for (int slot = 1; slot <= kSlots; ++slot) {
        const auto at = static_cast<std::size_t>(slot - 1);
        SetSlot(*b, slot, at < trains.size() ? std::string_view(trains[at]) : kEmptySlot);
    }
    b->Set(NS::Pending, trains.empty() ? -1 : IndexEntryOf(sim, trains.front()));
}

std::string QueuedTrain(const Sim& sim, int station, int slot) {
    const NeighbourStation* b = Find(sim, station);
    if (b == nullptr || slot < 1 || slot > kSlots) return std::string(kEmptySlot);
    return Slot(*b, slot);
}

bool OfferTrainAtNeighbour(Sim& sim, int station, std::string_view number, std::string& error) {
    if (Find(sim, station) == nullptr) {
        error = "no neighbour station " + std::to_string(station);
        return false;
    }
    const std::string text = TimetableTextOfTrain(sim, number);
    if (text.empty()) {
        error = "no train " + std::string(number) + " in the timetable";
        return false;
    }
    int entry = IndexEntryOf(sim, text);
    if (entry < 0) {
        Timetable& tt = sim.timetable;
        const std::size_t lines = tt.file.LineCount();
        for (std::size_t n = 0; n < lines && entry < 0; ++n) {
            if (ReadTimetableLine(tt, n) == text) entry = static_cast<int>(n);
        }
    }
    const int place = FirstFreePendingPlace(sim, station);
    if (entry < 0 || place == 0) {
        error = place == 0 ? "neighbour station " + std::to_string(station) + " has no free place"
                           : "no line of train " + std::string(number);
        return false;
    }
    SetPendingPlace(sim, station, place, entry);
    return true;
}

}  // namespace kelvor
