/*
 * Simulated clicks at pixel positions on a small test layout drive route selection, and the
 * results are read back from the selection, the station's command stack and the drawn pixels. A
 * click on a signal opens a selection at step 2; a click on a reachable target turns it into a
 * stack entry and returns the selection to step 1. The later tests skip the clicks and push
 * commands directly, to check how the stack modes order, refuse or drop entries and how the
 * command list deletes them. GoogleTest builds a new fixture for each test, so no selection or
 * stack carries over.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "display/display_state.h"
#include "display/fonts.h"
#include "display/messages.h"
#include "display/surface.h"
#include "interlocking/command_stack.h"
#include "interlocking/interlocking_state.h"
#include "interlocking/interlocking_test_util.h"
#include "interlocking/route_search.h"
#include "interlocking/selection.h"
#include "layout/track_model.h"
#include "shell/dump.h"
#include "shell/keys.h"
#include "shell/main_window.h"

namespace kelvor {
namespace {

using test::Chain;

// `sim` is a reference into `t`, so `t` must stay declared first: members are initialised in
// declaration order. `Sel()` also returns a reference to live state, so a test that needs an
// earlier selection has to copy it.
struct SelectionTest : ::testing::Test {
    test::TopologySim t{test::StationA()};
    Sim& sim = t.sim;

    // A failed ASSERT here ends SetUp and GoogleTest then skips the test body, so no pixel
    // comparison runs without its fonts.
    void SetUp() override {
        for (const char* font : {"spec8.fon", "spec5.fon"}) {
            ASSERT_TRUE(LoadFontFile(sim.display.fonts,
                                     std::filesystem::path(KELVOR_SOURCE_DATA_DIR) / "04" / font));
        }
    }
    const RouteSelection& Sel() const { return sim.interlocking.selection; }
    const Station& A() { return sim.track.stations[1]; }
    // `i` counts from 1, and entry 1 is the front of the stack.
    StackEntry Entry(int i) { return ReadStackEntry(A(), i); }

    // True when the first message line shows exactly `text`.
    bool MessageShown(std::string_view text) {
        // The expected picture comes from a second simulation that shows only `text`; it never
        // went through SetUp, so it needs the fonts copied in before drawing.
        test::TopologySim other{test::StationA()};
        other.sim.display.fonts = sim.display.fonts;
        ShowMessage(other.sim, text);
        // One differing pixel is enough to fail, so remains of another message inside this
        // rectangle count as a mismatch, while drawing outside it is ignored.
        for (int y = kMessageTop; y < 580; ++y) {
            for (int x = 400; x < 800; ++x) {
                if (sim.surface.At(x, y) != other.sim.surface.At(x, y)) return false;
            }
        }
        return true;
    }
};

// Click positions are x, y pairs in surface pixels.
constexpr int kEntrySignal[] = {38, 100};  // Signal 1 "AS"
constexpr int kTrack1[] = {110, 100};      // section A1 of track 1
constexpr int kLineExit[] = {135, 100};    // the section in front of line block 2

TEST_F(SelectionTest, ASignalAndATrackPutTheTrainRouteOnTheStationsStack) {
    RouteClick(sim, kClickLeft, kEntrySignal[0], kEntrySignal[1]);
    EXPECT_EQ(Utf8FromCp1250(Sel().text), "V.CESTA ARD AS ");
    EXPECT_EQ(Sel().step, 2);
    EXPECT_EQ(Sel().routeKind, kTrainRoute);

    RouteClick(sim, kClickLeft, kTrack1[0], kTrack1[1]);
    EXPECT_TRUE(Sel().text.empty());
    EXPECT_EQ(Sel().step, 1);
    ASSERT_EQ(StackCount(A()), 1);
    const StackEntry e = Entry(1);
    EXPECT_EQ(e.text, "AS 1K ");
    EXPECT_EQ(e.kind, kTrainRoute);
    // Six codes of four digits take up 24 characters, so the bytes after the codes start at offset
    // 24. The speed there is 60 / 3.6 = 16.7, rounded to 17 = 0x11.
    EXPECT_EQ(Chain(e.slots[0]), "1001 4001 4002 4003 4005 5001");
    // Start index 1, then 60 km/h as 17 m/s.
    EXPECT_EQ(e.slots[0].substr(24), std::string("\x01\x11"));
    EXPECT_TRUE(e.slots[1].empty());
}

TEST_F(SelectionTest, ARouteThroughAFurtherSignalIsCutThereAndNamesIt) {
    RouteClick(sim, kClickLeft, kEntrySignal[0], kEntrySignal[1]);
    RouteClick(sim, kClickLeft, kLineExit[0], kLineExit[1]);
    ASSERT_EQ(StackCount(A()), 1);
    const StackEntry e = Entry(1);
    EXPECT_EQ(e.text, "AS S1 A1B ");
    EXPECT_EQ(Chain(e.slots[0]), "1001 4001 4002 4003 4005 5001");
    // The second section begins with the signal at which the first was cut: slot 0 ends at 5001
    // and slot 1 starts at 1002.
    EXPECT_EQ(Chain(e.slots[1]), "1002 4006 3002 6002");
    for (const auto& slot : e.slots)
        EXPECT_EQ(slot.find('8'), slot.npos);
}

TEST_F(SelectionTest, ASecondSignalClickedSearchesTheSectionAtOnce) {
    RouteClick(sim, kClickLeft, kEntrySignal[0], kEntrySignal[1]);
    RouteClick(sim, kClickLeft, 123, 100);  // Signal 2 "AS1"
    EXPECT_EQ(Utf8FromCp1250(Sel().text), "V.CESTA ARD AS AS1 ");
    // The first section is already complete here, before the target of the route has been clicked.
    EXPECT_EQ(Chain(Sel().sections[0]), "1001 4001 4002 4003 4005 5001");
    RouteClick(sim, kClickLeft, 203, 102);  // line block 2
    ASSERT_EQ(StackCount(A()), 1);
    EXPECT_EQ(Chain(Entry(1).slots[1]), "1002 4006 3002 6002");
    // A signal that was clicked appears under its own name, so the text differs from the "AS S1
    // A1B " of the automatic cut although the chains are the same.
    EXPECT_EQ(Entry(1).text, "AS AS1 ARD A1B ");
}

TEST_F(SelectionTest, CtrlWithTheLeftButtonStartsAShuntingRouteLikeTheMiddleButton) {
    CvaklaMys(sim, kButtonLeft, kEntrySignal[0], kEntrySignal[1], kCtrl);
    // This must be a copy, because the right click below empties the live selection.
    const RouteSelection withCtrl = Sel();
    RouteClick(sim, kClickRight, 0, 0);
    CvaklaMys(sim, kButtonMiddle, kEntrySignal[0], kEntrySignal[1], 0);
    EXPECT_EQ(Sel().routeKind, kSignalShuntRoute);
    EXPECT_EQ(Utf8FromCp1250(Sel().text), "P.CESTA ARD AS ");
    EXPECT_EQ(withCtrl.text, Sel().text);
    EXPECT_EQ(withCtrl.elements, Sel().elements);
    // The same signal 1 gives 1001 in a train route and 2001 in a shunting route.
    EXPECT_EQ(Sel().elements[0], 2001);
}

TEST_F(SelectionTest, AMiddleClickDuringATrainRouteSelectionChangesNothing) {
    RouteClick(sim, kClickLeft, kEntrySignal[0], kEntrySignal[1]);
    const RouteSelection before = Sel();
    CvaklaMys(sim, kButtonMiddle, kTrack1[0], kTrack1[1], 0);
    EXPECT_EQ(Sel().text, before.text);
    EXPECT_EQ(Sel().step, before.step);
    EXPECT_EQ(StackCount(A()), 0);
}

TEST_F(SelectionTest, ASignalOfTheOtherDirectionFallsThroughToTheTrack) {
    RouteClick(sim, kClickLeft, kEntrySignal[0], kEntrySignal[1]);
    // The result equals that of a click on the bare track section at 110, 100.
    RouteClick(sim, kClickLeft, 100, 100);  // on "AL1", which stands on track 1
    ASSERT_EQ(StackCount(A()), 1);
    EXPECT_EQ(Entry(1).text, "AS 1K ");
}

TEST_F(SelectionTest, ARoutePointOfAnotherTypeIsIgnoredInATrainRoute) {
    RouteClick(sim, kClickLeft, kEntrySignal[0], kEntrySignal[1]);
    const std::string before = Sel().text;
    RouteClick(sim, kClickLeft, 180, 140);  // route point "Pmisto", type 'P'
    EXPECT_EQ(Sel().text, before);
    EXPECT_EQ(Sel().viaPoints, (std::array<std::uint16_t, 4>{}));
    // In a shunting route the same point becomes the via point.
    RouteClick(sim, kClickRight, 0, 0);
    RouteClick(sim, kClickMiddle, kEntrySignal[0], kEntrySignal[1]);
    RouteClick(sim, kClickMiddle, 180, 140);
    EXPECT_EQ(Sel().viaPoints[0], 8001);
    EXPECT_EQ(Utf8FromCp1250(Sel().text), "P.CESTA ARD AS Pmisto ");
}

TEST_F(SelectionTest, AfterAWrongChoiceTheSelectionIsEmptyAndTheNextClickStartsAnew) {
    RouteClick(sim, kClickLeft, 123, 120);  // "AS2" at track 2, which has no way out
    // The first click must be accepted, so that the message below can only come from the second.
    ASSERT_EQ(Sel().step, 2);
    RouteClick(sim, kClickLeft, kLineExit[0], kLineExit[1]);
    EXPECT_TRUE(MessageShown("CHYBNÁ VOLBA"_w));
    EXPECT_TRUE(Sel().text.empty());
    EXPECT_EQ(Sel().step, 1);
    EXPECT_EQ(StackCount(A()), 0);
    // Samples x = 0, 7, ... 399 along one row of the selection line to see that it has been wiped.
    for (int x = 0; x < 400; x += 7)
        EXPECT_EQ(PixelColourIndex(sim.surface, x, 594), 0);

    RouteClick(sim, kClickLeft, kEntrySignal[0], kEntrySignal[1]);
    EXPECT_EQ(Utf8FromCp1250(Sel().text), "V.CESTA ARD AS ");
}

TEST_F(SelectionTest, ARightClickCancelsTheSelection) {
    RouteClick(sim, kClickLeft, kEntrySignal[0], kEntrySignal[1]);
    EXPECT_EQ(PixelColourIndex(sim.surface, 300, 594), 2);
    RouteClick(sim, kClickRight, 500, 300);
    EXPECT_TRUE(Sel().text.empty());
    EXPECT_EQ(PixelColourIndex(sim.surface, 300, 594), 0);
    EXPECT_EQ(Sel().elements[0], 0);
}

TEST_F(SelectionTest, TheDumpCarriesTheSelectionAndEveryStack) {
    RouteClick(sim, kClickLeft, kEntrySignal[0], kEntrySignal[1]);
    RouteClick(sim, kClickLeft, kTrack1[0], kTrack1[1]);
    // This third click opens a new selection, so the dump has both a filled stack and a selection
    // in progress to show.
    RouteClick(sim, kClickLeft, kEntrySignal[0], kEntrySignal[1]);
    const nlohmann::json d = DumpState(sim);
    EXPECT_EQ(d["selection"]["text"], "V.CESTA ARD AS ");
    EXPECT_EQ(d["selection"]["elements"][0], 1001);
    EXPECT_EQ(d["stacks"]["A"]["count"], 1);
    // Only the 24 digits appear under "codes"; the two bytes that follow them in the slot are left
    // out.
    EXPECT_EQ(d["stacks"]["A"]["entries"][0]["slots"][0]["codes"], "100140014002400340055001");
    EXPECT_EQ(d["stacks"]["B"]["mode"], "Z");
}

// ---- The command stack ----------------------------------------------------------------

std::array<std::string, 4> Slots(const std::string& first) {
    // The stack tests need only a recognisable text in the first slot, not a real chain of codes.
    return {first, "", "", ""};
}

TEST_F(SelectionTest, InModeZTheSixthCommandIsRefusedWithTheStationsName) {
    for (int i = 1; i <= 5; ++i)
        PushRouteCommand(sim, 'A', Slots("r" + std::to_string(i)), "T", false, 1);
    EXPECT_EQ(StackCount(A()), 5);
    PushRouteCommand(sim, 'A', Slots("r6"), "T6", false, 1);
    EXPECT_EQ(StackCount(A()), 5);
    // The last entry is still the fifth command, so the refused one replaced nothing.
    EXPECT_EQ(Entry(5).slots[0], "r5");
    EXPECT_TRUE(MessageShown("ARD:ZÁSOBNÍK POVELÜ ZAPLNĚN,POVEL NEZAŘAZEN."_w));
}

TEST_F(SelectionTest, InModePANewCommandGoesFirstAndTheOldestFallsOut) {
    PushRouteCommand(sim, 'A', Slots("old"), "OLD", false, 1);
    ToggleStackMode(sim, 'A', false);
    EXPECT_EQ(StackMode(A()), 'P');
    PushRouteCommand(sim, 'A', Slots("new"), "NEW", false, 2);
    EXPECT_EQ(StackCount(A()), 2);
    EXPECT_EQ(Entry(1).text, "NEW");
    EXPECT_EQ(Entry(1).kind, 2);
    EXPECT_EQ(Entry(2).text, "OLD");
    // With NEW and OLD already there, five more pushes make seven commands for five places. Each
    // goes in front, leaving X4, X3, X2, X1, X0 and pushing out OLD, then NEW.
    for (int i = 0; i < 5; ++i)
        PushRouteCommand(sim, 'A', Slots("x"), "X" + std::to_string(i), false, 1);
    EXPECT_EQ(StackCount(A()), 5);
    EXPECT_EQ(Entry(1).text, "X4");
    EXPECT_EQ(Entry(5).text, "X0");
}

TEST_F(SelectionTest, AltTogglesToKOnlyWithTwoRouteCommandsAndKLastsForOneCommand) {
    PushRouteCommand(sim, 'A', Slots("a"), "A", false, 1);
    // With a single command on the stack the toggle has no effect and the mode stays 'Z'.
    ToggleStackMode(sim, 'A', true);
    EXPECT_EQ(StackMode(A()), 'Z');
    PushRouteCommand(sim, 'A', Slots("b"), "B", false, 3);
    ToggleStackMode(sim, 'A', true);
    EXPECT_EQ(StackMode(A()), 'K');
    // In 'K' this command goes in front of A and B, and the push itself returns the mode to 'Z'.
    PushRouteCommand(sim, 'A', Slots("c"), "C", false, 1);
    EXPECT_EQ(Entry(1).text, "C");
    EXPECT_EQ(StackMode(A()), 'Z');
}

TEST_F(SelectionTest, ARouteSelectedRightOfTheXLimitGoesToThePartnerStation) {
    Station& a = sim.track.stations[1];
    a.Set(Station::Field::XLimit, 100);
    a.SetChar(Station::Field::Partner, 'B');
    // The side is decided by the x of the selection's first click: 150 lies beyond the limit of
    // 100, 90 does not.
    sim.interlocking.selection.firstClickX = 150;
    PushRouteCommand(sim, 'A', Slots("r"), "R", true, 1);
    EXPECT_EQ(StackCount(A()), 0);
    EXPECT_EQ(StackCount(sim.track.stations[2]), 1);
    // Left of the limit, or without the flag, it stays.
    sim.interlocking.selection.firstClickX = 90;
    PushRouteCommand(sim, 'A', Slots("r"), "R", true, 1);
    sim.interlocking.selection.firstClickX = 150;
    PushRouteCommand(sim, 'A', Slots("r"), "R", false, 1);
    EXPECT_EQ(StackCount(A()), 2);
}

TEST_F(SelectionTest, AnoWithNothingMarkedOnlyClosesTheList) {
    PushRouteCommand(sim, 'A', Slots("a"), "A", false, 1);
    PushRouteCommand(sim, 'A', Slots("b"), "B", false, 1);
    ShowCommandList(sim, 'A', true);
    ASSERT_EQ(sim.interlocking.commandList.station, 'A');
    // A click at 160, 70 confirms the list; station 0 afterwards means that no list is open.
    CommandListClick(sim, 160, 70);
    EXPECT_EQ(sim.interlocking.commandList.station, 0);
    EXPECT_EQ(StackCount(A()), 2);

    // A marked row is deleted and the rest moves up.
    ShowCommandList(sim, 'A', true);
    CommandListClick(sim, 100, 11 + 3);  // row 1
    CommandListClick(sim, 160, 70);
    EXPECT_EQ(StackCount(A()), 1);
    EXPECT_EQ(Entry(1).text, "B");
    // The place freed at the end reads as 13 spaces, not as an empty string.
    EXPECT_EQ(Entry(2).text, std::string(13, ' '));
}

TEST_F(SelectionTest, VseMarksEveryEntry) {
    PushRouteCommand(sim, 'A', Slots("a"), "A", false, 1);
    PushRouteCommand(sim, 'A', Slots("b"), "B", false, 1);
    ShowCommandList(sim, 'A', true);
    // The click at 130, 70 only marks the entries; the deletion waits for the confirming click
    // after it.
    CommandListClick(sim, 130, 70);
    CommandListClick(sim, 160, 70);
    EXPECT_EQ(StackCount(A()), 0);
}

}  // namespace
}  // namespace kelvor
