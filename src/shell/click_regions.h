// The regions of the screen that a mouse click may hit, in the order they are tried: the
// route selection first, then the status areas, the info panel, the open lists and menus,
// the neighbour stations' offers, the stations' labels and last the element menus.
#pragma once

#include <limits>
#include <span>
#include <string_view>

namespace kelvor {

struct Sim;

// A mouse button pressed on the surface; the button as the main window numbers it
// (kButtonLeft, kButtonRight, kButtonMiddle), modifiers as for keys.
struct Click {
    int button = 0;
    int x = 0;
    int y = 0;
    int modifiers = 0;
};

// A side of a box at this value does not bound it.
inline constexpr int kNoLimit = std::numeric_limits<int>::min();

// An open box in surface pixels: left < x < right and top < y < bottom. The boxes are those
// of the 800-pixel layout; they do not move in the wide mode.
struct Box {
    int left = kNoLimit;
    int top = kNoLimit;
    int right = kNoLimit;
    int bottom = kNoLimit;
};
inline constexpr Box kAnywhere{};

bool Inside(const Box& box, int x, int y);

// What a region does with a click it has handled: keep it from the regions after it, or
// let them try it too.
enum class Next { Stop, GoOn };

struct ClickRegion {
    std::string_view name;
    int buttons = 0;  // the buttons it answers, a bit set of kButtonLeft, kButtonRight, ...
    Box box;
    // A further test of the click or of the state (a list open, a label under the click);
    // none: the box alone decides.
    bool (*hit)(const Sim& sim, const Click& click) = nullptr;
    Next (*handler)(Sim& sim, const Click& click) = nullptr;
};

// The regions of the main window's surface in the order they are tried.
std::span<const ClickRegion> ScreenRegions();

// Tries the regions in their order: each that answers the button and holds the click
// handles it, until one stops it.
void DispatchClick(Sim& sim, std::span<const ClickRegion> regions, const Click& click);

}  // namespace kelvor
