// The information lines of a station track, a siding and a block section.
#include <cstdlib>
#include <string>

#include "base/sim.h"
#include "base/text.h"
#include "commands/info_lines.h"
#include "commands/info_support.h"
#include "display/messages.h"
#include "display/train_fields.h"
#include "layout/topology_reader.h"
#include "layout/track_model.h"
#include "traffic/time_arithmetic.h"
#include "traffic/timetable_text.h"
#include "trains/station_stops.h"
#include "trains/train_table.h"

namespace kelvor {

namespace {

using ST = StationTrack::Field;

// What the items of an occupancy text add to the line of the track or siding they stand on.
struct TrackPlace {
    // Split by OccupancyItems; the other fields supply what an item does not carry itself.
    std::string occupancy;
    int occupiedLength = 0;  // units of 10 m
    char station = ' ';      // the station the track belongs to
    std::string departure;   // the track's departure time, HHMM or blanks
    int train = 0;           // the train the track records
    // Makes every parked train read "Sv", whatever its kind.
    bool siding = false;
};

// A parked train: its number, where it goes, from where and when, its length.
std::string ParkedTrainText(const Sim& sim, const TrackPlace& place, int train) {
    // An item whose train is unknown or whose slot is free adds nothing to the line.
    const TrainRecord* r = FindTrain(sim, train);
    if (r == nullptr || SlotFree(*r)) return {};
    const std::string text = r->Text(TrainRecord::Field::Text);
    const char last = static_cast<char>(r->Get(TrainRecord::Field::LastStation));
    // Without a last station, the train counts as coming from the station it stands in. The
    // departure time below is looked up for the same letter, so name and time belong together.
    const char from = last != ' ' ? last : place.station;
    std::string out = ",";
    // On a station track the "Sv " is left out for a train whose kind contains "Lv".
    if (place.siding || TextPart(text, 12, 15).find("Lv") == std::string::npos) out += "Sv ";
    out += "VL." + TrainLabel(sim, train) + " DO " + StationName(sim, TextAt(text, 18)) + " (Z " +
           StationName(sim, from);
    const std::string leaves = DottedTime(
        TimeAtStation(TextPart(text, 7, 10), info::Cells(text), from, StationTime::Departure));
    if (!leaves.empty()) out += " " + leaves;
    // The length counts tens of metres, so a "0" is written behind it: 25 reads "250 m".
    out += ")," + NumberToText(TrainLength(sim, train)) + "0 m";
    return out;
}

// Goes through the items in track order and adds a part with its own leading comma for each known
// one, so the result can be put straight behind the head. `sim` is not const because looking up a
// locomotive reads timetable lines.
std::string ItemsText(Sim& sim, const TrackPlace& place) {
    std::string out;
    for (const std::string& item : info::OccupancyItems(place.occupancy)) {
        if (item == "  SPR  ") {
            out += ",SPR.VOZY " + NumberToText(place.occupiedLength) + "0 m";
        } else if (item[0] == '#') {
            // The last five characters of the item hold the index of the train in the train table,
            // not its number in the timetable.
            out +=
                ParkedTrainText(sim, place, static_cast<int>(TextToNumber(TextPart(item, 3, 7))));
        } else if (item[0] == '*') {
            const std::string number = TextPart(item, 3, 7);
            // LocomotiveDesignation reads the number from position 3, so it needs two characters
            // in front of it.
            out += "," + LocomotiveDesignation(sim, "*=" + number);
            // The departure is shown only inside the brackets of the route, so it is not looked up
            // when no route is found.
            if (const std::string route = LocomotiveRoute(sim, number); !route.empty()) {
                const std::string leaves = LocomotiveDeparture(sim, number).time;
                out += " (" + route + (leaves.empty() ? "" : "," + leaves) + ")";
            }
        } else if (item[0] == '+') {
            // Positions 6 and 7 hold the length in tens of metres: "12" reads "120 m".
            out += ",POSUN " + NumberToText(TextToNumber(TextPart(item, 6, 7))) + "0 m";
            if (const std::string leaves = DottedTime(place.departure); !leaves.empty())
                out += " (" + leaves + ")";
        } else if (item == "@" && place.train != 0) {
            // The mark carries no number, so the train comes from the track's own record. With
            // none recorded there the mark adds nothing.
            out += "," + TrainLabel(sim, place.train);
            if (const TrainRecord* r = FindTrain(sim, place.train);
                r != nullptr && TextAt(r->Text(TrainRecord::Field::Text), 29) == 'O') {
                out += " BEZ LOK.";
            }
        }
    }
    return out;
}

// The head of the line: station, track and the length of its section.
std::string PlaceHead(const Sim& sim, std::string_view name, int sectionCode) {
    // The section's length is kept in tens of metres: 45 reads "450 m". A code that leads to no
    // section gives "0 m" and the line is still written.
    const TrackSection* s = sim.track.trackSections.Find(SplitCode(sectionCode).index);
    const int length = s != nullptr ? static_cast<int>(s->Get(TrackSection::Field::Length)) : 0;
    return StationName(sim, name.empty() ? ' ' : name[0]) + " " +
           info::TrackNameWithoutStation(name) + "K," + NumberToText(length * 10) + " m";
}

}  // namespace

// An unknown track gives an empty text, which StationTrackInfoLine takes as nothing to show. The
// line is built from left to right: head, platform, items, closure.
std::string StationTrackInfoText(Sim& sim, int stationTrack) {
    const StationTrack* k = sim.track.stationTracks.Find(stationTrack);
    if (k == nullptr) return {};
    const std::string name = k->Text(ST::Name);
    std::string line = PlaceHead(sim, name, k->Link(2));

    const auto flags = k->Get(ST::Flags);
    if ((flags & kTrackBrownName) != 0 && (flags & kTrackStopping) != 0) {
        // A name of four or more characters goes without this word, but the directions below are
        // still added.
        if (name.size() < 4) line += ",NÁST."_w;
        if ((flags & kTrackMarkBefore) != 0) line += " PRO SMĚR ->"_w;
        if ((flags & kTrackMarkAfter) != 0) line += " PRO SMĚR <-"_w;
    }

    TrackPlace place;
    place.occupancy = k->Text(ST::Marks);
    place.occupiedLength = static_cast<int>(k->Get(ST::OccupiedLength));
    place.station = name.empty() ? ' ' : name[0];
    place.departure = k->Text(ST::DepartureText);
    place.train = static_cast<int>(k->Get(ST::Train));
    line += ItemsText(sim, place);

    // A closure runs until the time kept in the track's entry time; once that has passed
    // the section says that the closure may be ended and no end is left to show.
    if (const TrackSection* s = sim.track.trackSections.Find(SplitCode(k->Link(2)).index);
        s != nullptr && (s->Get(TrackSection::Field::Flags) & kSectionClosed) != 0) {
        if ((s->Get(TrackSection::Field::Flags) & kSectionClosureAsked) != 0) {
            line += ",VÝLUKA "_w;
        } else {
            const auto end = k->Get(ST::EntryTime);
            // The clock runs 600 units to the minute, and a begun minute is dropped: 6500 units
            // left give 10 minutes, so at 1155 the closure is shown until "12.05".
            const int minutes = static_cast<int>((end - sim.run.SimClock) / 600);
            line +=
                std::string(",VÝLUKA DO "_w) + DottedTime(AddMinutes(sim.run.TimeHHMM, minutes));
        }
    }
    return line;
}

std::string SidingInfoText(Sim& sim, int siding) {
    const Siding* k = sim.track.sidings.Find(siding);
    if (k == nullptr) return {};
    const std::string name = k->Text(Siding::Field::Name);
    std::string line = PlaceHead(sim, name, k->Link(2));
    TrackPlace place;
    place.occupancy = k->Text(Siding::Field::Contents);
    // OccupiedLength takes an object code, and a siding's code is 7000 plus its index.
    place.occupiedLength = OccupiedLength(sim, 7000 + siding);
    place.station = name.empty() ? ' ' : name[0];
    // Blanks are no clock time, so a "+" item on a siding shows no departure. `train` stays 0 as
    // well, so a "@" would add nothing.
    place.departure = "    ";
    place.siding = true;
    return line + ItemsText(sim, place);
}

std::string BlockInfoText(const Sim& sim, int block) {
    const LineBlock* b = sim.track.lineBlocks.Find(block);
    if (b == nullptr) return {};
    using LB = LineBlock::Field;
    const CodeParts link = SplitCode(b->Link(1));
    // Only a link of kind 6 leads to a line track. Without one the block counts neither as the
    // only block of its track nor as reversed.
    const LineTrack* t = link.kind == 6 ? sim.track.lineTracks.Find(link.index) : nullptr;
    const auto flags = b->Get(LB::Flags);
    const bool singleBlock =
        t != nullptr && t->Get(LineTrack::Field::FirstBlock) == t->Get(LineTrack::Field::LastBlock);
    // The condition is the whole "or": a track with one block, or a block with the signal flag,
    // reads "AHr".
    std::string line = singleBlock || (flags & kBlockAtSignal) != 0 ? "AHr" : "AB";
    int gradient = static_cast<int>(b->Get(LB::Gradient));
    // Turned before the signs are chosen, so that a stored -5 on a reversed track shows the rising
    // signs. The figure is printed without its sign, and the glyphs alone tell the direction.
    if (t != nullptr && (t->Get(LineTrack::Field::Flags) & kLineDataReversed) != 0)
        gradient = -gradient;
    std::string signs;
    if (gradient > 0) {
        signs = {glyph::kRisingLeft, glyph::kRisingRight};
    } else if (gradient < 0) {
        signs = {glyph::kFallingLeft, glyph::kFallingRight};
    } else {
        signs = {glyph::kLevel, glyph::kLevel};
    }
    // The block's length is kept in hundreds of metres: 12 reads "1200 m".
    line += "," + NumberToText(b->Get(LB::Length) * 100) + " m, " + signs + " " +
            NumberToText(std::abs(gradient)) + "%.";
    // The flag for fast trains counts only together with the halt flag; alone it shows nothing.
    if ((flags & kBlockHalt) != 0) {
        line += ", ZAST.";
        if ((flags & kBlockFastHalt) != 0) line += " I PRO R";
    }
    return line;
}

// An empty text is not passed on, so asking about a track that does not exist shows nothing new.
void StationTrackInfoLine(Sim& sim, int stationTrack) {
    if (const std::string line = StationTrackInfoText(sim, stationTrack); !line.empty())
        ShowStatusText(sim, line, 2);
}

void SidingInfoLine(Sim& sim, int siding) {
    if (const std::string line = SidingInfoText(sim, siding); !line.empty())
        ShowStatusText(sim, line, 2);
}

void BlockInfoLine(Sim& sim, int block) {
    if (const std::string line = BlockInfoText(sim, block); !line.empty())
        ShowStatusText(sim, line, 1);
}

}  // namespace kelvor
