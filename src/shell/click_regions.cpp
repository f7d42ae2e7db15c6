#include "shell/click_regions.h"

#include <array>

#include "base/modifiers.h"
#include "base/sim.h"
#include "display/element_menus.h"
#include "display/messages.h"
#include "interlocking/command_stack.h"
#include "interlocking/interlocking_state.h"
#include "interlocking/selection.h"
#include "interlocking/signal_view.h"
#include "layout/track_model.h"
#include "shell/main_window.h"
#include "trains/neighbour_stations.h"

namespace kelvor {

namespace {

constexpr int kLeft = kButtonLeft;
constexpr int kRight = kButtonRight;
constexpr int kAnyButton = kButtonLeft | kButtonRight | kButtonMiddle;

bool Alt(const Click& c) {
    return (c.modifiers & kAlt) != 0;
}

bool CommandListOpen(const Sim& sim, const Click&) {
    return sim.interlocking.commandList.station != 0;
}

bool NoCommandListOpen(const Sim& sim, const Click& c) {
    return !CommandListOpen(sim, c);
}

bool MenuOpen(const Sim& sim, const Click&) {
    return ElementMenuOpen(sim);
}

bool OnModeBox(const Sim& sim, const Click& c) {
    return InModeBox(StationLabelAt(sim, c.x, c.y), c.x, c.y);
}

// A label whose station has commands on its stack opens their list.
bool OnLabelWithCommands(const Sim& sim, const Click& c) {
    const StationLabel label = StationLabelAt(sim, c.x, c.y);
    if (label.letter == 0) return false;
    const Station* s = sim.track.FindStation(label.letter);
    return s != nullptr && StackCount(*s) > 0;
}

// A first click that selected no signal goes on to the other regions.
Next SelectRoute(Sim& sim, const Click& c) {
    return RouteClick(sim, c.button, c.x, c.y) ? Next::Stop : Next::GoOn;
}

// The order below is the order in which the screen answers a click. A left click may be
// handled by several regions one after the other (it clears the status line and goes on
// to the open command list, say); a right click by the first that holds it.
constexpr std::array kScreenRegions = {
    ClickRegion{"route selection", kAnyButton, kAnywhere, nullptr, &SelectRoute},
    ClickRegion{"status line", kLeft, {kNoLimit, 565, 398, 583}, nullptr,
                [](Sim& sim, const Click&) {
                    ClearStatusLine(sim);
                    return Next::GoOn;
                }},
    ClickRegion{"message lines", kLeft, {399, 562, kNoLimit, kNoLimit}, nullptr,
                [](Sim& sim, const Click&) {
                    ClearMessages(sim);
                    return Next::GoOn;
                }},
    // The station's command list lies over the train information box while it is open.
    ClickRegion{"train information box", kLeft, {185, kNoLimit, 318, 77}, &NoCommandListOpen,
                [](Sim& sim, const Click&) {
                    ClearInfoBox(sim);
                    return Next::GoOn;
                }},
    ClickRegion{"info panel tabs", kLeft, {399, 66, kNoLimit, 80}, nullptr,
                [](Sim& sim, const Click& c) {
                    InfoPanelClick(sim, c.x, c.y);
                    return Next::GoOn;
                }},
    ClickRegion{"signal view", kLeft, {350, kNoLimit, 398, 80}, nullptr,
                [](Sim& sim, const Click&) {
                    ClearSignalView(sim);
                    return Next::GoOn;
                }},
    // An open command list takes every click until it is closed.
    ClickRegion{"command list", kLeft, kAnywhere, &CommandListOpen,
                [](Sim& sim, const Click& c) {
                    CommandListClick(sim, c.x, c.y);
                    return Next::Stop;
                }},
    ClickRegion{"command list closed", kRight, kAnywhere, &CommandListOpen,
                [](Sim& sim, const Click&) {
                    ShowCommandList(sim, sim.interlocking.commandList.station, false);
                    return Next::Stop;
                }},
    ClickRegion{"element menu item", kLeft, {kNoLimit, kNoLimit, 178, kNoLimit}, &MenuOpen,
                [](Sim& sim, const Click&) {
                    RunMenuItem(sim);
                    return Next::GoOn;
                }},
    ClickRegion{"element menu closed", kRight, kAnywhere, &MenuOpen,
                [](Sim& sim, const Click&) {
                    CloseElementMenu(sim);
                    return Next::Stop;
                }},
    // The offers find their own buttons under the click.
    ClickRegion{"neighbour offers", kLeft, kAnywhere, nullptr,
                [](Sim& sim, const Click& c) {
                    ConsentClick(sim, c.x, c.y);
                    return Next::GoOn;
                }},
    ClickRegion{"stack mode box", kLeft | kRight, kAnywhere, &OnModeBox,
                [](Sim& sim, const Click& c) {
                    ToggleStackMode(sim, StationLabelAt(sim, c.x, c.y).letter, Alt(c));
                    return Next::Stop;
                }},
    ClickRegion{"station label", kRight, kAnywhere, &OnLabelWithCommands,
                [](Sim& sim, const Click& c) {
                    ShowCommandList(sim, StationLabelAt(sim, c.x, c.y).letter, true);
                    return Next::Stop;
                }},
    ClickRegion{"element menus", kRight, kAnywhere, nullptr,
                [](Sim& sim, const Click& c) {
                    OpenElementMenuAt(sim, c.x, c.y, Alt(c));
                    return Next::Stop;
                }},
};

}  // namespace

bool Inside(const Box& box, int x, int y) {
    return (box.left == kNoLimit || box.left < x) && (box.right == kNoLimit || x < box.right) &&
           (box.top == kNoLimit || box.top < y) && (box.bottom == kNoLimit || y < box.bottom);
}

std::span<const ClickRegion> ScreenRegions() {
    return kScreenRegions;
}

void DispatchClick(Sim& sim, std::span<const ClickRegion> regions, const Click& click) {
    for (const ClickRegion& region : regions) {
        if ((region.buttons & click.button) == 0 || !Inside(region.box, click.x, click.y)) continue;
        if (region.hit != nullptr && !region.hit(sim, click)) continue;
        if (region.handler(sim, click) == Next::Stop) return;
    }
}

}  // namespace kelvor
