#include "shell/click_regions.h"

#include <array>

#include "base/modifiers.h"
#include "base/sim.h"
#include "display/element_menus.h"
#include "display/messages.h"
#include "interlocking/command_stack.h"
#include "interlocking/interlocking_state.h"
#include "interlocking/menu_targets.h"
#include "interlocking/selection.h"
#include "interlocking/signal_view.h"
#include "layout/track_model.h"
#include "shell/info_panel_tabs.h"
#include "shell/main_window.h"
#include "traffic/neighbour_stations.h"
#include "windows/menu_actions.h"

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

// The handlers: each hands the click to the function of the part that owns the region.

Next StatusLine(Sim& sim, const Click&) {
    ClearStatusLine(sim);
    return Next::GoOn;
}

Next MessageLines(Sim& sim, const Click&) {
    ClearMessages(sim);
    return Next::GoOn;
}

Next InfoBox(Sim& sim, const Click&) {
    ClearInfoBox(sim);
    return Next::GoOn;
}

Next InfoPanelTabs(Sim& sim, const Click& c) {
    InfoPanelClick(sim, c.x, c.y);
    return Next::GoOn;
}

Next SignalView(Sim& sim, const Click&) {
    ClearSignalView(sim);
    return Next::GoOn;
}

// An open command list takes every left click until it is closed, and a right click
// closes it.
Next CommandListRows(Sim& sim, const Click& c) {
    CommandListClick(sim, c.x, c.y);
    return Next::Stop;
}

Next CloseCommandList(Sim& sim, const Click&) {
    ShowCommandList(sim, sim.interlocking.commandList.station, false);
    return Next::Stop;
}

// Only a click on an item runs it: the item under the click becomes the highlighted one
// first (the hover may not have seen the pointer there yet), and a click beside the items
// runs nothing.
Next MenuItem(Sim& sim, const Click& c) {
    const int item = MenuItemAt(c.x, c.y);
    if (item == 0) return Next::GoOn;
    HighlightMenuItem(sim, item);
    RunMenuItem(sim);
    return Next::GoOn;
}

Next CloseMenu(Sim& sim, const Click&) {
    CloseElementMenu(sim);
    return Next::Stop;
}

// The offers find their own buttons under the click.
Next NeighbourOffers(Sim& sim, const Click& c) {
    ConsentClick(sim, c.x, c.y);
    return Next::GoOn;
}

Next StackModeBox(Sim& sim, const Click& c) {
    ToggleStackMode(sim, StationLabelAt(sim, c.x, c.y).letter, Alt(c));
    return Next::Stop;
}

Next OpenCommandList(Sim& sim, const Click& c) {
    ShowCommandList(sim, StationLabelAt(sim, c.x, c.y).letter, true);
    return Next::Stop;
}

Next ElementMenus(Sim& sim, const Click& c) {
    OpenElementMenuAt(sim, c.x, c.y, c.modifiers);
    return Next::Stop;
}

constexpr Box kStatusBox{kNoLimit, 565, 398, 583};
constexpr Box kMessageBox{399, 562, kNoLimit, kNoLimit};
constexpr Box kInfoBox{185, kNoLimit, 318, 77};
constexpr Box kTabBar{399, 66, kNoLimit, 80};
constexpr Box kSignalViewBox{350, kNoLimit, 398, 80};
constexpr Box kMenuBox{kNoLimit, kNoLimit, 178, kNoLimit};

// The order below is the order in which the screen answers a click. A left click may be
// handled by several regions one after the other (it clears the status line and goes on
// to the open command list, say); a right click by the first that holds it. The command
// list lies over the train information box while it is open.
constexpr std::array<ClickRegion, 14> kScreenRegions = {{
    {"route selection", kAnyButton, kAnywhere, nullptr, &SelectRoute},
    {"status line", kLeft, kStatusBox, nullptr, &StatusLine},
    {"message lines", kLeft, kMessageBox, nullptr, &MessageLines},
    {"train information box", kLeft, kInfoBox, &NoCommandListOpen, &InfoBox},
    {"info panel tabs", kLeft, kTabBar, nullptr, &InfoPanelTabs},
    {"signal view", kLeft, kSignalViewBox, nullptr, &SignalView},
    {"command list", kLeft, kAnywhere, &CommandListOpen, &CommandListRows},
    {"command list closed", kRight, kAnywhere, &CommandListOpen, &CloseCommandList},
    {"element menu item", kLeft, kMenuBox, &MenuOpen, &MenuItem},
    {"element menu closed", kRight, kAnywhere, &MenuOpen, &CloseMenu},
    {"neighbour offers", kLeft, kAnywhere, nullptr, &NeighbourOffers},
    {"stack mode box", kLeft | kRight, kAnywhere, &OnModeBox, &StackModeBox},
    {"station label", kRight, kAnywhere, &OnLabelWithCommands, &OpenCommandList},
    {"element menus", kRight, kAnywhere, nullptr, &ElementMenus},
}};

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
