// The chart of the day: planned paths from timetable texts, actual paths from the trains'
// events, and the picture of a fixture day as a golden SVG.
//
// When the drawing changes on purpose, regenerate the golden file with
//     KELVOR_UPDATE_GOLDEN=1 build/<dir>/tests/kelvor_tests --gtest_filter='TrainGraph*'
// and look at the difference before accepting it.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "base/sim.h"
#include "base/text.h"
#include "layout/topology_reader.h"
#include "sim/headless_platform.h"
#include "sim/run_sim.h"
#include "sim/runner.h"
#include "test_support.h"
#include "traffic/timetable.h"
#include "traffic/timetable_file.h"
#include "traffic/timetable_test_util.h"
#include "windows/train_graph.h"
#include "windows/train_graph_draw.h"

namespace kelvor {
namespace {

using test::RunSim;
using test::TrainLine;

// Chart times are seconds counted from midnight, so 4 * kHour stands for 04:00.
constexpr std::int32_t kHour = 3600;

// Nothing wraps at midnight: At(24, 10) is (24 * 60 + 10) * 60 = 87000, which is how the chart
// writes ten past midnight of a day that began the evening before.
std::int32_t At(int h, int m) {
    return (h * 60 + m) * 60;
}

// A line of four stations and a border point: A at 0, B at 6 km, C at 14, D at 20, and the
// border E at 23 km.
std::vector<GraphStation> Line() {
    return {{'A', "Alfa", 0},
            {'B', "Beta", 6000},
            {'C', "Cyan", 14000},
            {'D', "Delta", 20000},
            {'E', "EEE", 23000}};
}

// Turns the rows of Line() into the table that PlannedPathOf reads, indexed by station letter with
// 'A' at 0. Both tests on plans and tests on whole graphs thus share one set of distances.
std::array<std::int32_t, 26> Positions() {
    std::array<std::int32_t, 26> metres{};
    // Alfa lies at 0 metres, so a table left at zero would place unknown letters such as 'Q' on
    // Alfa's row instead of giving them none.
    metres.fill(kNoPosition);
    for (const GraphStation& s : Line())
        metres[static_cast<std::size_t>(s.letter - 'A')] = s.metres;
    return metres;
}

// Builds one timetable text from the parts a test cares about. In the itinerary a group such as
// "B0501" is a station letter, two digits of running minutes and two of standing minutes. The kind
// is padded to three characters, hence the blank in "Os ".
std::string Text(std::string_view number, std::string_view time, char entry,
                 std::string_view itinerary, std::string_view kind = "Os ") {
    TrainLine line{.number = number, .time = time, .kind = kind, .entry = entry};
    line.itinerary = itinerary;
    return line.Text();
}

// dayStart is in seconds; a train whose time lies before it is counted on from 24:00. The text in
// what is printed when the case fails, since the cases share one expectation.
struct PlanCase {
    const char* what;
    std::string text;
    std::int32_t dayStart;
    std::vector<GraphPoint> expected;
};

// The first case in numbers: 04:05 at A, plus 5 minutes is 04:10 at B, 1 minute of standing gives
// 04:11, plus 10 is 04:21 at C with no stop and so one point, plus 9 is 04:30 at D and 2 more give
// 04:32. In the long stop, the second group "B0130" stands for 1 * 100 + 30 = 130 minutes, from
// 10:05 to 12:15.
TEST(TrainGraphPlan, ThePlannedPathFollowsTheItinerary) {
    const std::vector<PlanCase> cases = {
        {"a stop is two points, a pass one",
         Text("3602", "0405", 'A', "B0501C1000D0902"),
         0,
         {{At(4, 5), 0},
          {At(4, 10), 6000},
          {At(4, 11), 6000},
          {At(4, 21), 14000},
          {At(4, 30), 20000},
          {At(4, 32), 20000}}},
        {"a long stop counts its hundreds",
         Text("3604", "1000", 'A', "B0500B0130C0300"),
         0,
         {{At(10, 0), 0}, {At(10, 5), 6000}, {At(12, 15), 6000}, {At(12, 18), 14000}}},
        {"an itinerary that begins at the entry point starts there",
         Text("3606", "1000", 'B', "B0502C0300"),
         0,
         {{At(10, 5), 6000}, {At(10, 7), 6000}, {At(10, 10), 14000}}},
        {"a station without a row is left out, its time counts",
         Text("3608", "1000", 'A', "Q0300C0400"),
         0,
         {{At(10, 0), 0}, {At(10, 7), 14000}}},
        {"past midnight the day counts on",
         Text("3610", "2350", 'D', "B2000"),
         4 * kHour,
         {{At(23, 50), 20000}, {At(24, 10), 6000}}},
        {"a train of the small hours belongs to the end of the day",
         Text("3612", "0020", 'D', "B1000"),
         4 * kHour,
         {{At(24, 20), 20000}, {At(24, 30), 6000}}},
        {"no time, no path", Text("7001", "9999", 'A', "B0500"), 0, {}},
    };
    for (const PlanCase& c : cases) {
        // EXPECT rather than ASSERT lets the remaining cases run after one has failed.
        EXPECT_EQ(PlannedPathOf(c.text, Positions(), c.dayStart), c.expected) << c.what;
    }
}

// The first train at 04:05 rounds down to 04:00. The last leaves at 22:50, reaches B 30 minutes
// later, stands 1 minute and needs 20 more to C: 23:41, rounded up to 24:00.
TEST(TrainGraphPlan, TheDayStartsAtTheHourOfItsFirstTrainAndEndsAfterItsLast) {
    const std::vector<std::string> texts = {Text("3602", "0405", 'A', "B0501C1000"),
                                            Text("3604", "2250", 'A', "B3001C2000")};
    const TrainGraph graph = BuildTrainGraph(Line(), texts);
    EXPECT_EQ(graph.dayStart, 4 * kHour);
    EXPECT_EQ(graph.firstSecond, 4 * kHour);
    EXPECT_EQ(graph.lastSecond, 24 * kHour) << "the last arrival at 23:41 rounds up";
    // The size must hold before the elements are read, so a failure ends the test here.
    ASSERT_EQ(graph.trains.size(), 2u);
    EXPECT_EQ(graph.trains[0].category, 3) << "Os";
    EXPECT_EQ(graph.trains[0].kind, "Os ");
}

// The events of a train that runs its plan `late` seconds late.
std::vector<TrainEvent> EventsOf(const TrainPath& plan, std::int32_t late,
                                 const std::vector<char>& letters,
                                 const std::vector<TrainEventKind>& kinds) {
    // Letters, kinds and the planned points are matched by index. A caller must give a kind and
    // have a planned point for each letter; a stop needs its letter twice, for arrival and
    // departure.
    std::vector<TrainEvent> events;
    for (std::size_t i = 0; i < letters.size(); ++i) {
        TrainEvent e;
        e.number = plan.number;
        e.category = plan.category;
        e.station = letters[i];
        e.kind = kinds[i];
        // Events carry a second of the day, while a plan may run past 24:00. A point at 24:10 run
        // 7 minutes late is 87420, which becomes 1020, or 00:17.
        e.secondOfDay = (plan.planned[i].second + late) % 86400;
        events.push_back(e);
    }
    return events;
}

TEST(TrainGraphActual, ALateTrainsPathLiesRightOfItsPlanByItsDelay) {
    const std::vector<std::string> texts = {Text("3602", "0405", 'A', "B0501C1000D0902"),
                                            Text("901", "0500", 'A', "D1500", "R  ")};
    TrainGraph graph = BuildTrainGraph(Line(), texts);
    const TrainPath* plan = FindTrainPath(graph, 3602);
    ASSERT_NE(plan, nullptr);
    using K = TrainEventKind;
    const auto events =
        EventsOf(*plan, 7 * 60, {'A', 'B', 'B', 'C', 'D', 'D'},
                 {K::Entry, K::Arrival, K::Departure, K::Pass, K::Arrival, K::Departure});
    EXPECT_TRUE(TakeTrainEvents(graph, events));
    // The path is looked up again after the events went in, so the checks do not depend on the
    // earlier pointer still being valid.
    const TrainPath* path = FindTrainPath(graph, 3602);
    // Equal sizes are required before the loop, which indexes both paths together.
    ASSERT_EQ(path->actual.size(), path->planned.size());
    const ChartLayout layout = WholeDayLayout(graph, 120, 600);
    for (std::size_t i = 0; i < path->actual.size(); ++i) {
        EXPECT_EQ(path->actual[i].metres, path->planned[i].metres) << i;
        EXPECT_EQ(path->actual[i].second - path->planned[i].second, 7 * 60) << i;
        // 120 pixels an hour: seven minutes are 14 pixels to the right.
        EXPECT_NEAR(
            ChartX(layout, path->actual[i].second) - ChartX(layout, path->planned[i].second), 14.0,
            0.01)
            << i;
        EXPECT_FLOAT_EQ(ChartY(layout, path->actual[i].metres),
                        ChartY(layout, path->planned[i].metres));
    }
    EXPECT_TRUE(FindTrainPath(graph, 901)->actual.empty()) << "the other train did not run";
}

TEST(TrainGraphActual, APassIsOnePointAndStrangeEventsAreKeptApart) {
    TrainGraph graph = BuildTrainGraph(Line(), std::vector<std::string>{});
    const auto event = [](std::int32_t number, char station, TrainEventKind kind,
                          std::int32_t second) {
        TrainEvent e;
        e.number = number;
        e.category = 7;
        e.station = station;
        e.kind = kind;
        e.secondOfDay = second;
        return e;
    };
    // A train the timetable does not know gets a path of its own in its category.
    EXPECT_TRUE(PlotTrainEvent(graph, event(55101, 'A', TrainEventKind::Entry, At(9, 0))));
    // An arrival and a departure in the same second are a pass: no dwell segment.
    EXPECT_TRUE(PlotTrainEvent(graph, event(55101, 'B', TrainEventKind::Arrival, At(9, 6))));
    // The result is false because the departure adds no point: place and second equal those of the
    // arrival.
    EXPECT_FALSE(PlotTrainEvent(graph, event(55101, 'B', TrainEventKind::Departure, At(9, 6))));
    EXPECT_TRUE(PlotTrainEvent(graph, event(55101, 'C', TrainEventKind::Pass, At(9, 14))));
    // A station the chart has no row for changes nothing.
    const auto version = graph.version;
    // An ignored event must return false and also leave the version number alone.
    EXPECT_FALSE(PlotTrainEvent(graph, event(55101, 'Q', TrainEventKind::Pass, At(9, 20))));
    EXPECT_EQ(graph.version, version);
    const TrainPath* path = FindTrainPath(graph, 55101);
    ASSERT_NE(path, nullptr);
    EXPECT_EQ(path->category, 7);
    // Five events leave three points: the departure merged with the arrival at B, and Q has no
    // row.
    EXPECT_EQ(path->actual,
              (std::vector<GraphPoint>{{At(9, 0), 0}, {At(9, 6), 6000}, {At(9, 14), 14000}}));
}

TEST(TrainGraphActual, TheLogIsTakenOnceAndTheNowLineMovesWithTheClock) {
    TrainGraph graph = BuildTrainGraph(Line(), std::vector<std::string>{});
    std::vector<TrainEvent> log(2);
    log[0].number = log[1].number = 3602;
    log[0].station = 'A';
    log[1].station = 'B';
    log[0].secondOfDay = At(8, 0);
    log[1].secondOfDay = At(8, 5);
    // The log is handed over from its beginning on each call, and the graph skips what it has
    // already taken. The second call therefore adds only the event at B, and the third adds
    // nothing.
    EXPECT_TRUE(TakeTrainEvents(graph, std::span(log).first(1)));
    EXPECT_TRUE(TakeTrainEvents(graph, log));
    EXPECT_FALSE(TakeTrainEvents(graph, log)) << "nothing new";
    EXPECT_EQ(FindTrainPath(graph, 3602)->actual.size(), 2u);
    // The result tells whether the line moved, so setting the same second again gives false.
    EXPECT_TRUE(SetGraphNow(graph, At(8, 6)));
    EXPECT_FALSE(SetGraphNow(graph, At(8, 6)));
    EXPECT_EQ(graph.now, At(8, 6));
}

// The fixture area with its timetable, loaded as a run does on a Monday at 08:00.
class TrainGraphFixtureDay : public ::testing::Test {
  protected:
    void SetUp() override {
        test::CopyDataFiles(std::filesystem::path(KELVOR_TEST_FIXTURES) / "mini", dir.path());
        // A fatal failure in SetUp makes gtest skip the test body, so the tests may rely on a
        // loaded topology and timetable.
        ASSERT_TRUE(LoadTopology(sim));
        sim.settings[Setting::DayOfWeek] = 1;
        sim.settings[Setting::ExtraTrainFrequency] = 0;
        SetStartTime(sim.run, 8, 0);
        // A fixed seed makes random draws from here on repeat from run to run.
        sim.random.Seed(1);
        ASSERT_TRUE(LoadTimetable(sim)) << Utf8FromCp1250(sim.timetable.loadError);
    }

    // The order of these members matters: sim is built from platform and dir, so both must be
    // declared before it, and they are destroyed after it.
    HeadlessPlatform platform;
    test::TempDir dir;
    Sim sim{platform, dir.path(), "99"};
};

TEST_F(TrainGraphFixtureDay, TheRowsAreTheStationsByPositionAndThePlansTheDaysTrains) {
    const TrainGraph graph = BuildTrainGraph(sim);
    std::vector<std::pair<std::string, std::int32_t>> rows;
    for (const GraphStation& s : graph.stations) {
        // Rows without a name are left out of the comparison; the others keep the graph's order.
        if (!s.name.empty()) rows.emplace_back(s.name, s.metres);
    }
    EXPECT_EQ(rows, (std::vector<std::pair<std::string, std::int32_t>>{
                        {"Ardenov", 10000}, {"Brnkov", 14000}, {"Dxx", 20000}}))
        << "a border point by its short name";
    // The second diagram part C of Ardenov ("@A") stands at Ardenov's place.
    EXPECT_EQ(graph.metresOf['C' - 'A'], 10000);

    // 101 is due at the border D at 08:00 and its itinerary begins there.
    const TrainPath* p101 = FindTrainPath(graph, 101);
    ASSERT_NE(p101, nullptr);
    EXPECT_EQ(p101->planned,
              (std::vector<GraphPoint>{
                  {At(8, 5), 20000}, {At(8, 8), 10000}, {At(8, 10), 10000}, {At(8, 14), 14000}}));
    // 1101 continues 101 at Brnkov with a time of its own.
    const TrainPath* p1101 = FindTrainPath(graph, 1101);
    ASSERT_NE(p1101, nullptr);
    EXPECT_EQ(p1101->planned, (std::vector<GraphPoint>{
                                  {At(8, 14), 14000}, {At(8, 18), 10000}, {At(8, 20), 10000}}));
    // 1205 runs on Mondays ("W"); trains without a time have no plan.
    EXPECT_NE(FindTrainPath(graph, 1205), nullptr);
    EXPECT_EQ(FindTrainPath(graph, 7001), nullptr);
    EXPECT_EQ(FindTrainPath(graph, 7003), nullptr);
    // The extra train 105 runs only when it was drawn for the run.
    bool drawn = false;
    for (const TimetableIndexEntry& e : sim.timetable.index)
        drawn = drawn || (e.number == 105 && e.runs == 1);
    // Either outcome of the draw passes, provided the chart and the timetable index agree.
    EXPECT_EQ(FindTrainPath(graph, 105) != nullptr, drawn);
}

TEST_F(TrainGraphFixtureDay, A1205ThatDoesNotRunOnFridaysHasNoPlan) {
    // The weekday changes after SetUp has loaded the timetable, so this also checks that building
    // the graph looks at the current setting.
    sim.settings[Setting::DayOfWeek] = 5;
    // The graph is a temporary that lives to the end of this statement, so the pointer into it may
    // be compared here but not kept.
    EXPECT_EQ(FindTrainPath(BuildTrainGraph(sim), 1205), nullptr);
}

std::filesystem::path GoldenFile(const std::string& name) {
    return std::filesystem::path(KELVOR_TEST_FIXTURES).parent_path() / "windows" / "golden" / name;
}

// The chart of the fixture day with one train run late and one on time, as SVG text.
TEST_F(TrainGraphFixtureDay, TheSvgOfTheDayIsTheGoldenOne) {
    TrainGraph graph = BuildTrainGraph(sim);
    const TrainPath* p101 = FindTrainPath(graph, 101);
    ASSERT_NE(p101, nullptr);
    using K = TrainEventKind;
    TakeTrainEvents(graph, EventsOf(*p101, 4 * 60, {'D', 'A', 'A', 'B'},
                                    {K::Entry, K::Arrival, K::Departure, K::Arrival}));
    const TrainPath* p1203 = FindTrainPath(graph, 1203);
    ASSERT_NE(p1203, nullptr);
    std::vector<char> letters;
    std::vector<K> kinds;
    for (const GraphPoint& p : p1203->planned) {
        // The letter is recovered from the row's distance. Anything other than 10000 or 14000
        // counts as D, so a further row in the fixture would need its own case here.
        letters.push_back(p.metres == 10000 ? 'A' : p.metres == 14000 ? 'B' : 'D');
        kinds.push_back(K::Pass);
    }
    // This second list is a new one, not a longer version of the first. Without the reset its
    // leading events would be skipped as already taken.
    graph.eventsTaken = 0;
    TakeTrainEvents(graph, EventsOf(*p1203, 0, letters, kinds));
    // A fixed time keeps the now line at the same place in the picture.
    SetGraphNow(graph, At(8, 40));
    const std::string svg = ChartSvg(DrawTrainGraph(graph, WholeDayLayout(graph, 120, 300)));

    const auto file = GoldenFile("fixture_day.svg");
    const char* update = std::getenv("KELVOR_UPDATE_GOLDEN");
    if (update != nullptr && std::string(update) == "1") {
        std::ofstream(file, std::ios::binary | std::ios::trunc) << svg;
        // An update run ends without comparing, so it passes whatever was drawn.
        return;
    }
    std::ifstream in(file, std::ios::binary);
    ASSERT_TRUE(in) << "missing golden file " << file << " (KELVOR_UPDATE_GOLDEN=1 makes it)";
    std::ostringstream expected;
    expected << in.rdbuf();
    // The whole text is compared, so a single changed coordinate fails the test.
    EXPECT_EQ(expected.str(), svg) << "differs from " << file;
}

TEST(TrainGraphActual, ATrainSeenOnceIsADot) {
    TrainGraph graph = BuildTrainGraph(Line(), std::vector<std::string>{});
    TrainEvent e;
    e.number = 3607;
    e.category = 3;
    e.station = 'A';
    e.kind = TrainEventKind::Leave;
    e.secondOfDay = At(0, 30);
    ASSERT_TRUE(PlotTrainEvent(graph, e));
    const ChartLayout layout = WholeDayLayout(graph, 120, 300);
    const ChartScene scene = DrawTrainGraph(graph, layout);
    const ChartPoint at{ChartX(layout, At(0, 30)), ChartY(layout, 0)};
    int dots = 0;
    for (const ChartPolyline& line : scene.lines) {
        // A dot is a line whose two points coincide. Exact comparison works because the expected
        // point comes from the same ChartX and ChartY with the same layout.
        if (line.rgb == CategoryColour(3) && line.points.size() == 2 && line.points[0].x == at.x &&
            line.points[0].y == at.y && line.points[1].x == at.x && line.points[1].y == at.y) {
            ++dots;
        }
    }
    EXPECT_EQ(dots, 1);
}

TEST(TrainGraphRaster, TheRasterDrawsTheLinesOfTheScene) {
    ChartScene scene;
    scene.width = 20;
    scene.height = 10;
    scene.lines.push_back({{{2, 2}, {17, 2}}, 0x112233, 1});
    scene.lines.push_back({{{5, 4}, {5, 8}}, 0x445566, 2});
    scene.lines.push_back({{{14, 6}, {14, 6}}, 0x778899, 3});  // a dot
    const RgbImage image = RasteriseChart(scene, nullptr);
    // Pixels lie row by row, 20 to a row as the scene is wide; the mask drops the top byte and
    // leaves the colour.
    const auto at = [&](int x, int y) { return image.pixels[y * 20 + x] & 0xFFFFFF; };
    EXPECT_EQ(at(2, 2), 0x112233u);
    EXPECT_EQ(at(17, 2), 0x112233u);
    // Both ends of a line are painted, here x 2 to 17, and 18 is the first background pixel.
    EXPECT_EQ(at(18, 2), 0xFFFFFFu);
    EXPECT_EQ(at(5, 6), 0x445566u);
    EXPECT_EQ(at(6, 6), 0x445566u) << "a line two pixels wide";
    EXPECT_EQ(at(7, 6), 0xFFFFFFu);
    // A dot of width 3 at (14, 6) fills the square from 13 to 15 across and 5 to 7 down.
    for (int y = 5; y <= 7; ++y) {
        for (int x = 13; x <= 15; ++x)
            EXPECT_EQ(at(x, y), 0x778899u) << x << "," << y;
    }
    EXPECT_EQ(at(16, 6), 0xFFFFFFu);
    EXPECT_EQ(at(14, 8), 0xFFFFFFu);
}

TEST(TrainGraphRunner, TheRunnerWritesTheChartAndTheDayReportNamesIt) {
    test::TempDir dir;
    const auto mini = std::filesystem::path(KELVOR_TEST_FIXTURES) / "mini";
    test::WriteFixtureArea(dir.path());
    // The fixture's timetable carries the number 99 and is copied under the number 04 for this
    // run.
    std::filesystem::copy_file(mini / "GVD_99.DAT", dir / "GVD_04.DAT");
    for (const char* name : {"chart.svg", "chart.png"}) {
        const auto chart = dir / name;
        const auto report = dir / "report.json";
        ASSERT_EQ(RunSim({"--dir", dir.path().string(), "--no-data-check", "--seed", "5", "--start",
                          "08:00", "--until", "08:00:30", "--graph", chart.string(), "--report",
                          report.string()}),
                  kExitOk);
        const std::string picture = test::ReadFile(chart);
        if (chart.extension() == ".svg") {
            EXPECT_EQ(picture.rfind("<?xml", 0), 0u);
            EXPECT_NE(picture.find("Ardenov"), std::string::npos);
        } else {
            EXPECT_EQ(picture.substr(1, 3), "PNG");
        }
        // Both passes write the same report file, so the second must replace the name left by the
        // first.
        EXPECT_EQ(nlohmann::json::parse(test::ReadFile(report))["graph"], chart.string());
    }
    // The refused .gif name ends in an error on stderr; capturing keeps it out of the test output,
    // and the capture must be closed again below.
    testing::internal::CaptureStderr();
    EXPECT_EQ(RunSim({"--graph", (dir / "chart.gif").string()}), kExitBadArguments);
    testing::internal::GetCapturedStderr();
}

}  // namespace
}  // namespace kelvor
