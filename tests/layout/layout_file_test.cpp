/*
 * Checks how a layout file changes the positions in a loaded track model. Plain "#K" lines in such
 * a text give numbered rectangles that shift what lies in them, and scrambled lines that start
 * with a slash set the coordinates of single records. Some tests feed small texts straight to
 * ReadRelocations, ApplyRelocations and ApplyLayoutCoordinates; the others let ApplyScreenLayout
 * run both stages on the mini fixture, rectangles first. The text functions return an optional
 * error, so ASSERT_FALSE on them means success, while the functions taking a Sim return true for
 * success. A data error must leave the positions as they were before the call.
 */
#include <gtest/gtest.h>

#include <random>

#include "base/sim.h"
#include "base/text.h"
#include "layout/layout_file.h"
#include "layout/track_model.h"
#include "layout_test_util.h"
#include "sim/headless_platform.h"
#include "test_support.h"

namespace kelvor {
namespace {

using test::Lines;
using test::MustLoad;

// Scrambles one plain line, slash included, with a fresh key. In a file the key runs on from line
// to line, so the result is right only for the first scrambled line of a text.
std::string ScrambledLine(std::string line) {
    ScrambleKey key;
    Scramble(line, key);
    return line;
}

// Reads a table the test expects to be valid. A refusal is recorded as a failure with the reader's
// message, and the table is returned all the same, so the caller goes on.
RelocationTable Table(std::string_view text) {
    RelocationTable table;
    const auto error = ReadRelocations(text, "SO960_99.DAT", table);
    EXPECT_FALSE(error.has_value()) << (error ? Utf8FromCp1250(error->Message()) : "");
    return table;
}

// Both corners belong to the rectangle: x 100 becomes 100 + 160 = 260 and x 300 at y 599 becomes
// 460, while x 99, x 301 and y 600 lie one step outside and stay.
TEST(LayoutRelocation, RectangleFiveMovesItsColumnRight) {
    const RelocationTable table = Table(Lines({"#K05,100,0,300,599,160,0"}));
    EXPECT_EQ(RelocatePoint(table, {100, 0}).x, 260);
    EXPECT_EQ(RelocatePoint(table, {300, 599}).x, 460);
    EXPECT_EQ(RelocatePoint(table, {99, 10}).x, 99);
    EXPECT_EQ(RelocatePoint(table, {301, 10}).x, 301);
    EXPECT_EQ(RelocatePoint(table, {200, 600}).x, 200);
    // The same line scrambled is a coordinate line of kind "#": it moves nothing.
    const RelocationTable scrambled = Table(Lines({ScrambledLine("/#K05,100,0,300,599,160,0")}));
    EXPECT_EQ(RelocatePoint(scrambled, {200, 10}).x, 200);
}

// The number decides, not the order in the text. The point (50, 50) lies in rectangles 1 and 2,
// and 1 wins although it is written second: 50 + 10 and 50 + 20. The point (200, 50) is outside 1,
// so 2 moves it to 201.
TEST(LayoutRelocation, LowerNumberWinsAndZeroRectanglesNeverMove) {
    const RelocationTable table =
        Table(Lines({"#K02,0,0,500,500,1,0", "#K01,0,0,100,100,10,20", "#K03,0,0,0,0,99,99",
                     "#K4,0,0,0,0,5,5", "#L06,0,0,900,900,7,7", "#K07,1,1,900,900,0,-1"}));
    const Point p = RelocatePoint(table, {50, 50});
    EXPECT_EQ(p.x, 60);
    EXPECT_EQ(p.y, 70);
    EXPECT_EQ(RelocatePoint(table, {200, 50}).x, 201);
    EXPECT_EQ(RelocatePoint(table, {0, 0}).x, 10);  // rectangle 3 (all zero) is not used
    // Rectangle 7 moves this point by -1 in y. If the "#L06" line counted as a rectangle 6, it
    // would come first and give 607.
    EXPECT_EQ(RelocatePoint(table, {600, 600}).y, 599);
}

TEST(LayoutRelocation, StationLimitIsTestedBeforeTheStationMoves) {
    TrackModel m = MustLoad(Lines(
        {"9001,100,100,AAAAA,0,110,X", "9002,10,10,BBBBB,0,20,Y", "9003,100,100,CCCCC,0,300,Z"}));
    RelocationTable table = Table(Lines({"#K01,0,0,120,599,50,0", "#K02,-100,-100,50,50,5,0"}));
    ASSERT_FALSE(ApplyRelocations(m, table, "SO960_99.DAT"));
    using F = Station::Field;
    // The limit is an x value of its own beside the station's x. Here 110 lies between 0 and 120
    // and gains 50, and the x of 100 goes to 150 by the same rectangle.
    EXPECT_EQ(m.stations[1].Get(F::XLimit), 160);
    EXPECT_EQ(m.stations[1].Get(F::X), 150);
    // Rectangle 2's corners sum below 1: it moves no point, yet it moves a station limit.
    // Station B lies in rectangle 1 too, but its limit 20 is taken by rectangle 1 first.
    EXPECT_EQ(m.stations[2].Get(F::XLimit), 70);
    EXPECT_EQ(m.stations[2].Get(F::X), 60);
    // A limit outside the rectangle's x range stays.
    EXPECT_EQ(m.stations[3].Get(F::XLimit), 300);
}

// Rectangle 1 has the corner sum -100 - 100 + 50 + 50 = -100, so it moves no point, but being
// first it takes the limit: 20 + 5 = 25. The x of the station is left to rectangle 2: 10 + 50 =
// 60. A limit moves once only, or rectangle 2 would make it 75.
TEST(LayoutRelocation, OnlyUsedRectanglesMoveStationLimitsWhenNotFirst) {
    TrackModel m = MustLoad(Lines({"9001,10,10,BBBBB,0,20,Y"}));
    RelocationTable table = Table(Lines({"#K01,-100,-100,50,50,5,0", "#K02,0,0,120,599,50,0"}));
    ASSERT_FALSE(ApplyRelocations(m, table, "SO960_99.DAT"));
    EXPECT_EQ(m.stations[1].Get(Station::Field::XLimit), 25);
    EXPECT_EQ(m.stations[1].Get(Station::Field::X), 60);
}

// Tick mark 2 at (500, 10) lies in rectangle 2, which would take its y to 10 - 20 = -10, off the
// range. The error names the record by its kind letter and index.
TEST(LayoutRelocation, MoveOffTheCoordinateRangeIsRefusedWhole) {
    TrackModel m = MustLoad(Lines({"A001,10,10", "A002,500,10"}));
    const TrackModel before = m;
    RelocationTable table = Table(Lines({"#K01,0,0,100,100,0,0", "#K02,400,0,600,100,0,-20"}));
    const auto error = ApplyRelocations(m, table, "SO960_99.DAT");
    ASSERT_TRUE(error);
    EXPECT_EQ(error->kind, 'A');
    EXPECT_EQ(error->index, 2);
    EXPECT_EQ(m.tickMarks, before.tickMarks);
}

// The last number of the line sets the label rows by its tens: 25 gives 2 and 11 gives 1, just as
// the loaded 37 gave 3. With 10 the loaded 3 stays, though its tens would be 1. The other values
// of the line are written in all three cases.
TEST(LayoutCoordinates, LineTrackNumberBelowElevenKeepsTheValue) {
    const std::string topo = Lines({"3001,1,1,0,0,0,20,10,0,0,0,0,0", "6001,1,1,0,0,0,1,1,A-B,37",
                                    "9001,1,1,AAAAA,0,0,X", "9002,1,1,BBBBB,900,0,Y"});
    for (const auto& [n, expected] : {std::pair{10, 3}, std::pair{25, 2}, std::pair{11, 1}}) {
        TrackModel m = MustLoad(topo);
        const std::string line = ScrambledLine("/6001,5,6,4,-3," + std::to_string(n));
        ASSERT_FALSE(ApplyLayoutCoordinates(m, Lines({line}), "SO960_99.DAT"));
        EXPECT_EQ(m.lineTracks[1].Get(LineTrack::Field::LabelRows), expected) << n;
        EXPECT_EQ(m.lineTracks[1].Get(LineTrack::Field::X), 5);
        EXPECT_EQ(m.lineTracks[1].Get(LineTrack::Field::Flags), 4);
        EXPECT_EQ(m.lineTracks[1].Get(LineTrack::Field::LabelOffset), -3);
    }
}

// The index takes three digits, so the comma must follow the third. In "/K01,5,5" it comes one
// place early: the line is passed over without an error and the post keeps its x of 1.
TEST(LayoutCoordinates, LocalPostLineNeedsItsCommaInPlace) {
    TrackModel m = MustLoad(Lines({"K001,1,1,0,0,AP"}));
    ASSERT_FALSE(ApplyLayoutCoordinates(m, Lines({ScrambledLine("/K01,5,5")}), "SO960_99.DAT"));
    EXPECT_EQ(m.localPosts[1].Get(LocalPost::Field::X), 1);
    ASSERT_FALSE(ApplyLayoutCoordinates(m, Lines({ScrambledLine("/K001,5,5")}), "SO960_99.DAT"));
    EXPECT_EQ(m.localPosts[1].Get(LocalPost::Field::X), 5);
}

// One line that must be refused, with the record the error has to name. Kind and index are both 0
// where the line names no record.
struct BadLayout {
    const char* what;
    std::string line;  // plain; scrambled before use
    char kind;
    std::int64_t index;
};

class LayoutBadInput : public ::testing::TestWithParam<BadLayout> {};

TEST_P(LayoutBadInput, StopsAndLeavesThePositions) {
    const BadLayout& c = GetParam();
    TrackModel m = MustLoad(test::MiniTopologyText());
    const TrackModel before = m;
    // A valid line that would move signal 1 to (1, 2). The comparison of the signals at the end
    // therefore fails unless the error in the second line also undoes the first.
    std::string first = "/1001,1,2";
    std::string second = c.line;
    ScrambleKey key;  // runs on from the first line to the second, as in a file
    Scramble(first, key);
    Scramble(second, key);
    const std::string text = Lines({first, second});
    const auto error = ApplyLayoutCoordinates(m, text, "SO960_99.DAT");
    ASSERT_TRUE(error) << c.what;
    EXPECT_EQ(error->line, 2u) << c.what;
    EXPECT_EQ(error->kind, c.kind) << c.what;
    EXPECT_EQ(error->index, c.index) << c.what;
    EXPECT_EQ(m.signals, before.signals) << c.what;
}

// Index 9 is refused because the fixture has four signals. An x of 65536 is one more than an
// unsigned 16-bit field can hold, and the 200 stands in the place of the label offset, a signed
// byte that ends at 127.
INSTANTIATE_TEST_SUITE_P(Cases, LayoutBadInput,
                         ::testing::Values(BadLayout{"empty line", "", 0, 0},
                                           BadLayout{"index beyond range", "/1999,1,1", '1', 999},
                                           BadLayout{"index beyond count", "/1009,1,1", '1', 9},
                                           BadLayout{"x too large", "/1001,65536,1", '1', 1},
                                           BadLayout{"empty symbol type", "/E001,1,1,1,", 'E', 1},
                                           BadLayout{"station index", "/9027,1,1", '9', 27},
                                           BadLayout{"int8 of a line track", "/6001,1,1,0,200,0",
                                                     '6', 1}));

// Loads the mini fixture and meets both conditions for the wide layout, so a test that wants the
// narrow screen has to turn one of them off.
class MiniLayout : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(LoadTopology(sim)) << Utf8FromCp1250(sim.track.loadError);
        sim.run.WideCapable = true;
        sim.settings[Setting::WideScreen] = 1;
    }
    // Must stay above sim: members are built in the order of their declaration, and the
    // constructor of sim takes the platform.
    HeadlessPlatform platform;
    Sim sim{platform, test::MiniDir(), "99"};
};

// Signal 1 shows the first stage, from its loaded x of 100 to 110 by a rectangle, and signal 4 the
// second, placed by a line of its own.
TEST_F(MiniLayout, FixtureFileRelocatesThenPlaces) {
    ASSERT_TRUE(ApplyScreenLayout(sim)) << Utf8FromCp1250(sim.track.loadError);
    const TrackModel& m = sim.track;
    EXPECT_EQ(m.signals[1].Get(Signal::Field::X), 110);  // rectangle 1
    EXPECT_EQ(m.signals[1].Get(Signal::Field::Y), 205);
    EXPECT_EQ(m.signals[3].Get(Signal::Field::Y), 197);  // rectangle 2
    EXPECT_EQ(m.signals[2].Get(Signal::Field::X), 300);  // in no rectangle
    EXPECT_EQ(m.signals[4].Get(Signal::Field::X), 125);  // a coordinate line
    EXPECT_EQ(m.tickMarks[1].Get(TickMark::Field::X), 20);
    EXPECT_EQ(m.stations[1].Get(Station::Field::X), 100);
    EXPECT_EQ(m.stations[1].Get(Station::Field::XLimit), 450);
    EXPECT_EQ(m.lineTracks[1].Get(LineTrack::Field::LabelRows), 3);
    EXPECT_EQ(m.diagramSymbols[1].Char(DiagramSymbol::Field::Type), 'Y');
    EXPECT_EQ(m.diagramLines[1].Get(DiagramLine::Field::Y1), 589);
    EXPECT_EQ(m.localPosts[1].Get(LocalPost::Field::X), 210);
    EXPECT_EQ(m.textLabels[1].Text(TextLabel::Field::Text), std::string("Trať A – B (široká)"_w));
    EXPECT_EQ(m.levelCrossings[1].Get(LevelCrossing::Field::LastTrack), 9);
}

// Either condition missing is enough to skip the layout. The call still reports success, and
// signal 1 keeps its loaded x of 100 instead of the 110 of the wide layout.
TEST_F(MiniLayout, NarrowScreenReadsNothing) {
    sim.settings[Setting::WideScreen] = 0;
    ASSERT_TRUE(ApplyScreenLayout(sim));
    EXPECT_EQ(sim.track.signals[1].Get(Signal::Field::X), 100);
    sim.settings[Setting::WideScreen] = 1;
    sim.run.WideCapable = false;
    ASSERT_TRUE(ApplyScreenLayout(sim));
    EXPECT_EQ(sim.track.signals[1].Get(Signal::Field::X), 100);
}

// An area without a layout file is a normal case, so both loaders report success.
TEST_F(MiniLayout, MissingFileIsNoError) {
    EXPECT_TRUE(LoadRelocations(sim, sim.File("SO960_77.DAT")));
    EXPECT_TRUE(LoadLayoutCoordinates(sim, sim.File("SO960_77.DAT")));
}

// The relocations and the coordinates are one layout: a coordinate line that is a data
// error takes back the relocations made before it.
TEST(LayoutScreen, ADamagedCoordinateLineTakesTheRelocationsBack) {
    test::TempDir dir;
    std::filesystem::copy_file(test::MiniDir() + "/topo99.dat", dir / "topo99.dat");
    // The added line needs the key as it stands at the end of the file. The whole text is
    // therefore unscrambled (false), extended and scrambled again (true).
    std::string plain;
    ASSERT_FALSE(
        TransformScrambledLines(*ReadWholeFile(test::MiniDir() + "/SO960_99.DAT"), false, plain));
    plain += "/1009,1,1\r\n";  // the fixture has four signals
    std::string damaged;
    ASSERT_FALSE(TransformScrambledLines(plain, true, damaged));
    test::WriteFile(dir / "SO960_99.DAT", damaged);

    HeadlessPlatform platform;
    Sim sim{platform, dir.path(), "99"};
    ASSERT_TRUE(LoadTopology(sim)) << Utf8FromCp1250(sim.track.loadError);
    sim.run.WideCapable = true;
    sim.settings[Setting::WideScreen] = 1;
    // Taken after loading and before the layout, so it holds the positions of the topology file.
    const TrackModel before = sim.track;
    EXPECT_FALSE(ApplyScreenLayout(sim));
    EXPECT_EQ(sim.track.signals, before.signals);
    EXPECT_EQ(sim.track.stations, before.stations);
    EXPECT_EQ(sim.track.tickMarks, before.tickMarks);
    EXPECT_EQ(sim.track.diagramLines, before.diagramLines);
    EXPECT_EQ(sim.track.signals[1].Get(Signal::Field::X), 100) << "rectangle 1 is taken back";
    // Only the layout is refused: the model still counts as loaded, and loadError carries the
    // reason with the file name and the record's index.
    EXPECT_TRUE(sim.track.loaded);
    const std::string reason = Utf8FromCp1250(sim.track.loadError);
    EXPECT_NE(reason.find("SO960_99.DAT"), std::string::npos) << reason;
    EXPECT_NE(reason.find("č. 9"), std::string::npos) << reason;
}

// Makes three random edits to the fixture text in each of 2000 rounds and asks only that a refused
// call leaves the signals unchanged. The fixed seed makes a failing round repeatable.
TEST(LayoutFuzz, MutatedLayoutFilesApplyOrFailCleanly) {
    const auto layout = ReadWholeFile(test::MiniDir() + "/SO960_99.DAT");
    ASSERT_TRUE(layout);
    const TrackModel base = MustLoad(test::MiniTopologyText());
    std::mt19937 rng(77);
    for (int round = 0; round < 2000; ++round) {
        std::string text = *layout;
        for (int e = 0; e < 3; ++e) {
            const std::size_t at = rng() % text.size();
            if (rng() % 2 == 0) {
                text[at] = static_cast<char>(rng() % 256);
            } else {
                // Picks from the eight characters of this literal, mostly ones the format itself
                // uses; the modulus must follow its length.
                text.insert(at, 1, ",/#K9-\r\n"[rng() % 8]);
            }
        }
        TrackModel m = base;
        RelocationTable table;
        if (!ReadRelocations(text, "SO960_99.DAT", table)) {
            const auto error = ApplyRelocations(m, table, "SO960_99.DAT");
            if (error) {
                EXPECT_EQ(m.signals, base.signals);
            }
        }
        // Coordinates are tried even when the relocations were refused. Their undo leads back to
        // the state the relocations left, so the copy is taken here and base would be the wrong
        // measure.
        const TrackModel before = m;
        if (ApplyLayoutCoordinates(m, text, "SO960_99.DAT")) {
            EXPECT_EQ(m.signals, before.signals);
        }
    }
}

}  // namespace
}  // namespace kelvor
