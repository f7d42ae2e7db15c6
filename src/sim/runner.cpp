/*
 * Turns command line arguments into one complete run of the simulator and an exit status.
 * RunSimulator reads the script and checks the output files first, then builds the platform, the
 * Sim and a RunnerSession and enters MainDriver. From there control comes back through the
 * platform's callbacks: OnPump sets up the start panel, plays script commands and looks at each
 * new tick, and OnTextWindow plays those meant for an open text window. Both share the script
 * position next_. AfterEnd has to run before the exit status is chosen, because it can still mark
 * the run as failed.
 */
#include "sim/runner.h"

#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <chrono>
#include <fstream>
#include <iostream>
#include <sstream>
#include <system_error>

#include "base/service_code.h"
#include "base/sim.h"
#include "base/text.h"
#include "display/display_state.h"
#include "display/fonts.h"
#include "display/surface.h"
#include "interlocking/release_timers.h"
#include "records/situation.h"
#include "shell/driver.h"
#include "shell/dump.h"
#include "shell/keys.h"
#include "shell/main_window.h"
#include "shell/program_dir.h"
#include "shell/settings_panel.h"
#include "sim/auto/auto_dispatcher.h"
#include "sim/auto/day_report.h"
#include "sim/auto/invariants.h"
#include "sim/headless_platform.h"
#include "sim/screenshot.h"
#include "sim/script.h"
#include "traffic/neighbour_stations.h"
#include "traffic/start_of_traffic.h"
#include "windows/train_graph.h"
#include "windows/train_graph_draw.h"

namespace kelvor {

namespace {

// Where the state that broke a rule goes when no --dump names a file.
constexpr const char* kCheckDump = "kelvor-sim-check.json";

// True only when the whole text is one decimal number that fits: an empty text, "+5", " 5" and
// "12x" all fail. A minus sign is accepted, so callers check the range themselves. After a failure
// value may still have changed, since "12x" stores 12 before the end check fails.
bool ToNumber(const std::string& s, long long& value) {
    const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), value);
    return ec == std::errc() && end == s.data() + s.size();
}

bool StartsWith(std::string_view s, std::string_view prefix) {
    return s.substr(0, prefix.size()) == prefix;
}

// The panel's controls that hold a setting: spin edits, check boxes and combo boxes with
// more than one value to choose. Labels, buttons, the edit box and the never-filled
// platform box are not settings.
const PanelControl* SettableControl(const SettingsPanel& panel, std::string_view name) {
    const bool kind = StartsWith(name, "SpinEdit") || StartsWith(name, "CheckBox") ||
                      StartsWith(name, "ComboBox");
    const PanelControl* c = panel.Find(name);
    // A control whose minimum equals its maximum offers no choice and counts as no setting. An
    // unknown name gives the same null, so ParseSetting asks Find again to tell the two apart.
    return kind && c != nullptr && c->min < c->max ? c : nullptr;
}

// "SpinEdit1..7, CheckBox1..12, ComboBox1..4, ComboBox6": the settable controls, kind by
// kind, runs of numbers joined.
std::string SettableControlNames(const SettingsPanel& panel) {
    std::string names;
    for (const std::string_view kind : {"SpinEdit", "CheckBox", "ComboBox"}) {
        std::vector<int> numbers;
        for (const auto& entry : panel.controls) {
            const std::string& name = entry.first;
            long long n = 0;
            if (StartsWith(name, kind) && SettableControl(panel, name) != nullptr &&
                ToNumber(name.substr(kind.size()), n)) {
                numbers.push_back(static_cast<int>(n));
            }
        }
        // The joining below compares neighbours, so the numbers must ascend as numbers; in text
        // order 10 would stand before 2 and split the run.
        std::sort(numbers.begin(), numbers.end());
        for (std::size_t i = 0; i < numbers.size();) {
            // j walks to the last number of an unbroken run. From 1, 2, 3, 5 the first pass stops
            // at index 2 and writes SpinEdit1..3, and the second starts at index 3 and writes
            // SpinEdit5 alone.
            std::size_t j = i;
            while (j + 1 < numbers.size() && numbers[j + 1] == numbers[j] + 1)
                ++j;
            names += (names.empty() ? "" : ", ") + std::string(kind) + std::to_string(numbers[i]);
            if (j > i) names += ".." + std::to_string(numbers[j]);
            i = j + 1;
        }
    }
    return names;
}

// One --set NAME=VALUE, checked against the control's kind and range.
bool ParseSetting(const std::string& text, std::pair<std::string, int>& setting,
                  std::string& error) {
    // The first equals sign divides the two, so in SpinEdit2=3=4 the value is "3=4", which
    // ToNumber refuses.
    const auto eq = text.find('=');
    if (eq == std::string::npos) {
        error = "--set takes NAME=VALUE with a settings panel control, e.g. SpinEdit2=3";
        return false;
    }
    const std::string name = text.substr(0, eq);
    // A fresh panel gives the controls and their ranges before any Sim exists. It cannot know what
    // a combo box will list during the run, so SetUpPanel checks those values once more.
    const SettingsPanel panel;
    const PanelControl* c = SettableControl(panel, name);
    if (c == nullptr) {
        error = "--set " + text + ": " +
                (panel.Find(name) == nullptr ? "there is no control '" + name + "'"
                                             : "'" + name + "' is not a setting") +
                "; the settings are " + SettableControlNames(panel);
        return false;
    }
    const std::string range = std::to_string(c->min) + ".." + std::to_string(c->max);
    long long n = 0;
    if (!ToNumber(text.substr(eq + 1), n)) {
        error = "--set " + text + ": " + name + " takes a number " + range;
        return false;
    }
    if (n < c->min || n > c->max) {
        error = "--set " + text + ": " + name + " takes " + range;
        return false;
    }
    setting = {name, static_cast<int>(n)};
    return true;
}

// Why a file could not be written where it is named, empty when it can: its directory
// must exist and take new files, and the file itself, when there, be a writable file.
// Asked before the run, so that a long run does not end in an output that fails.
std::string OutputProblem(const std::filesystem::path& file) {
    std::error_code ec;
    // A path that ends in a slash has no file name and is taken as a directory even when none
    // exists there.
    if (file.filename().empty() || std::filesystem::is_directory(file, ec)) {
        return "it is a directory";
    }
    // A bare name such as run.json has no parent path and is written in the current directory.
    const std::filesystem::path dir = file.parent_path().empty() ? "." : file.parent_path();
    if (!std::filesystem::is_directory(dir, ec)) {
        return "the directory " + dir.string() + " does not exist";
    }
    // Making a new entry in a directory takes both write and search permission.
    if (::access(dir.c_str(), W_OK | X_OK) != 0) {
        return "the directory " + dir.string() + " is not writable";
    }
    if (std::filesystem::exists(file, ec) && ::access(file.c_str(), W_OK) != 0) {
        return "the file is not writable";
    }
    return {};
}

// Every file that the options and the script will write, checked before the run.
bool OutputsWritable(const RunnerOptions& options, const Script& script) {
    bool ok = true;
    // Each problem is printed and the checks go on, so one start shows every file found
    // unwritable. Files of the script are named by script and line number.
    const auto check = [&](const std::string& where, const std::filesystem::path& file) {
        const std::string problem = OutputProblem(file);
        if (problem.empty()) return;
        std::cerr << where << ": cannot write " << file.string() << ": " << problem << "\n";
        ok = false;
    };
    if (options.dump) check("kelvor-sim: --dump", *options.dump);
    if (options.report) check("kelvor-sim: --report", *options.report);
    if (options.screenshot) check("kelvor-sim: --screenshot", *options.screenshot);
    if (options.graph) check("kelvor-sim: --graph", *options.graph);
    for (const ScriptCommand& cmd : script.commands) {
        if (cmd.op == ScriptOp::Shot || cmd.op == ScriptOp::Dump) {
            check(script.file + ":" + std::to_string(cmd.line), cmd.text);
        }
    }
    return ok;
}

// The open text window as the dispatcher sees it: caption, place, colours, font, its lines
// and the line at the top.
nlohmann::json TextWindowToJson(const TextWindow& w) {
    const auto rect = [](const WindowRect& r) {
        return nlohmann::json{{"x", r.x}, {"y", r.y}, {"width", r.width}, {"height", r.height}};
    };
    const auto colour = [](std::uint32_t c) {
        // A colour is packed as 0xRRGGBB: 0x336699 becomes [51, 102, 153].
        return nlohmann::json::array({(c >> 16) & 0xFF, (c >> 8) & 0xFF, c & 0xFF});
    };
    nlohmann::json lines = nlohmann::json::array();
    // The caption and the lines are converted from code page 1250, because the JSON library throws
    // when it has to dump text that is not valid UTF-8.
    for (const std::string& line : w.lines)
        lines.push_back(Utf8FromCp1250(line));
    return {{"caption", Utf8FromCp1250(w.caption)},
            {"frame", rect(w.frame)},
            {"text", rect(w.text)},
            {"textColour", colour(w.textColour)},
            {"background", colour(w.background)},
            {"font", w.font},
            {"fontHeight", w.fontHeight},
            {"topLine", w.topLine},
            {"lines", lines}};
}

// The whole script file; false with the reason on standard error.
bool ReadScript(const std::filesystem::path& file, Script& script) {
    std::error_code ec;
    // On Linux a directory can be opened for reading and fails only at the first read, so the test
    // of the stream below would let it pass.
    if (std::filesystem::is_directory(file, ec)) {
        std::cerr << "kelvor-sim: cannot read the script " << file.string()
                  << ": it is a directory\n";
        return false;
    }
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        std::cerr << "kelvor-sim: cannot read the script " << file.string() << "\n";
        return false;
    }
    std::ostringstream contents;
    contents << in.rdbuf();
    std::string error;
    if (!ParseScript(file.string(), contents.str(), script, error)) {
        std::cerr << error << "\n";
        return false;
    }
    return true;
}

// Follows a run on every pump of the headless platform: sets the panel up, presses Start,
// plays the script and ends the run when its limit is reached.
class RunnerSession {
  public:
    // The session keeps references to the options, the Sim and the platform, so all three must
    // outlive it. The script is moved in, and from then on script_ is the one to read, not the
    // parameter.
    RunnerSession(const RunnerOptions& options, Script script, Sim& sim, HeadlessPlatform& platform)
        : options_(options), script_(std::move(script)), sim_(sim), platform_(platform) {
        // A script that begins with press takes over the start panel: OnPump then fills in the
        // options but leaves Start to the script.
        scriptDrivesPanel_ =
            !script_.commands.empty() && script_.commands.front().op == ScriptOp::Press;
        dispatcher_.on = options_.autoDispatch;
        started_ = std::chrono::steady_clock::now();
    }

    // Each call goes as far as it can without waiting. Calls do nothing until the start panel is
    // shown, one call fills it in, and the later ones play the script, look at the tick and test
    // the limit. Returning is how the session waits, because simulated time goes on only when the
    // program has control again.
    void OnPump() {
        if (finished_ || failed_) return;
        if (!setupDone_) {
            if (!(sim_.panel.shown && sim_.panel.form == PanelForm::Start)) return;
            SetUpPanel();
            setupDone_ = true;
            if (!failed_ && !scriptDrivesPanel_) PressPanelButton(sim_, kButtonStart);
            return;
        }
        AlignClockToRestoredRun();
        // A run that continues from a record plays its script in the restored situation.
        if (options_.restore && !aligned_) return;
        PlayScript();
        // PlayScript may have opened a panel or failed, so the state is asked again before the
        // tick is looked at, and once more before the limit is tested.
        if (!failed_ && Running()) AfterTick();
        if (!finished_ && !failed_ && Running() && LimitReached()) Finish();
    }

    // A text window stops the main loop until it is closed: the script's shots and dumps
    // look at the open window; "key Escape" closes it, and any other command closes it
    // first, as the dispatcher would before going on.
    void OnTextWindow() {
        // This can run while PlayScript is still on the stack, from the key or click that opened
        // the window. Both use next_, which is why PlayScript steps past such a command before it
        // runs it. Returning closes the window, also when the script has no more commands.
        while (next_ < script_.commands.size() && !failed_) {
            const ScriptCommand& cmd = script_.commands[next_];
            // Only a plain Escape is used up here. Escape with a modifier closes the window as
            // well, but stays in the script and is played afterwards by PlayScript.
            if (cmd.op == ScriptOp::Key && cmd.a == vk::Escape && cmd.modifiers == 0) {
                ++next_;
                return;
            }
            if (cmd.op != ScriptOp::Dump && cmd.op != ScriptOp::Shot) return;
            ++next_;
            std::string error;
            if (cmd.op == ScriptOp::Shot && !WriteScreenshot(sim_.surface, cmd.text, error)) {
                Fail(cmd, error);
            } else if (cmd.op == ScriptOp::Dump && !WriteDump(cmd.text)) {
                Fail(cmd, "cannot write " + cmd.text);
            }
        }
    }

    // After the program has ended: what a run that ended by itself still owes.
    void AfterEnd() {
        // A run that ended through Finish has its files already, and after a failure they are left
        // unwritten. The report below is still owed after a failure, once the start panel has been
        // reached.
        if (!finished_ && !failed_) WriteOutputs();
        if (!reported_ && setupDone_ && !broken_) Report();
    }

    bool failed() const { return failed_; }
    bool broken() const { return broken_; }

  private:
    // The run counts as going only with FirstStart cleared and the settings panel closed; a pause
    // does not count against it.
    bool Running() const { return !sim_.run.FirstStart && !sim_.panel.shown; }

    // Applies the options in a fixed order: record, day, start time, then the --set values. As
    // these come last they win over the others: --day 3 with --set SpinEdit1=5 asks for 3 and then
    // for 5.
    void SetUpPanel() {
        if (options_.restore) {
            // The record choice of the start panel, as the user makes it; filling the box
            // finds the latest record.
            ChangePanelControl(sim_, "CheckBox9", 1);
            // '@' stands for the latest record. It is the character just before 'A', so a
            // LatestRecordLetter below 'A' is taken to mean that no record was found.
            const char letter =
                *options_.restore == '@' ? sim_.run.LatestRecordLetter : *options_.restore;
            if (letter < 'A' || !sim_.platform.FileExists(RecordFile(sim_, letter))) {
                FailRun("--restore: there is no situation record " +
                        (letter < 'A' ? std::string("in ") + (sim_.dir / "ZAZN").string()
                                      : RecordFile(sim_, letter).string()));
                return;
            }
            // The first item of the box stands for the latest record and the letters follow: '@'
            // gives 0, 'A' gives 1 and 'C' gives 3.
            ChangePanelControl(sim_, "ComboBox1", *options_.restore == '@' ? 0 : letter - 'A' + 1);
        }
        if (options_.day) ChangePanelControl(sim_, "SpinEdit1", *options_.day);
        if (options_.start) {
            ChangePanelControl(sim_, "SpinEdit4", options_.start->first);
            ChangePanelControl(sim_, "SpinEdit5", options_.start->second);
        }
        for (const auto& [name, value] : options_.sets) {
            ChangePanelControl(sim_, name, value);
            // A combo box's items are known only now: the record box lists what it finds.
            const PanelControl* c = sim_.panel.Find(name);
            // A value that the box did not take shows as a difference between what was asked for
            // and what the control now holds.
            if (StartsWith(name, "ComboBox") && c != nullptr && c->value != value) {
                const std::string items =
                    c->items.empty() ? "no items"
                                     : "the items 0.." + std::to_string(c->items.size() - 1);
                FailRun("--set " + name + "=" + std::to_string(value) + ": " + name + " has " +
                        items + " now");
                return;
            }
        }
    }

    // A restored run goes on from the pass of the clock at which its situation was saved:
    // before its first tick the virtual clock is put 10 ms after the real time the record
    // keeps, so that the restored run repeats the saved one tick for tick.
    void AlignClockToRestoredRun() {
        // Asked on every pump until it has happened once. OnPump holds the script back for as
        // long, so that no command is played before the clock is aligned.
        if (!options_.restore || aligned_ || !Running() || sim_.run.RestoreLetter != '@') return;
        aligned_ = true;
        // A run already told to stop keeps its clock, but still counts as aligned.
        if (sim_.run.StopRun) return;
        const RealTimeSnapshot& t = sim_.run.realTime;
        const LocalTime now = platform_.Now();
        // Milliseconds since midnight: 08:15:30.250 gives 29730250, and the clock is then set to
        // 29730260. The date stays that of the platform.
        const long long saved = ((t.hour * 60LL + t.minute) * 60 + t.second) * 1000 + t.millisecond;
        platform_.SetClock(now.year, now.month, now.day, now.dayOfWeek, saved + 10);
    }

    // This is the simulated time of day, not the platform's clock: 06:30:15 gives 23415.
    int SecondOfDay() const {
        return (sim_.run.Hours * 60 + sim_.run.Minutes) * 60 + sim_.run.Seconds;
    }

    // Without a time or a tick count the run ends when the last command has been played, so a run
    // with neither these nor a script ends at the first pump that gets this far. The time must
    // match to the second: a run that starts later than the --until time does not end at once.
    bool LimitReached() const {
        if (options_.untilSecondOfDay) return SecondOfDay() == *options_.untilSecondOfDay;
        if (options_.ticks) return sim_.driver.ticksRun >= *options_.ticks;
        return next_ >= script_.commands.size();
    }

    void Fail(const ScriptCommand& cmd, const std::string& reason) {
        std::cerr << script_.file << ":" << cmd.line << ": " << reason << "\n";
        EndAfterFailure();
    }

    void FailRun(const std::string& reason) {
        std::cerr << "kelvor-sim: " << reason << "\n";
        EndAfterFailure();
    }

    // A failure ends the program from whatever it waits for: the run, the start panel, a
    // pause or a dialogue all end when the application is terminating.
    void EndAfterFailure() {
        failed_ = true;
        sim_.run.StopRun = sim_.run.EndProgram = true;
        sim_.platform.Terminate();
    }

    // Plays commands from next_ until one has to wait. Unless the run has failed, a return before
    // next_ moves means that the same command is tried again at the next pump. A break means that
    // the command is done and next_ moves on at the bottom, and a continue that next_ was moved
    // before the command ran. Commands that need no time, such as three clicks in a row, are
    // therefore all played in one pump.
    void PlayScript() {
        while (next_ < script_.commands.size() && !failed_) {
            const ScriptCommand& cmd = script_.commands[next_];
            if (cmd.op == ScriptOp::Press) {
                if (!sim_.panel.shown && !sim_.panel.renumberShown) {
                    if (sim_.run.FirstStart) return;  // the panel is about to open
                    Fail(cmd, "no panel is open for 'press " + cmd.text + "'");
                    return;
                }
                // Moved on before the press, so that a text window shown by the button's handler
                // finds next_ at the following command.
                ++next_;
                if (!PressPanelButton(sim_, cmd.text)) {
                    Fail(cmd, "no button '" + cmd.text + "' can be pressed now");
                }
                return;  // one press per pump: its handler changes what comes next
            }
            if (cmd.op == ScriptOp::Type) {
                ++next_;
                if (!sim_.panel.renumberShown || !ChangePanelText(sim_, "Edit1", cmd.text)) {
                    Fail(cmd, "no renumbering panel is open for 'type " + cmd.text + "'");
                }
                continue;
            }
            // The remaining commands act on a run that is going. While a panel is open they wait,
            // and the same command is tried again at the next pump.
            if (!Running()) return;
            // The clock stands still in a pause: a wait for it would never end.
            if ((cmd.op == ScriptOp::Wait || cmd.op == ScriptOp::Until) && sim_.run.Paused) {
                Fail(cmd, "the run is paused: the clock stands still");
                return;
            }
            switch (cmd.op) {
                case ScriptOp::Wait:
                    // The target is fixed when the wait is first met and kept over the pumps: wait
                    // 600 at SimClock 4800 sets 5400, and later pumps return until the clock gets
                    // there. Without waiting_ the target would move away with the clock. Clearing
                    // it lets the next wait set its own.
                    if (!waiting_) {
                        waiting_ = true;
                        waitTarget_ = static_cast<long long>(sim_.run.SimClock) + cmd.a;
                    }
                    if (sim_.run.SimClock < waitTarget_) return;
                    waiting_ = false;
                    break;
                case ScriptOp::Until:
                    // Only the exact second ends the wait, so a time that has already passed is
                    // not taken as reached.
                    if (SecondOfDay() != cmd.a) return;
                    break;
                case ScriptOp::Click:
                    // Moved on first, because a text window opened by the click makes OnTextWindow
                    // go on from next_. The continue then keeps next_ from being moved a second
                    // time.
                    ++next_;
                    CvaklaMys(sim_, cmd.a, cmd.b, cmd.c, cmd.modifiers);
                    PaintBox1Click(sim_);
                    continue;
                case ScriptOp::Move:
                    PaintBox1MouseMove(sim_, cmd.b, cmd.c);
                    break;
                case ScriptOp::Key:
                    // The same order as for a click. With next_ still on this key, a text window
                    // that it opens would meet the key itself instead of the shots and dumps that
                    // follow, and would close before they could look at it.
                    ++next_;
                    CtiKlavesnici(sim_, cmd.a, cmd.modifiers);
                    continue;
                case ScriptOp::Release:
                    if (!ReleaseRouteAtSignal(sim_, cmd.a)) {
                        Fail(cmd, "signal " + std::to_string(cmd.a) + " has no route to release");
                        return;
                    }
                    break;
                case ScriptOp::Train:
                    // PutTrainOnLine answers 0 when it cannot place the train and gives the reason
                    // in error.
                    if (std::string error; PutTrainOnLine(sim_, cmd.text, cmd.a, error) == 0) {
                        Fail(cmd, error);
                        return;
                    }
                    break;
                case ScriptOp::Offer:
                    if (std::string error; !OfferTrainAtNeighbour(sim_, cmd.a, cmd.text, error)) {
                        Fail(cmd, error);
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
                case ScriptOp::Auto:
                    dispatcher_.on = cmd.a == 1;
                    break;
                case ScriptOp::Save:
                    if (!SaveSituation(sim_, SaveKind::Newest)) {
                        Fail(cmd, "the situation could not be saved");
                        return;
                    }
                    break;
                // Both are dealt with above the switch and never get here.
                case ScriptOp::Press:
                case ScriptOp::Type:
                    break;
            }
            ++next_;
        }
    }

    // Adds to the state of the Sim what only the session knows: the dispatcher, the text windows,
    // and the checks with the broken rule if there is one. A file that cannot be opened leaves the
    // stream failed, the writing then does nothing, and the result is false.
    bool WriteDump(const std::filesystem::path& file) {
        std::ofstream out(file, std::ios::binary | std::ios::trunc);
        nlohmann::json state = DumpState(sim_);
        AutoDispatcherToJson(sim_, dispatcher_, state["autoDispatcher"]);
        // back() is the open window, because ShowTextWindow records a window before it flags it as
        // open. With none open the entry is null.
        state["textWindow"] = platform_.textWindowOpen
                                  ? TextWindowToJson(platform_.textWindows.back())
                                  : nlohmann::json();
        state["textWindowsShown"] = platform_.textWindows.size();
        state["check"] = {{"on", options_.check}, {"ticksChecked", ticksChecked_}};
        if (violation_) {
            state["check"]["violation"] = {{"rule", violation_->rule},
                                           {"detail", violation_->detail},
                                           {"tick", sim_.driver.ticksRun},
                                           {"timeOfDay", sim_.run.TimeText}};
        }
        out << state.dump(1) << "\n";
        return static_cast<bool>(out);
    }

    // Once after every tick: the report watches the train table, the rules are checked,
    // and the automatic dispatcher takes its look at the desk.
    void AfterTick() {
        // A pump need not follow a new tick, so the count is compared; otherwise one tick could be
        // observed, checked and worked by the dispatcher twice. lastTick_ starts at 0, so nothing
        // is looked at before the first tick.
        if (sim_.driver.ticksRun == lastTick_) return;
        lastTick_ = sim_.driver.ticksRun;
        if (options_.afterTick) options_.afterTick(sim_);
        ObserveTrains(sim_, report_);
        if (options_.check) {
            ++ticksChecked_;
            // The rules are checked before the dispatcher acts, and a broken one returns at once,
            // so the dump shows the state of the tick without the dispatcher's next moves.
            if (auto v = CheckInvariants(sim_)) {
                // Stored before BreakRun, which prints it and whose WriteDump adds it to the file.
                violation_ = std::move(v);
                BreakRun();
                return;
            }
        }
        if (!sim_.run.Paused) AutoDispatchStep(sim_, dispatcher_);
        if (options_.afterDesk) options_.afterDesk(sim_);
    }

    // A broken rule ends the run at once with the tick, the time and the rule; the state
    // that broke it goes to the dump.
    void BreakRun() {
        std::cerr << "kelvor-sim: rule " << violation_->rule << " broken at tick "
                  << sim_.driver.ticksRun << ", " << sim_.run.TimeText << ": " << violation_->detail
                  << "\n";
        const std::filesystem::path file = options_.dump ? *options_.dump : kCheckDump;
        if (!WriteDump(file)) std::cerr << "kelvor-sim: cannot write " << file.string() << "\n";
        Report();
        broken_ = true;
        EndAfterFailure();
    }

    // The day report, printed and, with --report, written; once per run, while the tables
    // still hold the run's state.
    void Report() {
        // Set first, so that AfterEnd does not print a second report.
        reported_ = true;
        report_.ticks = sim_.driver.ticksRun;
        // Real seconds since the session was built. The platform's clock is virtual and would say
        // nothing about how long the run took.
        report_.wallSeconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - started_).count();
        // The penalties are read back from the diary file on disk, so lines still in the stream's
        // buffer have to go out first or the report would miss them.
        if (sim_.diary.file.is_open()) sim_.diary.file.flush();
        const nlohmann::json report =
            DayReportJson(sim_, report_, dispatcher_, PenaltiesFromDiary(sim_.File("denik.txt")));
        std::cout << DayReportText(report) << std::flush;
        if (!options_.report) return;
        std::ofstream out(*options_.report, std::ios::binary | std::ios::trunc);
        out << report.dump(1) << "\n";
        if (!out) {
            std::cerr << "kelvor-sim: cannot write " << options_.report->string() << "\n";
            failed_ = true;
        }
    }

    // Each output is tried on its own: a failure is printed and marks the run as failed, but the
    // others are still tried.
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
        if (options_.graph) {
            const TrainGraph graph = BuildTrainGraph(sim_);
            const FontFace* face = FindFace(sim_.display.fonts, kFaceSpec8);
            if (std::string error; !WriteTrainGraph(graph, face, *options_.graph, error)) {
                std::cerr << "kelvor-sim: " << error << "\n";
                failed_ = true;
            } else {
                // The report can name the chart only once it has been written, so WriteOutputs has
                // to come before Report.
                report_.graphFile = options_.graph->string();
            }
        }
    }

    void Finish() {
        // Written before the run closes, while every table still holds the run's state.
        WriteOutputs();
        Report();
        // Later pumps do nothing from here on, and AfterEnd neither writes nor reports again.
        finished_ = true;
        sim_.run.StopRun = sim_.run.EndProgram = true;
    }

    const RunnerOptions& options_;
    Script script_;
    Sim& sim_;
    // The runner's platform: the text windows it shows, and the clock a restored run
    // goes on from.
    HeadlessPlatform& platform_;
    bool scriptDrivesPanel_ = false;
    bool setupDone_ = false;
    bool finished_ = false;
    bool failed_ = false;
    std::size_t next_ = 0;
    bool waiting_ = false;
    // The SimClock value that ends the current wait; it has a meaning only while waiting_ is set.
    long long waitTarget_ = 0;
    bool aligned_ = false;
    AutoDispatcher dispatcher_;
    DayReport report_;
    std::uint64_t lastTick_ = 0;
    std::uint64_t ticksChecked_ = 0;
    std::optional<Violation> violation_;
    bool broken_ = false;
    bool reported_ = false;
    std::chrono::steady_clock::time_point started_;
};

}  // namespace

// Nothing ties this text to the parsers: a new option in ParseRunnerArguments or a changed default
// has to be written here as well. It is a raw string, so line breaks and spaces are printed as
// they stand, and a closing bracket followed directly by a double quote would end it early.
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
  --day 1..7           day of the week in the settings panel (1 = Monday; default:
                       that of the date)
  --date YYYY-MM-DD    the computer's date during the run: the season of the sky
                       colour and the date in screenshot names (default 2026-01-05)
  --start HH:MM        start time in the settings panel
  --set NAME=VALUE     a settings panel control by its name, within the control's
                       range, e.g. SpinEdit2=3, CheckBox3=1, ComboBox2=1 (repeatable)
  --restore LETTER     continue from the situation record of the letter (A..Z,
                       e.g. ZAZN/ZAZ_04A.338, or latest for the newest one),
                       chosen in the start panel as the user does; the virtual
                       clock goes on from the moment the record was saved, so
                       the run repeats the saved one
  --script FILE        commands to play during the run (see below)
  --until HH:MM:SS     end the run when the simulated time of day reaches this
  --ticks N            end the run after N simulation ticks
  --dump FILE.json     write the run state as JSON when the run ends
  --screenshot FILE    write the surface as .png or .bmp when the run ends
  --graph FILE         write the chart of the day (planned and actual paths of
                       the trains) as .svg or .png when the run ends; the day
                       report names it (the directories of these files, and of
                       the script's shot and dump files, are checked before the
                       run)
  --auto               the automatic dispatcher works the desk with the mouse and
                       the keys: routes for trains at signals, consent to (or
                       refusal of) neighbour offers, F8 for a light engine at
                       the end of its trip, a trip (ČÍS.) for a standing
                       locomotive that keeps trains waiting, shunting routes
                       that bring a banking engine behind its train, Alt+F8
                       where the banker is uncoupled
  --check              check the rules of the state after every tick; a broken
                       rule ends the run with status 4 and writes the dump (to
                       --dump FILE, else kelvor-sim-check.json)
  --report FILE.json   write the day report as JSON (it is always printed)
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
  key NAME [shift] [ctrl] [alt] [button]
                                      F1..F12, Escape, Space, Up, Down, Left, Right,
                                      0..9, KP0..KP9, KP+, KP-, A..Z, with the
                                      modifiers held (button: a mouse button)
  press CAPTION                       a panel button by its caption
  type TEXT                           type TEXT into the renumbering panel's
                                      number box
  release CODE                        cancel the route of signal CODE (1xxx, 2xxx)
                                      with its release delay
  train NUMBER AT CODE                put the timetable's train NUMBER with its head
                                      in the free line block CODE (3xxx), running
  offer STATION NUMBER                hand the timetable's train NUMBER to the
                                      neighbour station STATION (1, 2, ...), which
                                      queues it and offers it for consent
  shot FILE                           screenshot (.png or .bmp)
  dump FILE                           JSON dump (.json)
  auto on|off                         the automatic dispatcher takes or leaves
                                      the desk
While a text window (a station's train list, the help) is shown, the main loop
stands: shot and dump run with the window open, key Escape closes it, and any
other command closes it first.

At the end of a run the day report is printed: trains placed, released, gone
and waiting (with the reason), timetable and extra trains handed over and
entered, delay gained, penalties by cause, the score, the ticks and the wall
time.

Exit status: 0 success, 2 bad arguments or script, 3 the data (or the
situation record of --restore) could not be loaded, 4 a rule of the state was
broken (--check).
)";
}

// Expects exactly YYYY-MM-DD and a day that exists: 2024-02-29 passes, while 2026-02-29 has the
// right shape but fails at ok(). The date is written only on success.
bool ParseRunnerDate(const std::string& text, RunnerDate& date) {
    if (text.size() != 10 || text[4] != '-' || text[7] != '-') return false;
    long long y = 0, m = 0, d = 0;
    if (!ToNumber(text.substr(0, 4), y) || !ToNumber(text.substr(5, 2), m) ||
        !ToNumber(text.substr(8, 2), d)) {
        return false;
    }
    const std::chrono::year_month_day ymd{std::chrono::year(static_cast<int>(y)),
                                          std::chrono::month(static_cast<unsigned>(m)),
                                          std::chrono::day(static_cast<unsigned>(d))};
    // The year is tested on its own, because the calendar type also takes year 0 and negative
    // years.
    if (y < 1 || !ymd.ok()) return false;
    date = {static_cast<int>(y), static_cast<int>(m), static_cast<int>(d)};
    return true;
}

// Gives 1 for Monday to 7 for Sunday: 2026-01-05 gives 1. The date must exist, as ParseRunnerDate
// makes sure for a date from the command line.
int DayOfWeekOf(const RunnerDate& date) {
    const std::chrono::year_month_day ymd{std::chrono::year(date.year),
                                          std::chrono::month(static_cast<unsigned>(date.month)),
                                          std::chrono::day(static_cast<unsigned>(date.day))};
    return static_cast<int>(std::chrono::weekday(std::chrono::sys_days(ymd)).iso_encoding());
}

// Fills the options from left to right and stops at the first error with its text in error,
// leaving in place what was read so far. A repeated option replaces its earlier value, except
// --set, which collects. It must print nothing itself: main and RunnerMain both parse the same
// arguments, so a message would appear twice.
bool ParseRunnerArguments(const std::vector<std::string>& args, RunnerOptions& options,
                          std::string& error) {
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        const auto value = [&](std::string& out) {
            if (i + 1 >= args.size()) {
                error = a + " needs a value";
                return false;
            }
            // Takes the following argument whatever it looks like and moves i past it, so that the
            // loop does not read it as an option.
            out = args[++i];
            return true;
        };
        std::string v;
        long long n = 0;
        if (a == "--help" || a == "-h") {
            // Parsing goes on after --help, so a wrong argument behind it is still an error.
            options.help = true;
        } else if (a == "--no-data-check") {
            options.noDataCheck = true;
        } else if (a == "--auto") {
            options.autoDispatch = true;
        } else if (a == "--check") {
            options.check = true;
        } else if (a == "--report") {
            if (!value(v)) return false;
            if (!DumpFormatKnown(v)) {
                error = "--report takes a .json file";
                return false;
            }
            options.report = v;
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
            // The name becomes part of file names such as topo04.dat, so path separators and dots
            // are kept out.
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
        } else if (a == "--date") {
            if (!value(v)) return false;
            RunnerDate date;
            if (!ParseRunnerDate(v, date)) {
                error = "--date takes a day of the calendar as YYYY-MM-DD";
                return false;
            }
            options.date = date;
        } else if (a == "--start") {
            if (!value(v)) return false;
            // The length is tested so that only HH:MM gets its seconds added. 06:30 becomes
            // 06:30:00, which is 23400 seconds, and these are split again into 23400 / 3600 = 6
            // and 390 % 60 = 30.
            const int s = v.size() == 5 ? ParseTimeOfDay(v + ":00") : -1;
            if (s < 0) {
                error = "--start takes HH:MM";
                return false;
            }
            options.start = std::pair{s / 3600, s / 60 % 60};
        } else if (a == "--set") {
            if (!value(v)) return false;
            std::pair<std::string, int> setting;
            if (!ParseSetting(v, setting, error)) return false;
            options.sets.push_back(std::move(setting));
        } else if (a == "--restore") {
            if (!value(v)) return false;
            if (v == "latest") {
                // SetUpPanel turns this '@' into the newest record; no letter from A to Z can
                // clash with it.
                options.restore = '@';
            } else if (v.size() == 1 && v[0] >= 'A' && v[0] <= 'Z') {
                options.restore = v[0];
            } else {
                error = "--restore takes a record letter A..Z or latest";
                return false;
            }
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
            if (!DumpFormatKnown(v)) {
                error = "--dump takes a .json file";
                return false;
            }
            options.dump = v;
        } else if (a == "--screenshot") {
            if (!value(v)) return false;
            if (!ScreenshotFormatKnown(v)) {
                error = "--screenshot takes a .png or .bmp file";
                return false;
            }
            options.screenshot = v;
        } else if (a == "--graph") {
            if (!value(v)) return false;
            if (!TrainGraphFormatKnown(v)) {
                error = "--graph takes a .svg or .png file";
                return false;
            }
            options.graph = v;
        } else {
            error = "unknown argument '" + a + "'";
            return false;
        }
    }
    // LimitReached looks at the time first and would ignore the tick count if both were given.
    if (options.untilSecondOfDay && options.ticks) {
        error = "--until and --ticks exclude each other";
        return false;
    }
    return true;
}

int RunSimulator(const RunnerOptions& options) {
    Script script;
    if (options.script && !ReadScript(*options.script, script)) return kExitBadArguments;
    if (!OutputsWritable(options, script)) return kExitBadArguments;
    const ProgramDirectory where = ResolveProgramDirectory(options.dir, options.area);
    if (!where.error.empty()) {
        std::cerr << "kelvor-sim: " << where.error << "\n";
        // A directory named with --dir is the caller's own argument, so trouble with it counts as
        // a bad argument; with the default search it counts as data that could not be loaded.
        return options.dir ? kExitBadArguments : kExitDataNotLoaded;
    }

    HeadlessPlatform platform;
    // A fixed morning, so that a run repeats whatever the real clock says.
    const RunnerDate date = options.date.value_or(RunnerDate{});
    platform.SetClock(date.year, date.month, date.day, DayOfWeekOf(date), 8LL * 3600 * 1000);
    Sim sim(platform, where.dir, options.area);
    if (options.seed) {
        sim.driver.fixedSeed = true;
        sim.driver.seed = *options.seed;
    }
    sim.driver.skipDataCheck = options.noDataCheck;
    if (options.serviceArgument) sim.driver.serviceArgument = *options.serviceArgument;
    sim.driver.serviceAccessCode = ServiceAccessCode(options.serviceAccessCode);

    // Declared after the platform and the Sim, so it is destroyed before them and its references
    // stay valid. The local script must not be read after the move.
    RunnerSession session(options, std::move(script), sim, platform);
    // The callbacks must be in place before MainDriver is entered, because the session gets to the
    // panel, the script and the ticks only through them.
    platform.onPump = [&session] { session.OnPump(); };
    platform.onTextWindow = [&session] { session.OnTextWindow(); };
    platform.onPointerMoved = [&sim](int x, int y) { PaintBox1MouseMove(sim, x, y); };
    MainDriver(sim);
    // This may write the files and the report and set failed_ while doing so, which is why it
    // comes before the exit status is worked out.
    session.AfterEnd();

    // Message boxes were only recorded during the run, so they reach the user here, after it has
    // ended.
    for (const auto& box : platform.messageBoxes) {
        std::cerr << Utf8FromCp1250(box.caption) << ": " << Utf8FromCp1250(box.text) << "\n";
    }
    // Which files the data check refused: the surface says only "CHYBA !" beside each.
    for (const std::string& refused : sim.driver.dataCheckFailures)
        std::cerr << "kelvor-sim: " << Utf8FromCp1250(refused) << "\n";
    // The order of these tests decides which status wins: data that did not load comes before a
    // broken rule, and a broken rule before an ordinary failure. BreakRun sets both broken_ and
    // failed_, so with the last two swapped status 4 would never be given.
    if (!sim.driver.DataOk) {
        std::cerr << Utf8FromCp1250("PROGRAM NELZE SPUSTIT"_w) << "\n";
        return kExitDataNotLoaded;
    }
    if (sim.driver.loadFailed) return kExitDataNotLoaded;
    if (session.broken()) return kExitInvariantBroken;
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
