#include "windows/text_windows.h"

#include <algorithm>
#include <fstream>
#include <vector>

#include "base/sim.h"
#include "base/text.h"
#include "display/element_menus.h"
#include "display/surface.h"
#include "layout/track_model.h"
#include "platform/platform.h"
#include "traffic/time_arithmetic.h"

namespace kelvor {

namespace {

// The window of both: a text box at (8, 8) of 505 x 345 in a client area of 516 x 358, a
// black background and "Courier" 13 pixels high.
TextWindow DesignedWindow() {
    TextWindow w;
    w.frame = {0, 0, 516, 358};
    w.text = {8, 8, 505, 345};
    w.background = 0x000000;
    w.font = "Courier";
    w.fontHeight = 13;
    return w;
}

constexpr std::uint32_t kListTextColour = 0xB0BFB0;  // RGB (176, 191, 176)
constexpr std::uint32_t kHelpTextColour = 0x30D0F0;  // RGB (48, 208, 240)

// The lines of a text file without their line ends; nothing when it cannot be read.
std::vector<std::string> ReadLines(const std::filesystem::path& file, bool& read) {
    std::vector<std::string> lines;
    std::ifstream in(file, std::ios::binary);
    read = static_cast<bool>(in);
    std::string line;
    while (read && std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines.push_back(line);
    }
    return lines;
}

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

}  // namespace

int StationListTopLine(std::span<const std::string> lines, std::string_view hhmm) {
    if (std::string(hhmm) <= "0200") return 0;
    const std::string from = AddMinutes(hhmm, -20);
    for (std::size_t i = 1; i < lines.size(); ++i) {
        const std::string& line = lines[i];
        // Characters 20 to 24, counted from 1: " 9:40" or "10:05".
        if (line.size() < 24 || !IsDigit(line[20])) continue;
        const std::string time = {line[19] == ' ' ? '0' : line[19], line[20], line[22], line[23]};
        if (time >= from) return static_cast<int>(i);
    }
    return 0;
}

void ShowStationList(Sim& sim, char letter) {
    bool read = false;
    std::vector<std::string> lines = ReadLines(sim.File(StationListFile(sim, letter)), read);
    if (!read) return;
    TextWindow w = DesignedWindow();
    const int width = sim.surface.width;
    const int height = sim.surface.height;
    w.frame = {0, 0, width, height};
    w.text = {0, 0, width - 8, height};
    w.textColour = kListTextColour;
    w.topLine = StationListTopLine(lines, sim.run.TimeHHMM);
    w.lines = std::move(lines);
    const Station* s = sim.track.FindStation(letter);
    const std::string name =
        s == nullptr ? std::string() : Trim(s->Text(Station::Field::ShortName));
    w.caption = std::string("KELVOR  Seznam vlaků "_w) + name;
    sim.platform.ShowTextWindow(w);
}

void ShowHelp(Sim& sim) {
    TextWindow w = DesignedWindow();
    w.frame = {sim.surface.width / 2 - 262, 100, 524, 385};
    w.textColour = kHelpTextColour;
    w.lines.push_back(" ");
    // The array has room for more lines than the layout gave: only the lines read count.
    const int count =
        std::min<int>(sim.track.Count('H'), static_cast<int>(sim.track.helpLines.Count()));
    for (int i = 1; i <= count; ++i)
        w.lines.push_back(sim.track.helpLines[i].Text(HelpLine::Field::Text));
    w.caption = std::string("KELVOR  Nápověda"_w);
    sim.platform.ShowTextWindow(w);
}

}  // namespace kelvor
