/*
 * Turns the text of a script into a list of commands, line by line. Each line loses its line
 * ending and comment, is split into words, and is then checked by the branch its first word
 * selects, which fills one ScriptCommand. Numbers, key names, times and file endings are all
 * checked here, so a mistake is reported with file and line at parsing. The first bad line ends
 * the parse; the time and dump-ending checks can also be called on their own.
 */
#include "sim/script.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <sstream>

#include "shell/keys.h"
#include "shell/main_window.h"
#include "sim/screenshot.h"

namespace kelvor {

namespace {

bool ToInt(const std::string& s, int& value) {
    // The whole string must be the number: "12x" stops early and fails, as do an empty string, a
    // leading plus or space, and a value too big for int. A minus sign is accepted, so callers
    // that need a range check it themselves.
    const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), value);
    return ec == std::errc() && end == s.data() + s.size();
}

// Adds its bit to those already set, so repeated calls build up a combination; an unknown word
// leaves modifiers unchanged.
bool ParseModifier(const std::string& word, int& modifiers) {
    if (word == "shift")
        modifiers |= kShift;
    else if (word == "alt")
        modifiers |= kAlt;
    else if (word == "ctrl")
        modifiers |= kCtrl;
    else
        return false;
    return true;
}

}  // namespace

bool DumpFormatKnown(const std::filesystem::path& file) {
    std::string ext = file.extension().string();
    std::transform(ext.begin(), ext.end(), ext.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return ext == ".json";
}

int ParseTimeOfDay(const std::string& text) {
    // The exact length and the colons come first, which keeps the fixed substr positions below
    // within the text.
    if (text.size() != 8 || text[2] != ':' || text[5] != ':') return -1;
    int h = 0, m = 0, s = 0;
    if (!ToInt(text.substr(0, 2), h) || !ToInt(text.substr(3, 2), m) ||
        !ToInt(text.substr(6, 2), s)) {
        return -1;
    }
    // The lower bounds matter because a two-character field such as "-5" parses as a number.
    if (h > 23 || m > 59 || s > 59 || h < 0 || m < 0 || s < 0) return -1;
    // Seconds since midnight: "06:30:15" gives (6 * 60 + 30) * 60 + 15 = 23415. Midnight is 0, so
    // only a negative result means failure.
    return (h * 60 + m) * 60 + s;
}

bool ParseScript(const std::string& fileName, const std::string& contents, Script& script,
                 std::string& error) {
    script.file = fileName;
    // A Script can be reused, as old commands are dropped. After a failure it holds the commands
    // from before the bad line.
    script.commands.clear();
    std::istringstream in(contents);
    std::string raw;
    int lineNumber = 0;
    while (std::getline(in, raw)) {
        ++lineNumber;
        // Files with CRLF endings leave a '\r' here. The word split would skip it, but the caption
        // of press is cut from raw and trimmed only of spaces and tabs.
        if (!raw.empty() && raw.back() == '\r') raw.pop_back();
        // The cut comes before any splitting, so a '#' can't be part of a caption, a typed word or
        // a file name.
        if (const auto hash = raw.find('#'); hash != std::string::npos) raw.resize(hash);
        std::istringstream words(raw);
        std::vector<std::string> w;
        for (std::string word; words >> word;)
            w.push_back(word);
        // Blank and comment-only lines make no command but have been counted, so reported line
        // numbers match the file.
        if (w.empty()) continue;

        const auto fail = [&](const std::string& reason) {
            error = fileName + ":" + std::to_string(lineNumber) + ": " + reason;
            return false;
        };
        ScriptCommand cmd;
        cmd.line = lineNumber;
        const std::string& op = w[0];
        if (op == "wait") {
            // Zero is a valid wait. This branch doesn't set op, so it relies on the default in
            // ScriptCommand.
            if (w.size() != 2 || !ToInt(w[1], cmd.a) || cmd.a < 0)
                return fail("wait takes clock units");
        } else if (op == "until") {
            cmd.op = ScriptOp::Until;
            if (w.size() != 2 || (cmd.a = ParseTimeOfDay(w[1])) < 0)
                return fail("until takes HH:MM:SS");
        } else if (op == "click") {
            cmd.op = ScriptOp::Click;
            if (w.size() < 4 || w.size() > 5)
                return fail("click takes left|right|middle X Y [shift|ctrl|alt]");
            if (w[1] == "left")
                cmd.a = kButtonLeft;
            else if (w[1] == "right")
                cmd.a = kButtonRight;
            else if (w[1] == "middle")
                cmd.a = kButtonMiddle;
            else
                return fail("unknown mouse button '" + w[1] + "'");
            if (!ToInt(w[2], cmd.b) || !ToInt(w[3], cmd.c)) return fail("click takes numbers X Y");
            if (w.size() == 5 && !ParseModifier(w[4], cmd.modifiers))
                return fail("unknown modifier '" + w[4] + "'");
        } else if (op == "move") {
            cmd.op = ScriptOp::Move;
            if (w.size() != 3 || !ToInt(w[1], cmd.b) || !ToInt(w[2], cmd.c))
                return fail("move takes X Y");
        } else if (op == "key") {
            cmd.op = ScriptOp::Key;
            if (w.size() < 2 || w.size() > 5)
                return fail("key takes NAME [shift] [ctrl] [alt] [button]");
            const auto code = VirtualKeyByName(w[1]);
            if (!code) return fail("unknown key '" + w[1] + "'");
            cmd.a = *code;
            // Several modifiers may be held together (they make no command, as on the desk).
            for (std::size_t i = 2; i < w.size(); ++i) {
                // A word that adds no new bit was already given, so comparing before and after
                // finds "shift shift" without a separate list.
                const int before = cmd.modifiers;
                if (w[i] == "button") {
                    cmd.modifiers |= kMouseButtonHeld;
                } else if (!ParseModifier(w[i], cmd.modifiers)) {
                    return fail("unknown modifier '" + w[i] + "'");
                }
                if (cmd.modifiers == before) return fail("modifier '" + w[i] + "' given twice");
            }
        } else if (op == "press") {
            cmd.op = ScriptOp::Press;
            // A caption may contain spaces, so it is taken from the raw line instead of the words.
            // The first word is the command, so the first match of "press" is the command itself,
            // and 5 is its length.
            const auto start = raw.find("press") + 5;
            cmd.text = raw.substr(start);
            // With only blanks left, the search returns npos and this clears the text; the next
            // line's npos + 1 then wraps to 0, which is harmless on an empty string.
            cmd.text.erase(0, cmd.text.find_first_not_of(" \t"));
            cmd.text.erase(cmd.text.find_last_not_of(" \t") + 1);
            if (cmd.text.empty()) return fail("press takes a button caption");
        } else if (op == "type") {
            cmd.op = ScriptOp::Type;
            if (w.size() != 2) return fail("type takes one word of text");
            cmd.text = w[1];
        } else if (op == "release") {
            cmd.op = ScriptOp::Release;
            // Integer division keeps the thousands digit: 1000 to 2999 pass, while 999 gives 0 and
            // 3000 gives 3.
            if (w.size() != 2 || !ToInt(w[1], cmd.a) || (cmd.a / 1000 != 1 && cmd.a / 1000 != 2)) {
                return fail("release takes a signal's object code (1xxx or 2xxx)");
            }
        } else if (op == "train") {
            cmd.op = ScriptOp::Train;
            // "AT" must be in capitals. The train number stays text of at most five characters,
            // and needn't be digits.
            if (w.size() != 4 || w[2] != "AT" || !ToInt(w[3], cmd.a) || cmd.a / 1000 != 3 ||
                w[1].size() > 5) {
                return fail("train takes NUMBER AT CODE (a line block, 3xxx)");
            }
            cmd.text = w[1];
        } else if (op == "offer") {
            cmd.op = ScriptOp::Offer;
            if (w.size() != 3 || !ToInt(w[1], cmd.a) || cmd.a < 1 || w[2].size() > 5)
                return fail("offer takes STATION NUMBER (a neighbour station 1, 2, ...)");
            cmd.text = w[2];
        } else if (op == "auto") {
            cmd.op = ScriptOp::Auto;
            if (w.size() != 2 || (w[1] != "on" && w[1] != "off"))
                return fail("auto takes on or off");
            cmd.a = w[1] == "on" ? 1 : 0;
        } else if (op == "save") {
            cmd.op = ScriptOp::Save;
            if (w.size() != 1) return fail("save takes nothing after it");
        } else if (op == "shot" || op == "dump") {
            cmd.op = op == "shot" ? ScriptOp::Shot : ScriptOp::Dump;
            if (w.size() != 2) return fail(op + " takes a file name");
            cmd.text = w[1];
            // Checked while parsing, so a wrong ending is reported before the command is ever
            // carried out.
            if (cmd.op == ScriptOp::Shot && !ScreenshotFormatKnown(cmd.text))
                return fail("shot takes a .png or .bmp file");
            if (cmd.op == ScriptOp::Dump && !DumpFormatKnown(cmd.text))
                return fail("dump takes a .json file");
        } else {
            return fail("unknown command '" + op + "'");
        }
        // Reached only by a line that passed all its checks, so the list keeps script order.
        script.commands.push_back(cmd);
    }
    return true;
}

}  // namespace kelvor
