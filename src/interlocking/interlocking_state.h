// The run state of the interlocking that is not kept in the track records: the route
// selection in progress and the open command list of a station.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "shell/run_state.h"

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

struct InterlockingState {
    RouteSelection selection;
    CommandList commandList;
    PointerRest rest;
};

}  // namespace kelvor
