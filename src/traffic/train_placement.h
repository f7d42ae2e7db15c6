// The questions that the placing of trains at the start of a run asks: whether a train is
// in the area already, which train takes a locomotive next, where a due train is now and
// which station track takes it.
#pragma once

#include <string>
#include <string_view>

namespace kelvor {

struct Sim;

// True when the train number (five characters; blanks around it do not count) is the
// number or the continuation number of a train standing on a station track, running on a
// line track or waiting in the queue of a neighbour station. A blank number and "POSUN" (a
// shunting movement) are never in the area.
bool TrainPresent(Sim& sim, std::string_view number);

// The train that takes the locomotive of train `number` next: 0 when the locomotive list
// handles that locomotive today, else the number of the first train line running today
// that names `number` as its locomotive source, or continues from it with a change of
// direction; -1 when none does.
int LocomotiveSuccessor(Sim& sim, std::string_view number);

// False when the locomotive of train `number` is still wanted at station `station`: a later
// train running today takes it there (or within 5 km), a train in the area takes it, or
// the locomotive list moves it later today.
bool LocomotiveIsFree(Sim& sim, std::string_view number, char station);

// The station track of station `station` for a train of direction `direction` ("L" tries
// the tracks 1, 3, 5, 7, 2, 4, 6, 8 in that order, every other direction 2, 4, 6, 8, 1, 3,
// 5, 7): the first free track of a section longer than 5 units whose list of allowed
// letters holds the entry `entry`, the end station `end` and the check station `check`
// (`end` in its place when it is given); a blank letter asks nothing. 0 when none fits.
int ChooseStationTrack(Sim& sim, char station, char direction, char entry, char end, char check);

// Where the train of a timetable text due before the clock is now: the letter of the
// station it stands at or approaches within 12 minutes of its departure there, or blank.
// A train that has passed its end station and whose continuation runs without a line of
// its own goes on under its continuation number: `text` is changed to that train.
char CurrentStation(Sim& sim, std::string& text);

}  // namespace kelvor
