/*
 * Builds the table through which lower layers reach functions of the traffic, trains, commands,
 * interlocking and shell parts without including their headers. Each member of a local table
 * receives the address of the function that answers it, and the filled table is returned. Nothing
 * is called and no simulation state is touched here, so the order of the assignments does not
 * matter.
 */
#include "shell/answers.h"

#include "commands/info_lines.h"
#include "commands/train_commands.h"
#include "interlocking/level_crossings.h"
#include "interlocking/signal_view.h"
#include "shell/pause.h"
#include "shell/run_variables.h"
#include "shell/settings_panel.h"
#include "traffic/entering_trains.h"
#include "traffic/locomotive_trips.h"
#include "traffic/route_announcements.h"
#include "traffic/start_of_traffic.h"
#include "traffic/timetable_text.h"
#include "trains/station_stops.h"
#include "trains/train_movement.h"
#include "trains/train_table.h"

namespace kelvor {

// A member without an assignment here keeps whatever UpwardQuestions gives it by default, and the
// compiler does not report the gap: a new question needs its own line below.
UpwardQuestions ConnectedAnswers() {
    UpwardQuestions q;
    q.PrepareTrainTable = &PrepareTrainTable;
    q.TrainText = &TrainTextOf;
    q.TrainNumberPrefix = &TrainNumberPrefixOf;
    q.TrainFlags = &TrainFlagsOf;
    q.TrainWaitingAtSignal = &TrainWaitingAtSignal;
    q.TrainApproachingSignal = &TrainApproachingSignal;
    q.BlockIsFree = &BlockIsFree;
    q.NextBlock = &NextBlock;
    q.OccupiedLength = &OccupiedLength;
    q.RouteTrain = &RouteTrain;
    q.RouteTimetableValue = &RouteTimetableValue;
    q.RevokeAtLineTrackEnds = &RevokeAtLineTrackEnds;
    q.DropFirstLineTrain = &DropFirstLineTrain;
    q.AnnounceTrainRoute = &AnnounceTrainRoute;
    q.RevokeTrainRoute = &RevokeTrainRoute;
    // The shunt and shunt-signal names differ by one word; where their signatures agree, a swapped
    // pair would still compile.
    q.AnnounceShuntRoute = &AnnounceShuntRoute;
    q.AnnounceShuntSignalRoute = &AnnounceShuntSignalRoute;
    q.RevokeShuntRoute = &RevokeShuntRoute;
    q.RevokeShuntSignalRoute = &RevokeShuntSignalRoute;
    q.TrainCategoryOf = &TrainCategoryOf;
    q.ReleaseBoundTrain = &ReleaseBoundTrain;
    // The views and the speed step of the element menus.
    q.ShowSignalView = &ShowSignalView;
    q.ShowShuntSignalView = &ShowShuntSignalView;
    q.ShowCrossingView = &ShowCrossingView;
    q.TrainSpeedPercent = &TrainSpeedPercent;
    q.DrawEnteringTrains = &DrawEnteringTrains;
    // Train commands.
    q.ReverseTrain = &ReverseTrain;
    q.DetachBanker = &DetachBanker;
    q.HoverTrainInfo = &HoverTrainInfo;
    q.LocomotiveDestinationAwaited = &LocomotiveDestinationAwaited;
    q.FindLocomotiveTrip = &FindLocomotiveTrip;
    // The shell's pause and renumbering panel for the menu actions.
    q.TogglePause = &TogglePause;
    q.OpenRenumberPanel = &OpenRenumberPanel;
    // The situation records.
    q.RunVariableEntries = &RunVariableEntries;
    // Returned by value, so the caller holds its own table.
    return q;
}

}  // namespace kelvor
