#include "interlocking/level_crossings.h"

#include "base/sim.h"

namespace kelvor {

// Until the level crossings work, a route has no crossing to schedule, examine, close or
// open, every crossing approach lets its signal clear, and no distance measure holds a
// signal at stop.
void ScheduleRouteCrossings(Sim& sim, int kind, int slot) {
    (void)sim, (void)kind, (void)slot;
}

void ExamineStationCrossings(Sim& sim, char station) {
    (void)sim, (void)station;
}

void RunCrossingCommand(Sim& sim, char command, char crossing) {
    (void)sim, (void)command, (void)crossing;
}

bool CrossingApproachOk(Sim& sim, int section) {
    (void)sim, (void)section;
    return true;
}

bool NextSignalAllowsClearing(Sim& sim, int signalCode) {
    (void)sim, (void)signalCode;
    return true;
}

}  // namespace kelvor
