// The full redraw: what it keeps still, and the whole area as a golden picture.
#include <gtest/gtest.h>

#include <filesystem>

#include "base/text.h"
#include "diagram/diagram_test_util.h"
#include "display/diagram.h"
#include "display/display_state.h"
#include "display/screenshot.h"
#include "display/surface.h"
#include "layout/layout_file.h"
#include "layout/track_model.h"
#include "shell/driver.h"
#include "test_support.h"

namespace kelvor {
namespace {

using diagram_test::DiagramFixture;
using TS = TrackSection::Field;

// Runs RedrawAll over a simulation and checks both the pixels and the fields it leaves behind. The
// small tests build a few sections or a signal by hand, while the golden tests go through
// LoadArea, which prepares the data directory, driver geometry, settings and clock, and then
// ExpectAreaGolden, which redraws and compares the surface with a stored picture. Variant 0 greys
// the diagram and variant 1 draws it from the stored state, so ExpectAreaGolden runs them in that
// order.
struct DiagramRedraw : DiagramFixture {
    // Loads an area's topology (and, for 960 pixels, its wide-screen layout) from `from`.
    bool LoadArea(const std::filesystem::path& from, const std::string& area, bool wide) {
        test::CopyDataFiles(from, dir.path());
        sim.area = area;
        if (!LoadTopology(sim)) return false;
        sim.driver.ScreenWidth = wide ? 960 : 800;
        sim.driver.InfoPanelLeft = wide ? 427 : 400;
        sim.driver.InfoPanelColumns = wide ? 4 : 3;
        sim.surface.Resize(sim.driver.ScreenWidth);
        // The layout file applies only where the wide mode was offered and chosen.
        sim.run.WideCapable = wide;
        sim.settings[Setting::WideScreen] = wide ? 1 : 0;
        if (wide && !ApplyScreenLayout(sim)) return false;
        // Clock and start time are fixed so that the golden picture does not vary with the time of
        // the run; 8 * 3600 * 1000 = 28,800,000 ms is 08:00, the same time of day that
        // SetStartTime gets.
        platform.SetClock(2024, 3, 15, 5, 8LL * 3600 * 1000);
        SetStartTime(sim.run, 8, 0);
        sim.settings[Setting::LevelCrossings] = 1;
        return true;
    }

    void ExpectAreaGolden(const std::string& name) {
        RedrawAll(sim, 0);
        RedrawAll(sim, 1);
        diagram_test::ExpectGolden(name + ".txt", diagram_test::SurfaceRuns(sim.surface));
        // The PNG is written only while the golden files are being updated, for people to look at;
        // the comparison itself uses the text form alone.
        if (diagram_test::UpdatingGolden())
            WriteSurfacePng(sim.surface, diagram_test::GoldenDir() / (name + ".png"));
    }
};

TEST_F(DiagramRedraw, ARedrawInTheCurrentStateChangesNoStateBit) {
    const std::uint16_t flags[] = {0x0001, 0x4002, 0x0803, 0x3004, 0x2005, 0x8006};
    const int colours[] = {8, 10, 14, 15, 18, 12};
    for (int i = 1; i <= 6; ++i) {
        TrackSection& t = Section(i, "R05", 200, 100 + 10 * i);
        t.Set(TS::Flags, flags[i - 1]);
        t.Set(TS::Colour, colours[i - 1]);
    }
    RedrawAll(sim, 1);
    // Sections count from 1 and the arrays from 0, hence i - 1. An R05 section at x = 200 covers
    // 200..204, so x = 202 is its middle pixel.
    for (int i = 1; i <= 6; ++i) {
        EXPECT_EQ(sim.track.trackSections[i].Get(TS::Flags), flags[i - 1]) << i;
        EXPECT_EQ(sim.track.trackSections[i].Get(TS::Colour), colours[i - 1]) << i;
        EXPECT_EQ(PixelColourIndex(sim.surface, 202, 100 + 10 * i), colours[i - 1]) << i;
    }
    // Left set, this flag would stop later DrawTrackSection calls from updating the state bits.
    EXPECT_FALSE(sim.display.redrawInProgress);
}

TEST_F(DiagramRedraw, VariantZeroDrawsEverythingGrey) {
    Section(1, "R05", 200, 200).Set(TS::Colour, 12);
    Grow(sim.track.signals, 1);
    sim.track.signals[1].Set(Signal::Field::X, 250);
    sim.track.signals[1].Set(Signal::Field::Y, 250);
    sim.track.signals[1].Set(Signal::Field::Aspect, 10);
    RedrawAll(sim, 0);
    EXPECT_EQ(PixelColourIndex(sim.surface, 202, 200), 8);
    // Variant 0 changes stored data as well as pixels: the aspect set to 10 above reads back as 8.
    EXPECT_EQ(sim.track.signals[1].Get(Signal::Field::Aspect), 8);
    EXPECT_EQ(PixelColourIndex(sim.surface, 250, 250), 8);
}

TEST_F(DiagramRedraw, WhilePausedTheRedrawShowsThePauseMessage) {
    sim.run.Paused = true;
    RedrawAll(sim, 1);
    EXPECT_EQ(sim.display.messageLines, 1);
    EXPECT_GT(CountColour(400, 566, 799, 599, 15), 20);
    EXPECT_EQ(platform.pointer.x, sim.driver.InfoPanelLeft);
    EXPECT_EQ(platform.pointer.y, 300);
}

TEST_F(DiagramRedraw, TheFixtureAreaMatchesItsGoldenPicture) {
    ASSERT_TRUE(LoadArea(std::filesystem::path(KELVOR_TEST_FIXTURES) / "mini", "99", false))
        << Utf8FromCp1250(sim.track.loadError);
    ExpectAreaGolden("area99_800");
}

// The delivered area at both widths: any change to a drawing routine or to the area's
// data shows up here as a difference to look at before it is accepted.
TEST_F(DiagramRedraw, TheDeliveredAreaMatchesItsGoldenPictures) {
    const auto data = std::filesystem::path(KELVOR_SOURCE_DATA_DIR) / "04";
    if (!std::filesystem::exists(data / "topo04.dat")) GTEST_SKIP() << "no delivered area";
    // Both widths run on the same simulation, so the second LoadArea has to replace what the first
    // one left.
    for (const bool wide : {false, true}) {
        SCOPED_TRACE(wide ? "960" : "800");
        ASSERT_TRUE(LoadArea(data, "04", wide)) << Utf8FromCp1250(sim.track.loadError);
        ExpectAreaGolden(wide ? "area04_960" : "area04_800");
    }
}

}  // namespace
}  // namespace kelvor
