// Questions that a lower floor of the program asks a higher one.
//
// An include only ever points down the floors (base, layout, display, interlocking,
// trains, traffic, running, commands, records, windows, shell). When a lower subsystem
// needs an answer that a higher one owns (route setting asking whether a train waits at
// a signal), the owner declares and defines the answer in its own header, and the shell
// connects it here when the simulation object is built (shell/answers.cpp). The asker
// calls `sim.ask.Name(sim, ...)` and never includes the owner.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "base/state_table.h"

namespace kelvor {

struct Sim;

struct UpwardQuestions {
    // The train table (trains/train_table.h): sized to the track model's slot count, every
    // slot free; and the fields of a train that the diagram shows.
    void (*PrepareTrainTable)(Sim& sim) = nullptr;
    std::string (*TrainText)(const Sim& sim, int train) = nullptr;
    int (*TrainNumberPrefix)(const Sim& sim, int train) = nullptr;
    std::uint32_t (*TrainFlags)(const Sim& sim, int train) = nullptr;
    // Train movement on the line (trains/train_movement.h).
    bool (*TrainWaitingAtSignal)(Sim& sim, int signalCode) = nullptr;
    bool (*TrainApproachingSignal)(Sim& sim, int signalCode) = nullptr;
    bool (*BlockIsFree)(Sim& sim, int block) = nullptr;
    int (*NextBlock)(Sim& sim, int block, char direction) = nullptr;
    // Station stops (trains/station_stops.h).
    int (*OccupiedLength)(Sim& sim, int trackCode) = nullptr;
    // Signal aspects and route announcements (traffic/route_announcements.h).
    int (*RouteTrain)(Sim& sim, int signalCode) = nullptr;
    int (*RouteTimetableValue)(Sim& sim, int signalCode) = nullptr;
    void (*RevokeAtLineTrackEnds)(Sim& sim, int lineTrack) = nullptr;
    void (*DropFirstLineTrain)(Sim& sim, int lineTrack) = nullptr;
    void (*AnnounceTrainRoute)(Sim& sim, int signalCode) = nullptr;
    void (*RevokeTrainRoute)(Sim& sim, int signalCode) = nullptr;
    void (*AnnounceShuntRoute)(Sim& sim, int signalCode) = nullptr;
    void (*AnnounceShuntSignalRoute)(Sim& sim, int shuntSignalCode) = nullptr;
    void (*RevokeShuntRoute)(Sim& sim, int signalCode) = nullptr;
    void (*RevokeShuntSignalRoute)(Sim& sim, int shuntSignalCode) = nullptr;
    // Timetable texts (traffic/timetable_text.h): the category 1..8 of a train's kind.
    int (*TrainCategoryOf)(std::string_view text) = nullptr;
    // Start of traffic (traffic/start_of_traffic.h).
    void (*ReleaseBoundTrain)(Sim& sim, int post) = nullptr;
    // The element views that an opening element menu shows (interlocking/signal_view.h,
    // interlocking/level_crossings.h), and a train's speed step for its speed menu
    // (trains/train_table.h).
    void (*ShowSignalView)(Sim& sim, int signal) = nullptr;
    void (*ShowShuntSignalView)(Sim& sim, int shuntSignal) = nullptr;
    void (*ShowCrossingView)(Sim& sim, int crossing) = nullptr;
    int (*TrainSpeedPercent)(const Sim& sim, int train) = nullptr;
    // The entering trains of the info panel's third tab (traffic/entering_trains.h).
    void (*DrawEnteringTrains)(Sim& sim) = nullptr;
    // Train commands (commands/train_commands.h): a train turned round, quietly or with
    // its penalty.
    void (*ReverseTrain)(Sim& sim, int train, bool keepDirection, bool quiet) = nullptr;
    // The banking engine of the train on a station track is uncoupled (its refusals shown
    // when asked).
    void (*DetachBanker)(Sim& sim, int stationTrack, bool showRefusals) = nullptr;
    // Information lines (commands/info_lines.h): the train under a resting pointer shown as
    // the information key shows it; true when there was one.
    bool (*HoverTrainInfo)(Sim& sim, int x, int y) = nullptr;
    // Locomotive trips on demand (traffic/locomotive_trips.h): whether a locomotive waits
    // for the click on its destination station, and that click with the station's letter.
    bool (*LocomotiveDestinationAwaited)(const Sim& sim) = nullptr;
    void (*FindLocomotiveTrip)(Sim& sim, char destination) = nullptr;
    // The shell's pause (shell/pause.h), toggled around the train list of a station, and
    // its renumbering panel (shell/settings_panel.h) that the station track menu opens for
    // the train on the track: number text, mode character, train reference.
    void (*TogglePause)(Sim& sim) = nullptr;
    void (*OpenRenumberPanel)(Sim& sim, std::string_view numberText, char mode,
                              int reference) = nullptr;
    // Every run variable of every group, in the order of their image
    // (shell/run_variables.h): the situation records save and restore those they keep.
    const std::vector<RunVariableEntry>& (*RunVariableEntries)() = nullptr;
};

}  // namespace kelvor
