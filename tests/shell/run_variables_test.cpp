#include <gtest/gtest.h>

#include <random>
#include <set>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "base/sim.h"
#include "base/text.h"
#include "display/display_state.h"
#include "interlocking/interlocking_state.h"
#include "shell/driver.h"
#include "shell/dump.h"
#include "shell/run_variables.h"
#include "shell/settings_panel.h"
#include "sim/headless_platform.h"
#include "test_support.h"
#include "trains/train_state.h"

namespace kelvor {
namespace {

// Random bytes enough for every group: read as an image they give every run variable a
// value of its own width (texts of random length, any character).
std::vector<std::uint8_t> RandomImage(unsigned seed) {
    std::mt19937 draw(seed);
    std::vector<std::uint8_t> image(RunVariablesImageWidth());
    for (auto& b : image)
        b = static_cast<std::uint8_t>(draw());
    return image;
}

void Scribble(Sim& sim, unsigned seed) {
    ASSERT_TRUE(ReadRunVariablesImage(sim, RandomImage(seed)));
}

nlohmann::json Variables(const Sim& sim) {
    nlohmann::json out;
    RunVariablesToJson(sim, out);
    return out;
}

const nlohmann::json& Section(const nlohmann::json& dump, std::string_view section) {
    return section.empty() ? dump : dump.at(std::string(section));
}

std::string Where(const RunVariableEntry& e) {
    return std::string(e.section) + "/" + std::string(e.name);
}

class RunVariables : public ::testing::Test {
  protected:
    HeadlessPlatform platform;
    test::TempDir dir;
    Sim sim{platform, dir.path(), "04"};
};

TEST_F(RunVariables, ResetGivesEveryVariableItsStartValueAndKeepsTheSurvivors) {
    HeadlessPlatform otherPlatform;
    const Sim fresh(otherPlatform, dir.path(), "04");
    const nlohmann::json start = Variables(fresh);

    // A random image and its complement: between them every entry is given a value other
    // than its start value (a reset that missed one would go unseen otherwise).
    std::vector<std::uint8_t> image = RandomImage(1);
    std::set<std::string> changed;
    for (int pass = 0; pass < 2; ++pass) {
        ASSERT_TRUE(ReadRunVariablesImage(sim, image));
        const nlohmann::json scribbled = Variables(sim);
        ResetRunVariables(sim);
        const nlohmann::json reset = Variables(sim);
        for (const RunVariableEntry& e : RunVariableEntries()) {
            const std::string name(e.name);
            const auto& now = Section(reset, e.section).at(name);
            const auto& before = Section(scribbled, e.section).at(name);
            if (e.atRunStart == AtRunStart::Reset) {
                EXPECT_EQ(now, Section(start, e.section).at(name)) << Where(e) << " is reset";
                if (before != now) changed.insert(Where(e));
            } else {
                EXPECT_EQ(now, before) << Where(e) << " survives";
            }
        }
        for (auto& b : image)
            b = static_cast<std::uint8_t>(~b);
    }
    for (const RunVariableEntry& e : RunVariableEntries()) {
        if (e.atRunStart == AtRunStart::Reset) {
            EXPECT_TRUE(changed.contains(Where(e))) << Where(e) << " was never scribbled";
        }
    }
    EXPECT_GT(changed.size(), 30u);
}

TEST_F(RunVariables, TheSurvivorsAreExactlyTheseValues) {
    // Found once for the program, set again by every run itself, or the user's choices.
    const std::set<std::string> expected = {
        "run/Hours",
        "run/Minutes",
        "run/Seconds",
        "run/TimeHHMM",
        "run/TimeText",
        "run/NextDay",
        "run/TimetableLine",
        "run/startHour",
        "run/startMinute",
        "run/realTime",
        "run/SecondPulse",
        "run/BlinkPhase",
        "run/BlinkDue",
        "run/FastBlinkDue",
        "run/Paused",
        "run/PanelOpen",
        "run/FirstStart",
        "run/RestoreLetter",
        "run/LatestRecordLetter",
        "run/WideCapable",
        "run/MainActive",
        "run/ExtraTrainInterval",
        // The sequence characters of new trains run on from run to run (the count of
        // trains placed at start begins again with every run).
        "traffic/nextCapital",
        "traffic/nextSmall",
        // The trips that start inside the area are searched on from where the last run's
        // search stopped.
        "traffic/onDemandCursor",
        "/settings",
        "driver/MouseOk",
        "driver/ModeOk",
        "driver/DataOk",
        "driver/DesktopWidth",
        "driver/DesktopHeight",
        "driver/screenWidth",
        "driver/InfoPanelLeft",
        "driver/InfoPanelColumns",
        "driver/colourDepth",
        "driver/returningFromDesktop",
        "driver/fixedSeed",
        "driver/seed",
        "driver/runsStarted",
        "driver/skipDataCheck",
        "driver/loadFailed",
        "driver/CheckWaitActive",
        "mouse/x",
        "mouse/y",
        "mouse/lastClickX",
        "mouse/lastClickY",
        "display/HaltMarksShown",
        "display/dayOfYear",
        "display/summerTime",
        "display/daylightPhase",
    };
    std::set<std::string> survivors;
    for (const RunVariableEntry& e : RunVariableEntries()) {
        if (e.atRunStart == AtRunStart::Survives) survivors.insert(Where(e));
    }
    EXPECT_EQ(survivors, expected);
}

TEST_F(RunVariables, ASituationRecordKeepsAllButTheProgramsTheDesksAndTheRunsOwnValues) {
    // The start checks, the screen geometry and the options of the program, the pointer,
    // the run flags and the clock of the last periodic save: a restored run has its own.
    std::set<std::string> expected = {
        "run/LastAutosave",       "run/Paused",      "run/PanelOpen",        "run/StopRun",
        "run/EndProgram",         "run/FirstStart",  "run/RestoreRequested", "run/RestoreLetter",
        "run/LatestRecordLetter", "run/WideCapable", "run/MainActive",
    };
    std::set<std::string> notKept;
    for (const RunVariableEntry& e : RunVariableEntries()) {
        if (e.section == "driver" || e.section == "mouse") {
            EXPECT_FALSE(e.inRecord) << Where(e);
        } else if (!e.inRecord) {
            notKept.insert(Where(e));
        }
    }
    EXPECT_EQ(notKept, expected);
}

TEST_F(RunVariables, TheRunStartResetsTheTimedClearingsTheSelectionAndTheTickMemory) {
    // Left over from a previous run whose clock had gone far beyond the new start of 650.
    sim.display.statusClearTime = 90000;
    sim.display.infoBoxClearTime = 90000;
    sim.display.signalViewClearTime = 90000;
    sim.display.routePointsHideTime = 90000;
    sim.interlocking.selection.step = 3;
    sim.interlocking.selection.text = "ODJ. 1L";
    sim.interlocking.selection.lineClearTime = 90000;
    sim.interlocking.routes.train[4].text = "40014002\x05\x11\x32";
    sim.interlocking.movingTurnouts[0] = 2;
    sim.interlocking.lastPointFailure = 90000;
    sim.run.SimClock = 90000;
    sim.run.LastHundredths = 42;
    sim.run.TickDue = true;
    sim.run.SecondArmed = true;
    sim.run.StopRun = true;
    sim.run.LatestRecordLetter = 'C';
    sim.run.WideCapable = true;
    sim.display.HaltMarksShown = false;
    ResetRunVariables(sim);
    EXPECT_EQ(sim.display.statusClearTime, kNever);
    EXPECT_EQ(sim.display.infoBoxClearTime, kNever);
    EXPECT_EQ(sim.display.signalViewClearTime, kNever);
    EXPECT_EQ(sim.display.routePointsHideTime, kNever);
    EXPECT_EQ(sim.interlocking.selection.step, 1) << "nothing selected";
    EXPECT_TRUE(sim.interlocking.selection.text.empty());
    EXPECT_EQ(sim.interlocking.selection.lineClearTime, kNever);
    EXPECT_EQ(sim.interlocking.routes.train[4].text, "*") << "the slot is free again";
    EXPECT_EQ(sim.interlocking.movingTurnouts[0], 0);
    EXPECT_EQ(sim.interlocking.lastPointFailure, kNever);
    EXPECT_EQ(sim.run.SimClock, kRunStartClock);
    EXPECT_EQ(sim.run.LastHundredths, 0);
    EXPECT_FALSE(sim.run.TickDue);
    EXPECT_FALSE(sim.run.SecondArmed);
    EXPECT_FALSE(sim.run.StopRun);
    EXPECT_EQ(sim.run.LatestRecordLetter, 'C') << "survives";
    EXPECT_TRUE(sim.run.WideCapable) << "survives";
    EXPECT_FALSE(sim.display.HaltMarksShown) << "kept from run to run";
}

// Every entry of a table is named in the JSON object of its struct.
template <class S>
void ExpectNamed(StateTable<S> table, const nlohmann::json& object, const std::string& where) {
    ASSERT_TRUE(object.is_object()) << where;
    for (const StateVar<S>& v : table)
        EXPECT_TRUE(object.contains(std::string(v.name))) << where << "/" << v.name;
    EXPECT_EQ(object.size(), table.size()) << where << " has no other keys";
}

TEST_F(RunVariables, TheDumpNamesEveryVariableOfEveryTable) {
    const nlohmann::json dump = DumpState(sim);
    for (const RunVariableEntry& e : RunVariableEntries())
        EXPECT_TRUE(Section(dump, e.section).contains(std::string(e.name))) << Where(e);

    ExpectNamed(kRunStateTable, dump["run"], "run");
    ExpectNamed(kRealTimeSnapshotTable, dump["run"]["realTime"], "run/realTime");
    ExpectNamed(kDriverStateTable, dump["driver"], "driver");
    ExpectNamed(kMouseStateTable, dump["mouse"], "mouse");
    ExpectNamed(kDisplayStateTable, dump["display"], "display");
    // The score shows its percentage beside its two values, as the score field draws it.
    nlohmann::json score = dump["score"];
    EXPECT_EQ(score["percent"], "0,00%");
    score.erase("percent");
    ExpectNamed(kScoreTable, score, "score");
    ExpectNamed(kShownTextsTable, dump["messages"], "messages");
    const nlohmann::json& il = dump["interlocking"];
    ExpectNamed(kRouteSelectionTable, il["selection"], "interlocking/selection");
    ExpectNamed(kCommandListTable, il["commandList"], "interlocking/commandList");
    ExpectNamed(kPointerRestTable, il["rest"], "interlocking/rest");
    ExpectNamed(kRouteTablesTable, il["routes"], "interlocking/routes");
    ExpectNamed(kSignalViewTable, il["signalView"], "interlocking/signalView");
    for (const char* table : {"train", "signalShunt", "shuntSignal"}) {
        for (const auto& slot : il["routes"][table])
            ExpectNamed(kRouteSlotTable, slot, std::string("interlocking/routes/") + table);
    }
    ExpectNamed(kBlinkingLampTable, il["signalView"]["blinking"][1], "signalView/blinking");
    EXPECT_EQ(il["routes"]["train"].size(), std::size_t{kTrainRouteSlots});
    EXPECT_EQ(il["routes"]["shuntSignal"].size(), std::size_t{kShuntSignalRouteSlots});
    // The settings vector is its 20 bytes, byte 0 first.
    ASSERT_EQ(dump["settings"].size(), 20u);
    EXPECT_EQ(dump["settings"][18], sim.settings[Setting::MaxMovingPoints]);
}

TEST_F(RunVariables, ValuesAreShownInTheirOwnForm) {
    sim.run.Paused = true;
    sim.run.RestoreLetter = 'D';
    sim.interlocking.selection.station = '\0';
    sim.interlocking.selection.text = "V.CESTA Ž"_w;
    sim.interlocking.commandList.marks[1] = true;
    const nlohmann::json v = Variables(sim);
    EXPECT_EQ(v["run"]["Paused"], true) << "a bool as a bool";
    EXPECT_EQ(v["run"]["RestoreLetter"], "D") << "a char as a one-letter text";
    EXPECT_EQ(v["interlocking"]["selection"]["station"], "") << "no letter";
    EXPECT_EQ(v["interlocking"]["selection"]["text"], "V.CESTA Ž") << "texts in UTF-8";
    EXPECT_EQ(v["interlocking"]["commandList"]["marks"],
              nlohmann::json::parse("[false, true, false, false, false]"));
    EXPECT_EQ(v["run"]["SimClock"], kRunStartClock);
}

TEST_F(RunVariables, ImageWidthsAreFixedByTheTypes) {
    struct Case {
        std::size_t width;
        std::size_t expected;
    };
    const Case cases[] = {
        {ImageWidth(kSettingsVectorTable), 20},
        {ImageWidth(kScoreTable), 8},
        {ImageWidth(kRealTimeSnapshotTable), 16},
        // str[120] + i32 + 2 x str[3] + u8 + 2 x i32 + speed and speed cap u8, head and
        // tail u8, run distance and train length i32, the running train u16, the message
        // flag u8.
        {ImageWidth(kRouteSlotTable), 121 + 4 + 4 + 4 + 1 + 4 + 4 + 1 + 1 + 1 + 1 + 4 + 4 + 2 + 1},
        // The count of trains with exceptional consignments u16, the planned line closure:
        // its track u16 and five i32.
        // ... and the coupling target str[14] and the coupled item's kept characters str[2].
        {ImageWidth(kTrainStateTable), 2 + 2 + 5 * 4 + 15 + 3},
        {ImageWidth(kRouteTablesTable), 160 * ImageWidth(kRouteSlotTable)},
        // Clock values 4 bytes, the time of day 1 byte each, TimeHHMM str[4], TimeText
        // str[8], MinuteCount 2 bytes, flags and letters 1 byte, KeyPrefix str[60].
        {ImageWidth(kRunStateTable), 90 + 61},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.width, c.expected);
    EXPECT_EQ(RunVariablesImage(sim).size(), RunVariablesImageWidth());
}

TEST_F(RunVariables, TheImageOfAScribbledSimRoundTrips) {
    for (const unsigned seed : {1u, 2u, 3u}) {
        HeadlessPlatform p1;
        Sim from(p1, dir.path(), "04");
        Scribble(from, seed);
        const std::vector<std::uint8_t> image = RunVariablesImage(from);

        HeadlessPlatform p2;
        Sim to(p2, dir.path(), "04");
        ASSERT_TRUE(ReadRunVariablesImage(to, image));
        EXPECT_EQ(DumpState(to), DumpState(from)) << "seed " << seed;
        EXPECT_EQ(RunVariablesImage(to), image) << "the same bytes again";
    }
}

TEST_F(RunVariables, TheImageOfARunRoundTrips) {
    test::WriteFixtureArea(dir.path());
    sim.driver.skipDataCheck = true;
    platform.onPump = [this] {
        if (sim.panel.shown) PressPanelButton(sim, kButtonStart);
        if (sim.driver.ticksRun >= 300) sim.run.StopRun = sim.run.EndProgram = true;
    };
    MainDriver(sim);
    sim.interlocking.selection.text = "V.CESTA 1L "_w;  // the texts of a selection under way
    sim.interlocking.selection.sections[0] = "40014002\x05";
    sim.interlocking.routes.signalShunt[59].text = "40014002\x05\x11\x02";
    sim.interlocking.routes.signalShunt[59].crossings = "AB";

    HeadlessPlatform other;
    Sim to(other, dir.path(), "04");
    ASSERT_TRUE(ReadRunVariablesImage(to, RunVariablesImage(sim)));
    EXPECT_EQ(Variables(to), Variables(sim));
    EXPECT_EQ(to.run.TimeText, sim.run.TimeText);
    EXPECT_EQ(to.interlocking.routes.signalShunt[59].text, "40014002\x05\x11\x02");
}

TEST_F(RunVariables, AShortImageIsRefusedAndChangesNothing) {
    const nlohmann::json before = Variables(sim);
    std::vector<std::uint8_t> image = RandomImage(4);
    image.pop_back();
    EXPECT_FALSE(ReadRunVariablesImage(sim, image));
    EXPECT_EQ(Variables(sim), before);
}

TEST_F(RunVariables, ATextLongerThanItsWidthIsCutInTheImage) {
    sim.run.TimeText = "08:10:00 and more";
    HeadlessPlatform other;
    Sim to(other, dir.path(), "04");
    ASSERT_TRUE(ReadRunVariablesImage(to, RunVariablesImage(sim)));
    EXPECT_EQ(to.run.TimeText, "08:10:00");
}

TEST_F(RunVariables, ANewRunStartsFromTheStartValues) {
    // The first run leaves routes, timers, marks and messages behind, as after a long run;
    // the second (as after "Nový start") must not see any of them.
    test::WriteFixtureArea(dir.path());
    sim.driver.skipDataCheck = true;
    nlohmann::json atSecondStart;
    platform.onPump = [&] {
        if (sim.panel.shown) {
            if (sim.driver.runsStarted == 2 && atSecondStart.is_null())
                atSecondStart = Variables(sim);
            PressPanelButton(sim, kButtonStart);
        }
        if (sim.driver.ticksRun < 20 || sim.run.StopRun) return;
        if (sim.driver.runsStarted == 1) {
            std::vector<std::uint8_t> image = RandomImage(5);
            std::span<const std::uint8_t> bytes(image);
            ASSERT_TRUE(TakeImage(kInterlockingStateTable, sim.interlocking, bytes));
            ASSERT_TRUE(TakeImage(kDisplayStateTable, sim.display, bytes));
            ASSERT_TRUE(TakeImage(kScoreTable, sim.display.score, bytes));
            // No tick may run on these values before the run closes: the clock stands
            // while the panel counts as open.
            sim.run.TickDue = false;
            sim.run.PanelOpen = true;
            sim.run.StopRun = true;
        } else {
            sim.run.StopRun = sim.run.EndProgram = true;
        }
    };
    MainDriver(sim);
    ASSERT_EQ(sim.driver.runsStarted, 2);
    ASSERT_FALSE(atSecondStart.is_null());

    HeadlessPlatform other;
    const Sim fresh(other, dir.path(), "04");
    const nlohmann::json start = Variables(fresh);
    for (const RunVariableEntry& e : RunVariableEntries()) {
        if (e.atRunStart != AtRunStart::Reset) continue;
        const std::string name(e.name);
        EXPECT_EQ(Section(atSecondStart, e.section).at(name), Section(start, e.section).at(name))
            << Where(e);
    }
}

}  // namespace
}  // namespace kelvor
