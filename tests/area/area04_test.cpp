// The delivered area 04: it loads as the program loads it, its design holds what the data
// set promises, its table of intended routes walks the real links, and the data check at
// start accepts it and refuses it once a byte has changed.
#include <gtest/gtest.h>

#include <filesystem>
#include <nlohmann/json.hpp>
#include <set>
#include <string>

#include "base/sim.h"
#include "base/text.h"
#include "layout/layout_file.h"
#include "layout/lint.h"
#include "layout/topology_reader.h"
#include "layout/track_model.h"
#include "shell/data_check.h"
#include "sim/headless_platform.h"
#include "test_support.h"

namespace kelvor {
namespace {

const std::filesystem::path kArea = std::filesystem::path(KELVOR_SOURCE_DATA_DIR) / "04";
const std::filesystem::path kRoutes = std::filesystem::path(KELVOR_SOURCE_DATA_DIR) / ".." /
                                      "tools" / "areabuilder" / "area04" / "routes.json";

TrackModel LoadArea() {
    const auto text = ReadWholeFile(kArea / "topo04.dat");
    EXPECT_TRUE(text.has_value());
    TrackModel m;
    const auto error = ReadTopology(text.value_or(""), "topo04.dat", m);
    EXPECT_FALSE(error.has_value()) << (error ? Utf8FromCp1250(error->Message()) : "");
    return m;
}

std::string Name(const auto& record) {
    return record.Text(std::remove_cvref_t<decltype(record)>::Field::Name);
}

TEST(Area04, LoadsThroughTheProgramsLoader) {
    HeadlessPlatform platform;
    Sim sim(platform, kArea, "04");
    ASSERT_TRUE(LoadTopology(sim)) << Utf8FromCp1250(sim.track.loadError);
    EXPECT_TRUE(sim.track.loaded);
}

TEST(Area04, LintFindsNothing) {
    for (const LintFinding& f : LintArea(kArea, "04"))
        ADD_FAILURE() << Utf8FromCp1250(f.Message());
}

TEST(Area04, StationsJunctionAndSplitStation) {
    const TrackModel m = LoadArea();
    // A, B (split with its second part C), D, E under control; F, G, H timetable entries
    EXPECT_EQ(m.stations.Count(), 8u);
    EXPECT_EQ(m.VisibleStationCount, 4);
    const Station& b = m.stations[2];
    const Station& c = m.stations[3];
    EXPECT_EQ(c.Text(Station::Field::LongName), "@B");
    EXPECT_EQ(c.Text(Station::Field::ShortName), b.Text(Station::Field::ShortName));
    EXPECT_EQ(b.Get(Station::Field::Partner), 'C');
    EXPECT_GT(b.Get(Station::Field::XLimit), 0);
    for (int entry = 6; entry <= 8; ++entry) {
        const Station& s = m.stations[entry];
        const std::string def = s.Text(Station::Field::LongName);
        ASSERT_EQ(def.size(), 4u);
        EXPECT_TRUE(def[0] == 'L' || def[0] == 'S');
        EXPECT_LE(std::stoi(def.substr(1)), static_cast<int>(m.lineBlocks.Count()));
        EXPECT_LT(s.Get(Station::Field::XLimit), 0);  // not under the dispatcher's control
    }
    // the junction: three lines leave Kamenná Lhota (A)
    std::set<std::string> linesAtA;
    for (std::int64_t i = 1; i <= static_cast<std::int64_t>(m.lineTracks.Count()); ++i) {
        const std::string st = m.lineTracks[i].Text(LineTrack::Field::Stations);
        if (st[0] == 'A' || st[2] == 'A') linesAtA.insert(st);
    }
    // the double tracks carry the track number ("2" the "S" trains, "1" the "L" trains),
    // the single tracks a blank
    EXPECT_EQ(linesAtA, (std::set<std::string>{"A1B", "A2B", "A G", "F1A", "F2A"}));
    EXPECT_EQ(m.neighbourStations.Count(), 3u);
}

TEST(Area04, SignalsTracksAndCrossings) {
    const TrackModel m = LoadArea();
    EXPECT_EQ(m.signals.Count(), 38u);
    EXPECT_EQ(m.shuntSignals.Count(), 8u);
    EXPECT_EQ(m.SignalHashCount, 3);
    EXPECT_LT(m.SignalHashCount, 20);
    EXPECT_EQ(m.stationTracks.Count(), 14u);
    EXPECT_EQ(m.sidings.Count(), 6u);
    // every station track has its signals at both ends after the link completion
    std::set<std::string> names;
    for (std::int64_t i = 1; i <= static_cast<std::int64_t>(m.stationTracks.Count()); ++i) {
        const StationTrack& t = m.stationTracks[i];
        names.insert(Name(t));
        EXPECT_NE(t.Link(1), 0) << Name(t);
        EXPECT_NE(t.Link(4), 0) << Name(t);
    }
    EXPECT_TRUE(names.contains("A4SPR"));
    for (const char* dash : {"L_", "P_", "L1", "P1"}) {
        EXPECT_TRUE(std::any_of(names.begin(), names.end(), [&](const std::string& n) {
            return n.find(dash) != std::string::npos;
        })) << dash;
    }
    ASSERT_EQ(m.levelCrossings.Count(), 2u);
    EXPECT_EQ(m.levelCrossings[1].Get(LevelCrossing::Field::Type) & 0x04, 0x04);  // barriers
    EXPECT_EQ(m.levelCrossings[2].Get(LevelCrossing::Field::Type) & 0x04, 0);
    ASSERT_EQ(m.localPosts.Count(), 1u);
    EXPECT_NE(m.localPosts[1].Get(LocalPost::Field::StartLink), 0);
    EXPECT_FALSE(m.localPosts[1].Text(LocalPost::Field::Elements).empty());
    for (std::int64_t i = 1; i <= 3; ++i)
        EXPECT_NE(m.serviceSlots[i].Get(ServiceSlot::Field::SidingCode), 0);
    // turnouts of two switches (crossovers: one for each direction between the tracks of
    // the double line at both of its ends) and some of one
    int crossovers = 0;
    for (std::int64_t i = 1; i <= static_cast<std::int64_t>(m.turnouts.Count()); ++i) {
        crossovers += m.turnouts[i].Get(Turnout::Field::Switch2) != 0 ? 1 : 0;
    }
    EXPECT_EQ(crossovers, 6);
    EXPECT_EQ(m.panelTabs.Count(), 50u);
    EXPECT_EQ(m.Count('M'), 7);
}

// What the traffic reads from the data: the direction and allowed letters of the station
// tracks, stopping tracks with and without a platform, the station marks, the blocks in
// front of the main signals and the track numbers of the line tracks.
TEST(Area04, ReadyForTrains) {
    const TrackModel m = LoadArea();
    std::string letters;
    for (std::size_t i = 1; i <= m.stations.Count(); ++i)
        letters += static_cast<char>('A' + i - 1);
    int withoutPlatform = 0, unchecked = 0, closable = 0, repair = 0;
    for (std::int64_t i = 1; i <= static_cast<std::int64_t>(m.stationTracks.Count()); ++i) {
        const StationTrack& t = m.stationTracks[i];
        const std::string direction = t.Text(StationTrack::Field::DirectionLetters);
        const std::string allowed = t.Text(StationTrack::Field::Text195);
        const auto flags = t.Get(StationTrack::Field::Flags);
        ASSERT_EQ(direction.size(), 2u) << Name(t);
        EXPECT_NE(letters.find(direction[0]), std::string::npos) << Name(t);
        EXPECT_NE(letters.find(direction[1]), std::string::npos) << Name(t);
        if ((flags & 0x02) != 0) {
            // a stopping track takes trains of its own station at least
            EXPECT_NE(allowed.find(Name(t)[0]), std::string::npos) << Name(t);
        }
        withoutPlatform += (flags & 0x03) == 0x02 ? 1 : 0;
        unchecked += (flags & 0x80) != 0 ? 1 : 0;
        closable += allowed.find('-') != std::string::npos ? 1 : 0;
        repair += allowed.find('*') != std::string::npos ? 1 : 0;
    }
    EXPECT_GE(withoutPlatform, 1);
    EXPECT_GE(unchecked, 1);
    EXPECT_GE(closable, 2);
    EXPECT_GE(repair, 2);
    std::set<int> stationMarks;
    for (std::int64_t i = 1; i <= static_cast<std::int64_t>(m.stations.Count()); ++i)
        stationMarks.insert(m.stations[i].Get(Station::Field::Flags) & 0x30);
    EXPECT_TRUE(stationMarks.contains(0x10)) << "a station with @";
    EXPECT_TRUE(stationMarks.contains(0x20)) << "a station with N";
    // every block on which a train waits at a main signal says so
    for (std::int64_t i = 1; i <= static_cast<std::int64_t>(m.signals.Count()); ++i) {
        const Signal& s = m.signals[i];
        const int at = s.Link((s.Get(Signal::Field::Flags) & 0x80) != 0 ? 4 : 2);
        if (SplitCode(at).kind != 3) continue;
        EXPECT_NE(m.lineBlocks[SplitCode(at).index].Get(LineBlock::Field::Flags) & 0x20, 0)
            << Name(s);
    }
    // double tracks: the "S" track is number 2, the "L" track number 1; no partners
    for (std::int64_t i = 1; i <= static_cast<std::int64_t>(m.lineTracks.Count()); ++i) {
        const LineTrack& t = m.lineTracks[i];
        const std::string st = t.Text(LineTrack::Field::Stations);
        const auto flags = t.Get(LineTrack::Field::Flags);
        EXPECT_EQ(t.Get(LineTrack::Field::Partner), 0) << st;
        const char number = (flags & 0x08) != 0 ? '2' : (flags & 0x10) != 0 ? '1' : ' ';
        EXPECT_EQ(st[1], number) << st;
    }
}

TEST(Area04, WideLayoutKeepsEverythingOnTheSurface) {
    TrackModel m = LoadArea();
    const auto text = ReadWholeFile(kArea / "SO960_04.DAT");
    ASSERT_TRUE(text.has_value());
    RelocationTable table;
    ASSERT_FALSE(ReadRelocations(*text, "SO960_04.DAT", table).has_value());
    ASSERT_FALSE(ApplyRelocations(m, table, "SO960_04.DAT").has_value());
    ASSERT_FALSE(ApplyLayoutCoordinates(m, *text, "SO960_04.DAT").has_value());
    int rightmost = 0;
    for (std::int64_t i = 1; i <= static_cast<std::int64_t>(m.lineBlocks.Count()); ++i) {
        rightmost =
            std::max<int>(rightmost, static_cast<int>(m.lineBlocks[i].Get(LineBlock::Field::X)));
    }
    for (std::int64_t i = 1; i <= static_cast<std::int64_t>(m.diagramLines.Count()); ++i) {
        EXPECT_LE(m.diagramLines[i].Get(DiagramLine::Field::X2), 959);
    }
    EXPECT_GT(rightmost, 799);  // the line to Ostrovec reaches into the wide part
}

// Every intended route walks real links: each element is a successor of the one before
// it in the route's direction, and the route ends in front of a track.
TEST(Area04, RouteTableFollowsTheLinks) {
    const TrackModel m = LoadArea();
    const auto text = ReadWholeFile(kRoutes);
    ASSERT_TRUE(text.has_value());
    const auto routes = nlohmann::json::parse(*text);
    ASSERT_EQ(routes.size(), 112u);
    const auto links = [&](int code) -> std::array<int, 4> {
        const auto [kind, index] = SplitCode(code);
        std::array<int, 4> l{};
        for (int s = 1; s <= 4; ++s) {
            if (kind == 1) l[static_cast<std::size_t>(s - 1)] = m.signals[index].Link(s);
            if (kind == 2) l[static_cast<std::size_t>(s - 1)] = m.shuntSignals[index].Link(s);
            if (kind == 4) l[static_cast<std::size_t>(s - 1)] = m.trackSections[index].Link(s);
            if (kind == 8) l[static_cast<std::size_t>(s - 1)] = m.routePoints[index].Link(s);
        }
        return l;
    };
    std::set<std::string> tracksReached;
    for (const auto& r : routes) {
        const std::vector<int> chain = r["chain"];
        ASSERT_GE(chain.size(), 4u);
        ASSERT_LE(chain.size(), 31u);
        const auto [startKind, startIndex] = SplitCode(chain.front());
        ASSERT_TRUE(startKind == 1 || startKind == 2);
        const std::uint16_t flags =
            startKind == 1
                ? static_cast<std::uint16_t>(m.signals[startIndex].Get(Signal::Field::Flags))
                : static_cast<std::uint16_t>(
                      m.shuntSignals[startIndex].Get(ShuntSignal::Field::Flags));
        const bool left = (flags & 0x80) != 0;
        const std::size_t j = left ? 0 : 2;  // slots 1, 2 or 3, 4
        for (std::size_t i = 1; i + 1 < chain.size(); ++i) {
            // the route search leaves the route points out of the chain
            const auto l = links(chain[i - 1]);
            const auto next = [&](const std::array<int, 4>& x) {
                return x[j] == chain[i] || x[j + 1] == chain[i];
            };
            const bool viaPoint = SplitCode(l[j]).kind == 8 && next(links(l[j]));
            EXPECT_TRUE(next(l) || viaPoint)
                << r["signal"] << " -> " << r["to"] << ": " << chain[i - 1] << " to " << chain[i];
        }
        // the element before the end names the track beside it
        const auto last = links(chain[chain.size() - 3]);
        EXPECT_EQ(last[j + 1], chain.back()) << r["signal"] << " -> " << r["to"];
        const int endKind = SplitCode(chain.back()).kind;
        EXPECT_TRUE(endKind == 5 || endKind == 6 || endKind == 7);
        if (endKind == 5) tracksReached.insert(r["to"]);
        EXPECT_EQ(r["script"].front().get<std::string>().rfind(
                      r["kind"] == "train" ? "click left" : "click middle", 0),
                  0u);
    }
    EXPECT_EQ(tracksReached.size(), m.stationTracks.Count());
}

// ------------------------------------------------------------------ the data check

class DataCheck : public ::testing::Test {
  protected:
    void SetUp() override {
        for (const char* f :
             {"topo04.dat", "SO960_04.DAT", "mapa_04.bmp", "GVD_04.DAT", "HDKV04.TXT"}) {
            std::filesystem::copy_file(kArea / f, dir.path() / f);
        }
    }
    bool Run(Sim& sim) { return RunDataCheck(sim); }
    test::TempDir dir;
    HeadlessPlatform platform;
};

TEST(DataCheckTable, MatchesTheDeliveredFiles) {
    for (const DataFile f : {DataFile::Timetable, DataFile::Topology, DataFile::WideLayout}) {
        const auto text = ReadWholeFile(FindDataFile(kArea, DataFileName(f, "04")));
        ASSERT_TRUE(text.has_value()) << DataFileName(f, "04");
        EXPECT_EQ(ExpectedCheckValue("04", f), FileCheckValue(*text)) << DataFileName(f, "04");
    }
}

TEST(DataCheckTable, NamesAndCheckValue) {
    EXPECT_EQ(DataFileName(DataFile::Timetable, "04"), "GVD_04.DAT");
    EXPECT_EQ(DataFileName(DataFile::Topology, "04"), "TOPO04.DAT");
    EXPECT_EQ(DataFileName(DataFile::WideLayout, "04"), "SO960_04.DAT");
    EXPECT_EQ(DataFileName(DataFile::Supplement, "04"), "HDKV04.TXT");
    const std::string bytes = "\x81\x01\x7F";  // 1 + 1 + 127, halved
    EXPECT_EQ(FileCheckValue(bytes), 64u);
}

TEST_F(DataCheck, AcceptsTheDeliveredAreaAndCreatesTheRecordsDirectory) {
    Sim sim(platform, dir.path(), "04");
    sim.run.WideCapable = true;
    EXPECT_TRUE(Run(sim));
    EXPECT_TRUE(std::filesystem::is_directory(dir.path() / "ZAZN"));
    EXPECT_TRUE(sim.run.WideCapable);
    EXPECT_FALSE(sim.run.EndProgram);
    EXPECT_FALSE(sim.driver.CheckWaitActive);
}

TEST_F(DataCheck, OneChangedByteOfTheTopologyStopsTheProgram) {
    std::string topo = test::ReadFile(dir.path() / "topo04.dat");
    // a change by two always changes the halved sum, a change of the lowest bit not always
    topo[topo.size() / 2] = static_cast<char>(topo[topo.size() / 2] ^ 0x02);
    test::WriteFile(dir.path() / "topo04.dat", topo);
    // a timetable for the service mode to accept, so that only the topology can refuse
    test::WriteFile(dir.path() / "GVD_04.DAT", "12345 0800\r\n");
    Sim sim(platform, dir.path(), "04");
    sim.driver.serviceArgument = "8153";  // the service mode does not excuse the topology
    EXPECT_FALSE(Run(sim));
    EXPECT_TRUE(sim.run.EndProgram);
    EXPECT_TRUE(sim.run.StopRun);
}

TEST_F(DataCheck, MissingTopologyStopsTheProgram) {
    std::filesystem::remove(dir.path() / "topo04.dat");
    Sim sim(platform, dir.path(), "04");
    EXPECT_FALSE(Run(sim));
}

TEST_F(DataCheck, DamagedWideLayoutOnlySwitchesTheWideModeOff) {
    test::WriteFile(dir.path() / "SO960_04.DAT", test::ReadFile(dir.path() / "SO960_04.DAT") + "x");
    Sim sim(platform, dir.path(), "04");
    sim.run.WideCapable = true;
    EXPECT_TRUE(Run(sim));
    EXPECT_FALSE(sim.run.WideCapable);
}

TEST_F(DataCheck, ServiceModePadsTheTimetable) {
    test::WriteFile(dir.path() / "GVD_04.DAT", "12345 0800\r\nshort\r\n");
    Sim sim(platform, dir.path(), "04");
    sim.driver.serviceAccessCode = "4711";
    sim.driver.serviceArgument = "4711";
    EXPECT_TRUE(Run(sim));
    const std::string padded = test::ReadFile(dir.path() / "GVD_04.DAT");
    EXPECT_EQ(padded.size(), 2u * 147u);
    EXPECT_EQ(padded.substr(0, 10), "12345 0800");
    EXPECT_EQ(padded.substr(145, 2), "\r\n");
}

TEST(DataCheckService, CodeFromTheSettingOrTheMonth) {
    HeadlessPlatform platform;
    Sim sim(platform, ".", "04");
    EXPECT_FALSE(ServiceModeRequested(sim, 3));
    sim.driver.serviceArgument = "8153";
    EXPECT_TRUE(ServiceModeRequested(sim, 3));
    sim.driver.serviceAccessCode = "1234";
    EXPECT_FALSE(ServiceModeRequested(sim, 3));
    sim.driver.serviceArgument = "3";
    EXPECT_TRUE(ServiceModeRequested(sim, 3));
    EXPECT_FALSE(ServiceModeRequested(sim, 11));
}

}  // namespace
}  // namespace kelvor
