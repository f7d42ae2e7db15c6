/*
 * Lists the trains next due to enter and paints them on the info panel. DrawEnteringTrains clears
 * its area, asks EnteringTrainItems for as many texts as EnteringTrainCapacity allows and fills
 * the columns from top to bottom. The list is built anew from the timetable index and file on each
 * call, and nothing is kept between calls.
 */
#include "traffic/entering_trains.h"

#include <algorithm>
#include <string>

#include "base/sim.h"
#include "base/text.h"
#include "display/fonts.h"
#include "display/surface.h"
#include "layout/track_model.h"
#include "traffic/timetable.h"
#include "traffic/timetable_text.h"

namespace kelvor {

namespace {

constexpr int kRowsPerColumn = 5;
constexpr int kColumnWidth = 134;

// "0805" becomes " 8.05" and "1210" becomes "12.10"; a text too short for a time gives five
// blanks, so the width stays the same.
std::string TimeShown(std::string_view hhmm) {
    if (hhmm.size() < 4) return "     ";
    std::string hours(hhmm.substr(0, 2));
    if (hours[0] == '0') hours[0] = ' ';
    return hours + "." + std::string(hhmm.substr(2, 2));
}

}  // namespace

std::vector<std::string> EnteringTrainItems(const Sim& sim, int capacity) {
    std::vector<std::string> items;
    const Timetable& tt = sim.timetable;
    const auto count = static_cast<int>(tt.index.size());
    if (count == 0 || !tt.file.IsOpen()) return items;
    // The early return for an empty index keeps the upper bound from falling below zero. A cursor
    // past the end starts at the last entry.
    const int start = std::clamp(tt.results.nextTrainCursor, 0, count - 1);
    for (int k = 0; k < count && static_cast<int>(items.size()) < capacity; ++k) {
        // Wraps round the index once: with 3 entries and start 2 the order is 2, 0, 1, so no entry
        // is visited twice.
        const TimetableIndexEntry& e = tt.index[static_cast<std::size_t>((start + k) % count)];
        if (e.runs != 1) continue;
        // The text is read from the file without the line note step, whose note other
        // readers keep.
        const std::optional<std::string> line = tt.file.Read(e.line);
        if (!line) continue;
        const std::string text = TimetableTextOfLine(*line);
        const char entry = TextChar(text, 16);
        if (entry == ' ') continue;
        const Station* station = sim.track.FindStation(entry);
        // An entry letter without a station is shown as the letter itself.
        const std::string shortName = station == nullptr
                                          ? std::string(1, entry)
                                          : Trim(station->Text(Station::Field::ShortName));
        items.push_back(std::string(TextField(text, 12, 14)) + " " +
                        std::string(TextField(text, 1, 5)) + " " + PadRight(shortName, ' ', 3) +
                        " " + TimeShown(e.time));
    }
    return items;
}

namespace {

int PanelColumns(const Sim& sim) {
    return std::clamp(sim.driver.InfoPanelColumns, 1, 4);
}

}  // namespace

int EnteringTrainCapacity(const Sim& sim) {
    return PanelColumns(sim) * kRowsPerColumn;
}

void DrawEnteringTrains(Sim& sim) {
    Surface& s = sim.surface;
    const int p = sim.driver.InfoPanelLeft;
    const int columns = PanelColumns(sim);
    BoxFilled(s, p + 2, 1, s.width - 3, 63, 1);
    for (int c = 1; c < columns; ++c) {
        const int x = p + 133 * c;
        LineAt(s, x, 4, x, 61, 7);
    }
    TextAt(sim, p + 10, 4, 3, false, kFaceSpec8, " VLAK PP   Z  VSTUP");
    const std::vector<std::string> items = EnteringTrainItems(sim, EnteringTrainCapacity(sim));
    for (std::size_t i = 0; i < items.size(); ++i) {
        // Item 7 falls in column 1, row 2, and is written at x = p + 144, y = 34.
        const int column = static_cast<int>(i) / kRowsPerColumn;
        const int row = static_cast<int>(i) % kRowsPerColumn;
        TextAt(sim, p + kColumnWidth * column + 10, 14 + 10 * row, 3, false, kFaceSpec8, items[i]);
    }
}

}  // namespace kelvor
