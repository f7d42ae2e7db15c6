// The information line of a train, of a train offered by a neighbour station, the train's
// timetable box and its record for the departures board.
#include <algorithm>
#include <string>

#include "base/sim.h"
#include "base/text.h"
#include "commands/info_lines.h"
#include "commands/info_support.h"
#include "display/display_state.h"
#include "display/messages.h"
#include "display/train_fields.h"
#include "interlocking/interlocking_state.h"
#include "layout/topology_reader.h"
#include "layout/track_model.h"
#include "traffic/locomotives.h"
#include "traffic/time_arithmetic.h"
#include "traffic/timetable.h"
#include "traffic/timetable_text.h"
#include "trains/train_table.h"

namespace kelvor {

namespace {

using info::Cells;
using info::WithoutBlanks;
using TR = TrainRecord::Field;

// A train text's itinerary holds the station, not as its first cell when `notFirst`.
bool ItineraryHolds(std::string_view text, char station, int width, bool notFirst = false) {
    if (station == 0) return false;
    const int at = info::FindCell(Cells(text), station, width);
    return at > (notFirst ? 0 : -1);
}

// The train's head waits in a block in front of a signal at stop: the approach has stopped
// it there and its block keeps the mark until the block is released.
bool StoppedAtSignal(const Sim& sim, int train) {
    const auto& blocks = sim.track.lineBlocks;
    for (std::size_t i = 1; i <= blocks.Count(); ++i) {
        const LineBlock& b = blocks[static_cast<std::int64_t>(i)];
        if (b.Get(LineBlock::Field::BlockTrain) == train &&
            (b.Get(LineBlock::Field::Flags) & kBlockStopPenalty) != 0) {
            return true;
        }
    }
    return false;
}

// The station of the train's entry, or of the first station of its itinerary not yet passed.
char EntryOf(std::string_view text) {
    if (const char e = TextAt(text, 16); e != ' ') return e;
    const std::string_view cells = Cells(text);
    for (std::size_t p = 0; p < cells.size(); p += 3) {
        if (cells[p] >= 'A' && cells[p] <= 'Y') return cells[p];
    }
    return 'Z';
}

// The part of the line that tells where the train runs: entry, end station, continuation
// and the station where its length is checked, with the junctions it runs by.
std::string RoutePart(const Sim& sim, std::string_view text) {
    const char e = EntryOf(text);
    const char x = TextAt(text, 17);
    const char y = TextAt(text, 18);
    const std::string from = StationName(sim, e) + "-";
    std::string middle;  // what follows the entry up to the last station
    std::string last;    // the last station, where a junction before it is named
    std::string tail;    // the departure after it
    if (x == ' ') {
        last = StationName(sim, y);
    } else if (TextAt(text, 38) == 'o') {
        middle = StationName(sim, x) + "-";
        last = StationName(sim, y);
    } else {
        middle = StationName(sim, x) + "/";
        const std::string written = TextPart(text, 12, 14);
        if (TextAt(text, 27) == '>') {
            middle += WithoutBlanks(written) + " ";
        } else if (TextAt(text, 27) == '<') {
            if (written[0] != 'M') {
                middle += "Sv ";
            } else if (written[1] != 'n') {
                middle += "MSv ";
            }
        }
        middle += WithoutBlanks(TextPart(text, 39, 43)) + " ";
        last = StationName(sim, y);
        if (x != y) {
            const std::string leaves =
                TimeAtStation(TextPart(text, 7, 10), Cells(text), x, StationTime::Departure);
            if (const std::string shown = DottedTime(leaves); !shown.empty())
                tail = " (" + shown + ")";
        }
    }

    // The junctions the train runs by, when neither its entry nor its end is one.
    const ViaStations via = ViaStationsOf(sim);
    const std::string_view cells = Cells(text);
    std::string afterEntry;
    std::string beforeLast;
    if (const char v = via.first; v != 0 && e != v && (x != ' ' ? x : y) != v) {
        const int at = info::FindCell(cells, v, 3);
        const int xAt = x == ' ' ? -1 : info::FindCell(cells, x, 3);
        if (at >= 0) {
            if (x == ' ' || (xAt >= 0 && xAt < at)) {
                beforeLast = StationName(sim, v) + "-";
            } else if (x != v && xAt > at && at > 0) {
                afterEntry = StationName(sim, v) + "-";
            }
        }
    }
    if (const char q = via.second; q != 0 && x != q && ItineraryHolds(text, q, 3, true)) {
        afterEntry = StationName(sim, q) + "-" + afterEntry;
    }
    return from + afterEntry + middle + beforeLast + last + tail;
}

// The locomotive part: where the train's locomotive comes from and where the engine that
// works it next stands.
std::string LocomotivePart(Sim& sim, int train, std::string_view text) {
    const TrainRecord* r = FindTrain(sim, train);
    std::string source = TextPart(text, 31, 35);
    char from = ' ';
    bool fromStation = false;
    if (const char c = TextAt(text, 35); info::IsCapital(c)) {
        from = c;
        fromStation = true;
    } else if (c == ' ' && info::BeginsWith7(TextPart(text, 1, 5))) {
        from = TextAt(text, 18);
    }
    std::string s;
    if (fromStation || Trim(source) == "*") {
        s = ",*" + StationName(sim, from);
    } else if (!Trim(source).empty()) {
        s = ",*" + WithoutBlanks(source);
    }
    if (!s.empty()) {
        const std::string route = LocomotiveRoute(sim, source);
        const LocomotiveLeaving leaving = LocomotiveDeparture(sim, source);
        if (!route.empty() && !leaving.time.empty() && leaving.flag != ' ')
            s += " (" + route + "," + leaving.time + ")";
    }

    const auto reference = r != nullptr ? r->Get(TR::LocomotiveRef) : -1;
    if (reference < 0) return s;
    const bool noEngine = s.empty() && TextAt(text, 29) == 'O';
    const std::string k = TextAt(text, 43) != ' ' ? TextPart(text, 39, 43) : TextPart(text, 1, 5);
    if (const std::string place = StandingLocomotivePlace(sim, k); !place.empty()) {
        s += " /* " + place;
        return s;
    }
    if (reference == 0 && !info::BeginsWith7(TextPart(text, 1, 5))) {
        for (const LocomotiveListEntry& e : sim.timetable.locomotives) {
            if (e.train != k || e.dayCode != TextAt(text, 19)) continue;
            const CodeParts at = SplitCode(e.track);
            std::string name;
            if (at.kind == 5) {
                if (const StationTrack* t = sim.track.stationTracks.Find(at.index))
                    name = t->Text(StationTrack::Field::Name);
            } else if (at.kind == 7) {
                if (const Siding* t = sim.track.sidings.Find(at.index))
                    name = t->Text(Siding::Field::Name);
            }
            s += " /Z " + StationName(sim, name.empty() ? ' ' : name[0]);
            return s;
        }
        return s;
    }
    if (reference >= 1 && s.find("POSUN") == std::string::npos)
        s += (noEngine ? ",* OD " : " /* OD ") + NumberToText(reference);
    return s;
}

// The first cell of the itinerary that the box lists: the cell of the train's last station
// when it has one, else the first cell not yet passed.
std::size_t FirstBoxCell(const TrainRecord& r, std::string_view cells) {
    const char last = static_cast<char>(r.Get(TR::LastStation));
    if (last != ' ') {
        if (const int at = info::FindCell(cells, last, 3); at >= 0)
            return static_cast<std::size_t>(at);
    }
    std::size_t i = 0;
    while (3 * i < cells.size() && cells[3 * i] == 'Z')
        ++i;
    return i;
}

// A station is drawn on the diagram when its record has a position.
bool StationDrawn(const Sim& sim, char letter) {
    const Station* s = sim.track.FindStation(letter);
    return s != nullptr && s->Get(Station::Field::X) != 0 && s->Get(Station::Field::Y) != 0;
}

std::string BoxTime(std::string_view hhmm) {
    return PadLeft(DottedTime(hhmm), ' ', 5);
}

}  // namespace

std::string TrainInfoText(Sim& sim, int train, int stationTrack) {
    const TrainRecord* r = FindTrain(sim, train);
    if (r == nullptr || SlotFree(*r)) return {};
    const std::string text = r->Text(TR::Text);

    // Direction, kind and label.
    std::string line;
    if (TextAt(text, 29) != 'O') {
        line += TextAt(text, 23) == 'S' ? glyph::kRunningS : glyph::kRunningL;
        line += ' ';
    }
    if (TextAt(text, 7) == '9') line += "Mim.";
    line += WithoutBlanks(TrainKindOf(text)) + " " + TrainLabel(sim, train);

    // The departure of a train that stands at a platform with its stop handled.
    const StationTrack* k = sim.track.stationTracks.Find(stationTrack);
    const char state = TextAt(text, 29);
    if (k != nullptr && k->Get(StationTrack::Field::Train) == train && TextAt(text, 28) == 'F' &&
        std::string_view(" 123PZ").find(state) != std::string_view::npos) {
        const auto flags = k->Get(StationTrack::Field::Flags);
        const std::string leaves = DottedTime(k->Text(StationTrack::Field::DepartureText));
        if ((flags & kTrackBrownName) != 0 && (flags & kTrackStopping) != 0 && !leaves.empty())
            line += " (" + leaves + ")";
    }

    line += ":" + NumberToText(TrainLength(sim, train)) + "0 m," +
            NumberToText(SpeedInTensOfKmh(TrainTopSpeed(sim, train))) + " km/h," +
            RoutePart(sim, text) + LocomotivePart(sim, train, text);

    if (const char reversed = TextAt(text, 24); reversed == '1' || reversed == '2')
        line += ", SUNE";

    const char event = TextAt(text, 22);
    if (info::IsCapital(event)) {
        line += ", Z " + StationName(sim, event) + " POSTRK";
    } else if (event >= 'a' && event <= 'z') {
        line += ", V " + StationName(sim, static_cast<char>(event - 'a' + 'A')) + " NTP";
    }
    if (TextAt(text, 38) == 'o' && TextAt(text, 17) != ' ')
        line += ", V " + StationName(sim, TextAt(text, 17)) + " OSA";
    const bool banked = event == '1' || event == '0';
    if (event == '!') line += ",VEZE MIM.ZÁSILKU"_w;
    // The banking engine coupled to a train counts among its traction units; only a
    // second engine at the head is double heading.
    if (r->Get(TR::TractionUnits) >= 2 && !banked) line += ",S PŘÍPŘEŽÍ"_w;
    if (banked) line += ",S POSTRKEM";

    if (TextPart(text, 1, 5) < "40000" ||
        (TextPart(text, 12, 15) == "Mn  " && TextPart(text, 7, 10) != "9999")) {
        line += ", ZAST.:" + StopList(sim, text);
    }
    if (const std::string delay = DelayText(sim, train); !delay.empty()) line += ",DIF.:" + delay;
    if (TextAt(text, 11) == '!') line += ", ODKLON ";
    if (StoppedAtSignal(sim, train)) line += ", ZASTAVEN ";
    return line;
}

void TrainInfoLine(Sim& sim, int train, int section, int stationTrack, bool withBox) {
    (void)section;
    const std::string line = TrainInfoText(sim, train, stationTrack);
    if (line.empty()) return;
    ShowStatusText(sim, line, 1);
    if (withBox) TrainTimetableBox(sim, train);
}

std::string NeighbourOfferText(const Sim& sim, int neighbour) {
    const NeighbourStation* n = sim.track.neighbourStations.Find(neighbour);
    if (n == nullptr || (n->Get(NeighbourStation::Field::Flags) & kOfferShown) == 0) return {};
    const std::string text = n->Text(NeighbourStation::Field::Entries);
    if (Trim(TextPart(text, 1, 5)).empty()) return {};
    const char end = TextAt(text, 17) != ' ' ? TextAt(text, 17) : TextAt(text, 18);
    std::string length = TextPart(text, 25, 26);
    if (length[0] == '0') length.erase(0, 1);
    std::string line =
        TextPart(text, 1, 5) + " : " +
        NumberToText(SpeedInTensOfKmh(static_cast<int>(TextToNumber(TextPart(text, 20, 21))))) +
        " km/h, " + length + "0 m, " + StationName(sim, end);
    // The queue holds timetable texts: the itinerary in groups of five characters.
    const ViaStations via = ViaStationsOf(sim);
    if (via.first != 0 && end != via.first && ItineraryHolds(text, via.first, 5, true))
        line += std::string(" PŘES "_w) + StationName(sim, via.first);
    if (via.second != 0 && ItineraryHolds(text, via.second, 5, false))
        line += std::string(" PŘES "_w) + StationName(sim, via.second);
    line = WithoutBlanks(TextPart(text, 12, 14)) + " " + Trim(line);
    if (TextAt(text, 7) == '9') line = "Mim." + line;
    if (line.size() > 62) line.resize(62);
    return line;
}

void TrainTimetableBox(Sim& sim, int train) {
    const TrainRecord* r = FindTrain(sim, train);
    if (r == nullptr || SlotFree(*r)) return;
    // An open command list of a station covers the box's place.
    if (sim.interlocking.commandList.station != 0) return;
    const std::string text = r->Text(TR::Text);
    ClearInfoBox(sim);
    sim.display.infoBoxClearTime = sim.run.SimClock + 300;
    constexpr int kColour = 8;

    std::string title;
    // A six-digit number is an extra train's, like one without a scheduled time.
    if (TextAt(text, 7) == '9' || r->Get(TR::NumberPrefix) != 0) title = "Mim.";
    title += WithoutBlanks(TrainKindOf(text)) + " " + TrainLabel(sim, train);
    const std::string continuation = TextPart(text, 39, 43);
    if (!Trim(continuation).empty() && continuation != TextPart(text, 1, 5))
        title += "/" + Trim(continuation);
    InfoBoxText(sim, 193, 4, kColour, title);
    if (const std::string delay = DelayText(sim, train); !delay.empty())
        InfoBoxText(sim, 313 - 6 * static_cast<int>(delay.size()), 4, kColour, delay);

    const std::string_view cells = Cells(text);
    const std::string start = TextPart(text, 7, 10);
    const char entry = TextAt(text, 16);
    const char end = TextAt(text, 17);
    const char event = TextAt(text, 22);
    int row = 0;
    for (std::size_t i = FirstBoxCell(*r, cells); 3 * i < cells.size() && row < 6; ++i) {
        const char letter = cells[3 * i];
        if (letter == ' ') break;
        // The second cell of a long stop, a passed cell, or a station the diagram does not
        // show has no row of its own (the first row is always shown).
        if (i > 0 && cells[3 * i - 3] == letter && letter != 'Z') continue;
        if (row > 0 && !StationDrawn(sim, letter)) continue;
        std::string arrival = TimeAtStation(start, cells, letter, StationTime::Arrival);
        std::string departure = TimeAtStation(start, cells, letter, StationTime::Departure);
        if (letter == entry) arrival.clear();
        if (arrival == departure) departure.clear();
        std::string note;
        if (TextAt(text, 38) == 'o' && letter == end) note = "OSA";
        if (event >= 'a' && event <= 'z' && letter == event - 'a' + 'A') note = "NTP";
        if (info::IsCapital(event) && letter == event) note = " PK";
        ++row;
        std::string shown = StationName(sim, letter);
        shown = PadRight(shown, ' ', 3) + " " + BoxTime(arrival) + " " + BoxTime(departure);
        if (!note.empty()) shown += " " + note;
        InfoBoxText(sim, 193, 10 * row + 4, kColour, TrimRight(shown));
    }
}

std::string AnnouncementRecord(const Sim& sim, std::string_view trainText, int mode,
                               int numberPrefix) {
    const std::string_view text = trainText;
    const char banking = TextAt(text, 22);
    const char crew = TextAt(text, 38);
    int mark = 32;
    if (banking >= '0' && banking <= 'Z' && banking != '?') mark += 217;
    if (banking >= 'a' && banking <= 'z') mark += 218;
    if (banking == '!') mark += 219;
    if (crew == 'o') mark += 220;
    if (banking == '#') mark += 221;

    const ViaStations via = ViaStationsOf(sim);
    char announced = TextAt(text, 18);
    if (mode == 0 && (TextAt(text, 16) == TextAt(text, 18) ||
                      (via.first != 0 && TextAt(text, 17) == via.first))) {
        const char end = crew == 'o' ? ' ' : TextAt(text, 17);
        announced = end != ' ' ? end : TextAt(text, 18);
    }
    const int speed = SpeedInTensOfKmh(static_cast<int>(TextToNumber(TextPart(text, 20, 21))));
    std::string record = TrainKindOf(text) + static_cast<char>(mark % 256) + TextPart(text, 1, 5) +
                         " " + TextPart(text, 25, 26) + "0," + StationName(sim, announced) + " " +
                         PadLeft(NumberToText(speed / 10), ' ', 2) + "  ";
    // The flags stand at fixed columns of a record of 30 characters, whatever the texts
    // before them left there.
    record = PadRight(record, ' ', 30);
    record.resize(30);

    record[9] = ItineraryHolds(text, via.first, 3) ? glyph::kAnnounced : '\0';
    char terminates = '\0';
    const char kindFirst = TextPart(text, 12, 14)[0];
    if (TextAt(text, 17) != ' ' && kindFirst != 'M' && !info::BeginsWith7(TextPart(text, 1, 5))) {
        terminates = glyph::kAnnounced;
        const char direction = TextAt(text, 23);
        const char override = TextAt(text, 37);
        const char overrideReversed = override == 'L' ? 'S' : override == 'S' ? 'L' : ' ';
        const auto turns = [&](char letter) {
            const Station* s = sim.track.FindStation(letter);
            return s != nullptr && (s->Get(Station::Field::Flags) & kStationFlagAt) != 0;
        };
        const bool sourceBlank = Trim(TextPart(text, 31, 35)).empty();
        if (sourceBlank && ((overrideReversed == direction && direction != ' ' &&
                             (turns(TextAt(text, 16)) || turns(TextAt(text, 18)))) ||
                            (override != ' ' && direction == override))) {
            terminates = ' ';
        }
        if (crew == 'o') terminates = ' ';
    }
    record[13] = terminates;
    const char side = TextAt(text, 27);
    record[17] = side == '<' ? glyph::kAnnounced : side == '>' ? glyph::kAnnouncedOther : ' ';
    record[21] =
        numberPrefix > 0 && numberPrefix <= 9 ? static_cast<char>('0' + numberPrefix) : ' ';
    return record;
}

}  // namespace kelvor
