/*
 * Builds and updates the data of a time-distance graph: stations as positions in metres, and for
 * each train number a planned path and an actual one of (second, metres) points. The stations and
 * the timetable texts of the day give the planned paths; the event log of the run is then appended
 * to the actual ones. FollowRun repeats that second half as often as it is called, since the graph
 * remembers how many events it has taken. Seconds run on past midnight instead of wrapping, so
 * both paths share one axis that starts at dayStart, and version rises with each plotted event and
 * each move of the clock.
 */
#include "windows/train_graph.h"

#include <algorithm>
#include <limits>
#include <optional>
#include <utility>

#include "base/sim.h"
#include "layout/topology_reader.h"
#include "layout/track_model.h"
#include "traffic/timetable.h"
#include "traffic/timetable_text.h"
#include "trains/train_state.h"

namespace kelvor {

namespace {

using SF = Station::Field;

constexpr std::int32_t kDay = 86400;

// Anything but a capital A to Z, such as the blank entry of a continuation, gives kNoPosition,
// which callers treat as "no point here".
std::int32_t MetresOf(const std::array<std::int32_t, 26>& metresOf, char letter) {
    if (letter < 'A' || letter > 'Z') return kNoPosition;
    return metresOf[static_cast<std::size_t>(letter - 'A')];
}

bool Digit(char c) {
    return c >= '0' && c <= '9';
}

// Seconds of the day of an HHMM text; nullopt for "9999" or anything that is no time.
std::optional<std::int32_t> SecondsOfTime(std::string_view hhmm) {
    if (hhmm.size() != 4 || !std::all_of(hhmm.begin(), hhmm.end(), Digit)) return std::nullopt;
    const int h = (hhmm[0] - '0') * 10 + (hhmm[1] - '0');
    const int m = (hhmm[2] - '0') * 10 + (hhmm[3] - '0');
    // This also refuses "9999", and "2400" too: midnight has to be written "0000".
    if (h > 23 || m > 59) return std::nullopt;
    return (h * 60 + m) * 60;
}

std::int32_t Minutes(std::string_view two) {
    return static_cast<std::int32_t>(TextToNumber(two));
}

// Letters without a row keep kNoPosition, so the lookup needs no search and does not depend on the
// order of the rows.
std::array<std::int32_t, 26> PositionsOf(std::span<const GraphStation> stations) {
    std::array<std::int32_t, 26> metres{};
    metres.fill(kNoPosition);
    for (const GraphStation& s : stations) {
        if (s.letter >= 'A' && s.letter <= 'Z')
            metres[static_cast<std::size_t>(s.letter - 'A')] = s.metres;
    }
    return metres;
}

// Finds the train's path or adds an empty one; the category counts only when the path is added.
// The map holds an index into trains, not a pointer, so it stays right as the list grows. The
// index is the size before the addition, hence the map entry comes first.
TrainPath& PathOf(TrainGraph& graph, std::int32_t number, std::uint8_t category) {
    if (const auto it = graph.trainOf.find(number); it != graph.trainOf.end())
        return graph.trains[it->second];
    graph.trainOf.emplace(number, graph.trains.size());
    TrainPath& path = graph.trains.emplace_back();
    path.number = number;
    path.category = category;
    return path;
}

}  // namespace

std::vector<GraphStation> GraphStationsOf(const Sim& sim) {
    std::vector<GraphStation> rows;
    const auto& stations = sim.track.stations;
    for (std::size_t i = 1; i <= stations.Count() && i <= 26; ++i) {
        const Station& s = stations[static_cast<std::int64_t>(i)];
        const std::string shortName = s.Text(SF::ShortName);
        const std::string longName = s.Text(SF::LongName);
        // A letter the area does not use has a record without a name.
        if (shortName.find_first_not_of(std::string_view(" \0", 2)) == std::string::npos) continue;
        GraphStation row;
        row.letter = static_cast<char>('A' + i - 1);
        row.metres = static_cast<std::int32_t>(s.Get(SF::Position));
        // A split station's second part has its own letter at the same place: its trains
        // are found under that letter, but it draws no row of its own.
        const bool secondPart = !longName.empty() && longName.front() == '@';
        const bool borderPoint = s.Get(SF::X) == 0 && s.Get(SF::Y) == 0;
        row.name = borderPoint || secondPart || longName.empty() ? shortName : longName;
        // The main station's letter follows the '@': with "@C" the row takes the position of
        // station 3. If that station is not found, the row keeps its own position.
        if (secondPart) {
            row.name.clear();
            const char main = longName.size() >= 2 ? longName[1] : ' ';
            if (main >= 'A' && main <= 'Z') {
                if (const Station* m = stations.Find(main - 'A' + 1))
                    row.metres = static_cast<std::int32_t>(m->Get(SF::Position));
            }
        }
        rows.push_back(std::move(row));
    }
    // The rows go by distance, no longer by letter; stations at the same place stay in letter
    // order.
    std::stable_sort(rows.begin(), rows.end(), [](const GraphStation& a, const GraphStation& b) {
        return a.metres < b.metres;
    });
    return rows;
}

// Walks the itinerary in groups of five characters: letter, two digits of running minutes, two of
// stopping minutes. A start at 0600 from A with "B0502C1000" gives A at 21600, B at 21900 and
// again at 22020, and C at 22620. A text without a valid time gives an empty path.
std::vector<GraphPoint> PlannedPathOf(std::string_view text,
                                      const std::array<std::int32_t, 26>& metresOf,
                                      std::int32_t dayStart) {
    std::vector<GraphPoint> path;
    const auto start = SecondsOfTime(TrainTimeOf(text));
    if (!start) return path;
    std::int32_t t = *start < dayStart ? *start + kDay : *start;
    // A letter without a position adds no point, yet its minutes still count in t, so later
    // stations keep their right times.
    const auto put = [&](char letter) {
        const std::int32_t metres = MetresOf(metresOf, letter);
        if (metres == kNoPosition) return;
        const GraphPoint p{t, metres};
        if (path.empty() || !(path.back() == p)) path.push_back(p);
    };
    std::string_view groups = TextField(text, 44, 143);
    while (!groups.empty() && groups.front() == ' ')
        groups.remove_prefix(1);
    // The entry point at the train's time, unless the itinerary begins there itself: then
    // the first group's run leads up to it and the path starts with that group.
    if (const char entry = TextChar(text, 16); groups.empty() || groups.front() != entry)
        put(entry);
    char previous = ' ';
    for (std::size_t g = 0; g + 5 <= groups.size(); g += 5) {
        const char letter = groups[g];
        if (letter == ' ') break;
        // The second group of a long stop was counted with the first.
        if (letter == previous && letter != 'Z') {
            previous = ' ';
            continue;
        }
        previous = letter;
        std::int32_t dwell = Minutes(groups.substr(g + 3, 2));
        // A stop too long for two digits takes a second group with the same letter, whose four
        // digits replace the first group's stopping minutes: "B0500B0130" runs 5 minutes and stops
        // 1 * 100 + 30 = 130.
        if (g + 10 <= groups.size() && groups[g + 5] == letter && letter != 'Z')
            dwell = Minutes(groups.substr(g + 6, 2)) * 100 + Minutes(groups.substr(g + 8, 2));
        t += Minutes(groups.substr(g + 1, 2)) * 60;
        put(letter);
        if (dwell > 0) {
            t += dwell * 60;
            put(letter);
        }
    }
    return path;
}

TrainGraph BuildTrainGraph(std::vector<GraphStation> stations,
                           std::span<const std::string> timetableTexts) {
    TrainGraph graph;
    graph.stations = std::move(stations);
    graph.metresOf = PositionsOf(graph.stations);
    // The start of the axis must be known before any path is built, so the texts are gone through
    // twice. The earliest time is cut to its full hour: 04:35 is 16500 and gives 14400. Without
    // any valid time the axis starts at 0.
    std::int32_t earliest = std::numeric_limits<std::int32_t>::max();
    for (const std::string& text : timetableTexts) {
        if (const auto s = SecondsOfTime(TrainTimeOf(text))) earliest = std::min(earliest, *s);
    }
    graph.dayStart =
        earliest == std::numeric_limits<std::int32_t>::max() ? 0 : earliest / 3600 * 3600;
    std::int32_t latest = graph.dayStart;
    for (const std::string& text : timetableTexts) {
        std::vector<GraphPoint> planned = PlannedPathOf(text, graph.metresOf, graph.dayStart);
        if (planned.empty()) continue;
        latest = std::max(latest, planned.back().second);
        const auto category = static_cast<std::uint8_t>(TrainCategoryOf(text));
        TrainPath& path = PathOf(graph, TrainNumberOf(text), category);
        path.kind = TrainKindOf(text);
        // A number that comes twice (two lines of one train) keeps the first plan.
        if (path.planned.empty()) path.planned = std::move(planned);
    }
    graph.firstSecond = graph.dayStart;
    // The end is rounded up to a full hour, 80000 to 82800, and lies at least one hour after the
    // start, so the span is never zero even without trains.
    graph.lastSecond = std::max(graph.dayStart + 3600, (latest + 3599) / 3600 * 3600);
    return graph;
}

TrainGraph BuildTrainGraph(Sim& sim) {
    std::vector<std::string> texts;
    Timetable& tt = sim.timetable;
    const auto textOf = [&tt](std::size_t line) -> std::optional<std::string> {
        const auto raw = tt.file.Read(line);
        if (!raw) return std::nullopt;
        std::string text = TimetableTextOfLine(*raw);
        std::string note;
        ApplyLineNote(text, note);
        return text;
    };
    for (const TimetableIndexEntry& e : tt.index) {
        if (e.runs != 1) continue;
        if (auto text = textOf(e.line)) texts.push_back(std::move(*text));
    }
    // The continuations of the day: trains that start inside the area at a time of their
    // own once another train has ended.
    const auto day = sim.settings[Setting::DayOfWeek];
    const auto lines = static_cast<std::size_t>(std::max(0, tt.results.lineCount));
    // Continuations are the lines from scheduledEnd up to lineCount, with a blank entry point, a
    // valid time of their own and a running day that fits.
    for (auto n = static_cast<std::size_t>(std::max(0, tt.results.scheduledEnd)); n < lines; ++n) {
        auto text = textOf(n);
        if (!text || !IsTrainLine(*text) || TextChar(*text, 16) != ' ') continue;
        if (!SecondsOfTime(TrainTimeOf(*text))) continue;
        if (!RunsOnDay(day, TextChar(*text, 19), std::nullopt, 1)) continue;
        texts.push_back(std::move(*text));
    }
    TrainGraph graph = BuildTrainGraph(GraphStationsOf(sim), texts);
    // Takes in the events logged so far, so that a graph built in the middle of a run is complete
    // at once.
    FollowRun(graph, sim);
    return graph;
}

// With dayStart at 14400, half past midnight (1800) becomes 88200 and lands after the evening, not
// before the morning.
std::int32_t GraphSecond(const TrainGraph& graph, std::int32_t secondOfDay) {
    return secondOfDay < graph.dayStart ? secondOfDay + kDay : secondOfDay;
}

bool PlotTrainEvent(TrainGraph& graph, const TrainEvent& event) {
    const std::int32_t metres = MetresOf(graph.metresOf, event.station);
    // Tested before PathOf, so that an event at an unknown place does not add an empty train. A
    // train without a plan does get a path here, with actual points only.
    if (metres == kNoPosition) return false;
    TrainPath& path = PathOf(graph, event.number, event.category);
    const GraphPoint p{GraphSecond(graph, event.secondOfDay), metres};
    // An arrival and a departure in one second at one place are a pass: one point.
    if (!path.actual.empty() && path.actual.back() == p) return false;
    path.actual.push_back(p);
    ++graph.version;
    return true;
}

// The log may only grow between calls: eventsTaken is a position in it, and entries before that
// are not read again.
bool TakeTrainEvents(TrainGraph& graph, std::span<const TrainEvent> log) {
    bool changed = false;
    for (; graph.eventsTaken < log.size(); ++graph.eventsTaken)
        changed = PlotTrainEvent(graph, log[graph.eventsTaken]) || changed;
    return changed;
}

bool SetGraphNow(TrainGraph& graph, std::int32_t secondOfDay) {
    const std::int32_t now = GraphSecond(graph, secondOfDay);
    if (now == graph.now) return false;
    graph.now = now;
    ++graph.version;
    return true;
}

// Both steps run before their results are joined; a direct || would leave the clock standing
// whenever an event was plotted.
bool FollowRun(TrainGraph& graph, const Sim& sim) {
    const bool events = TakeTrainEvents(graph, sim.trains.eventLog.events);
    const bool now =
        SetGraphNow(graph, sim.run.Hours * 3600 + sim.run.Minutes * 60 + sim.run.Seconds);
    return events || now;
}

// Unlike PathOf it adds nothing: an unknown number gives null.
const TrainPath* FindTrainPath(const TrainGraph& graph, std::int32_t number) {
    const auto it = graph.trainOf.find(number);
    return it == graph.trainOf.end() ? nullptr : &graph.trains[it->second];
}

}  // namespace kelvor
