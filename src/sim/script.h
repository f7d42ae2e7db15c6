// The runner's scripts: one command a line, '#' starts a comment.
//
//   wait UNITS                      clock units of SimClock
//   until HH:MM:SS                  simulated time of day
//   click left|right|middle X Y [shift|ctrl|alt]
//   move X Y
//   key NAME [shift] [ctrl] [alt] [button]
//                                   F1..F12, Escape, Space, Up, Down, 0..9, KP0..KP9, KP+,
//                                   KP-; with the modifiers held (button: a mouse button)
//   press CAPTION                   a button of the settings or renumbering panel
//   type TEXT                       TEXT typed into the renumbering panel's number box
//   release CODE                    cancels the route of a signal (object code 1xxx/2xxx)
//                                   with its release delay, as its menu item RC does
//   train NUMBER AT CODE            the timetable's train NUMBER with its head in the free
//                                   line block CODE (3xxx), running
//   offer STATION NUMBER            the timetable's train NUMBER handed to neighbour station
//                                   STATION (1, 2, ...) as the traffic does: it queues the
//                                   train and offers it
//   shot FILE                       a screenshot (.png or .bmp)
//   dump FILE                       the JSON dump (.json)
//   auto on|off                     the automatic dispatcher takes or leaves the desk
//   save                            the situation saved as a user record, as the end of a
//                                   run saves it
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace kelvor {

enum class ScriptOp {
    Wait,
    Until,
    Click,
    Move,
    Key,
    Press,
    Type,
    Release,
    Train,
    Offer,
    Shot,
    Dump,
    Auto,
    Save
};

struct ScriptCommand {
    ScriptOp op = ScriptOp::Wait;
    int line = 0;
    int a = 0;  // wait: units; until: seconds of the day; click: button; key: code;
                // release: signal code; train: block code; offer: station;
                // auto: 1 on, 0 off
    int b = 0;  // x or y
    int c = 0;  // y
    int modifiers = 0;
    std::string text;  // press: caption (UTF-8); type: the text; shot, dump: file; train,
                       // offer: its number
};

struct Script {
    std::string file;
    std::vector<ScriptCommand> commands;
};

// Parses a script; false with "FILE:LINE: reason" in error for the first bad line.
bool ParseScript(const std::string& fileName, const std::string& contents, Script& script,
                 std::string& error);

// Whether a dump may be written to the file: its name ends in ".json".
bool DumpFormatKnown(const std::filesystem::path& file);

// "HH:MM:SS" as seconds of the day, or -1.
int ParseTimeOfDay(const std::string& text);

}  // namespace kelvor
