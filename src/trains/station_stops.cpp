/*
 * Answers how much of a track is occupied and how long a train stands at a station. The dwell is
 * decoded from the itinerary cells of the train's text, then raised for some trains; a separate
 * rule shortens a given dwell to the least that must be kept.
 */
#include "trains/station_stops.h"

#include <algorithm>
#include <cctype>
#include <string>

#include "base/object_code.h"
#include "base/sim.h"
#include "base/text.h"
#include "layout/track_model.h"
#include "trains/train_state.h"
#include "trains/train_table.h"

namespace kelvor {

// The result is 0 for an empty track, and also for an unknown one or a code of another kind.
int OccupiedLength(Sim& sim, int trackCode) {
    if (KindOf(trackCode) == CodeKind::kStationTrack) {
        if (const StationTrack* t = sim.track.stationTracks.Find(IndexOf(trackCode)))
            return static_cast<int>(t->Get(StationTrack::Field::OccupiedLength));
    } else if (KindOf(trackCode) == CodeKind::kSiding) {
        // A siding keeps its occupied length where a station track does, between its
        // ready time and its run-in time.
        if (const Siding* s = sim.track.sidings.Find(IndexOf(trackCode)))
            return static_cast<int>(s->Get(Siding::Field::Runtime126));
    }
    return 0;
}

// Positions in the cells count from 1, and p is that of the station's letter. A result of 0 means
// no stop: the station is missing, or the train's number rules stops out.
int DwellOfText(std::string_view text, char station) {
    if (station == ' ' || text.size() < train_text::kItinerary) return 0;
    const std::string_view cells = text.substr(train_text::kItinerary - 1);
    const int p = FindItineraryStation(station, cells);
    if (p == 0) return 0;
    const std::string number = TrimLeft(TextPart(text, train_text::kNumber, 5));
    const char crew = TextAt(text, train_text::kCrewMark);
    const bool inspection =
        std::islower(static_cast<unsigned char>(TextAt(text, train_text::kBanking))) != 0;
    // Numbers are compared as text: 30012 is above the limit, while a four-digit number with a
    // leading space sorts below it.
    if (TextPart(text, train_text::kNumber, 5) > "29999" && crew != 'o' &&
        (number.empty() || number.front() != '8') && !inspection) {
        return 0;
    }
    const auto byte = [&cells](int at) {
        return at >= 1 && static_cast<std::size_t>(at) <= cells.size()
                   ? static_cast<int>(
                         static_cast<unsigned char>(cells[static_cast<std::size_t>(at - 1)]))
                   : 0;
    };
    int d = byte(p + 2);
    const std::size_t next = static_cast<std::size_t>(p) + 2;  // the next cell's letter, from 0
    // Longer dwells take a second cell with the same letter, holding hundreds and remainder: bytes
    // 1 and 20 give 120.
    if (next < cells.size() && cells[next] == station) d = byte(p + 4) * 100 + byte(p + 5);
    if (crew == 'o' && d < 10) d = 10;
    const char direction = TextAt(text, train_text::kDirection);
    const char turn = TextAt(text, train_text::kTurn);
    // A train that changes direction at its end station stands long enough to run round.
    if (station == TextAt(text, train_text::kEnd) && turn != ' ' && turn != direction && d < 4)
        d = 4;
    return d;
}

int DwellOf(const Sim& sim, int train, char station) {
    const TrainRecord* r = FindTrain(sim, train);
    if (r == nullptr || SlotFree(*r)) return 0;
    return DwellOfText(r->Text(TrainRecord::Field::Text), station);
}

// Dwells of 0 and 1 stay as they are, 3 gives 2 and 15 gives 4. Above 20 it is half plus 5, so 25
// gives 17, while 60 gives 35 and is capped at 20 or 30 by the number.
int MinimumDwell(int dwell, char crewMark, std::string_view number) {
    if (crewMark == 'o') return 10;
    if (dwell < 2) return dwell;
    const int m = dwell <= 4 ? 2 : dwell <= 20 ? 4 : dwell / 2 + 5;
    return std::min(m, number < "40000" ? 20 : 30);
}

}  // namespace kelvor
