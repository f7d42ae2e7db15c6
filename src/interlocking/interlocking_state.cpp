// The run variables of the interlocking. A new run loads its topology afresh, so nothing
// of the previous run's routes, selections, pending redraws, moving turnouts or failures
// may remain: every entry starts again.
#include "interlocking/interlocking_state.h"

#include "base/state_table_entries.h"
#include "interlocking/route_search.h"
#include "interlocking/route_tables.h"

namespace kelvor {

namespace {

// The selection line's limit.
constexpr std::size_t kSelectionTextLength = 60;
// Letters of the level crossings a route slot lists.
constexpr std::size_t kSlotCrossingLetters = 3;

// One entry per member, and an array such as elements or the four sections is a single entry. The
// strings use Text, which carries a length limit, instead of Var. A member added to the struct
// needs its own entry here, or the table does not cover it.
constexpr auto kRouteSelectionVars = std::to_array<StateVar<RouteSelection>>({
    Var<&RouteSelection::step>("step"),
    Var<&RouteSelection::elements>("elements"),
    Var<&RouteSelection::viaPoints>("viaPoints"),
    Var<&RouteSelection::routeKind>("routeKind"),
    Var<&RouteSelection::direction>("direction"),
    Var<&RouteSelection::station>("station"),
    Text<&RouteSelection::text>("text", kSelectionTextLength),
    Var<&RouteSelection::firstClickX>("firstClickX"),
    Text<&RouteSelection::sections>("sections", kMaxSectionText),
    Var<&RouteSelection::lineClearTime>("lineClearTime"),
});

// With station back at 0 no list counts as open, whatever the stored pointer position.
constexpr auto kCommandListVars = std::to_array<StateVar<CommandList>>({
    Var<&CommandList::station>("station"),
    Var<&CommandList::marks>("marks"),
    Var<&CommandList::openedAtX>("openedAtX"),
    Var<&CommandList::openedAtY>("openedAtY"),
});

constexpr auto kPointerRestVars = std::to_array<StateVar<PointerRest>>({
    Var<&PointerRest::x>("x"),
    Var<&PointerRest::y>("y"),
    Var<&PointerRest::since>("since"),
    Var<&PointerRest::shown>("shown"),
});

// The entries follow their own order, not the struct's, which is arranged for the cache. The text
// has to start as "*": Unused() tests for exactly that one character, so a slot with an empty text
// would count as taken.
constexpr auto kRouteSlotVars = std::to_array<StateVar<RouteSlot>>({
    Text<&RouteSlot::text>("text", kMaxRouteEntry),
    Var<&RouteSlot::timetableValue>("timetableValue"),
    Text<&RouteSlot::crossingsToClose>("crossingsToClose", kSlotCrossingLetters),
    Text<&RouteSlot::crossings>("crossings", kSlotCrossingLetters),
    Var<&RouteSlot::trainState>("trainState"),
    Var<&RouteSlot::startTime>("startTime"),
    Var<&RouteSlot::eventTime>("eventTime"),
    Var<&RouteSlot::speed>("speed"),
    Var<&RouteSlot::speedCap>("speedCap"),
    Var<&RouteSlot::head>("head"),
    Var<&RouteSlot::tail>("tail"),
    Var<&RouteSlot::runDistance>("runDistance"),
    Var<&RouteSlot::trainLength>("trainLength"),
    Var<&RouteSlot::train>("train"),
    Var<&RouteSlot::messageFlag>("messageFlag"),
});

// All three tables share one slot description, so a new RouteSlot entry reaches 60 + 60 + 40 = 160
// slots at once.
constexpr auto kRouteTablesVars = std::to_array<StateVar<RouteTables>>({
    Group<&RouteTables::train>("train", kRouteSlotTable),
    Group<&RouteTables::signalShunt>("signalShunt", kRouteSlotTable),
    Group<&RouteTables::shuntSignal>("shuntSignal", kRouteSlotTable),
});

constexpr auto kBlinkingLampVars = std::to_array<StateVar<BlinkingLamp>>({
    Var<&BlinkingLamp::x>("x"),
    Var<&BlinkingLamp::y>("y"),
    Var<&BlinkingLamp::colour>("colour"),
    Var<&BlinkingLamp::lit>("lit"),
    Var<&BlinkingLamp::fast>("fast"),
});

// Both lamps are described whatever blinkingCount says. Kind starts at 0, so CrossingViewBlink
// returns at once until a crossing is shown again.
constexpr auto kSignalViewVars = std::to_array<StateVar<SignalView>>({
    Var<&SignalView::kind>("kind"),
    Var<&SignalView::index>("index"),
    Var<&SignalView::drawnAt>("drawnAt"),
    Group<&SignalView::blinking>("blinking", kBlinkingLampTable),
    Var<&SignalView::blinkingCount>("blinkingCount"),
});

// The root of the description: the other tables are reached from here through the Group entries,
// routes leading to RouteTables and from there to the slots. The groups name tables that are
// defined further down; this works because the header declares them extern and only their
// identity, not their contents, is needed at this point.
constexpr auto kInterlockingStateVars = std::to_array<StateVar<InterlockingState>>({
    Group<&InterlockingState::selection>("selection", kRouteSelectionTable),
    Group<&InterlockingState::commandList>("commandList", kCommandListTable),
    Group<&InterlockingState::rest>("rest", kPointerRestTable),
    Group<&InterlockingState::routes>("routes", kRouteTablesTable),
    Var<&InterlockingState::movingTurnouts>("movingTurnouts"),
    Var<&InterlockingState::nextStation>("nextStation"),
    Var<&InterlockingState::timerBarsDrawnAt>("timerBarsDrawnAt"),
    Group<&InterlockingState::signalView>("signalView", kSignalViewTable),
    Var<&InterlockingState::failingTurnout>("failingTurnout"),
    Var<&InterlockingState::lastPointFailure>("lastPointFailure"),
});

}  // namespace

// The tables stand outside the unnamed namespace because the header declares them for other files,
// while the arrays behind them stay private to this one. constinit makes the compiler reject any
// table that would need initializing at run time, so code running during start-up cannot meet one
// that is not yet built.
constinit const StateTable<RouteSelection> kRouteSelectionTable = kRouteSelectionVars;
constinit const StateTable<CommandList> kCommandListTable = kCommandListVars;
constinit const StateTable<PointerRest> kPointerRestTable = kPointerRestVars;
constinit const StateTable<RouteSlot> kRouteSlotTable = kRouteSlotVars;
constinit const StateTable<RouteTables> kRouteTablesTable = kRouteTablesVars;
constinit const StateTable<BlinkingLamp> kBlinkingLampTable = kBlinkingLampVars;
constinit const StateTable<SignalView> kSignalViewTable = kSignalViewVars;
constinit const StateTable<InterlockingState> kInterlockingStateTable = kInterlockingStateVars;

}  // namespace kelvor
