// Closures of station and line tracks: the planned closure of a line track announced,
// requested and penalised when it is not started, and the notices that a closure may end.
#pragma once

#include <string>

namespace kelvor {

struct Sim;

// The label of a line track in the closure texts: its track number and ".", when it has
// one, then "TR.KOL." and the short names of its two stations ("1.TR.KOL.KLH-BRE").
std::string LineTrackLabel(const Sim& sim, int lineTrack);

// The start time of a planned closure as the notices write it: hours without a leading
// zero, ".", minutes ("10.35", "9.05"), from an HHMM text.
std::string ClosureTimeText(const std::string& hhmm);

}  // namespace kelvor
