/*
 * Plays the simulator's command line from end to end and checks exit statuses, error text, the
 * diary and the JSON dumps. Tests in the Runner group that need a run call RunSim inside the test
 * process; RunnerProcess starts the built program through RunSimProcess, which can kill a run that
 * hangs. A run works in a temporary directory, filled beforehand with a fixture area, a copy of
 * the delivered area or a deliberately bad file, and the test then reads back what it left there.
 * Argument and date parsing are also tested on their own, without a run. Captures of standard
 * error have to start before the run and be fetched after it.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <nlohmann/json.hpp>
#include <thread>

#include "base/run_state.h"
#include "layout/topology_reader.h"
#include "shell/data_check.h"
#include "sim/run_sim.h"
#include "sim/runner.h"
#include "test_support.h"

// POSIX leaves this declaration to the program. It stands outside the namespace so that it names
// the C library's variable; posix_spawn hands it on, so the child gets the environment of the
// tests.
extern char** environ;

namespace kelvor {
namespace {

using test::RunSim;

// The parser throws on text that is not JSON, so a dump cut off halfway ends the test with an
// exception instead of yielding a partial state.
nlohmann::json ReadJson(const std::filesystem::path& file) {
    return nlohmann::json::parse(test::ReadFile(file));
}

TEST(Runner, RunsToTheGivenTimeAndDumps) {
    test::TempDir dir;
    test::WriteFixtureArea(dir.path());
    const auto dump = (dir / "state.json").string();
    // An ASSERT, because there is no dump worth reading unless the run ended well.
    ASSERT_EQ(RunSim({"--dir", dir.path().string(), "--no-data-check", "--seed", "1", "--start",
                      "08:00", "--until", "08:01:00", "--dump", dump}),
              kExitOk);
    const auto state = ReadJson(dump);
    EXPECT_EQ(state["run"]["TimeText"], "08:01:00");
    // From 08:00 to 08:01:00 the run crosses exactly one minute boundary. SimClock below counts
    // tenths of a second, so the same minute adds 600 to it.
    EXPECT_EQ(state["run"]["MinuteCount"], 1);
    // About one simulated minute at speed 1 (the first second is counted at once).
    EXPECT_NEAR(state["run"]["SimClock"].get<int>(), kRunStartClock + 600, 10);
    // Finding both the opening and the closing entry shows that the run was also closed down in
    // order, not just started.
    const std::string diary = test::ReadFile(dir / "denik.txt");
    EXPECT_NE(diary.find("START PROGRAMU"), std::string::npos);
    EXPECT_NE(diary.find("KONEC PROGRAMU"), std::string::npos);
}

// The service mode's access code (and the code given) is a secret of its own: a dump
// never holds it.
TEST(Runner, TheDumpHoldsNoAccessCode) {
    test::TempDir dir;
    test::WriteFixtureArea(dir.path());
    const auto dump = (dir / "state.json").string();
    // The two codes differ and neither contains the other, so a failed search below tells which of
    // them reached the dump.
    ASSERT_EQ(RunSim({"--dir", dir.path().string(), "--no-data-check", "--service-code", "97531",
                      "--service", "86420", "--ticks", "5", "--dump", dump}),
              kExitOk);
    // The dump is searched as plain text, not as JSON, so a code is found under whatever key it
    // stands and whether it is written as a number or as a string.
    const std::string text = test::ReadFile(dump);
    EXPECT_EQ(text.find("97531"), std::string::npos);
    EXPECT_EQ(text.find("86420"), std::string::npos);
}

TEST(Runner, TheSettingsAndTheDayComeFromTheCommandLine) {
    test::TempDir dir;
    test::WriteFixtureArea(dir.path());
    const auto dump = (dir / "state.json").string();
    // The end time is earlier on the clock than the start, so the run has to pass midnight: 60 s
    // up to 00:00:00 and 10 s more. Day 7 is the last of the week, which tests the step back to
    // day 1 as well.
    ASSERT_EQ(RunSim({"--dir", dir.path().string(), "--no-data-check", "--day", "7", "--start",
                      "23:59", "--set", "SpinEdit2=3", "--set", "SpinEdit3=8", "--until",
                      "00:00:10", "--dump", dump}),
              kExitOk);
    const auto state = ReadJson(dump);
    // The array counts from 0 and the controls from 1: entry 1 is SpinEdit2, the speed, and entry
    // 0 is SpinEdit1, the day of the week.
    EXPECT_EQ(state["settings"][1], 3);
    EXPECT_EQ(state["settings"][0], 1) << "Sunday is followed by Monday at midnight";
    EXPECT_EQ(state["run"]["ExtraTrainInterval"], 2742)
        << "computed from the panel's frequency when Start is pressed";
    // Three simulated seconds per real second at speed 3: 70 s take about 23 real seconds.
    EXPECT_EQ(state["run"]["TimeText"], "00:00:10");
}

// The date gives the season: on a June noon the sky is the summer's and the settings
// panel's day is that date's Sunday; the dump tells the date the program read.
TEST(Runner, TheDateOfTheRunGivesTheSeason) {
    test::TempDir dir;
    test::WriteFixtureArea(dir.path());
    const auto dump = (dir / "state.json").string();
    ASSERT_EQ(RunSim({"--dir", dir.path().string(), "--no-data-check", "--date", "2026-06-21",
                      "--start", "12:00", "--until", "12:01:00", "--dump", dump}),
              kExitOk);
    // Not const, because the second run below writes the same file and its state is read into this
    // variable again.
    auto state = ReadJson(dump);
    EXPECT_EQ(state["date"], "2026-06-21");
    // 2026 is not a leap year: January to May have 31 + 28 + 31 + 30 + 31 = 151 days, and 21 more
    // give 172.
    EXPECT_EQ(state["display"]["dayOfYear"], 172);
    EXPECT_EQ(state["display"]["summerTime"], true);
    // Phase 4 is the one reached at noon; the dusk case below must give a lower number.
    EXPECT_EQ(state["display"]["daylightPhase"], 4);
    // No --day was given, so the 7 for Sunday has to come from the date.
    EXPECT_EQ(state["settings"][0], 7);

    // Without it, a winter Monday; at 16:50 of 5 January the dusk has begun.
    ASSERT_EQ(RunSim({"--dir", dir.path().string(), "--no-data-check", "--start", "16:50",
                      "--until", "16:51:00", "--dump", dump}),
              kExitOk);
    // The dump was overwritten by the second run; without this line the expectations would still
    // see the June state.
    state = ReadJson(dump);
    // The expected date is a constant, so the default has to be a fixed day and not the day on
    // which the test happens to run.
    EXPECT_EQ(state["date"], "2026-01-05");
    EXPECT_EQ(state["display"]["summerTime"], false);
    EXPECT_LT(state["display"]["daylightPhase"].get<int>(), 4);
    EXPECT_EQ(state["settings"][0], 1);
}

TEST(Runner, OnlyADayOfTheCalendarIsADate) {
    RunnerDate date;
    // 2024 is a leap year, so 29 February exists; the same day of 2026 is refused below.
    EXPECT_TRUE(ParseRunnerDate("2024-02-29", date));
    EXPECT_EQ(date.year, 2024);
    EXPECT_EQ(date.month, 2);
    EXPECT_EQ(date.day, 29);
    // Days of the week count from Monday as 1 to Sunday as 7, as in the settings panel.
    EXPECT_EQ(DayOfWeekOf(date), 4) << "a Thursday";
    // Both the calendar and the form count: the day has to exist in its month and year, the month
    // lies in 1..12, year 0 is refused, and the digits are fixed at four, two and two with hyphens
    // between them.
    for (const char* bad : {"2026-02-29", "2026-13-01", "2026-00-10", "2026-04-31", "26-01-01",
                            "2026/01/01", "2026-1-01", "0000-01-01", ""}) {
        EXPECT_FALSE(ParseRunnerDate(bad, date)) << bad;
    }
    RunnerOptions options;
    std::string error;
    // The option parser has to pass the refusal on with a message that names the option. Nothing
    // is run here.
    EXPECT_FALSE(ParseRunnerArguments({"--date", "2026-02-30"}, options, error));
    EXPECT_EQ(error, "--date takes a day of the calendar as YYYY-MM-DD");
}

TEST(Runner, PlaysAScriptEndToEnd) {
    test::TempDir dir;
    test::WriteFixtureArea(dir.path());
    // This script presses Start itself. That is not required: the route script further down has no
    // press line and its run starts all the same.
    test::WriteFile(dir / "play.txt",
                    "# drive the panel ourselves\n"
                    "press Start / Pokračování\n"
                    "wait 600\n"
                    "dump " +
                        (dir / "one.json").string() +
                        "\n"
                        "move 100 120\n"
                        "click left 100 120 ctrl\n"
                        "until 08:03:00\n"
                        "dump " +
                        (dir / "two.json").string() +
                        "\n"
                        "key F4 alt\n");
    // Neither --until nor --ticks is given, so it is the script that brings the run to its end.
    ASSERT_EQ(RunSim({"--dir", dir.path().string(), "--no-data-check", "--start", "08:00",
                      "--script", (dir / "play.txt").string()}),
              kExitOk);
    const auto one = ReadJson(dir / "one.json");
    const auto two = ReadJson(dir / "two.json");
    // Only a lower bound is checked, since the script waited 600 tenths of a second before this
    // dump.
    EXPECT_GE(one["run"]["SimClock"].get<int>(), 600);
    // The until command hands over to the next line exactly at its time, so the dump that follows
    // shows that very second.
    EXPECT_EQ(two["run"]["TimeText"], "08:03:00");
    EXPECT_TRUE(test::ReadFile(dir / "denik.txt").find("KONEC PROGRAMU") != std::string::npos);
}

TEST(Runner, ABadScriptLineIsNamedByFileAndLine) {
    test::TempDir dir;
    const auto script = (dir / "bad.txt").string();
    test::WriteFile(script, "wait 10\n\nfly 1 2\n");
    testing::internal::CaptureStderr();
    // The directory holds no area data at all. The script has to be refused before any data is
    // loaded, otherwise the status would be kExitDataNotLoaded.
    EXPECT_EQ(RunSim({"--dir", dir.path().string(), "--script", script}), kExitBadArguments);
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find(script + ":3: unknown command 'fly'"), std::string::npos) << err;
    EXPECT_FALSE(std::filesystem::exists(dir / "denik.txt")) << "no run starts on a bad script";
}

TEST(Runner, BadArgumentsGiveStatusTwo) {
    test::TempDir dir;
    const std::string d = dir.path().string();
    // Each row has one fault: a value out of range, an unknown control, a start without minutes,
    // an unsupported picture format, two limits that exclude each other, a directory that does not
    // exist, an unknown option. Note that --day 8 is refused although --set SpinEdit1=8 is
    // accepted.
    const std::vector<std::vector<std::string>> cases = {
        {"--dir", d, "--until", "25:00:00"},   {"--dir", d, "--day", "8"},
        {"--dir", d, "--set", "Nothing=1"},    {"--dir", d, "--start", "8"},
        {"--dir", d, "--screenshot", "a.gif"}, {"--dir", d, "--ticks", "5", "--until", "08:00:00"},
        {"--dir", (dir / "missing").string()}, {"--frobnicate"},
    };
    for (const auto& args : cases) {
        testing::internal::CaptureStderr();
        EXPECT_EQ(RunSim(args), kExitBadArguments) << args.back();
        // The text is not examined, but the capture must be ended: GoogleTest allows only one
        // capture of standard error at a time, and the next round starts a new one.
        testing::internal::GetCapturedStderr();
    }
}

TEST(Runner, TicksLimitTheRun) {
    test::TempDir dir;
    test::WriteFixtureArea(dir.path());
    const auto dump = (dir / "state.json").string();
    // No start time is given and none is needed: the clock is measured from kRunStartClock,
    // whatever the time of day.
    ASSERT_EQ(
        RunSim({"--dir", dir.path().string(), "--no-data-check", "--ticks", "250", "--dump", dump}),
        kExitOk);
    // 250 ticks are 2.5 real seconds: 25 tenths at speed 1.
    EXPECT_NEAR(ReadJson(dump)["run"]["SimClock"].get<int>(), kRunStartClock + 25, 1);
}

}  // namespace
}  // namespace kelvor

namespace kelvor {
namespace {

TEST(Runner, DumpsTheTrackModelAndTakesScreenshots) {
    test::TempDir dir;
    test::WriteFixtureArea(dir.path());
    const auto dump = (dir / "state.json").string();
    const auto png = (dir / "shot.png").string();
    ASSERT_EQ(RunSim({"--dir", dir.path().string(), "--no-data-check", "--ticks", "100", "--dump",
                      dump, "--screenshot", png}),
              kExitOk);
    const auto state = ReadJson(dump);
    EXPECT_TRUE(state["track"]["loaded"].get<bool>());
    EXPECT_FALSE(state["track"]["Signal"].empty());
    // Elements carry their own index counted from 1, while the JSON array counts from 0.
    EXPECT_EQ(state["track"]["Signal"][0]["index"], 1);
    const std::string image = test::ReadFile(png);
    // A PNG file opens with a signature of 8 bytes, so a real picture is longer than that. The
    // check also keeps substr below within the text, as it throws when its start lies beyond the
    // end.
    ASSERT_GT(image.size(), 8u);
    // The letters start at position 1 because the first byte of the signature is 0x89.
    EXPECT_EQ(image.substr(1, 3), "PNG");
}

TEST(Runner, ADamagedTopologyGivesStatusThreeWithTheReason) {
    test::TempDir dir;
    test::WriteFile(dir / "topo04.dat", "1001,100\n");
    testing::internal::CaptureStderr();
    // With the data check switched off, it is the reading of the topology itself that has to find
    // the damage and give the reason.
    EXPECT_EQ(RunSim({"--dir", dir.path().string(), "--no-data-check", "--ticks", "10"}),
              kExitDataNotLoaded);
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("topo04.dat"), std::string::npos) << err;
    EXPECT_FALSE(test::ReadFile(dir / "denik.txt").empty()) << "the reason is in the diary";
}

}  // namespace
}  // namespace kelvor

namespace kelvor {
namespace {

// Tests that need the real area work on a copy, because they add files to it, change bytes or
// delete files, and the run writes its diary there too.
void CopyDeliveredArea(const std::filesystem::path& to) {
    test::CopyDataFiles(std::filesystem::path(KELVOR_SOURCE_DATA_DIR) / "04", to);
}

TEST(Runner, TheDeliveredAreaPassesTheDataCheckAndAChangedByteStopsIt) {
    test::TempDir good;
    CopyDeliveredArea(good.path());
    // No --no-data-check here: the delivered files have to pass the real check.
    EXPECT_EQ(RunSim({"--dir", good.path().string(), "--ticks", "10"}), kExitOk);

    test::TempDir bad;
    CopyDeliveredArea(bad.path());
    std::string topo = test::ReadFile(bad / "topo04.dat");
    // The byte at position 100 is changed next, so the file must reach that far. The change is 2
    // because the check value is half of a sum: adding 2 always raises it by 1, while adding 1
    // could be lost in the rounding.
    ASSERT_GT(topo.size(), 100u);
    topo[100] = static_cast<char>(topo[100] + 2);  // halving the sum must not hide the change
    test::WriteFile(bad / "topo04.dat", topo);
    testing::internal::CaptureStderr();
    EXPECT_EQ(RunSim({"--dir", bad.path().string(), "--ticks", "10"}), kExitDataNotLoaded);
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("PROGRAM NELZE SPUSTIT"), std::string::npos) << err;
}

}  // namespace
}  // namespace kelvor

namespace kelvor {
namespace {

// A train route selected by its clicks is set, and the release command cancels it again.
TEST(Runner, SetsARouteFromClicksAndReleasesIt) {
    test::TempDir dir;
    CopyDeliveredArea(dir.path());
    // A starting situation of its own (empty) keeps the due trains off the tracks: the
    // route runs at whatever time of day the test does.
    test::WriteFile(dir / "situ04.txt", "");
    // A route is selected by a click on its starting signal and then one on its target track. The
    // waits give the interlocking time to set the route before the first dump and to cancel it
    // before the second.
    test::WriteFile(dir / "route.txt",
                    "wait 20\n"
                    "click left 97 166\n"   // signal AS of Kamenná Lhota
                    "click left 200 140\n"  // station track 2
                    "wait 300\n"
                    "dump " +
                        (dir / "set.json").string() +
                        "\n"
                        "release 1002\n"
                        "wait 900\n"
                        "dump " +
                        (dir / "released.json").string() + "\n");
    // CheckBox6=0 keeps the narrow 800-pixel screen. The click positions are for that layout; the
    // wide one moves elements, and the clicks would miss them.
    ASSERT_EQ(RunSim({"--dir", dir.path().string(), "--seed", "1", "--set", "CheckBox6=0",
                      "--script", (dir / "route.txt").string()}),
              kExitOk);
    // Plain auto copies the value. A reference would point into the parsed document, which is a
    // temporary and is gone after this line.
    const auto set = ReadJson(dir / "set.json")["interlocking"]["routeTables"]["V"];
    ASSERT_EQ(set.size(), 1u);
    // The codes of a route end with its target, here the station track 2 that was clicked.
    EXPECT_EQ(set[0]["codes"].back(), 5002);
    EXPECT_TRUE(ReadJson(dir / "released.json")["interlocking"]["routeTables"]["V"].empty());

    testing::internal::CaptureStderr();
    // A new run starts without the route of the first one, so signal 1002 has nothing to release.
    // The command is well formed and fails only while it is played, yet the status is the one for
    // bad arguments.
    test::WriteFile(dir / "again.txt", "wait 20\nrelease 1002\n");
    EXPECT_EQ(RunSim({"--dir", dir.path().string(), "--script", (dir / "again.txt").string()}),
              kExitBadArguments);
    EXPECT_NE(testing::internal::GetCapturedStderr().find("has no route"), std::string::npos);
}

}  // namespace
}  // namespace kelvor

namespace kelvor {
namespace {

struct ProcessResult {
    bool finished = false;  // false: it was still running at the deadline and was killed
    int status = -1;        // the exit status, when it finished
    std::string err;        // what it wrote to standard error
};

// Runs kelvor-sim as a process of its own and kills it at the deadline, so that a run
// that hangs fails its test in seconds instead of holding the whole test run.
ProcessResult RunSimProcess(const std::vector<std::string>& args,
                            std::chrono::milliseconds limit = std::chrono::seconds(15)) {
    // A directory apart from the one the run works in, so that the error file does not mix with
    // its data. It is removed on return, hence the text is read into the result first.
    test::TempDir out;
    const std::string errFile = (out / "stderr.txt").string();
    std::vector<std::string> all = {KELVOR_SIM_EXE};
    all.insert(all.end(), args.begin(), args.end());
    // These pointers lead into the strings of the vector above, which must not grow or change any
    // more until the process has been started.
    std::vector<char*> argv;
    for (std::string& a : all)
        argv.push_back(a.data());
    // posix_spawn takes no count of arguments; the null pointer marks the end of the list.
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // These actions are carried out in the child before the program starts. Standard error goes to
    // a file and not to a pipe, because a full pipe would block the child while the loop below
    // only polls for its end.
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0644);
    pid_t pid = 0;
    // The result is the error number itself, and errno is not used. When it is not zero, there is
    // no child to wait for.
    const int spawned = posix_spawn(&pid, KELVOR_SIM_EXE, &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ProcessResult result;
    if (spawned != 0) {
        // ASSERT macros return without a value and cannot be used in a function that returns a
        // result, so the failure is recorded here and the function returns by hand.
        ADD_FAILURE() << "cannot start " << KELVOR_SIM_EXE;
        return result;
    }
    const auto deadline = std::chrono::steady_clock::now() + limit;
    int status = 0;
    // With WNOHANG the call returns 0 at once while the child still runs, and its pid once it has
    // ended and its status has been collected.
    while (waitpid(pid, &status, WNOHANG) != pid) {
        if (std::chrono::steady_clock::now() >= deadline) {
            // SIGKILL cannot be caught or ignored, so the blocking wait after it is short. That
            // wait is still needed: it removes the dead child from the process table and ensures
            // that nothing more is written to the error file before it is read.
            kill(pid, SIGKILL);
            waitpid(pid, &status, 0);
            result.err = test::ReadFile(errFile);
            return result;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    result.finished = true;
    // A child ended by a signal, such as a crash, has no exit status. It gets -1, which no case
    // expects, although finished is true.
    result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    result.err = test::ReadFile(errFile);
    return result;
}

// A failure of the runner ends the program wherever it waits; before, a failure on the
// start panel left the wait for Start spinning for ever.
TEST(RunnerProcess, AFailureEndsTheRunWhereverItWaits) {
    struct Case {
        const char* what;
        std::string script;              // empty: no script
        std::vector<std::string> extra;  // more arguments
        int status;
        std::string says;
    };
    // These scripts and settings get through the argument parser; what becomes of them shows only
    // once the program runs. The statuses are written as plain numbers, so the table also fixes
    // the values that a shell would see.
    const std::vector<Case> cases = {
        {"a button of the running panel on the start panel",
         "press Storno\n",
         {},
         2,
         "no button 'Storno' can be pressed now"},
        {"a disabled button of the start panel",
         "press Pauza\nwait 10\n",
         {},
         2,
         "no button 'Pauza'"},
        {"a combo box item that the panel does not list",
         "",
         {"--set", "ComboBox1=3", "--ticks", "10"},
         2,
         "ComboBox1 has no items now"},
        {"a failure in the running simulation",
         "wait 20\nrelease 1001\nwait 600\n",
         {},
         2,
         "signal 1001 has no route to release"},
        {"the end pressed on the start panel", "press Ukončení programu\n", {}, 0, ""},
    };
    for (const Case& c : cases) {
        test::TempDir dir;
        test::WriteFixtureArea(dir.path());
        std::vector<std::string> args = {"--dir", dir.path().string(), "--no-data-check"};
        if (!c.script.empty()) {
            test::WriteFile(dir / "play.txt", c.script);
            args.insert(args.end(), {"--script", (dir / "play.txt").string()});
        }
        args.insert(args.end(), c.extra.begin(), c.extra.end());
        const ProcessResult r = RunSimProcess(args, std::chrono::seconds(10));
        // An ASSERT leaves the test at the first run that hangs, so the remaining cases do not
        // each use up their ten seconds as well.
        ASSERT_TRUE(r.finished) << c.what << ": still running at the deadline";
        EXPECT_EQ(r.status, c.status) << c.what << "\n" << r.err;
        EXPECT_NE(r.err.find(c.says), std::string::npos) << c.what << "\n" << r.err;
        // Unlike a refusal before the start, which leaves no diary at all, these runs had begun
        // and must write their closing entry even when they fail.
        EXPECT_NE(test::ReadFile(dir / "denik.txt").find("KONEC PROGRAMU"), std::string::npos)
            << c.what << ": the run is closed as any other";
    }
}

}  // namespace
}  // namespace kelvor

namespace kelvor {
namespace {

TEST(Runner, AScriptThatCannotBeReadIsNamed) {
    test::TempDir dir;
    test::WriteFixtureArea(dir.path());
    std::filesystem::create_directory(dir / "scripts");
    // The directory is not just a second missing file: on Linux a directory can be opened for
    // reading and fails only when it is read, so both steps have to be checked.
    for (const std::filesystem::path& script : {dir / "scripts", dir / "missing.txt"}) {
        testing::internal::CaptureStderr();
        EXPECT_EQ(
            RunSim({"--dir", dir.path().string(), "--no-data-check", "--script", script.string()}),
            kExitBadArguments)
            << script;
        const std::string err = testing::internal::GetCapturedStderr();
        EXPECT_NE(err.find("cannot read the script " + script.string()), std::string::npos) << err;
    }
    EXPECT_FALSE(std::filesystem::exists(dir / "denik.txt")) << "no run starts";
}

TEST(Runner, ASettingIsAControlOfThePanelWithinItsRange) {
    struct Case {
        std::string set;
        std::string says;  // empty: accepted
    };
    // The messages tell apart four faults: a number out of range, a value that is no number, a
    // control that exists but is no setting, and a name that no control has. The ranges belong to
    // the single control, as SpinEdit2 and SpinEdit7 show.
    const Case cases[] = {
        {"SpinEdit2=3", ""},
        {"SpinEdit2=1", ""},
        {"SpinEdit1=8", ""},  // the spin edit wraps 8 to Monday itself
        {"CheckBox3=1", ""},
        {"ComboBox4=2", ""},
        {"ComboBox6=-1", ""},
        {"SpinEdit2=4294967298", "SpinEdit2 takes 1..3"},  // no wrap to 2 through an int
        {"SpinEdit2=4", "SpinEdit2 takes 1..3"},
        {"SpinEdit2=0", "SpinEdit2 takes 1..3"},
        {"SpinEdit7=-1", "SpinEdit7 takes 1..5"},
        {"CheckBox3=2", "CheckBox3 takes 0..1"},
        {"ComboBox2=3", "ComboBox2 takes 0..2"},
        {"SpinEdit3=x", "SpinEdit3 takes a number 0..8"},
        {"SpinEdit3=", "SpinEdit3 takes a number 0..8"},
        {"LabelSpeed=1", "'LabelSpeed' is not a setting"},
        {"Button4=1", "'Button4' is not a setting"},
        {"Edit1=1", "'Edit1' is not a setting"},
        {"Nothing=1", "there is no control 'Nothing'"},
        {"SpinEdit2", "--set takes NAME=VALUE"},
    };
    for (const Case& c : cases) {
        RunnerOptions options;
        std::string error;
        // Parsing alone decides these cases, so no area and no --dir are needed. Options and error
        // are new for each case, and nothing is carried over from the one before.
        const bool ok = ParseRunnerArguments({"--set", c.set}, options, error);
        if (c.says.empty()) {
            EXPECT_TRUE(ok) << c.set << ": " << error;
            continue;
        }
        EXPECT_FALSE(ok) << c.set;
        EXPECT_NE(error.find(c.says), std::string::npos) << c.set << ": " << error;
    }
    // What a refused name is told instead.
    RunnerOptions options;
    std::string error;
    ASSERT_FALSE(ParseRunnerArguments({"--set", "LabelSpeed=1"}, options, error));
    // The list goes from ComboBox4 to ComboBox6: ComboBox5 is not offered as a setting.
    EXPECT_NE(error.find("SpinEdit1..7, CheckBox1..12, ComboBox1..4, ComboBox6"), std::string::npos)
        << error;
}

// The outputs are checked before the run, not after minutes of it.
TEST(Runner, OutputsThatCannotBeWrittenStopBeforeTheRun) {
    test::TempDir dir;
    test::WriteFixtureArea(dir.path());
    // The directory has a name ending in .json, so it passes the check of the extension and has to
    // be refused for being a directory.
    std::filesystem::create_directory(dir / "taken.json");
    const std::string d = dir.path().string();
    const std::string missing = (dir / "no" / "such").string();
    // Writes the script and returns its path. It is called while the table below is built, so all
    // the scripts exist before the first run.
    const auto script = [&](const std::string& name, const std::string& text) {
        test::WriteFile(dir / name, text);
        return (dir / name).string();
    };
    struct Case {
        std::vector<std::string> args;
        std::string says;
    };
    const std::vector<Case> cases = {
        {{"--dump", missing + "/state.json"}, "the directory " + missing + " does not exist"},
        {{"--dump", (dir / "taken.json").string()}, "it is a directory"},
        {{"--dump", (dir / "state.txt").string()}, "--dump takes a .json file"},
        {{"--screenshot", missing + "/shot.png"}, "the directory " + missing + " does not exist"},
        {{"--screenshot", (dir / "shot.gif").string()}, "--screenshot takes a .png or .bmp file"},
        {{"--script", script("shot.txt", "wait 10\nshot x.gif\n")},
         "shot.txt:2: shot takes a .png or .bmp file"},
        {{"--script", script("dump.txt", "dump x.txt\n")}, "dump.txt:1: dump takes a .json file"},
        {{"--script", script("far.txt", "wait 10\n\ndump " + missing + "/a.json\n")},
         "far.txt:3: cannot write " + missing + "/a.json: the directory"},
    };
    for (const Case& c : cases) {
        // Every case would be a valid short run if its output or script were accepted, so the
        // refusal can only come from the arguments added next.
        std::vector<std::string> args = {"--dir", d, "--no-data-check", "--ticks", "10"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        testing::internal::CaptureStderr();
        EXPECT_EQ(RunSim(args), kExitBadArguments) << c.says;
        const std::string err = testing::internal::GetCapturedStderr();
        EXPECT_NE(err.find(c.says), std::string::npos) << err;
        // All cases share one directory, so a run that did start would leave a diary that fails
        // this check for the later cases too.
        EXPECT_FALSE(std::filesystem::exists(dir / "denik.txt")) << c.says << ": no run starts";
    }
}

TEST(Runner, AnUnwritableDirectoryIsRefusedBeforeTheRun) {
    // Permission bits do not stop the superuser, so the run would succeed and the test would fail
    // for no reason of the program's.
    if (geteuid() == 0) GTEST_SKIP() << "the superuser writes everywhere";
    test::TempDir dir;
    test::WriteFixtureArea(dir.path());
    const std::filesystem::path locked = dir / "locked";
    std::filesystem::create_directory(locked);
    std::filesystem::permissions(
        locked, std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
    testing::internal::CaptureStderr();
    EXPECT_EQ(RunSim({"--dir", dir.path().string(), "--no-data-check", "--ticks", "10", "--dump",
                      (locked / "state.json").string()}),
              kExitBadArguments);
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("the directory " + locked.string() + " is not writable"), std::string::npos)
        << err;
    // Gives the owner full access again before the temporary directory is cleaned up. The checks
    // above are EXPECTs, which do not leave the test, so this line is reached even when they fail.
    std::filesystem::permissions(locked, std::filesystem::perms::owner_all);
}

TEST(Runner, AnEmptyOrGarbageTopologyIsADataError) {
    // A file without a single usable record must not pass as an area with nothing in it: the
    // loader demands at least one station.
    for (const std::string& contents : {std::string(), std::string("hello, world\r\nzzz\r\n")}) {
        test::TempDir dir;
        test::WriteFile(dir / "topo04.dat", contents);
        testing::internal::CaptureStderr();
        EXPECT_EQ(RunSim({"--dir", dir.path().string(), "--no-data-check", "--ticks", "10"}),
                  kExitDataNotLoaded)
            << contents;
        const std::string err = testing::internal::GetCapturedStderr();
        EXPECT_NE(err.find("Chyba v souboru topo04.dat: soubor neobsahuje žádnou stanici"),
                  std::string::npos)
            << err;
    }
}

// The data check tells which file it refused and why; the check display is unchanged.
// What the check says of an issued file of area 04 whose check value grew by `more`.
std::string Expected(DataFile file, std::uint32_t more) {
    // The numbers come from the program's own table, so they are not repeated here. With more = 1
    // and a value of N the text reads "N+1, má být N)". Should the table have no entry, 0 is used
    // and the comparison with the message fails.
    const std::uint32_t value = ExpectedCheckValue("04", file).value_or(0);
    return std::to_string(value + more) + ", má být " + std::to_string(value) + ")";
}

TEST(Runner, TheDataCheckNamesEachRefusedFile) {
    struct Case {
        const char* what;
        std::string file;
        bool remove;
        int status;
        std::string says;
    };
    // Only the topology is indispensable: without it the run is refused, while a changed wide
    // layout is reported and the run goes on. Upper and lower case in the expected names matter,
    // as the messages are compared exactly.
    const Case cases[] = {
        {"a changed topology", "topo04.dat", false, kExitDataNotLoaded,
         "topo04.dat: soubor je poškozen nebo změněn (kontrolní součet " +
             Expected(DataFile::Topology, 1)},
        {"a missing topology", "topo04.dat", true, kExitDataNotLoaded, "TOPO04.DAT: soubor chybí"},
        {"a changed wide layout: the run goes on narrow", "SO960_04.DAT", false, kExitOk,
         "SO960_04.DAT: soubor je poškozen nebo změněn (kontrolní součet " +
             Expected(DataFile::WideLayout, 1)},
    };
    for (const Case& c : cases) {
        test::TempDir dir;
        CopyDeliveredArea(dir.path());
        if (c.remove) {
            std::filesystem::remove(dir / c.file);
        } else {
            std::string text = test::ReadFile(dir / c.file);
            ASSERT_GT(text.size(), 100u);
            text[100] = static_cast<char>(text[100] + 2);  // the check value grows by one
            test::WriteFile(dir / c.file, text);
        }
        testing::internal::CaptureStderr();
        EXPECT_EQ(RunSim({"--dir", dir.path().string(), "--ticks", "10"}), c.status) << c.what;
        const std::string err = testing::internal::GetCapturedStderr();
        EXPECT_NE(err.find(c.says), std::string::npos) << c.what << "\n" << err;
        // Compares two truth values, so it checks both directions: the headline must appear when
        // the run is refused and must be absent when it goes on.
        EXPECT_EQ(err.find("PROGRAM NELZE SPUSTIT") != std::string::npos,
                  c.status == kExitDataNotLoaded)
            << c.what << "\n"
            << err;
    }
}

// Speeds 1, 2 and 3 give one, two and three simulated seconds a real second, in the time
// of day as in the clock that the timers read.
TEST(Runner, TheTimeOfDayKeepsPaceWithTheClockAtEverySpeed) {
    // 6000 ticks are 60 real seconds. At speed 2 they give 120 simulated seconds, and with the one
    // counted at once the time is 08:02:01.
    for (const auto& [speed, time] :
         {std::pair{1, "08:01:01"}, std::pair{2, "08:02:01"}, std::pair{3, "08:03:01"}}) {
        test::TempDir dir;
        test::WriteFixtureArea(dir.path());
        const auto dump = (dir / "state.json").string();
        ASSERT_EQ(RunSim({"--dir", dir.path().string(), "--no-data-check", "--seed", "1", "--start",
                          "08:00", "--set", "SpinEdit2=" + std::to_string(speed), "--ticks", "6000",
                          "--dump", dump}),
                  kExitOk);
        const auto run = ReadJson(dump)["run"];
        // 6000 ticks are a real minute; the first second is counted at once.
        EXPECT_EQ(run["TimeText"], time) << "speed " << speed;
        // The clock runs in tenths: 600, 1200 or 1800 of them according to the speed. The
        // tolerance grows with the speed too, so that at speed 3 the clock may be off by 3.
        EXPECT_NEAR(run["SimClock"].get<int>(), kRunStartClock + speed * 600, speed) << speed;
    }
}

// A damaged coordinate line of the wide layout leaves the whole layout out: the run starts
// narrow on the positions of the 800-pixel screen, none moved by the relocations.
TEST(Runner, ADamagedWideLayoutLeavesEveryPositionUnmoved) {
    test::TempDir narrow;
    CopyDeliveredArea(narrow.path());
    // This run has the wide layout switched off, so its dump holds the positions that the damaged
    // run must show as well.
    const auto reference = (narrow / "state.json").string();
    ASSERT_EQ(RunSim({"--dir", narrow.path().string(), "--set", "CheckBox6=0", "--ticks", "10",
                      "--dump", reference}),
              kExitOk);

    test::TempDir damaged;
    CopyDeliveredArea(damaged.path());
    std::string plain;
    // The flag gives the direction: false turns the file into plain lines, true scrambles them
    // again. The call returns something that tests as true when it fails, hence ASSERT_FALSE.
    ASSERT_FALSE(TransformScrambledLines(test::ReadFile(damaged / "SO960_04.DAT"), false, plain));
    // The bad line is added at the very end, after all the good ones. A loader that moved elements
    // as it read would have moved them by then, and the comparison below would show it.
    plain += "/1999,1,1\r\n";  // a signal index beyond the area's
    std::string scrambled;
    ASSERT_FALSE(TransformScrambledLines(plain, true, scrambled));
    test::WriteFile(damaged / "SO960_04.DAT", scrambled);
    const auto state = (damaged / "state.json").string();
    // The changed file would not pass the data check, which is therefore switched off so that the
    // layout's own reader meets the bad line. CheckBox6 is not set, so it is the damage that leads
    // to the narrow screen.
    ASSERT_EQ(RunSim({"--dir", damaged.path().string(), "--no-data-check", "--ticks", "10",
                      "--dump", state}),
              kExitOk);

    const auto expected = ReadJson(reference);
    const auto got = ReadJson(state);
    EXPECT_EQ(got["driver"]["screenWidth"], 800);
    for (const char* kind : {"Signal", "ShuntSignal", "TrackSection", "StationTrack", "LineTrack",
                             "Station", "TextLabel", "DiagramLine"}) {
        // Equal sizes are required before the loop, which uses the same index for both lists.
        ASSERT_EQ(got["track"][kind].size(), expected["track"][kind].size()) << kind;
        for (std::size_t i = 0; i < got["track"][kind].size(); ++i) {
            const auto& a = got["track"][kind][i];
            const auto& b = expected["track"][kind][i];
            // The kinds differ in which coordinates they have, so only those present in the
            // reference are compared.
            for (const char* field : {"x", "y", "x1", "y1", "x2", "y2"}) {
                if (b.contains(field)) {
                    EXPECT_EQ(a[field], b[field]) << kind << " " << i + 1 << " " << field;
                }
            }
        }
    }
    EXPECT_NE(test::ReadFile(damaged / "denik.txt").find("SO960_04.DAT"), std::string::npos)
        << "the reason is in the diary";
}

}  // namespace
}  // namespace kelvor
