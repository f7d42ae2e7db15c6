// The run state of the display: the font table, the message lines, the clearing times of
// the status line, the information box and the signal view, and the values that the
// corner fields show.
#pragma once

#include <cstdint>
#include <optional>

#include "display/fonts.h"
#include "platform/platform.h"
#include "shell/run_state.h"

namespace kelvor {

// The score of the run. The train movement keeps it up to date; the display only shows it.
struct Score {
    std::int32_t achieved = 0;  // `achieved score`, never below 0
    std::int32_t possible = 0;  // `possible score`
};

struct DisplayState {
    FontTable fonts;

    // Message lines shown (0 to 3).
    int messageLines = 0;
    // Clearing times in clock units; kNever when nothing is pending.
    std::int32_t statusClearTime = kNever;
    std::int32_t infoBoxClearTime = kNever;
    std::int32_t signalViewClearTime = kNever;

    Score score;

    // The local date and time as last read for the daylight; the screenshot's name is made
    // from it. Empty until first read.
    std::optional<LocalTime> realClock;
};

}  // namespace kelvor
