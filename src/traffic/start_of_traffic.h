// What the start of traffic answers to the rest of the program.
#pragma once

#include <string>
#include <string_view>

namespace kelvor {

struct Sim;

// A length in the two characters of a train text: "A5" for 105, as the readers take it.
std::string LengthText(int length);

// Turns a timetable text into a train of the train table, in the lowest free slot: its
// itinerary in cell form, the points of its category, a sequence character. The train
// index, or 0 when the table is full.
int AllocateTrain(Sim& sim, std::string_view text);

// The timetable text of the first train line with the number (blanks around it do not
// count); empty when the timetable has none.
std::string TimetableTextOfTrain(Sim& sim, std::string_view number);

// A train of the timetable put with its head into a free line block (object code 3xxx), as
// if it had just entered it running: for tests and scripts, before the traffic releases
// trains by itself. The train index, or 0 with the reason in `error`.
int PutTrainOnLine(Sim& sim, std::string_view number, int blockCode, std::string& error);

// The trains that the timetable has in the area at the clock time, placed on their station
// tracks or on the line; called by the load of the timetable of a new run.
void PlaceDueTrains(Sim& sim);

// The start of a run that restores no situation: parked repair wagons, closed station
// tracks and standing trains drawn for every station, the first planned line closure, and
// the release of trains moved past the trains already in the area. Nothing when the area
// has a starting situation file ("situ" + area + ".txt").
void StartTraffic(Sim& sim, bool standingTrains);

// Plans the next closure of a line track: one without a closure, block or route, on a
// double track, 25 to 35 minutes from now for one to four hours. None when no line track
// qualifies.
void PlanLineClosure(Sim& sim);

// Moves the release of scheduled trains past every index entry whose train is in the area.
void SkipPresentTrains(Sim& sim);

// The train that the start of traffic bound to a local post is released.
void ReleaseBoundTrain(Sim& sim, int post);

}  // namespace kelvor
