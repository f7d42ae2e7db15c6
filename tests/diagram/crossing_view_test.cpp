// The crossing view: the picture of a level crossing in the place of the signal view, its
// lamps flashing while the crossing closes or is closed, its barriers down once closed.
#include <gtest/gtest.h>

#include <string>

#include "diagram/diagram_test_util.h"
#include "display/display_state.h"
#include "display/surface.h"
#include "interlocking/interlocking_state.h"
#include "interlocking/level_crossings.h"
#include "interlocking/steps.h"
#include "layout/track_model.h"

namespace kelvor {
namespace {

using diagram_test::DiagramFixture;
using LC = LevelCrossing::Field;

struct CrossingView : DiagramFixture {
    void SetUp() override {
        DiagramFixture::SetUp();
        sim.settings[Setting::SignalDisplay] = 1;
        sim.settings[Setting::LevelCrossings] = 1;
        Grow(sim.track.levelCrossings, 2);
    }
    LevelCrossing& Crossing(int k, int type, int flags) {
        LevelCrossing& x = sim.track.levelCrossings[k];
        x.Set(LC::Type, type);
        x.Set(LC::Flags, flags);
        return x;
    }
    std::string View() {
        return diagram_test::Joined(diagram_test::Picture(sim.surface, 345, 0, 385, 80, 12, 11));
    }
    int Lamp(int x) { return PixelColourIndex(sim.surface, x, 57); }
};

// By day with barriers, open and closed, and by night a warning crossing without barriers.
TEST_F(CrossingView, ThePictureByDayAndNightWithAndWithoutBarriers) {
    std::string all;
    sim.display.daylightPhase = 4;
    sim.run.BlinkPhase = 0;
    Crossing(1, kCrossingBarriers, 0);
    ShowCrossingView(sim, 1);
    all += "open, barriers, day\n" + View();
    Crossing(1, kCrossingBarriers, kCrossingClosed);
    ShowCrossingView(sim, 1);
    all += "closed, barriers, day\n" + View();
    sim.display.daylightPhase = 1;
    sim.run.BlinkPhase = 1;
    Crossing(2, 0, kCrossingWarning);
    ShowCrossingView(sim, 2);
    all += "warning, lights only, night\n" + View();
    diagram_test::ExpectGolden("crossing_view.txt", all);
    EXPECT_EQ(sim.interlocking.signalView.kind, kCrossingViewKind);
    EXPECT_EQ(sim.interlocking.signalView.index, 2);
}

// The two lamps flash in turn with the common blink phase while the crossing closes or is
// closed; an open crossing's lamps stay dark.
TEST_F(CrossingView, TheLampsFlashInTurnOnlyWhileTheCrossingClosesOrIsClosed) {
    struct Case {
        int flags;
        bool flashing;
    };
    for (const Case c : {Case{0, false}, Case{kCrossingWarning, true}, Case{kCrossingClosed, true},
                         Case{kCrossingRequested, false}}) {
        Crossing(1, 0, c.flags);
        ShowCrossingView(sim, 1);
        for (const int phase : {0, 1}) {
            sim.run.BlinkPhase = static_cast<std::uint8_t>(phase);
            CrossingViewBlink(sim);
            const int left = c.flashing && phase == 0 ? 12 : 0;
            const int right = c.flashing && phase == 1 ? 12 : 0;
            EXPECT_EQ(Lamp(358), left) << c.flags << " phase " << phase;
            EXPECT_EQ(Lamp(372), right) << c.flags << " phase " << phase;
        }
    }
}

// The view needs both the signal view and the crossings switched on, and a crossing.
TEST_F(CrossingView, ShownOnlyWithSignalViewAndCrossingsOn) {
    for (const Setting setting : {Setting::SignalDisplay, Setting::LevelCrossings}) {
        sim.interlocking.signalView = SignalView{};
        sim.settings[Setting::SignalDisplay] = 1;
        sim.settings[Setting::LevelCrossings] = 1;
        sim.settings[setting] = 0;
        ShowCrossingView(sim, 1);
        EXPECT_EQ(sim.interlocking.signalView.kind, 0) << static_cast<int>(setting);
        EXPECT_EQ(PixelColourIndex(sim.surface, 350, 40), 0) << static_cast<int>(setting);
    }
    sim.settings[Setting::SignalDisplay] = 1;
    sim.settings[Setting::LevelCrossings] = 1;
    ShowCrossingView(sim, 3);
    EXPECT_EQ(sim.interlocking.signalView.kind, 0) << "no such crossing";
}

}  // namespace
}  // namespace kelvor
