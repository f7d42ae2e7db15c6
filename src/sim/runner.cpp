#include "sim/runner.h"

#include <charconv>
#include <fstream>
#include <iostream>
#include <sstream>

#include "base/service_code.h"
#include "base/sim.h"
#include "base/text.h"
#include "display/surface.h"
#include "interlocking/release_timers.h"
#include "shell/driver.h"
#include "shell/dump.h"
#include "shell/main_window.h"
#include "shell/program_dir.h"
#include "shell/settings_panel.h"
#include "sim/headless_platform.h"
#include "sim/screenshot.h"
#include "sim/script.h"

namespace kelvor {

namespace {

bool ToNumber(const std::string& s, long long& value) {
    const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), value);
    return ec == std::errc() && end == s.data() + s.size();
}

// Follows a run on every pump of the headless platform: sets the panel up, presses Start,
// plays the script and ends the run when its limit is reached.
class RunnerSession {
  public:
    RunnerSession(const RunnerOptions& options, Script script, Sim& sim)
        : options_(options), script_(std::move(script)), sim_(sim) {
        scriptDrivesPanel_ =
            !script_.commands.empty() && script_.commands.front().op == ScriptOp::Press;
    }

    void OnPump() {
        if (finished_ || failed_) return;
        if (!setupDone_) {
            if (!(sim_.panel.shown && sim_.panel.form == PanelForm::Start)) return;
            SetUpPanel();
            setupDone_ = true;
            if (!scriptDrivesPanel_) PressPanelButton(sim_, kButtonStart);
            return;
        }
        PlayScript();
        if (!finished_ && !failed_ && Running() && LimitReached()) Finish();
    }

    // After the program has ended: what a run that ended by itself still owes.
    void AfterEnd() {
        if (!finished_ && !failed_) WriteOutputs();
    }

    bool failed() const { return failed_; }

  private:
    bool Running() const { return !sim_.run.FirstStart && !sim_.panel.shown; }

    void SetUpPanel() {
        if (options_.day) ChangePanelControl(sim_, "SpinEdit1", *options_.day);
        if (options_.start) {
            ChangePanelControl(sim_, "SpinEdit4", options_.start->first);
            ChangePanelControl(sim_, "SpinEdit5", options_.start->second);
        }
        for (const auto& [name, value] : options_.sets)
            ChangePanelControl(sim_, name, value);
    }

    int SecondOfDay() const {
        return (sim_.run.Hours * 60 + sim_.run.Minutes) * 60 + sim_.run.Seconds;
    }

    bool LimitReached() const {
        if (options_.untilSecondOfDay) return SecondOfDay() == *options_.untilSecondOfDay;
        if (options_.ticks) return sim_.driver.ticksRun >= *options_.ticks;
        return next_ >= script_.commands.size();
    }

    void Fail(const ScriptCommand& cmd, const std::string& reason) {
        std::cerr << script_.file << ":" << cmd.line << ": " << reason << "\n";
        failed_ = true;
        sim_.run.StopRun = sim_.run.EndProgram = true;
    }

    void PlayScript() {
        while (next_ < script_.commands.size() && !failed_) {
            const ScriptCommand& cmd = script_.commands[next_];
            if (cmd.op == ScriptOp::Press) {
                if (!sim_.panel.shown && !sim_.panel.renumberShown) {
                    if (sim_.run.FirstStart) return;  // the panel is about to open
                    Fail(cmd, "no panel is open for 'press " + cmd.text + "'");
                    return;
                }
                ++next_;
                if (!PressPanelButton(sim_, cmd.text)) {
                    Fail(cmd, "no button '" + cmd.text + "' can be pressed now");
                }
                return;  // one press per pump: its handler changes what comes next
            }
            if (!Running()) return;
            switch (cmd.op) {
                case ScriptOp::Wait:
                    if (!waiting_) {
                        waiting_ = true;
                        waitTarget_ = static_cast<long long>(sim_.run.SimClock) + cmd.a;
                    }
                    if (sim_.run.SimClock < waitTarget_) return;
                    waiting_ = false;
                    break;
                case ScriptOp::Until:
                    if (SecondOfDay() != cmd.a) return;
                    break;
                case ScriptOp::Click:
                    ++next_;
                    CvaklaMys(sim_, cmd.a, cmd.b, cmd.c, cmd.modifiers);
                    PaintBox1Click(sim_);
                    continue;
                case ScriptOp::Move:
                    PaintBox1MouseMove(sim_, cmd.b, cmd.c);
                    break;
                case ScriptOp::Key:
                    ++next_;
                    CtiKlavesnici(sim_, cmd.a, cmd.modifiers);
                    continue;
                case ScriptOp::Release:
                    if (!ReleaseRouteAtSignal(sim_, cmd.a)) {
                        Fail(cmd, "signal " + std::to_string(cmd.a) + " has no route to release");
                        return;
                    }
                    break;
                case ScriptOp::Shot:
                    if (std::string error; !WriteScreenshot(sim_.surface, cmd.text, error)) {
                        Fail(cmd, error);
                        return;
                    }
                    break;
                case ScriptOp::Dump:
                    if (!WriteDump(cmd.text)) {
                        Fail(cmd, "cannot write " + cmd.text);
                        return;
                    }
                    break;
                case ScriptOp::Press:
                    break;
            }
            ++next_;
        }
    }

    bool WriteDump(const std::filesystem::path& file) {
        std::ofstream out(file, std::ios::binary | std::ios::trunc);
        out << DumpState(sim_).dump(1) << "\n";
        return static_cast<bool>(out);
    }

    void WriteOutputs() {
        if (options_.dump && !WriteDump(*options_.dump)) {
            std::cerr << "kelvor-sim: cannot write " << options_.dump->string() << "\n";
            failed_ = true;
        }
        if (options_.screenshot) {
            if (std::string error; !WriteScreenshot(sim_.surface, *options_.screenshot, error)) {
                std::cerr << "kelvor-sim: " << error << "\n";
                failed_ = true;
            }
        }
    }

    void Finish() {
        // Written before the run closes, while every table still holds the run's state.
        WriteOutputs();
        finished_ = true;
        sim_.run.StopRun = sim_.run.EndProgram = true;
    }

    const RunnerOptions& options_;
    Script script_;
    Sim& sim_;
    bool scriptDrivesPanel_ = false;
    bool setupDone_ = false;
    bool finished_ = false;
    bool failed_ = false;
    std::size_t next_ = 0;
    bool waiting_ = false;
    long long waitTarget_ = 0;
};

}  // namespace

std::string RunnerUsage() {
    return R"(Usage: kelvor-sim --dir DIR [options]

Runs the Kelvor simulator without a window, with a virtual clock that advances in
steps of 10 ms, exactly as the program's main loop sees the real clock.

Options:
  --dir DIR            program directory holding the area's data files (default:
                       the current directory when it holds topoAREA.dat, else the
                       per-user directory prepared from the installed data set)
  --area NAME          area name (default 04)
  --seed N             seed of the random generator (default: from the clock)
  --day 1..7           day of the week in the settings panel (1 = Monday)
  --start HH:MM        start time in the settings panel
  --set NAME=VALUE     a settings panel control by its name, e.g. SpinEdit2=3,
                       CheckBox3=1, ComboBox2=1 (repeatable)
  --script FILE        commands to play during the run (see below)
  --until HH:MM:SS     end the run when the simulated time of day reaches this
  --ticks N            end the run after N simulation ticks
  --dump FILE.json     write the run state as JSON when the run ends
  --screenshot FILE    write the surface as .png or .bmp when the run ends
  --no-data-check      skip the check of the data files at start (fixture areas)
  --service CODE       open the data check's service mode with this code (what
                       kelvor takes as its first argument)
  --service-code CODE  the access code of the service mode (default: the
                       environment variable KELVOR_SERVICE_CODE, else 8153)
  --help               this text

Without --until or --ticks the run ends when the script has been played.
Before the run the panel's controls are set from --day, --start and --set, and
"Start / Pokračování" is pressed, unless the script's first command is press.

Script commands, one a line, '#' starts a comment:
  wait UNITS                          SimClock units (600 = one simulated minute)
  until HH:MM:SS                      simulated time of day
  click left|right|middle X Y [shift|ctrl|alt]
  move X Y
  key NAME [shift|ctrl|alt]           F1..F12, Escape, Space, Up, Down, Left, Right,
                                      0..9, KP0..KP9, KP+, KP-, A..Z
  press CAPTION                       a panel button by its caption
  release CODE                        cancel the route of signal CODE (1xxx, 2xxx)
                                      with its release delay
  shot FILE                           screenshot (.png or .bmp)
  dump FILE                           JSON dump

Exit status: 0 success, 2 bad arguments or script, 3 the data could not be loaded.
)";
}

bool ParseRunnerArguments(const std::vector<std::string>& args, RunnerOptions& options,
                          std::string& error) {
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        const auto value = [&](std::string& out) {
            if (i + 1 >= args.size()) {
                error = a + " needs a value";
                return false;
            }
            out = args[++i];
            return true;
        };
        std::string v;
        long long n = 0;
        if (a == "--help" || a == "-h") {
            options.help = true;
        } else if (a == "--no-data-check") {
            options.noDataCheck = true;
        } else if (a == "--service") {
            if (!value(v)) return false;
            options.serviceArgument = v;
        } else if (a == "--service-code") {
            if (!value(v)) return false;
            options.serviceAccessCode = v;
        } else if (a == "--dir") {
            if (!value(v)) return false;
            options.dir = v;
        } else if (a == "--area") {
            if (!value(v)) return false;
            if (v.empty() || v.find_first_of("/\\.") != std::string::npos) {
                error = "--area takes a plain area name such as 04";
                return false;
            }
            options.area = v;
        } else if (a == "--seed") {
            if (!value(v)) return false;
            if (!ToNumber(v, n) || n < 0 || n > 4294967295LL) {
                error = "--seed takes a number from 0 to 4294967295";
                return false;
            }
            options.seed = static_cast<std::uint32_t>(n);
        } else if (a == "--day") {
            if (!value(v)) return false;
            if (!ToNumber(v, n) || n < 1 || n > 7) {
                error = "--day takes 1..7";
                return false;
            }
            options.day = static_cast<int>(n);
        } else if (a == "--start") {
            if (!value(v)) return false;
            const int s = v.size() == 5 ? ParseTimeOfDay(v + ":00") : -1;
            if (s < 0) {
                error = "--start takes HH:MM";
                return false;
            }
            options.start = std::pair{s / 3600, s / 60 % 60};
        } else if (a == "--set") {
            if (!value(v)) return false;
            const auto eq = v.find('=');
            if (eq == std::string::npos || !ToNumber(v.substr(eq + 1), n) ||
                SettingsPanel().Find(v.substr(0, eq)) == nullptr) {
                error = "--set takes NAME=VALUE with a settings panel control, e.g. SpinEdit2=3";
                return false;
            }
            options.sets.emplace_back(v.substr(0, eq), static_cast<int>(n));
        } else if (a == "--script") {
            if (!value(v)) return false;
            options.script = v;
        } else if (a == "--until") {
            if (!value(v)) return false;
            const int s = ParseTimeOfDay(v);
            if (s < 0) {
                error = "--until takes HH:MM:SS";
                return false;
            }
            options.untilSecondOfDay = s;
        } else if (a == "--ticks") {
            if (!value(v)) return false;
            if (!ToNumber(v, n) || n < 1) {
                error = "--ticks takes a positive number";
                return false;
            }
            options.ticks = static_cast<std::uint64_t>(n);
        } else if (a == "--dump") {
            if (!value(v)) return false;
            options.dump = v;
        } else if (a == "--screenshot") {
            if (!value(v)) return false;
            if (!ScreenshotFormatKnown(v)) {
                error = "--screenshot takes a .png or .bmp file";
                return false;
            }
            options.screenshot = v;
        } else {
            error = "unknown argument '" + a + "'";
            return false;
        }
    }
    if (options.untilSecondOfDay && options.ticks) {
        error = "--until and --ticks exclude each other";
        return false;
    }
    return true;
}

int RunSimulator(const RunnerOptions& options) {
    Script script;
    if (options.script) {
        std::ifstream in(*options.script, std::ios::binary);
        if (!in) {
            std::cerr << "kelvor-sim: cannot read the script " << options.script->string() << "\n";
            return kExitBadArguments;
        }
        std::ostringstream contents;
        contents << in.rdbuf();
        std::string error;
        if (!ParseScript(options.script->string(), contents.str(), script, error)) {
            std::cerr << error << "\n";
            return kExitBadArguments;
        }
    }
    const ProgramDirectory where = ResolveProgramDirectory(options.dir, options.area);
    if (!where.error.empty()) {
        std::cerr << "kelvor-sim: " << where.error << "\n";
        return options.dir ? kExitBadArguments : kExitDataNotLoaded;
    }

    HeadlessPlatform platform;
    // A fixed Monday morning, so that a run repeats whatever the real clock says.
    platform.SetClock(2026, 1, 5, 1, 8LL * 3600 * 1000);
    Sim sim(platform, where.dir, options.area);
    if (options.seed) {
        sim.driver.fixedSeed = true;
        sim.driver.seed = *options.seed;
    }
    sim.driver.skipDataCheck = options.noDataCheck;
    if (options.serviceArgument) sim.driver.serviceArgument = *options.serviceArgument;
    sim.driver.serviceAccessCode = ServiceAccessCode(options.serviceAccessCode);

    RunnerSession session(options, std::move(script), sim);
    platform.onPump = [&session] { session.OnPump(); };
    MainDriver(sim);
    session.AfterEnd();

    for (const auto& box : platform.messageBoxes) {
        std::cerr << Utf8FromCp1250(box.caption) << ": " << Utf8FromCp1250(box.text) << "\n";
    }
    if (!sim.driver.DataOk) {
        std::cerr << Utf8FromCp1250("PROGRAM NELZE SPUSTIT"_w) << "\n";
        return kExitDataNotLoaded;
    }
    if (sim.driver.loadFailed) return kExitDataNotLoaded;
    if (session.failed()) return kExitBadArguments;
    return kExitOk;
}

int RunnerMain(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    RunnerOptions options;
    std::string error;
    if (!ParseRunnerArguments(args, options, error)) {
        std::cerr << "kelvor-sim: " << error << "\n"
                  << "Try 'kelvor-sim --help'.\n";
        return kExitBadArguments;
    }
    if (options.help) {
        std::cout << RunnerUsage();
        return kExitOk;
    }
    return RunSimulator(options);
}

}  // namespace kelvor
