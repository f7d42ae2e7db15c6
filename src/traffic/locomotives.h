// The locomotive list "HDKV" + area + ".TXT": the locomotive movements that the program
// announces during the run.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "layout/track_model.h"
#include "traffic/timetable.h"

namespace kelvor {

struct Sim;

std::string LocomotiveListFileName(std::string_view area);

struct LocomotiveListCheck {
    std::vector<LocomotiveListEntry> entries;
    std::vector<DataError> errors;  // every reason the list is refused
};

// The entries of a list's text: the lines longer than 3 characters that begin with "/", in
// file order. Any bytes give a result.
LocomotiveListCheck ReadLocomotiveList(std::string_view contents, std::string_view fileName);

// Reads the list of the area into sim.timetable; a missing file leaves it empty. On an error
// the list stays empty, the reason is in sim.timetable.loadError and the diary, and the
// result is false.
bool LoadLocomotiveList(Sim& sim);

// The locomotive cursor at the first entry later than the clock time, counted round from the
// first entry; at the first entry again when none is later.
void CatchUpLocomotives(Sim& sim);

}  // namespace kelvor
