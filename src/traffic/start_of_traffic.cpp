#include "traffic/start_of_traffic.h"

#include <algorithm>
#include <array>
#include <filesystem>
#include <utility>
#include <vector>

#include "base/element_state.h"
#include "base/object_code.h"
#include "base/sim.h"
#include "base/text.h"
#include "display/diagram.h"
#include "layout/topology_reader.h"
#include "layout/track_model.h"
#include "traffic/release.h"
#include "traffic/station_stops.h"
#include "traffic/time_arithmetic.h"
#include "traffic/timetable.h"
#include "traffic/timetable_file.h"
#include "traffic/timetable_text.h"
#include "traffic/traffic_state.h"
#include "traffic/train_placement.h"
#include "trains/train_event_items.h"
#include "trains/train_movement.h"
#include "trains/train_state.h"
#include "trains/train_table.h"

namespace kelvor {

int AllocateTrain(Sim& sim, std::string_view text) {
    std::string t(text);
    if (t.size() < train_text::kItinerary) t.resize(train_text::kItinerary, ' ');
    if (t[train_text::kEntry - 1] == ' ') t[train_text::kEntry - 1] = t[train_text::kItinerary - 1];
    const auto count = static_cast<int>(sim.trains.table.Count());
    int train = 0;
    for (int i = 1; i <= count && train == 0; ++i) {
        if (SlotFree(sim.trains.table[i])) train = i;
    }
    if (train == 0) return 0;
    TrainRecord& r = sim.trains.table[train];
    ClearTrainRecord(r);
    r.SetText(TrainRecord::Field::Text, CompressItinerary(t).substr(0, 110));
    r.Set(TrainRecord::Field::Reserved115, 100);
    r.Set(TrainRecord::Field::Points, CategoryEntry(TrainCategoryOf(t)).bonus);
    // The fifth character of the number: an even code (or a number shorter than five
    // characters) takes the next capital, an odd one the next small letter.
    const char last = t[4];
    char& next = last == ' ' || (static_cast<unsigned char>(last) % 2) == 0
                     ? sim.traffic.nextCapital
                     : sim.traffic.nextSmall;
    r.SetChar(TrainRecord::Field::SequenceChar, next);
    const char first = next >= 'a' ? 'a' : 'A';
    next = next == first + 25 ? first : static_cast<char>(next + 1);
    const std::string own = TextPart(t, 1, 5);
    const std::string continuation = TextPart(t, train_text::kContinuation, 43);
    r.Set(TrainRecord::Field::LocomotiveRef,
          LocomotiveSuccessor(sim, t[42] == ' ' ? own : continuation));
    // A train without a scheduled time is an extra train: it is not drawn again soon.
    if (t[train_text::kTime - 1] == '9') NoteRecentExtraTrain(sim, own);
    return train;
}

std::string TimetableTextOfTrain(Sim& sim, std::string_view number) {
    const std::string wanted = Trim(std::string(number));
    if (wanted.empty()) return {};
    const std::size_t lines = sim.timetable.file.LineCount();
    for (std::size_t n = 0; n < lines; ++n) {
        std::string text = ReadTimetableLine(sim.timetable, n);
        if (IsTrainLine(text) && Trim(std::string(TextField(text, 1, 5))) == wanted) return text;
    }
    return {};
}

int PutTrainOnLine(Sim& sim, std::string_view number, int blockCode, std::string& error) {
    if (KindOf(blockCode) != CodeKind::kLineBlock ||
        !sim.track.lineBlocks.Has(IndexOf(blockCode))) {
        error = "no line block " + std::to_string(blockCode);
        return 0;
    }
    const std::string text = TimetableTextOfTrain(sim, number);
    if (text.empty()) {
        error = "no train " + std::string(number) + " in the timetable";
        return 0;
    }
    if (!BlockIsFree(sim, IndexOf(blockCode))) {
        error = "line block " + std::to_string(blockCode) + " is taken";
        return 0;
    }
    const int train = AllocateTrain(sim, text);
    if (train == 0) {
        error = "the train table is full";
        return 0;
    }
    if (!PlaceTrainInBlock(sim, train, IndexOf(blockCode))) {
        ClearTrainSlot(sim, train);
        error = "line block " + std::to_string(blockCode) + " takes no train";
        return 0;
    }
    return train;
}

std::string LengthText(int length) {
    const int v = std::clamp(length, 0, 359);
    const int tens = v / 10;
    const char first =
        tens < 10 ? static_cast<char>('0' + tens) : static_cast<char>('A' + tens - 10);
    return std::string{first, static_cast<char>('0' + v % 10)};
}

namespace {

using ST = StationTrack::Field;
using LT = LineTrack::Field;
using LB = LineBlock::Field;

void CountPlaced(Sim& sim) {
    // The count bounds the standing trains of the start; it stays at its top rather than
    // wrap round to few.
    std::uint8_t& n = sim.traffic.placedAtStart;
    if (n < 255) ++n;
}

// A train longer than the usable length of the section is lowered to it less 2 units, so
// that it stands clear of the section's ends.
void FitLength(std::string& text, int sectionLength) {
    const int length = static_cast<int>(TextToNumber(TextPart(text, train_text::kLength, 26)));
    if (TextPart(text, train_text::kLength, 26) > "02" && length >= sectionLength &&
        sectionLength > 2) {
        text.replace(train_text::kLength - 1, 2, LengthText(sectionLength - 2));
    }
}

TrackSection* SectionOfTrack(Sim& sim, const StationTrack& t) {
    const int link = t.Link(2);
    return KindOf(link) == CodeKind::kTrackSection ? sim.track.trackSections.Find(IndexOf(link))
                                                   : nullptr;
}

bool PlaceAtStation(Sim& sim, std::string text, char station) {
    const char direction = TextChar(text, train_text::kDirection);
    char entry = TextChar(text, train_text::kEntry);
    if (entry == ' ') entry = TextChar(text, train_text::kItinerary);
    const int track = ChooseStationTrack(sim, station, direction, entry,
                                         TextChar(text, train_text::kEnd), TextChar(text, 18));
    if (track == 0) return false;
    StationTrack& t = sim.track.stationTracks[track];
    TrackSection* s = SectionOfTrack(sim, t);
    if (s == nullptr) return false;
    FitLength(text, static_cast<int>(s->Get(TrackSection::Field::Length)));
    text[train_text::kBanking - 1] = ' ';
    const int train = AllocateTrain(sim, text);
    if (train == 0) return true;  // a full table: the train is not placed
    CountPlaced(sim);
    TrainRecord& r = sim.trains.table[train];
    t.Set(ST::Train, train);
    t.Set(ST::OccupiedLength, TextToNumber(TextPart(text, train_text::kLength, 26)));
    t.SetText(ST::Marks, "@");
    t.Set(ST::EntryTime, sim.run.SimClock);
    t.Set(ST::RunInTime, 0);
    t.SetText(ST::ArrivalText, sim.run.TimeHHMM);
    r.SetChar(TrainRecord::Field::LastStation, station);
    r.Set(TrainRecord::Field::PositionCode, 5000 + track);
    DrawTrackSection(sim, IndexOf(t.Link(2)), StateColour::Occupied);
    PlacedTrainStand(sim, track);
    return true;
}

// The block at the end of a line track towards the end its trains run to, and the one
// before it; 0 where there is none.
std::pair<int, int> EndBlocks(Sim& sim, const LineTrack& k) {
    int block = static_cast<int>(k.Get(LT::FirstBlock));
    const auto blocks = static_cast<int>(sim.track.lineBlocks.Count());
    if (sim.track.lineBlocks.Find(block) == nullptr) return {0, 0};
    for (int step = 0; step < blocks; ++step) {
        const int next = NextBlock(sim, block, 'C');
        if (next <= 0) break;
        block = next;
    }
    const int before = NextBlock(sim, block, 'Z');
    return {block, std::max(before, 0)};
}

bool ItineraryHolds(std::string_view text, char letter) {
    const std::string groups = Trim(TextPart(text, train_text::kItinerary, 143));
    for (std::size_t i = 0; i < groups.size(); i += 5) {
        if (groups[i] == letter) return true;
    }
    return false;
}

void PlaceOnLine(Sim& sim, const std::string& text, char station) {
    const char direction = TextChar(text, train_text::kDirection);
    const bool l = direction == 'L';
    const auto count = static_cast<std::int64_t>(sim.track.lineTracks.Count());
    for (std::int64_t i = 1; i <= count; ++i) {
        LineTrack& k = sim.track.lineTracks[i];
        const std::string st = PadRight(k.Text(LT::Stations), ' ', 3);
        // "L" trains run from the line track's third station to its first, "S" trains from
        // the first to the third: the train approaches f at the end it runs to.
        const char near = l ? st[0] : st[2];
        const char far = l ? st[2] : st[0];
        if (near != station || (st[1] != ' ' && st[1] != (l ? '1' : '2'))) continue;
        if (far == ' ' || !ItineraryHolds(text, far)) continue;
        const auto state = static_cast<std::uint8_t>(k.Get(LT::State));
        if ((state & (kLineBlocked | kLineClosed)) != 0) continue;
        const bool turn = ((state & kLineDirection) != 0) != l;
        // Only a line that may change its direction is turned for the train.
        if (turn && (state & kLineChangeAllowed) == 0) continue;
        // The blocks follow each other in the line's direction: turned first, found then.
        const auto turned = static_cast<std::uint8_t>(turn ? state ^ kLineDirection : state);
        k.Set(LT::State, turned);
        const auto [front, before] = EndBlocks(sim, k);
        int block = 0;
        if (front != 0 && BlockIsFree(sim, front))
            block = front;
        else if (before != 0 && BlockIsFree(sim, before))
            block = before;
        const int train = block == 0 ? 0 : AllocateTrain(sim, text);
        if (train == 0) {
            k.Set(LT::State, state);
            if (block == 0) continue;
            return;  // a full table: the train is not placed
        }
        // A line with a train on it keeps its direction until the train has left it.
        k.Set(LT::State, turned & ~kLineChangeAllowed);
        if (turn) k.Set(LT::ChangeTime, sim.run.SimClock);
        if (!PlaceTrainInBlock(sim, train, block)) {
            ClearTrainSlot(sim, train);
            k.Set(LT::State, state);
            continue;
        }
        DrawLineTrack(sim, static_cast<int>(i));
        CountPlaced(sim);
        LineBlock& b = sim.track.lineBlocks[block];
        b.Set(LB::EntryTime, sim.run.SimClock);
        b.Set(LB::RunningTime, 600 + static_cast<int>(sim.random.Draw(1200)));
        return;
    }
}

void PlaceDueTrain(Sim& sim, std::string text) {
    const char station = CurrentStation(sim, text);
    if (station == ' ') return;
    // Every train is looked at by the day and presence after its walk: a train that went on
    // under its continuation number is that train now.
    if (!RunsOnDay(sim.settings[Setting::DayOfWeek], TextChar(text, 19), text, 2)) return;
    if (TrainPresent(sim, TextPart(text, 1, 5))) return;
    if (!PlaceAtStation(sim, text, station)) PlaceOnLine(sim, text, station);
}

}  // namespace

// Every train due 2 to 199 minutes before the clock is put where its itinerary has it now,
// at a station track or on the line before a station: the passenger trains first, then the
// freight trains, then the rest, so that the faster trains get the better tracks.
void PlaceDueTrains(Sim& sim) {
    Timetable& tt = sim.timetable;
    const int first = tt.results.firstTrainLine;
    if (first < 0) return;
    const auto end = static_cast<std::size_t>(std::min<std::int64_t>(
        tt.results.scheduledEnd, static_cast<std::int64_t>(tt.file.LineCount())));
    std::vector<std::string> due;
    for (auto n = static_cast<std::size_t>(first); n < end; ++n) {
        std::string text = ReadTimetableLine(tt, n);
        if (!IsTrainLine(text)) continue;
        const std::string time(TrainTimeOf(text));
        if (!IsClockTime(time)) continue;
        const int m = MinutesBetween(sim.run.TimeHHMM, time);
        if (m < -199 || m > -2) continue;
        due.push_back(std::move(text));
    }
    constexpr std::array<std::string_view, 4> kBounds = {"     ", " 1600", "30000", "9999A"};
    for (std::size_t round = 0; round + 1 < kBounds.size(); ++round) {
        for (const std::string& text : due) {
            const std::string number = TextPart(text, 1, 5);
            if (number >= kBounds[round] && number < kBounds[round + 1]) PlaceDueTrain(sim, text);
        }
    }
}

namespace {

std::vector<int> TracksOfStation(const Sim& sim, char letter) {
    std::vector<int> out;
    const auto count = static_cast<int>(sim.track.stationTracks.Count());
    for (int i = 1; i <= count; ++i) {
        const std::string name = sim.track.stationTracks[i].Text(ST::Name);
        if (!name.empty() && name.front() == letter) out.push_back(i);
    }
    return out;
}

bool MarkedFor(const StationTrack& t, char mark) {
    return t.Text(ST::Text195).find(mark) != std::string::npos;
}

bool HasWagons(const StationTrack& t) {
    return t.Text(ST::Marks).find("SPR") != std::string::npos;
}

// The draws of a series stop at this many even when the dice would go on: a station whose
// tracks can take nothing more must not hold the start.
constexpr int kMaxSeriesDraws = 200;

// Parked repair wagons on the tracks marked "*". A larger station with two or more marked
// tracks goes on until half of them have wagons, as long as a marked track is still empty.
// The number of tracks that got wagons.
int PlaceRepairWagons(Sim& sim, const std::vector<int>& tracks, int f) {
    std::vector<int> marked;
    for (const int i : tracks) {
        if (MarkedFor(sim.track.stationTracks[i], '*')) marked.push_back(i);
    }
    int placed = 0;
    for (int draw = 0; draw < kMaxSeriesDraws; ++draw) {
        const int i = tracks[sim.random.Draw(static_cast<std::uint32_t>(tracks.size()))];
        StationTrack& t = sim.track.stationTracks[i];
        TrackSection* s = SectionOfTrack(sim, t);
        if (MarkedFor(t, '*') && Trim(t.Text(ST::Marks)).empty() && t.Get(ST::Train) == 0 &&
            s != nullptr) {
            t.SetText(ST::Marks, "  SPR  ");
            t.Set(ST::OccupiedLength,
                  std::max<std::int64_t>(s->Get(TrackSection::Field::Length) - 5, 0));
            DrawTrackSection(sim, IndexOf(t.Link(2)), StateColour::Occupied);
            ++placed;
        }
        const bool stop = static_cast<int>(sim.random.Draw(10)) > f;
        int withWagons = 0;
        bool emptyLeft = false;
        for (const int m : marked) {
            const StationTrack& mt = sim.track.stationTracks[m];
            if (HasWagons(mt))
                ++withWagons;
            else if (Trim(mt.Text(ST::Marks)).empty() && mt.Get(ST::Train) == 0)
                emptyLeft = true;
        }
        const bool forced = tracks.size() > 5 && marked.size() >= 2 &&
                            2 * withWagons < static_cast<int>(marked.size()) && emptyLeft;
        if (stop && !forced) break;
    }
    return placed;
}

// At most one closed track, one of those marked "-" with a short name and a free section,
// for one to ten hours.
void CloseStationTrack(Sim& sim, const std::vector<int>& tracks, int f) {
    for (int draw = 0; draw < kMaxSeriesDraws; ++draw) {
        const int i = tracks[sim.random.Draw(static_cast<std::uint32_t>(tracks.size()))];
        if (static_cast<int>(sim.random.Draw(10)) > f) return;
        StationTrack& t = sim.track.stationTracks[i];
        TrackSection* s = SectionOfTrack(sim, t);
        if (s == nullptr || StateColour::Occupied == s->Get(TrackSection::Field::Colour)) continue;
        if (TrimRight(t.Text(ST::Name)).size() >= 3 || !MarkedFor(t, '-')) continue;
        DrawTrackSection(sim, IndexOf(t.Link(2)), StateColour::Closed);
        s->Set(TrackSection::Field::Flags, s->Get(TrackSection::Field::Flags) | kSectionClosed);
        t.Set(ST::EntryTime,
              sim.run.SimClock + (1 + static_cast<std::int32_t>(sim.random.Draw(10))) * 36000);
        return;
    }
}

// A train of the unscheduled section standing at the station, as if it waited for its
// departure; at most one candidate per station.
void PlaceStandingTrain(Sim& sim, char letter, int f) {
    Timetable& tt = sim.timetable;
    const int range = tt.results.unscheduledEnteringCount;
    if (range <= 0) return;
    std::string candidate;
    for (int draw = 0; draw < 200 && candidate.empty(); ++draw) {
        const auto line = static_cast<std::size_t>(tt.results.scheduledEnd) +
                          sim.random.Draw(static_cast<std::uint32_t>(range));
        std::string text = ReadTimetableLine(tt, line);
        if (!IsTrainLine(text) || TrainPresent(sim, TextPart(text, 1, 5))) continue;
        if (TextChar(text, 31) != ' ' || TextChar(text, 37) != ' ') continue;
        if (!ItineraryHolds(text, letter)) continue;
        candidate = std::move(text);
    }
    if (candidate.empty()) return;
    char entry = TextChar(candidate, train_text::kEntry);
    if (entry == ' ') entry = TextChar(candidate, train_text::kItinerary);
    const int track =
        ChooseStationTrack(sim, letter, TextChar(candidate, train_text::kDirection), entry,
                           TextChar(candidate, train_text::kEnd), TextChar(candidate, 18));
    if (track == 0) return;
    StationTrack& t = sim.track.stationTracks[track];
    TrackSection* s = SectionOfTrack(sim, t);
    if (s == nullptr || TrimRight(t.Text(ST::Name)).size() >= 3 || t.Get(ST::Train) != 0 ||
        (s->Get(TrackSection::Field::Flags) & kSectionShunt) != 0) {
        return;
    }
    FitLength(candidate, static_cast<int>(s->Get(TrackSection::Field::Length)));
    if (static_cast<int>(sim.random.Draw(12)) >= f + 2) return;
    const int train = AllocateTrain(sim, candidate);
    if (train == 0) return;  // a full table: the train is not placed
    CountPlaced(sim);
    t.Set(ST::Train, train);
    t.Set(ST::OccupiedLength, TextToNumber(TextPart(candidate, train_text::kLength, 26)));
    t.SetText(ST::Marks, "@");
    t.Set(ST::RunInTime, 100);
    t.Set(ST::ReadyTime, sim.run.SimClock + 200 + static_cast<std::int32_t>(sim.random.Draw(150)));
    // A standing train has no times of its own: it may leave in the minute after its release
    // timer runs out (600 clock units a minute). Without a departure time its countdown would never
    // give it the departure, and it would hold its track, and the line it is routed onto, for good.
    const auto release = t.Get(ST::ReadyTime) - sim.run.SimClock;
    t.SetText(ST::DepartureText, AddMinutes(sim.run.TimeHHMM, 1 + static_cast<int>(release / 600)));
    TrainRecord& r = sim.trains.table[train];
    r.SetChar(TrainRecord::Field::LastStation, letter);
    r.Set(TrainRecord::Field::PositionCode, 5000 + track);
    DrawTrackSection(sim, IndexOf(t.Link(2)), StateColour::Occupied);
}

}  // namespace

void StartTraffic(Sim& sim, bool standingTrains) {
    std::error_code ec;
    if (!std::filesystem::exists(FindDataFile(sim.dir, "situ" + sim.area + ".txt"), ec))
        PlaceStartingTraffic(sim, standingTrains);
    ListTrainsAtStart(sim);
}

void ListTrainsAtStart(Sim& sim) {
    const auto slots = static_cast<int>(sim.track.trainSlotCount);
    for (int train = 1; train <= slots; ++train)
        RefreshTrainEvent(sim, train);
}

void PlaceStartingTraffic(Sim& sim, bool standingTrains) {
    const int f = sim.settings[Setting::ExtraTrainFrequency];
    const auto stations = static_cast<int>(sim.track.stations.Count());
    for (int n = 1; n <= stations; ++n) {
        const char letter = static_cast<char>('A' + n - 1);
        const std::vector<int> tracks = TracksOfStation(sim, letter);
        if (tracks.empty()) continue;
        int wagons = 0;
        if (sim.settings[Setting::RepairWagons] == 1) wagons = PlaceRepairWagons(sim, tracks, f);
        if (sim.settings[Setting::StationTrackClosures] == 1 && wagons == 0)
            CloseStationTrack(sim, tracks, f);
        if (standingTrains && sim.traffic.placedAtStart < f + 7) PlaceStandingTrain(sim, letter, f);
    }
    if (sim.settings[Setting::LineTrackClosures] == 1) PlanLineClosure(sim);
    SkipPresentTrains(sim);
}

void PlanLineClosure(Sim& sim) {
    const auto count = static_cast<std::uint32_t>(sim.track.lineTracks.Count());
    const auto qualifies = [&](std::uint32_t i) {
        const LineTrack& k = sim.track.lineTracks[i];
        const std::string st = PadRight(k.Text(LT::Stations), ' ', 3);
        return (k.Get(LT::State) & 0x3E) == 0 && st[1] != ' ';
    };
    bool any = false;
    for (std::uint32_t i = 1; i <= count && !any; ++i)
        any = qualifies(i);
    // Without a line track to close nothing is planned: the draws would never end.
    if (!any) return;
    std::uint32_t track = 0;
    for (int draw = 0; draw < 10000 && track == 0; ++draw) {
        const std::uint32_t i = 1 + sim.random.Draw(count);
        if (qualifies(i)) track = i;
    }
    for (std::uint32_t i = 1; i <= count && track == 0; ++i) {
        if (qualifies(i)) track = i;
    }
    TrainState& t = sim.trains;
    t.closureTrack = static_cast<std::uint16_t>(track);
    t.closureStart =
        sim.run.SimClock + 15000 + 3000 * static_cast<std::int32_t>(sim.random.Draw(3));
    t.closureDuration = (1 + static_cast<std::int32_t>(sim.random.Draw(4))) * 36000;
    t.closureState = 0;
}

void SkipPresentTrains(Sim& sim) {
    Timetable& tt = sim.timetable;
    const auto count = static_cast<std::int32_t>(tt.index.size());
    if (count == 0) return;
    std::int32_t& cursor = tt.results.nextTrainCursor;
    // Once round the index at most: every train may be in the area.
    for (std::int32_t step = 0; step < count; ++step) {
        const TimetableIndexEntry& e =
            tt.index[static_cast<std::size_t>(((cursor % count) + count) % count)];
        if (!TrainPresent(sim, std::to_string(e.number))) break;
        cursor = (cursor + 1) % count;
    }
}

// Until the start of traffic places trains, no train is bound to a local post.
void ReleaseBoundTrain(Sim& sim, int post) {
    (void)sim, (void)post;
}

}  // namespace kelvor
