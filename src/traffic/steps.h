// The steps this subsystem contributes to the simulation tick; see shell/tick.cpp for
// their order.
#pragma once

namespace kelvor {

struct Sim;

// LineSignalWatch, LineSignalClear and LineEntryAdapt: the signals of the line block and the main
// signals.
void LineSignalStep(Sim& sim);
// Timetable and extra trains entering the area.
void ReleaseTrains(Sim& sim);
// Announces the delays of trains.
void AnnounceDelays(Sim& sim);
// Plans the next closure of a line track.
void ReplanLineClosure(Sim& sim);
// The aspect codes of the main signals.
void AspectStep(Sim& sim);
// Announces locomotive movements.
void AnnounceLocomotives(Sim& sim);
// Reminds the dispatcher 15 and 10 minutes before a departure where the train's parked
// set stands (traffic/renumber.cpp).
void SetNoticeStep(Sim& sim);

}  // namespace kelvor
