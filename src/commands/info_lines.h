// The information lines of the dispatcher's desk: what the status line tells about a train,
// a train offered by a neighbour station, a block section, a station track or a siding; the
// timetable box of a train; the record of a train for the departures board; and the keys
// and the resting pointer that ask for them.
#pragma once

#include <string>
#include <string_view>

namespace kelvor {

struct Sim;

// Pictograms of the face spec8 that the lines draw.
namespace glyph {
inline constexpr char kRisingLeft = '\x7F';  // rising gradient, two characters
inline constexpr char kRisingRight = '\x80';
inline constexpr char kFallingLeft = '\x81';  // falling gradient, two characters
inline constexpr char kFallingRight = '\x82';
inline constexpr char kRunningL = '\x83';  // a train running in direction "L"
inline constexpr char kRunningS = '\x84';  // a train running in direction "S"
inline constexpr char kLevel = '\x85';     // level, drawn twice
inline constexpr char kAnnounced = '\xF9';
inline constexpr char kAnnouncedOther = '\xFA';
}  // namespace glyph

// The short name of the station of a letter with its blanks removed; the letter itself for
// a letter "A".."Z" that names no station of the area, empty for anything else.
std::string StationName(const Sim& sim, char letter);

// An HHMM time as the lines show it: "0930" as "9.30", "1205" as "12.05"; empty for a text
// that is no time of day.
std::string DottedTime(std::string_view hhmm);

// The top speed of positions 20-21 (m/s) as the lines show it: km/h rounded to tens.
int SpeedInTensOfKmh(int metresPerSecond);

// The stations where the area's trains may run by one of two ways: the first station
// flagged "v" in its definition is the junction named in front of the end station, the first
// flagged "x" the one named after the entry; a letter 0 when the area has none.
struct ViaStations {
    char first = 0;
    char second = 0;
};
ViaStations ViaStationsOf(const Sim& sim);

// Blank for an unknown delay (1000), "0", the negative number, or "+" and the number.
std::string DelayText(const Sim& sim, int train);
// The stations where the train of the text stops, joined by ","; "VŠUDE" for a stopping
// train that calls everywhere; "0" when it stops nowhere.
std::string StopList(const Sim& sim, std::string_view trainText);

// Where the locomotive of train `number` (five characters) runs: the first train line whose
// number or continuation it is, as "KLH-BRE"; empty when none.
std::string LocomotiveRoute(Sim& sim, std::string_view number);
// When the locomotive of train `number` leaves, as H.MM (empty when not found), and the
// locomotive-flag character of the line it was found on (blank when none).
struct LocomotiveLeaving {
    std::string time;
    char flag = ' ';
};
LocomotiveLeaving LocomotiveDeparture(Sim& sim, std::string_view number);
// Where a locomotive numbered `number` stands on an occupied station track: "Z 1K KLH"; empty
// when it stands nowhere.
std::string StandingLocomotivePlace(const Sim& sim, std::string_view number);
// A locomotive item of an occupancy text ("*=" and five characters) as the lines show it.
std::string LocomotiveDesignation(const Sim& sim, std::string_view item);

// The texts of the lines, composed without showing them.
std::string TrainInfoText(Sim& sim, int train, int stationTrack);
std::string NeighbourOfferText(const Sim& sim, int neighbour);
std::string StationTrackInfoText(Sim& sim, int stationTrack);
std::string SidingInfoText(Sim& sim, int siding);
std::string BlockInfoText(const Sim& sim, int block);

// Shows the line of the train in the first information line and, when asked, its
// timetable box. `section` and `stationTrack` are where it stands (0 when on the line).
void TrainInfoLine(Sim& sim, int train, int section, int stationTrack, bool withBox);
// The second information line: a station track or a siding with what stands on it.
void StationTrackInfoLine(Sim& sim, int stationTrack);
void SidingInfoLine(Sim& sim, int siding);
// The first information line: a block section of a line.
void BlockInfoLine(Sim& sim, int block);
// The train's next stations and times in the information box for 300 clock units.
void TrainTimetableBox(Sim& sim, int train);

// The 30-character record of a train text for the departures board. `mode` 0 announces
// the train at its end station where it turns or reaches the junction; `numberPrefix` is the
// leading digit of a six-digit number (0 = none).
std::string AnnouncementRecord(const Sim& sim, std::string_view trainText, int mode,
                               int numberPrefix);

// What lies under the pointer: the first station track whose number box holds it, the train
// whose label on a line track holds it, the first block section whose mark or siding whose
// label holds it; 0 for none.
int StationTrackAt(const Sim& sim, int x, int y);
int LineTrainAt(const Sim& sim, int x, int y);
int LineBlockAt(const Sim& sim, int x, int y);
int SidingAt(const Sim& sim, int x, int y);

// The information key at the pointer: mode 1 shows the information of the train (or of the
// train offered by a neighbour station) under it, mode 2 opens the context menu of the
// train on the line under it.
void InfoKey(Sim& sim, int mode);
// The second information key: the block section, else the station track, else the siding
// under the pointer.
void ElementInfoKey(Sim& sim);
// The resting pointer: the train of a station track's number box or a train label on a line
// track is shown as by the information key. True when something was shown.
bool HoverTrainInfo(Sim& sim, int x, int y);

}  // namespace kelvor
