/*
 * Answers route setting and release with fixed values: permissions are true, trains, lengths and
 * timetable values are none or 0, and commands do nothing. The functions keep no state and leave
 * the simulation unchanged; BlockIsFree is the one that looks at the layout.
 */
#include "interlocking/route_hooks.h"

#include "display/diagram.h"
#include "layout/track_model.h"
#include "shell/sim.h"

namespace kelvor {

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

int RouteTrain(Sim& sim, int signalCode) {
    (void)sim, (void)signalCode;
    return 0;
}

int RouteTimetableValue(Sim& sim, int signalCode) {
    (void)sim, (void)signalCode;
    return 0;
}

void TellTrainAtSignal(Sim& sim, int signalCode) {
    (void)sim, (void)signalCode;
}

bool TrainWaitingAtSignal(Sim& sim, int signalCode) {
    (void)sim, (void)signalCode;
    return false;
}

bool TrainApproachingSignal(Sim& sim, int signalCode) {
    (void)sim, (void)signalCode;
    return false;
}

// Until the train movement decides, a block may be entered when it is neither occupied
// nor closed.
bool BlockIsFree(Sim& sim, int block) {
    const LineBlock* b = sim.track.lineBlocks.Find(block);
    // A block number without a record counts as not free, so a route cannot lead into a block that
    // does not exist. Colours 12 and 14 bar the block, any other lets it be entered.
    if (b == nullptr) return false;
    const auto colour = b->Get(LineBlock::Field::Colour);
    return colour != 12 && colour != 14;
}

int NextBlock(Sim& sim, int block, char direction) {
    (void)sim, (void)block, (void)direction;
    // Reads as the end of the line, so a walk from block to block ends at its first step.
    return 0;
}

void ReleaseBoundTrain(Sim& sim, int post) {
    (void)sim, (void)post;
}

int OccupiedLength(Sim& sim, int trackCode) {
    (void)sim, (void)trackCode;
    return 0;
}

void RefreshTurnoutMenu(Sim& sim, int turnout) {
    (void)sim, (void)turnout;
}

}  // namespace kelvor
