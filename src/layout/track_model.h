// The track model: the record arrays read from the topology file, the counts and globals
// of the load, and the companions built by the link completion and running times.
//
// Every array is 1-based and takes the record's own index: `model.signals[5]` is Signal 5
// and throws std::out_of_range for an index outside 1..count; `Find` returns nullptr
// instead. The records are packed byte images (track_records.h) with named field
// accessors: `model.signals[5].Get(Signal::Field::X)`.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "base/object_code.h"
#include "layout/track_records.h"

namespace kelvor {

struct Sim;

// The record kind characters of the topology file that are counted (pass 1).
inline constexpr std::string_view kCountedKinds = "123456789ABCDEHKLMPRSTVX";

// A data error of a data file: where it is and what is wrong (texts in Windows-1250).
struct DataError {
    std::string file;
    std::uint32_t line = 0;  // 0 when the error is not tied to one line
    char kind = 0;           // record kind character, 0 when none
    std::int64_t index = 0;  // record index, 0 when unknown
    std::string reason;

    // "Chyba v souboru topo04.dat, řádek 12, záznam 1 (Signal) č. 5: <reason>"
    std::string Message() const;
};

// The English record name of a kind character ("Signal" for '1'), empty for none.
std::string_view RecordKindName(char kind);

struct TrackModel {
    RecordArray<Signal> signals;
    RecordArray<ShuntSignal> shuntSignals;
    RecordArray<LineBlock> lineBlocks;
    RecordArray<RunningTimeTable> runningTimes;  // one per LineBlock, same index
    RecordArray<TrackSection> trackSections;
    RecordArray<StationTrack> stationTracks;
    RecordArray<LineTrack> lineTracks;
    RecordArray<LineTrackExtra> lineTrackExtras;  // one per LineTrack, same index
    RecordArray<Siding> sidings;
    RecordArray<RoutePoint> routePoints;
    RecordArray<Station> stations;  // index n is the station letter 'A' + n - 1
    RecordArray<TickMark> tickMarks;
    RecordArray<SmallBox> smallBoxes;
    RecordArray<ShortBar> shortBars;
    RecordArray<NeighbourStation> neighbourStations;
    RecordArray<DiagramSymbol> diagramSymbols;
    RecordArray<ServiceSlot> serviceSlots{3};
    RecordArray<HelpLine> helpLines;  // room for 100 once one line exists
    RecordArray<LocalPost> localPosts;
    RecordArray<DiagramLine> diagramLines;
    RecordArray<PanelTab> panelTabs;  // room for 50 once one line exists
    RecordArray<Turnout> turnouts;
    RecordArray<MapEntry> mapEntries;
    RecordArray<TextLabel> textLabels;
    RecordArray<Switch> switches;
    RecordArray<LevelCrossing> levelCrossings;
    RecordArray<LineSignal> lineSignals{20};

    // The number of lines of each counted kind in the file, by kind character.
    std::array<std::uint16_t, 128> counts{};
    std::uint16_t SignalHashCount = 0;
    std::uint8_t VisibleStationCount = 0;
    // The platform group text of each station (F8 of its line, at most 20 characters), by
    // station index 1..26: a type letter "A" to "D", then groups of two-digit station
    // track indices separated by "@", each in the order the tracks lie seen from the
    // station building. Static data of the area, so it is no part of the Station record.
    std::array<std::string, 27> platformGroups;
    // The slots of the train table (trains/): one per StationTrack plus one per LineBlock,
    // at most kMaxTrainSlots.
    std::uint16_t trainSlotCount = 0;

    // The line of the file that filled each record, by kind character and index (0 = no
    // line filled it); for the messages of the link completion and the data tool.
    std::array<std::vector<std::uint32_t>, 128> sourceLines;
    std::string fileName;  // the topology file's name, for messages
    // What the reader noticed without stopping (a record filled twice, a number field
    // that holds no number, a line track read before its blocks); for the data tool.
    std::vector<DataError> notes;

    bool loaded = false;
    // Why the last load failed (Windows-1250), empty after a good load.
    std::string loadError;

    std::uint16_t Count(char kind) const {
        const auto k = static_cast<unsigned char>(kind);
        return k < counts.size() ? counts[k] : std::uint16_t{0};
    }
    std::uint32_t SourceLine(char kind, std::int64_t index) const;

    // The station of a letter "A".."Z"; nullptr when there is no such record.
    Station* FindStation(char letter);
    const Station* FindStation(char letter) const;
    // The platform group text of the station of a letter; empty when it has none.
    std::string_view PlatformGroups(char letter) const;

    // The section at the end of a station track (its second link); nullptr when that link
    // is not a track section.
    // In the header: the tick asks it for every station track in several steps.
    TrackSection* EndSectionOf(const StationTrack& t) {
        const int end = t.Link(2);
        return KindOf(end) == CodeKind::kTrackSection ? trackSections.Find(IndexOf(end)) : nullptr;
    }
    const TrackSection* EndSectionOf(const StationTrack& t) const {
        const int end = t.Link(2);
        return KindOf(end) == CodeKind::kTrackSection ? trackSections.Find(IndexOf(end)) : nullptr;
    }
};

// The letter of the station a station track belongs to: the first character of its name.
char StationLetterOf(const StationTrack& t);

// Reads "topo" + area + ".dat" from the program directory into sim.track, then completes
// the links and computes the running times. On any error the model is left empty, the
// reason is in sim.track.loadError and in the diary, and the result is false. A file with
// no station, no signal and no track section is an error too.
bool LoadTopology(Sim& sim);

// Frees the tables of the track model at the end of a run.
void FreeTopology(Sim& sim);

}  // namespace kelvor
