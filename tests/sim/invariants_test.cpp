/*
 * Checks that a broken rule of the simulator's state is found, named and able to stop a run. Most
 * cases start from a sound area, spoil one thing directly in the state and compare the rule that
 * CheckInvariants returns; an empty result means that all rules hold. Two further cases mark the
 * border of the signal rule: a line-entry signal may show proceed without a route, while a
 * dispatcher's signal may not keep it once a section of its route is released. The last case
 * breaks the score in the middle of a run and follows the violation to the exit status, the error
 * line and the dump.
 */
#include "sim/auto/invariants.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "display/display_state.h"
#include "interlocking/interlocking_state.h"
#include "interlocking/interlocking_test_util.h"
#include "sim/run_sim.h"
#include "test_support.h"
#include "traffic/start_of_traffic.h"
#include "trains/train_movement.h"
#include "trains/train_state.h"
#include "trains/train_table.h"
#include "trains/trains_test_util.h"

namespace kelvor {
namespace {

using ST = StationTrack::Field;
using TF = TrainRecord::Field;

// The delivered area with one train running on line D-E and one standing on D1.
struct CheckedArea : test::AreaSim {
    // Slots in the train table, which the cases use to point tracks at these trains.
    int running = 0;
    int standing = 0;
    CheckedArea() {
        running = AllocateTrain(sim, test::TrainText("3901", "Os", 'L', "28"));
        EXPECT_TRUE(PlaceTrainInBlock(sim, running, 15));
        standing = AllocateTrain(sim, test::TrainText("3902", "Os", 'S', "28"));
        // The place is recorded on both sides: code 5009 stands for station track 9, and that
        // track holds the train's slot. Change the two together.
        sim.trains.table[standing].Set(TF::PositionCode, 5009);
        sim.track.stationTracks[9].Set(ST::Train, standing);
    }
};

// One way to spoil the area: what is wrong, for the failure message, the rule that must be
// reported, and the change itself.
struct BrokenCase {
    const char* what;
    const char* rule;
    std::function<void(CheckedArea&)> breakIt;
};

TEST(Invariants, EachBrokenRuleIsFoundAndNamed) {
    {
        // The untouched area must pass first; otherwise a case below could succeed on a fault of
        // the setup. The message reads v only when the check fails, that is, when v holds a
        // violation.
        CheckedArea clean;
        const auto v = CheckInvariants(clean.sim);
        EXPECT_FALSE(v) << v->rule << ": " << v->detail;
    }
    const std::vector<BrokenCase> cases = {
        {"a free slot that keeps a field", kRuleTrainTable,
         [](CheckedArea& a) { a.sim.trains.table[30].Set(TF::Points, 5); }},
        {"a position code that names nothing", kRulePosition,
         [](CheckedArea& a) { a.sim.trains.table[a.standing].Set(TF::PositionCode, 5999); }},
        {"a station track that records a free slot", kRulePosition,
         [](CheckedArea& a) { a.sim.track.stationTracks[10].Set(ST::Train, 31); }},
        {"a line track counting a train it does not list", kRuleLineTrackList,
         [](CheckedArea& a) { a.sim.track.lineTracks[7].Set(LineTrack::Field::TrainCount, 2); }},
        {"a train standing on two station tracks", kRuleOneTrainPerPlace,
         [](CheckedArea& a) { a.sim.track.stationTracks[10].Set(ST::Train, a.standing); }},
        {"a train listed on two line tracks", kRuleOneTrainPerPlace,
         [](CheckedArea& a) {
             // The entry and the count are set together, so this track's list agrees with itself
             // and the fault left is the train's second place.
             LineTrack& k = a.sim.track.lineTracks[6];
             k.Set(LineTrack::Field::TrainList, a.running, 0);
             k.Set(LineTrack::Field::TrainCount, 1);
         }},
        {"a turnout moving under a train", kRuleTurnoutUnderTrain,
         [](CheckedArea& a) {
             for (auto& s : a.sim.track.trackSections) {
                 const auto t = s.Get(TrackSection::Field::Turnout1);
                 // 0 means that the section has no turnout. The number may be negative, so its
                 // absolute value is the index.
                 if (t == 0) continue;
                 // Colour 12 marks the section as occupied, which makes the moving turnout one
                 // that lies under a train.
                 s.Set(TrackSection::Field::Colour, 12);
                 a.sim.track.turnouts[std::abs(t)].Set(Turnout::Field::State, kTurnoutMoving);
                 return;
             }
             ADD_FAILURE() << "the area has no turnout";
         }},
        {"a signal showing proceed without a route", kRuleClearedSignal,
         [](CheckedArea& a) { a.sim.track.signals[29].Set(Signal::Field::Aspect, 10); }},
        {"more achieved than possible", kRuleScore,
         [](CheckedArea& a) {
             a.sim.display.score = {25, 20};
         }},
        {"a negative score", kRuleScore,
         [](CheckedArea& a) {
             // -1 is not more than 20, so only the lower limit can catch this one.
             a.sim.display.score = {-1, 20};
         }},
    };
    for (const BrokenCase& c : cases) {
        // Each case gets its own area, so that one change cannot hide or cause the violation of
        // the next. CheckInvariants reports a single violation, so a change that broke a second
        // rule as well might be named after that one.
        CheckedArea area;
        c.breakIt(area);
        const auto v = CheckInvariants(area.sim);
        ASSERT_TRUE(v) << c.what;
        EXPECT_EQ(v->rule, c.rule) << c.what << ": " << v->detail;
        EXPECT_FALSE(v->detail.empty()) << c.what;
    }
}

// The line clears a line-entry signal for a train ready to leave towards it; that signal
// has no route of the dispatcher's to hold.
TEST(Invariants, ALineEntrySignalShowsProceedWithoutARoute) {
    CheckedArea area;
    const auto& entries = area.sim.track.lineSignals;
    ASSERT_GT(entries.Count(), 0u);
    const auto signal = static_cast<int>(entries[1].Get(LineSignal::Field::SignalIndex));
    ASSERT_GT(signal, 0);
    // The same aspect 10 without a route breaks the rule for signal 29 in the cases above; here it
    // must pass, because a line signal refers to this signal.
    area.sim.track.signals[signal].Set(Signal::Field::Aspect, 10);
    const auto v = CheckInvariants(area.sim);
    EXPECT_FALSE(v) << v->rule << ": " << v->detail;
}

TEST(Invariants, ASignalClearedOverASectionThatIsNotLockedIsBroken) {
    test::AreaSim area;
    const std::vector<int> chain = area.Select("train", "DL", "D1");
    ASSERT_FALSE(chain.empty());
    // The route takes time to set, so the test waits for the signal at most 2000 ticks, then runs
    // 50 more before reading its aspect.
    ASSERT_TRUE(area.TickUntilSet(1029, 2000));
    area.Ticks(50);
    ASSERT_EQ(area.Aspect(1029), 10) << "the signal clears over its locked route";
    EXPECT_FALSE(CheckInvariants(area.sim));
    // A section of the route released while its signal still shows proceed.
    for (std::size_t i = 2; i + 1 < chain.size(); ++i) {
        if (KindOf(chain[i]) != CodeKind::kTrackSection) continue;
        area.sim.track.trackSections[IndexOf(chain[i])].Set(TrackSection::Field::Colour, 8);
        break;
    }
    const auto v = CheckInvariants(area.sim);
    ASSERT_TRUE(v);
    EXPECT_EQ(v->rule, kRuleClearedSignal) << v->detail;
}

// The runner stops at the first tick whose state breaks a rule: status 4, one line that
// names the tick, the time and the rule, and the dump of that state.
TEST(Invariants, TheRunnerStopsWithStatusFourAndTheDump) {
    test::TempDir dir;
    test::WriteFixtureArea(dir.path());
    const auto dump = dir / "broken.json";
    RunnerOptions options;
    ASSERT_TRUE([&] {
        std::string error;
        return ParseRunnerArguments({"--dir", dir.path().string(), "--no-data-check", "--seed", "1",
                                     "--ticks", "500", "--check", "--dump", dump.string()},
                                    options, error);
    }());
    // The hook spoils the score at tick 120 of 500. The error line must name that same tick, so
    // the check has to run after the hook and before the next tick.
    options.afterTick = [](Sim& sim) {
        if (sim.driver.ticksRun == 120) sim.display.score = {7, 3};
    };
    testing::internal::CaptureStderr();
    testing::internal::CaptureStdout();
    const int status = RunSimulator(options);
    const std::string err = testing::internal::GetCapturedStderr();
    // The output is not needed, but the capture has to be ended.
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(status, kExitInvariantBroken);
    EXPECT_NE(err.find("rule score broken at tick 120, "), std::string::npos) << err;
    EXPECT_NE(err.find("achieved 7, possible 3"), std::string::npos) << err;
    // The dump is written although the run failed, and it keeps the state as it was when the rule
    // broke, with the violation beside it.
    const auto state = nlohmann::json::parse(test::ReadFile(dump));
    EXPECT_EQ(state["check"]["violation"]["rule"], "score");
    EXPECT_EQ(state["check"]["violation"]["tick"], 120);
    EXPECT_EQ(state["score"]["achieved"], 7);
}

}  // namespace
}  // namespace kelvor
