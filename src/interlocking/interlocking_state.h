// The run state of the interlocking that is not kept in the track records: the route
// selection in progress and the open command list of a station.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "base/run_state.h"
#include "base/state_table.h"

namespace kelvor {

// Route kinds of a selection and of a stack entry.
inline constexpr int kTrainRoute = 1;
inline constexpr int kSignalShuntRoute = 2;  // shunting route from a main signal
inline constexpr int kShuntSignalRoute = 3;  // shunting route from a shunting signal

// The one route selection of the program.
struct RouteSelection {
    int step = 1;  // the position the next selected signal takes; 1 = nothing selected
    // Selection codes in the order clicked: 1000 + i a Signal of a train route, 2000 + i
    // a Signal of a shunting route, 3000 + i a ShuntSignal.
    std::array<std::uint16_t, 4> elements{};
    // Per route section: 0 or 8000 + i of the RoutePoint the section must pass.
    std::array<std::uint16_t, 4> viaPoints{};
    int routeKind = 0;  // 0 none, else the first element's code / 1000
    int direction = 0;  // 1 when the first signal has its direction bit
    char station = 0;   // station letter of the first signal
    std::string text;   // the selection line, at most 60 characters (Windows-1250)
    int firstClickX = 0;
    // The route sections found so far (texts of the route search).
    std::array<std::string, 4> sections;
    // When the selection line is to be cleared by the tick (kNever: not pending).
    std::int32_t lineClearTime = kNever;
};

// The command list of a station opened by a right click on its label.
struct CommandList {
    char station = 0;  // 0 when no list is open
    std::array<bool, 5> marks{};
    int openedAtX = 0;  // where the pointer returns when the list closes
    int openedAtY = 0;
};

// Where the pointer rests, for the hover information.
struct PointerRest {
    int x = -15;
    int y = -15;
    std::int32_t since = 0;
    bool shown = false;  // the element under it has been shown already
};

// One slot of a route table. A free slot holds the text "*".
// The numbers come first and the slot starts a cache line: the tick's walks over all slots
// test the numbers and the text (the first line) or the crossing letters (the second).
struct alignas(64) RouteSlot {
    std::uint8_t trainState = 0;  // kept by the train movement; 0 = no train uses it
    std::uint8_t speed = 0;       // m/s the train is given for the route
    std::uint8_t speedCap = 0;    // the train's top speed
    // The running through the route: the element (from 1) the head has reached, 0 before
    // the start; the last element released behind the tail; how far the head has run
    // into the route and how long the movement is (units of 10 m); the train that runs.
    std::uint8_t head = 0;
    std::uint8_t tail = 0;
    // 255 once the banking-engine or wrong-direction message has been given for the train
    // at the slot's signal, so that it comes once; 0 otherwise.
    std::uint8_t messageFlag = 0;
    std::uint16_t train = 0;
    // Before the start: when the movement may start (kNever: not decided); after it: when
    // the head last moved on.
    std::int32_t startTime = kNever;
    // Before the start: 255 is the no-delay mark; after it: when the tail may move on.
    std::int32_t eventTime = 0;
    std::int32_t runDistance = 0;
    std::int32_t trainLength = 0;
    std::int32_t timetableValue = 0;  // supplied by the timetable side at registration
    std::string text = "*";           // the registered route, at most 120 characters
    std::string crossingsToClose;     // level crossings still to be closed (letters)
    std::string crossings;            // level crossings registered for the route
};

inline constexpr int kTrainRouteSlots = 60;        // table 'V'
inline constexpr int kSignalShuntRouteSlots = 60;  // table 'H'
inline constexpr int kShuntSignalRouteSlots = 40;  // table 'P'

struct RouteTables {
    std::array<RouteSlot, kTrainRouteSlots> train;
    std::array<RouteSlot, kSignalShuntRouteSlots> signalShunt;
    std::array<RouteSlot, kShuntSignalRouteSlots> shuntSignal;
};

// A lamp of the signal view that blinks: its place and its lit colour.
struct BlinkingLamp {
    int x = 0;
    int y = 0;
    int colour = 0;
    bool lit = true;
    bool fast = false;
};

// The kind of view that shows a level crossing in the place of a signal.
inline constexpr int kCrossingViewKind = 3;

// The small picture of one signal (or level crossing) at the top of the screen.
struct SignalView {
    int kind = 0;   // 0 nothing shown, 1 a Signal, 2 a ShuntSignal, 3 a LevelCrossing
    int index = 0;  // the record shown
    std::int32_t drawnAt = 0;
    std::array<BlinkingLamp, 2> blinking{};
    int blinkingCount = 0;
};

struct InterlockingState {
    RouteSelection selection;
    CommandList commandList;
    PointerRest rest;

    RouteTables routes;
    // Turnouts of each station (by letter, index 'A' - 'A' .. 'Z' - 'A') moving now.
    std::array<std::int32_t, 26> movingTurnouts{};
    // The station whose stack the tick processes next.
    char nextStation = 'A';
    // The release timer bars of each station were last redrawn at this clock value.
    std::array<std::int32_t, 26> timerBarsDrawnAt{};
    SignalView signalView;
    // The turnout designated to fail on its next movement (0 none), and when the last
    // failure was reported (kNever: none to remember).
    int failingTurnout = 0;
    std::int32_t lastPointFailure = kNever;
};

// The run variables of the interlocking (interlocking_state.cpp); a member's initializer is
// its start value.
extern const StateTable<RouteSelection> kRouteSelectionTable;
extern const StateTable<CommandList> kCommandListTable;
extern const StateTable<PointerRest> kPointerRestTable;
extern const StateTable<RouteSlot> kRouteSlotTable;
extern const StateTable<RouteTables> kRouteTablesTable;
extern const StateTable<BlinkingLamp> kBlinkingLampTable;
extern const StateTable<SignalView> kSignalViewTable;
extern const StateTable<InterlockingState> kInterlockingStateTable;

}  // namespace kelvor
