// The locomotives of the locomotive list appear on their tracks at their times.

#include <cstdint>
#include <string>

#include "base/diary.h"
#include "base/element_state.h"
#include "base/object_code.h"
#include "base/sim.h"
#include "base/sound.h"
#include "base/text.h"
#include "display/diagram.h"
#include "display/fonts.h"
#include "display/messages.h"
#include "layout/track_model.h"
#include "traffic/start_of_traffic.h"
#include "traffic/steps.h"
#include "traffic/timetable.h"
#include "traffic/timetable_file.h"
#include "traffic/timetable_text.h"
#include "traffic/traffic_state.h"
#include "trains/train_table.h"

namespace kelvor {

namespace {

using ST = StationTrack::Field;

// An occupancy text this long takes no further locomotive.
constexpr std::size_t kFullOccupancy = 95;
constexpr std::uint8_t kEntryMarkColour = 9;

// The last character of the trimmed text tells a train number from a station letter. A number
// found in the timetable index follows that entry's runs field, whatever the list's own day code
// says. A number missing from the index, a station letter and an empty text are decided by the day
// code.
bool EntryRuns(const Sim& sim, const LocomotiveListEntry& e) {
    const int day = sim.settings[Setting::DayOfWeek];
    const std::string number = Trim(e.train);
    if (!number.empty() && number.back() >= '0' && number.back() <= '9') {
        const std::int32_t n = TrainNumberOf(PadLeft(number, ' ', 5));
        for (const TimetableIndexEntry& i : sim.timetable.index) {
            if (i.number == n) return i.runs != 0;
        }
    }
    return RunsOnDay(day, e.dayCode, std::nullopt, 2);
}

// A letter without a station stands for itself, so the message always has something to name.
std::string ShortNameOf(const Sim& sim, char letter) {
    const Station* s = sim.track.FindStation(letter);
    return s == nullptr ? std::string(1, letter) : Trim(s->Text(Station::Field::ShortName));
}

// What the locomotive comes for: a train, with its kind and end station, or a station.
std::string Purpose(Sim& sim, const LocomotiveListEntry& e) {
    const std::string number = Trim(e.train);
    // A free engine ("?????", "OPER.") comes for no train and goes to no station.
    if (number.empty() || number == "?????" || number == "OPER.") return "";
    // A text that ends in anything but a digit is a destination: "    B" gives "DO " and the short
    // name of station B.
    if (number.back() < '0' || number.back() > '9') return "DO " + ShortNameOf(sim, number.back());
    std::string out = "PRO " + number;
    const std::string text = TimetableTextOfTrain(sim, number);
    if (!text.empty()) {
        const std::string kind = Trim(TextPart(text, 12, 14));
        if (!kind.empty()) out += " " + kind;
        const char end = TextChar(text, train_text::kEnd);
        if (end != ' ') out += " DO " + ShortNameOf(sim, end);
    }
    return out;
}

// The locomotive arrives on its track; false when the track can take nothing more.
bool Arrive(Sim& sim, const LocomotiveListEntry& e, bool atEnd, std::string& trackName) {
    const std::string item = "*=" + PadLeft(Trim(e.train), ' ', 5).substr(0, 5);
    if (KindOf(e.track) == CodeKind::kStationTrack) {
        StationTrack* t = sim.track.stationTracks.Find(IndexOf(e.track));
        if (t == nullptr) return true;
        std::string marks = t->Text(ST::Marks);
        // A text of 95 characters still takes the seven of an item, which makes 102; from 96 on
        // the track is left unchanged and the caller gets false.
        if (marks.size() > kFullOccupancy) return false;
        t->SetText(ST::Marks, atEnd ? marks + item : item + marks);
        if (KindOf(t->Link(2)) == CodeKind::kTrackSection)
            DrawTrackSection(sim, IndexOf(t->Link(2)), ColourOf(StateColour::Occupied));
        t->Set(ST::EntryTime, sim.run.SimClock);
        trackName = Trim(t->Text(ST::Name));
        return true;
    }
    if (KindOf(e.track) == CodeKind::kSiding) {
        Siding* s = sim.track.sidings.Find(IndexOf(e.track));
        if (s == nullptr) return true;
        std::string contents = s->Text(Siding::Field::Contents);
        if (contents.size() > kFullOccupancy) return false;
        s->SetText(Siding::Field::Contents, atEnd ? contents + item : item + contents);
        s->Set(Siding::Field::FreeTime, sim.run.SimClock);
        trackName = Trim(s->Text(Siding::Field::Name));
    }
    return true;
}

}  // namespace

// Works through the entries due in the current minute, starting at the shared cursor. The cursor
// and the count of entries handled this minute outlast the call, so a later call in the same
// minute goes on where this one stopped.
void AnnounceLocomotives(Sim& sim) {
    Timetable& tt = sim.timetable;
    TrafficState& ts = sim.traffic;
    const auto count = static_cast<std::int32_t>(tt.locomotives.size());
    if (count == 0) return;
    if (ts.locomotiveMinute != sim.run.TimeHHMM) {
        ts.locomotiveMinute = sim.run.TimeHHMM;
        ts.locomotivesThisMinute = 0;
    }
    std::int32_t& cursor = tt.locomotiveCursor;
    // The double remainder also brings a negative cursor into range: with 3 entries, -1 becomes 2
    // and then moves on to 0.
    const auto advance = [&] { cursor = (((cursor % count) + count) % count + 1) % count; };
    // Every entry once a minute at most, also when all of them have this minute.
    while (ts.locomotivesThisMinute < count) {
        cursor = ((cursor % count) + count) % count;
        const LocomotiveListEntry& e = tt.locomotives[static_cast<std::size_t>(cursor)];
        // The comparison is for equality, so the cursor rests on an entry until the clock shows
        // its minute, and the entries behind it wait too. The list therefore has to be in clock
        // order.
        if (e.time != sim.run.TimeHHMM) return;
        ++ts.locomotivesThisMinute;
        // An entry that does not run today, or whose track code is neither a station track nor a
        // siding, is passed over without a message, and the next one is tried at once.
        if (!EntryRuns(sim, e) ||
            (KindOf(e.track) != CodeKind::kStationTrack && KindOf(e.track) != CodeKind::kSiding)) {
            advance();
            continue;
        }
        NeighbourStation* n = sim.track.neighbourStations.Find(e.neighbour);
        // The neighbour's direction flag decides at which end the locomotive joins the track.
        // Without a neighbour station it goes to the front.
        const bool fromL =
            n != nullptr && (n->Get(NeighbourStation::Field::Flags) & kNeighbourDirection) != 0;
        std::string trackName;
        // A full track loses this locomotive: the cursor moves on, so the entry is not tried again
        // in this round. Other entries of the same minute are left to the next call.
        if (!Arrive(sim, e, fromL, trackName)) {
            advance();
            return;
        }
        // The first character of a track name is its station letter and the rest the track number:
        // "A12" is read as station A, track 12.
        const char station = trackName.empty() ? ' ' : trackName.front();
        const std::string number = trackName.size() > 1 ? trackName.substr(1) : trackName;
        const std::string message =
            "VE ST." + ShortNameOf(sim, station) + " NA KOL." + number + " LOK." + Purpose(sim, e);
        ShowMessage(sim, message);
        WriteDiary(sim, message);
        PlaySound(sim, Sound::Notice);
        if (n != nullptr) {
            // The flag goes with the "||" drawn at the neighbour station. NeighbourStep drops the
            // flag and draws the mark over in colour 0 once the station's entry section is no
            // longer shown occupied.
            n->Set(NeighbourStation::Field::Flags,
                   n->Get(NeighbourStation::Field::Flags) | kNeighbourEntryMark);
            TextAt(sim, static_cast<int>(n->Get(NeighbourStation::Field::X)),
                   static_cast<int>(n->Get(NeighbourStation::Field::Y)), kEntryMarkColour, false,
                   kFaceSpec8, "||");
        }
        advance();
    }
}

}  // namespace kelvor
