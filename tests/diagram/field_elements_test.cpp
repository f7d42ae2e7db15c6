// The pieces of the interlocking that the diagram shows: level crossings, local posts,
// the service slot bars, the command stack fields and the frame of the info panel.
#include <gtest/gtest.h>

#include <algorithm>

#include "diagram/diagram_test_util.h"
#include "display/diagram.h"
#include "display/display_state.h"
#include "display/surface.h"
#include "layout/track_model.h"

namespace kelvor {
namespace {

using diagram_test::DiagramFixture;
using LC = LevelCrossing::Field;
using LP = LocalPost::Field;
using SS = ServiceSlot::Field;
using STN = Station::Field;
using PT = PanelTab::Field;

struct DiagramCrossing : DiagramFixture {
    // Crossing 1 at (100, 100) over two tracks, with a grey track running into each
    // segment at rows 105 and 117.
    LevelCrossing& Build(int flags) {
        Grow(sim.track.levelCrossings, 1);
        LevelCrossing& k = sim.track.levelCrossings[1];
        k.Set(LC::X, 100);
        k.Set(LC::Y, 100);
        k.Set(LC::LastTrack, 1);
        k.Set(LC::Flags, flags);
        for (const int y : {105, 117}) {
            LineAt(sim.surface, 90, y, 99, y, 8);
            LineAt(sim.surface, 103, y, 110, y, 8);
        }
        return k;
    }
};

TEST_F(DiagramCrossing, EachTrackGetsTwoBarsAndTheSegmentsJoin) {
    Build(0);
    DrawLevelCrossing(sim, 1, 8);
    // The first segment (100..110) runs one pixel on into the second (112..122): 11 + 1
    // pixels, then 11 for the last one, in both bars.
    for (const int x : {100, 102}) {
        EXPECT_EQ(CountColour(x, 95, x, 130, 8), 11 + 1 + 11) << x;
        EXPECT_EQ(PixelColourIndex(sim.surface, x, 111), 8) << x;
        EXPECT_EQ(PixelColourIndex(sim.surface, x, 123), 0) << x;
    }
    // An open crossing has no stubs in its middle column.
    EXPECT_EQ(CountColour(101, 95, 101, 130, 8), 0);
    EXPECT_EQ(sim.track.levelCrossings[1].Get(LC::Colour), 8);
}

TEST_F(DiagramCrossing, AKeptClosedCrossingShowsTealForGreyAndTeal) {
    struct Case {
        int flags;
        int colour;
        int drawn;
    };
    for (const Case c : {Case{0x20, 8, 3}, Case{0x20, 3, 3}, Case{0x20, 15, 15}, Case{0x00, 8, 8},
                         Case{0x00, 3, 3}}) {
        ClearSurface(sim.surface);
        Build(c.flags);
        DrawLevelCrossing(sim, 1, c.colour);
        EXPECT_EQ(PixelColourIndex(sim.surface, 100, 100), c.drawn) << c.flags << " " << c.colour;
        EXPECT_EQ(sim.track.levelCrossings[1].Get(LC::Colour), c.drawn);
    }
}

TEST_F(DiagramCrossing, AWarningCrossingFlashesWithStubsAndAClosedOneCutsThem) {
    Build(0x02);
    DrawLevelCrossing(sim, 1, 15);
    // Stubs two rows above and below each track, in the middle column.
    for (const int y : {103, 107, 115, 119})
        EXPECT_EQ(PixelColourIndex(sim.surface, 101, y), 15) << y;
    // The dark phase of the flashing leaves the bars where they are.
    DrawLevelCrossing(sim, 1, 0);
    EXPECT_EQ(PixelColourIndex(sim.surface, 100, 100), 15);
    EXPECT_EQ(sim.track.levelCrossings[1].Get(LC::Colour), 0);

    sim.track.levelCrossings[1].Set(LC::Flags, 0x01);
    DrawLevelCrossing(sim, 1, 8);
    EXPECT_EQ(PixelColourIndex(sim.surface, 100, 100), 8);
    for (const int y : {103, 107, 115, 119})
        EXPECT_EQ(PixelColourIndex(sim.surface, 101, y), 0) << y;
}

struct DiagramLocalPost : DiagramFixture {};

TEST_F(DiagramLocalPost, ALocalPostLeverTakesTheColourOfItsFlags) {
    Grow(sim.track.localPosts, 1);
    LocalPost& p = sim.track.localPosts[1];
    p.Set(LP::X, 100);
    p.Set(LP::Y, 100);
    struct Case {
        int flags;
        int colour;
    };
    for (const Case c : {Case{0, 8}, Case{1, 18}, Case{2, 18}, Case{3, 18}, Case{5, 18},
                         Case{8, 15}, Case{11, 15}, Case{4, 8}, Case{12, 8}}) {
        ClearSurface(sim.surface);
        p.Set(LP::Flags, c.flags);
        DrawLocalPost(sim, 1);
        // The lever within x-2..x+3 and y-17..y; the "!" above it from (x+3, y-14).
        EXPECT_EQ(PixelColourIndex(sim.surface, 100, 100), c.colour) << c.flags;
        EXPECT_GT(CountColour(98, 83, 103, 100, c.colour), 15) << c.flags;
        const bool request = (c.flags & 0x04) != 0;
        EXPECT_EQ(CountColour(103, 86, 110, 100, 15) > 0, request || c.colour == 15) << c.flags;
    }
    // Already in its colour at (x, y): the lever is left as it is.
    ClearSurface(sim.surface);
    p.Set(LP::Flags, 1);
    PixelSet(sim.surface, 100, 100, 18);
    DrawLocalPost(sim, 1);
    EXPECT_EQ(CountColour(90, 80, 110, 101, 18), 1);
}

struct DiagramServiceSlot : DiagramFixture {};

TEST_F(DiagramServiceSlot, AServiceSlotBarShowsItsShareInBlue) {
    ServiceSlot& k = sim.track.serviceSlots[2];
    k.Set(SS::X, 100);
    k.Set(SS::Y, 50);
    struct Case {
        int value;
        int full;
        int blueColumns;  // of the 41 columns x .. x + 40
    };
    // d = v * 40 / F; d = 40 for v = 0; d = 0 when F is 0 and v is not.
    for (const Case c : {Case{5, 20, 10}, Case{20, 20, 41}, Case{0, 20, 41}, Case{0, 0, 41},
                         Case{7, 0, 0}, Case{1, 3, 13}}) {
        ClearSurface(sim.surface);
        sim.display.serviceSlotFull[1] = static_cast<std::uint16_t>(c.full);
        DrawServiceSlotBar(sim, 2, c.value, false);
        EXPECT_EQ(CountColour(100, 50, 140, 50, 18), c.blueColumns) << c.value << "/" << c.full;
        EXPECT_EQ(CountColour(100, 50, 140, 50, 8), 41 - c.blueColumns) << c.value;
        EXPECT_EQ(CountColour(100, 50, 140, 56, 0), 0);
    }
    DrawServiceSlotBar(sim, 2, 5, true);
    EXPECT_EQ(CountColour(100, 50, 140, 56, 0), 41 * 7);
    // A slot outside 1..3 draws nothing.
    DrawServiceSlotBar(sim, 4, 5, false);
    DrawServiceSlotBar(sim, 0, 5, false);
    EXPECT_EQ(CountColour(0, 0, 799, 599, 18), 0);
}

struct DiagramStackField : DiagramFixture {
    // Station A with its label at (200, 100), under the dispatcher's control.
    Station& Build() {
        Grow(sim.track.stations, 1);
        Station& s = sim.track.stations[1];
        s.Set(STN::X, 200);
        s.Set(STN::Y, 100);
        s.Set(STN::XLimit, 999);
        return s;
    }
    int Pixels(int x1, int x2, int colour) const { return CountColour(x1, 103, x2, 112, colour); }
};

TEST_F(DiagramStackField, TheHeadEntryIsColouredByItsKind) {
    Build();
    struct Case {
        int kind;
        int colour;
    };
    // Train route 10, any other command 15, a started one 8.
    for (const Case c : {Case{1, 10}, Case{2, 15}, Case{3, 15}, Case{4, 15}, Case{5, 15},
                         Case{0x81, 8}, Case{0x83, 8}, Case{0x41, 10}}) {
        ClearSurface(sim.surface);
        StackFieldView v;
        v.headText = "2L 1234567890";
        v.headKind = c.kind;
        DrawStackField(sim, 'A', v);
        EXPECT_GT(Pixels(200, 253, c.colour), 20) << c.kind;
        // Only the first nine characters: nothing right of x + 54.
        EXPECT_EQ(Pixels(255, 266, c.colour), 0) << c.kind;
    }
}

TEST_F(DiagramStackField, TheModeLabelTheCountAndTheStarMark) {
    Build();
    struct Case {
        char mode;
        int colour;
    };
    for (const Case c : {Case{'Z', 8}, Case{'P', 3}, Case{'K', 15}}) {
        ClearSurface(sim.surface);
        StackFieldView v;
        v.mode = c.mode;
        DrawStackField(sim, 'A', v);
        EXPECT_GT(Pixels(184, 197, c.colour), 4) << c.mode;
    }
    ClearSurface(sim.surface);
    StackFieldView v;
    v.count = 3;
    v.starMark = true;
    DrawStackField(sim, 'A', v);
    EXPECT_GT(Pixels(260, 266, 3), 4);
    EXPECT_GT(CountColour(184, 93, 190, 102, 3), 2);
    // An empty stack shows no count; the star goes black with its bit.
    v.count = 0;
    v.starMark = false;
    DrawStackField(sim, 'A', v);
    EXPECT_EQ(Pixels(260, 266, 3), 0);
    EXPECT_EQ(CountColour(184, 93, 190, 102, 3), 0);
}

TEST_F(DiagramStackField, NothingForAStationOutOfControlOrWithoutALabel) {
    Station& s = Build();
    BoxFilled(sim.surface, 150, 90, 300, 120, 22);
    s.Set(STN::XLimit, -1);
    DrawStackField(sim, 'A', StackFieldView{});
    s.Set(STN::XLimit, 999);
    s.Set(STN::X, 0);
    s.Set(STN::Y, 0);
    DrawStackField(sim, 'A', StackFieldView{});
    DrawStackField(sim, 'B', StackFieldView{});
    EXPECT_EQ(CountColour(150, 90, 300, 120, 22), 151 * 31);
}

TEST_F(DiagramStackField, TheViewIsReadFromTheStationRecord) {
    Station& s = Build();
    auto texts = s.Area(STN::StackTexts);
    const std::string head = "UZ PZZ A";
    texts[0] = static_cast<std::uint8_t>(head.size());
    std::copy(head.begin(), head.end(), texts.begin() + 1);
    s.Set(STN::StackKinds, 0x84, 0);
    s.SetChar(STN::StackMode, 'P');
    s.Set(STN::StackCount, 2);
    s.Set(STN::Flags, 0x01);
    const StackFieldView v = StackFieldOf(sim, 'A');
    EXPECT_EQ(v.headText, head);
    EXPECT_EQ(v.headKind, 0x84);
    EXPECT_EQ(v.mode, 'P');
    EXPECT_EQ(v.count, 2);
    EXPECT_TRUE(v.starMark);
}

struct DiagramInfoPanel : DiagramFixture {};

TEST_F(DiagramInfoPanel, TheInfoPanelIsFramedAndTheSelectedTabIsOpen) {
    const int p = sim.driver.InfoPanelLeft;
    const int w = sim.surface.width;
    Grow(sim.track.panelTabs, 2);
    for (int i = 1; i <= 2; ++i) {
        PanelTab& t = sim.track.panelTabs[i];
        t.Set(PT::XOffset, 400 + 60 * (i - 1) + 2);
        t.Set(PT::Width, 55);
        t.SetText(PT::Caption, i == 1 ? "VLAKY" : "VOLBY");
    }
    sim.display.selectedTab = 1;
    DrawInfoPanel(sim);
    // The frame: left and right edges down to y 65, the top edge across.
    EXPECT_EQ(CountColour(p, 0, p, 65, 8), 66);
    EXPECT_EQ(CountColour(w - 1, 0, w - 1, 65, 8), 66);
    EXPECT_EQ(CountColour(p, 0, w - 1, 0, 8), w - p);
    EXPECT_EQ(PixelColourIndex(sim.surface, p + 200, 40), 1);
    EXPECT_EQ(PixelColourIndex(sim.surface, p + 200, 80), 1);
    // Tab 1 (selected) has no edge towards the panel; tab 2 is closed there.
    EXPECT_EQ(PixelColourIndex(sim.surface, p + 30, 65), 1);
    EXPECT_EQ(PixelColourIndex(sim.surface, p + 90, 65), 8);
    EXPECT_EQ(PixelColourIndex(sim.surface, p + 30, 79), 8);
    EXPECT_EQ(PixelColourIndex(sim.surface, p + 90, 79), 8);
    // The captions from (x offset + P - 395, 68): teal for the selected tab, else grey.
    EXPECT_GT(CountColour(p + 7, 68, p + 40, 76, 3), 10);
    EXPECT_EQ(CountColour(p + 67, 68, p + 100, 76, 3), 0);
    EXPECT_GT(CountColour(p + 67, 68, p + 100, 76, 8), 10);
}

}  // namespace
}  // namespace kelvor
