// The run state of the display: the font table, the message lines, the clearing times of
// the status line, the information box and the signal view, and the values that the
// corner fields show.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "base/run_state.h"
#include "base/state_table.h"
#include "display/fonts.h"
#include "platform/platform.h"

namespace kelvor {

// The score of the run. The train movement keeps it up to date; the display only shows it.
struct Score {
    std::int32_t achieved = 0;  // `achieved score`, never below 0
    std::int32_t possible = 0;  // `possible score`
};

// What the text areas show, as written there: the message lines from the top ("" for a
// line not shown), the status line's two rows and its side text, the texts written into the
// train information box in the order they were written, and the notices of the info
// panel's notices page with the count of lines used. The notices' caption is lit while
// notices have come that the page has not shown yet.
struct ShownTexts {
    std::array<std::string, 3> lines;
    std::array<std::string, 3> status;
    // Room for the longest content: seven rows of the entry list, each with its delay.
    std::array<std::string, 14> infoBox;
    std::array<std::string, 6> notices;
    std::uint8_t noticeCount = 0;
    bool noticesUnread = false;
};

// The element menu drawn at the top left of the diagram. The kind (MenuKind) says which
// element the code names, so that codes of different kinds never stand for each other.
struct ElementMenu {
    std::uint8_t kind = 0;         // MenuKind, 0 = closed
    std::int32_t code = 0;         // the element: object code, or 7000 + train, 8000 + crossing,
                                   // 9000 + station track, 10000 + local post, 4000 + letter,
                                   // 3000 + turnout
    std::uint8_t table = 0;        // item table 1..9 in use
    std::uint8_t highlighted = 0;  // 1..10
    std::uint8_t whiteItem = 0;    // the present speed step of a train speed menu, else 0
    std::int32_t openedAtX = 0;    // the right click that opened it: the pointer returns there
    std::int32_t openedAtY = 0;
    std::string title;
    std::array<std::string, 10> items;  // the texts shown, after the replacements
};

// The train event list of the info panel's first tab: four columns of up to six 22-character
// items each.
inline constexpr std::size_t kTrainEventColumns = 4;
inline constexpr std::size_t kTrainEventsPerColumn = 6;
inline constexpr std::size_t kTrainEventLength = 22;

struct DisplayState {
    FontTable fonts;

    // Message lines shown (0 to 3).
    int messageLines = 0;
    // Clearing times in clock units; kNever when nothing is pending.
    std::int32_t statusClearTime = kNever;
    std::int32_t infoBoxClearTime = kNever;
    std::int32_t signalViewClearTime = kNever;

    Score score;
    ShownTexts messages;

    // The local date and time as last read for the daylight; the screenshot's name is made
    // from it. Empty until first read.
    std::optional<LocalTime> realClock;

    // Set for the duration of a full redraw in the current state: drawing then changes no
    // state bit of any element, so redrawing never alters the interlocking.
    bool redrawInProgress = false;
    // Set while a saved situation is being restored: white sections keep their bits.
    bool restoringSituation = false;

    // The halt marks of the line are shown (toggled by F4, kept from run to run).
    bool HaltMarksShown = true;

    // All route points are shown in teal until this clock value (kNever: not shown).
    bool routePointsShown = false;
    std::int32_t routePointsHideTime = kNever;

    // Per turnout (index - 1): its blink block is inverted on the screen right now.
    std::vector<std::uint8_t> turnoutBlinkInverted;

    // The info panel: the selected tab (1..), and the element whose details it shows
    // (object code, 0 = none).
    int selectedTab = 1;
    int infoPanelElement = 0;

    ElementMenu menu;
    std::array<std::string, kTrainEventColumns> trainEvents;

    // The full value of each of the three service slots' progress bars.
    std::array<std::uint16_t, 3> serviceSlotFull{};

    // Daylight: day of the year, summer time, the phase 0..4 and the weather value 1 or 2.
    int dayOfYear = 1;
    bool summerTime = false;
    std::uint8_t daylightPhase = 4;
    std::uint8_t weather = 1;
};

// The run variables of the display (display_state.cpp); a member's initializer is its start
// value. The score and the shown texts have tables of their own; the font table, the real clock as
// last read, the redraw and restore guards and the blink inversion of the turnouts (rebuilt by
// every full redraw for the loaded topology) are not run variables.
extern const StateTable<Score> kScoreTable;
extern const StateTable<ShownTexts> kShownTextsTable;
extern const StateTable<DisplayState> kDisplayStateTable;
extern const StateTable<ElementMenu> kElementMenuTable;

}  // namespace kelvor
