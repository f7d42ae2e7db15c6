#include "sim/auto/day_report.h"

#include <cctype>
#include <cstdio>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <sstream>

#include "base/object_code.h"
#include "base/sim.h"
#include "base/text.h"
#include "display/display_state.h"
#include "interlocking/command_stack.h"
#include "layout/track_model.h"
#include "sim/auto/auto_dispatcher.h"
#include "trains/train_movement.h"
#include "trains/train_state.h"
#include "trains/train_table.h"

namespace kelvor {

namespace {

using SG = Signal::Field;
using TF = TrainRecord::Field;

std::string Number(const TrainRecord& r) {
    return Utf8FromCp1250(Trim(TextPart(r.Text(TF::Text), 1, 5)));
}

std::string PlaceName(const Sim& sim, std::int64_t code) {
    const int i = IndexOf(static_cast<int>(code));
    switch (KindOf(static_cast<int>(code))) {
        case CodeKind::kStationTrack:
            if (const StationTrack* t = sim.track.stationTracks.Find(i))
                return "kolej " + Utf8FromCp1250(TrimRight(t->Text(StationTrack::Field::Name)));
            break;
        case CodeKind::kLineTrack:
            if (const LineTrack* k = sim.track.lineTracks.Find(i))
                return "trať " + Utf8FromCp1250(TrimRight(k->Text(LineTrack::Field::Stations)));
            break;
        default:
            break;
    }
    return std::to_string(code);
}

}  // namespace

void ObserveTrains(const Sim& sim, DayReport& report) {
    const auto& table = sim.trains.table;
    const bool first = !report.started;
    report.started = true;
    if (report.slots.size() != table.Count() + 1) report.slots.resize(table.Count() + 1);
    for (std::size_t n = 1; n <= table.Count(); ++n) {
        const TrainRecord& r = table[static_cast<std::int64_t>(n)];
        SeenTrain& seen = report.slots[n];
        const bool present = !SlotFree(r);
        const char sequence = present ? static_cast<char>(r.Char(TF::SequenceChar)) : ' ';
        if (seen.present && (!present || sequence != seen.sequence)) {
            // The train the slot held is gone: out over a line track, or ended here.
            if (KindOf(static_cast<int>(seen.position)) == CodeKind::kLineTrack ||
                KindOf(static_cast<int>(seen.position)) == CodeKind::kLineBlock) {
                ++report.leftArea;
                if (seen.delay != kUnknownDelay && seen.entryDelay != kUnknownDelay) {
                    const int gained = static_cast<int>(seen.delay - seen.entryDelay);
                    if (gained > 0) report.delayGainedTotal += gained;
                    if (gained > report.delayGainedLargest) {
                        report.delayGainedLargest = gained;
                        report.delayGainedLargestTrain = seen.number;
                    }
                }
            } else {
                ++report.endedInArea;
            }
            seen.present = false;
        }
        if (!present) continue;
        if (!seen.present) {
            seen.present = true;
            seen.sequence = sequence;
            seen.number = Number(r);
            if (first) {
                ++report.placedAtStart;
            } else {
                ++report.released;
            }
        }
        seen.position = r.Get(TF::PositionCode);
        seen.delay = r.Get(TF::Delay);
        seen.entryDelay = r.Get(TF::EntryDelay);
    }
}

std::vector<PenaltyCause> PenaltiesFromDiary(const std::filesystem::path& diary) {
    std::ifstream in(diary, std::ios::binary);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        // Only the last run of the program counts.
        if (line.find("START PROGRAMU") != std::string::npos) lines.clear();
        lines.push_back(line);
    }
    std::map<std::string, PenaltyCause> causes;
    for (const std::string& line : lines) {
        const auto mark = line.rfind(" (-");
        if (mark == std::string::npos || line.find(" b.)", mark) == std::string::npos) continue;
        const int points = std::atoi(line.c_str() + mark + 3);
        // The text after the time stamp's ">" with every run of digits made one "#".
        const auto gt = line.find('>');
        const std::string text = line.substr(gt == std::string::npos ? 0 : gt + 1,
                                             mark - (gt == std::string::npos ? 0 : gt + 1));
        std::string cause;
        for (const char c : text) {
            if (std::isdigit(static_cast<unsigned char>(c)) != 0) {
                if (cause.empty() || cause.back() != '#') cause += '#';
            } else {
                cause += c;
            }
        }
        cause = Utf8FromCp1250(Trim(cause));
        PenaltyCause& p = causes[cause];
        p.cause = cause;
        ++p.count;
        p.points += points;
    }
    std::vector<PenaltyCause> result;
    for (auto& [cause, p] : causes)
        result.push_back(p);
    return result;
}

nlohmann::json DayReportJson(Sim& sim, const DayReport& report, const AutoDispatcher& dispatcher,
                             const std::vector<PenaltyCause>& penalties) {
    nlohmann::json out;
    out["timeOfDay"] = sim.run.TimeText;
    out["trainsPlacedAtStart"] = report.placedAtStart;
    out["trainsReleased"] = report.released;
    out["trainsLeftArea"] = report.leftArea;
    out["trainsEndedInArea"] = report.endedInArea;
    int inArea = 0;
    for (std::size_t n = 1; n <= sim.trains.table.Count(); ++n) {
        const TrainRecord& r = sim.trains.table[static_cast<std::int64_t>(n)];
        if (SlotFree(r)) continue;
        ++inArea;
    }
    out["trainsInArea"] = inArea;
    // The trains that wait at a signal of their way without a route, and why.
    nlohmann::json waiting = nlohmann::json::array();
    for (std::size_t n = 1; n <= sim.track.signals.Count(); ++n) {
        const int signal = static_cast<int>(n);
        const Signal& s = sim.track.signals[signal];
        const std::string name = s.Text(SG::Name);
        const Station* station = sim.track.FindStation(name.empty() ? ' ' : name.front());
        if (station == nullptr || !UnderControl(*station) || s.Get(SG::RouteRef) != 0) continue;
        if (!TrainWaitingAtSignal(sim, 1000 + signal)) continue;
        const int train = TrainAtSignal(sim, signal);
        const TrainRecord* r = FindTrain(sim, train);
        if (r == nullptr) continue;
        const int front = FirstLinkInDirection(s);
        waiting.push_back({{"train", Number(*r)},
                           {"signal", Utf8FromCp1250(TrimRight(name))},
                           {"place", KindOf(front) == CodeKind::kLineTrack
                                         ? PlaceName(sim, front)
                                         : PlaceName(sim, 5000 + IndexOf(front))},
                           {"reason", WaitingReason(sim, dispatcher, signal, train)}});
    }
    out["trainsWaiting"] = waiting;
    out["delayGainedMinutes"] = {{"total", report.delayGainedTotal},
                                 {"largest", report.delayGainedLargest},
                                 {"largestTrain", report.delayGainedLargestTrain}};
    nlohmann::json causes = nlohmann::json::array();
    for (const PenaltyCause& p : penalties)
        causes.push_back({{"cause", p.cause}, {"count", p.count}, {"points", p.points}});
    out["penaltiesByCause"] = causes;
    const Score& score = sim.display.score;
    out["score"] = {
        {"achieved", score.achieved},
        {"possible", score.possible},
        {"percent", score.possible > 0 ? score.achieved * 100.0 / score.possible : 0.0}};
    out["routesSelected"] = dispatcher.routesSelected;
    out["consentsGiven"] = dispatcher.consentsGiven;
    out["ticks"] = report.ticks;
    out["wallSeconds"] = report.wallSeconds;
    out["graph"] = report.graphFile;
    return out;
}

std::string DayReportText(const nlohmann::json& r) {
    std::ostringstream out;
    char percent[32];
    std::snprintf(percent, sizeof percent, "%.1f", r["score"]["percent"].get<double>());
    char wall[32];
    std::snprintf(wall, sizeof wall, "%.2f", r["wallSeconds"].get<double>());
    out << "Denní zpráva (" << r["timeOfDay"].get<std::string>() << ")\n"
        << "  vlaky na začátku:        " << r["trainsPlacedAtStart"] << "\n"
        << "  vlaky vypuštěné:         " << r["trainsReleased"] << "\n"
        << "  vlaky, které odjely:     " << r["trainsLeftArea"] << "\n"
        << "  vlaky skončené v oblasti:"
        << " " << r["trainsEndedInArea"] << "\n"
        << "  vlaky v oblasti:         " << r["trainsInArea"] << "\n"
        << "  čekající vlaky:          " << r["trainsWaiting"].size() << "\n";
    for (const auto& w : r["trainsWaiting"]) {
        out << "    VL. " << w["train"].get<std::string>() << " u návěstidla "
            << w["signal"].get<std::string>() << " (" << w["place"].get<std::string>() << ")";
        if (!w["reason"].get<std::string>().empty()) out << ": " << w["reason"].get<std::string>();
        out << "\n";
    }
    out << "  zpoždění získané v oblasti: celkem " << r["delayGainedMinutes"]["total"]
        << " min., nejvíce " << r["delayGainedMinutes"]["largest"] << " min.\n"
        << "  pokuty podle příčin:     " << r["penaltiesByCause"].size() << "\n";
    for (const auto& p : r["penaltiesByCause"]) {
        out << "    " << p["cause"].get<std::string>() << ": " << p["count"] << "x, -"
            << p["points"] << " b.\n";
    }
    out << "  skóre:                   " << r["score"]["achieved"] << " / "
        << r["score"]["possible"] << " (" << percent << " %)\n"
        << "  postavené cesty:         " << r["routesSelected"] << "\n"
        << "  dané souhlasy:           " << r["consentsGiven"] << "\n"
        << "  takty:                   " << r["ticks"] << "\n"
        << "  čas běhu:                " << wall << " s\n";
    if (const std::string graph = r.value("graph", ""); !graph.empty())
        out << "  grafikon:                " << graph << "\n";
    return out.str();
}

}  // namespace kelvor
