/*
 * Counts train arrivals and departures by comparing each slot of the train table with a remembered
 * copy, then turns the counts, the score and the diary's penalties into JSON and Czech text.
 * ObserveTrains has to run first and repeatedly: it fills a DayReport, whose two number sets and
 * start minute later decide which due trains are missing. PenaltiesFromDiary works on the diary
 * file alone. DayReportJson joins both results with the simulation's state at that moment.
 * DayReportText formats that JSON without looking at the simulation, so the key names bind the two
 * functions together.
 */
#include "sim/auto/day_report.h"

#include <algorithm>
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
#include "display/status.h"
#include "interlocking/command_stack.h"
#include "layout/track_model.h"
#include "sim/auto/auto_dispatcher.h"
#include "traffic/time_arithmetic.h"
#include "traffic/timetable.h"
#include "traffic/traffic_state.h"
#include "trains/train_movement.h"
#include "trains/train_state.h"
#include "trains/train_table.h"

namespace kelvor {

namespace {

using SG = Signal::Field;
using TF = TrainRecord::Field;

// The first five characters of the train text, trimmed. NoteQueuedTrains cuts its queue entries
// the same way, so that numbers from both sources compare equal as strings.
std::string Number(const TrainRecord& r) {
    return Utf8FromCp1250(Trim(TextPart(r.Text(TF::Text), 1, 5)));
}

// Splits the code into kind and index. A code of another kind, or one whose track is not found,
// falls through the switch and is returned as its plain decimal number, so the report still shows
// something.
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

// The timetable trains that run today and were due from the start of the run to five
// minutes before now (a train due later may still be on its way in) whose numbers are not
// among `seen`. Minutes are counted from the start round the clock.
nlohmann::json DueTrainsMissing(const Sim& sim, const DayReport& report,
                                const std::set<std::string>& seen) {
    nlohmann::json missing = nlohmann::json::array();
    // The start minute stays -1 until ObserveTrains has run once; without a start there is no span
    // to measure, and the list stays empty.
    if (report.startMinute < 0) return missing;
    constexpr int kDay = 1440;
    const auto sinceStart = [&](std::string_view hhmm) {
        // Adding a day before the remainder keeps the result from 0 to 1439 across midnight: with
        // a start at 23:50 (1430), 00:10 gives (10 - 1430 + 1440) % 1440 = 20. A time just before
        // the start becomes a large value, so 05:50 after a start at 06:00 gives 1430 and normally
        // lies beyond the span.
        return (static_cast<int>(ClockMinutes(hhmm)) - report.startMinute + kDay) % kDay;
    };
    const int span = sinceStart(sim.run.TimeHHMM);
    for (const TimetableIndexEntry& e : sim.timetable.index) {
        // With a start at 06:00 and the clock at 07:00 the span is 60, so a train due at 06:55 is
        // still looked at and one due at 06:56 is not. In the first five minutes the limit is
        // negative and no train counts as due.
        if (e.runs != 1 || sinceStart(e.time) > span - 5) continue;
        // The sets hold numbers as text, so the timetable's number has to be written as plain
        // decimal digits to be found there.
        const std::string number = std::to_string(e.number);
        if (!seen.contains(number)) missing.push_back(number);
    }
    return missing;
}

// A timetable train handed to a neighbour station waits in its pending list and then in
// its queue (unless the queue was full).
void NoteQueuedTrains(const Sim& sim, DayReport& report) {
    // Numbers are only added, never taken out: a train that has since left the queue still counts
    // as handed over.
    for (const NeighbourStation& b : sim.track.neighbourStations) {
        for (std::size_t place = 0; place < 5; ++place) {
            const auto entry = b.Get(NeighbourStation::Field::PendingRest, place);
            // The pending list holds positions in the timetable index, not train numbers. The sign
            // is tested before the cast, since a negative value would turn into a huge unsigned
            // one.
            if (entry >= 0 && static_cast<std::size_t>(entry) < sim.timetable.index.size()) {
                report.numbersQueued.insert(
                    std::to_string(sim.timetable.index[static_cast<std::size_t>(entry)].number));
            }
        }
        // The slots are read in place (a length byte, then the text).
        const FieldSpec& queue = NeighbourStation::Spec(NeighbourStation::Field::Entries);
        const auto area = b.Area(NeighbourStation::Field::Entries);
        for (std::size_t slot = 0; slot < queue.count; ++slot) {
            const auto at = area.subspan(slot * queue.ElementWidth(), queue.ElementWidth());
            // The length byte is held to the slot's own text bytes and to five characters, so a
            // length of 7 reads 5 and the copy never runs past the slot.
            const std::size_t length = std::min<std::size_t>({at[0], at.size() - 1, 5});
            std::string number(reinterpret_cast<const char*>(at.data() + 1), length);
            number = Trim(number);
            if (!number.empty()) report.numbersQueued.insert(Utf8FromCp1250(number));
        }
    }
}

}  // namespace

namespace {

// The neighbours' queues as bytes, in one order, to see when any of them changes.
template <typename Visit>
void ForEachQueue(const Sim& sim, Visit visit) {
    for (const NeighbourStation& b : sim.track.neighbourStations)
        for (const auto f :
             {NeighbourStation::Field::PendingRest, NeighbourStation::Field::Entries})
            visit(b.Area(f));
}

// Walks the areas in the order in which ObserveTrains stored them, with `at` as the offset into
// the stored copy. On the first call the copy is empty, so any queue bytes at all count as a
// change.
bool QueuesChanged(const Sim& sim, const std::vector<std::uint8_t>& seen) {
    std::size_t at = 0;
    bool changed = false;
    ForEachQueue(sim, [&](auto area) {
        // ForEachQueue cannot be stopped early, so once a difference is found the remaining visits
        // do nothing.
        if (changed) return;
        // The size is tested before the bytes, because std::equal would otherwise read past the
        // end of the stored copy.
        changed =
            at + area.size() > seen.size() ||
            !std::equal(area.begin(), area.end(), seen.begin() + static_cast<std::ptrdiff_t>(at));
        at += area.size();
    });
    // Equal bytes are not enough: a stored copy longer than the present areas also counts as
    // changed.
    return changed || at != seen.size();
}

}  // namespace

// Each call is one step of a comparison, so a train that came and went between two calls would not
// be counted. For each slot the old train is closed first and a new one opened afterwards, which
// lets both happen in a single pass.
void ObserveTrains(const Sim& sim, DayReport& report) {
    // Compared in place: the queues change a few times an hour, the look comes every tick.
    if (QueuesChanged(sim, report.neighbourQueuesSeen)) {
        NoteQueuedTrains(sim, report);
        report.neighbourQueuesSeen.clear();
        ForEachQueue(sim, [&](auto area) {
            report.neighbourQueuesSeen.insert(report.neighbourQueuesSeen.end(), area.begin(),
                                              area.end());
        });
    }
    const auto& table = sim.trains.table;
    // Read before the flag is set: it decides below whether trains count as placed at start or as
    // released.
    const bool first = !report.started;
    report.started = true;
    if (first) report.startMinute = static_cast<int>(ClockMinutes(sim.run.TimeHHMM));
    // Slots are numbered from 1, hence one element more than the table has; element 0 stays
    // unused.
    if (report.slots.size() != table.Count() + 1) report.slots.resize(table.Count() + 1);
    for (std::size_t n = 1; n <= table.Count(); ++n) {
        const TrainRecord& r = table[static_cast<std::int64_t>(n)];
        SeenTrain& seen = report.slots[n];
        const bool present = !SlotFree(r);
        const char sequence = present ? static_cast<char>(r.Char(TF::SequenceChar)) : ' ';
        // A slot can be freed and filled again between two looks. A changed sequence character
        // gives that away: 'A' last time and 'B' now counts one train gone and one released,
        // although the slot was occupied both times.
        if (seen.present && (!present || sequence != seen.sequence)) {
            // The train the slot held is gone: out over a line track, or ended here.
            if (KindOf(static_cast<int>(seen.position)) == CodeKind::kLineTrack ||
                KindOf(static_cast<int>(seen.position)) == CodeKind::kLineBlock) {
                ++report.leftArea;
                // Both delays must be known. A train that came in 3 minutes late and left 8 late
                // gained 5; one that made up time adds nothing, so the total is not lowered by it.
                // On a tie the train that left earlier keeps the largest gain.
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
            // Without this the new occupant of a refilled slot would not be registered below.
            seen.present = false;
        }
        if (!present) continue;
        if (!seen.present) {
            seen.present = true;
            seen.sequence = sequence;
            seen.number = Number(r);
            report.numbersSeen.insert(seen.number);
            // A train in the table has been released even if it was never noticed in a queue. The
            // trains reported as not released are therefore always among those reported as not
            // entered.
            report.numbersQueued.insert(seen.number);
            if (first) {
                ++report.placedAtStart;
            } else {
                ++report.released;
            }
        }
        // Refreshed on each call, because once the train is gone its record is cleared or belongs
        // to another train, and these last values must tell where it left and how late.
        seen.position = r.Get(TF::PositionCode);
        seen.delay = r.Get(TF::Delay);
        seen.entryDelay = r.Get(TF::EntryDelay);
    }
}

// A diary that cannot be opened yields no lines and so an empty list, not an error.
std::vector<PenaltyCause> PenaltiesFromDiary(const std::filesystem::path& diary) {
    std::ifstream in(diary, std::ios::binary);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) {
        // The file is read in binary mode, so the carriage return of a CR LF line end is still
        // there.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        // Only the last run of the program counts.
        if (line.find("START PROGRAMU") != std::string::npos) lines.clear();
        lines.push_back(line);
    }
    std::map<std::string, PenaltyCause> causes;
    for (const std::string& line : lines) {
        // The last " (-" is taken, so an earlier one in the message text does not hide the
        // penalty. Lines without " b.)" after it carry no penalty and are skipped.
        const auto mark = line.rfind(" (-");
        if (mark == std::string::npos || line.find(" b.)", mark) == std::string::npos) continue;
        // Skips the three characters " (-"; atoi stops at the blank, so " (-12 b.)" gives 12.
        // Points are kept positive.
        const int points = std::atoi(line.c_str() + mark + 3);
        // The text after the time stamp's ">" with every run of digits made one "#".
        const auto gt = line.find('>');
        const std::string text = line.substr(gt == std::string::npos ? 0 : gt + 1,
                                             mark - (gt == std::string::npos ? 0 : gt + 1));
        std::string cause;
        // Folding the digits groups penalties that differ only in their numbers: "VL. 85" and "VL.
        // 1234" both become "VL. #".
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
    // The map is ordered by cause, so the causes come out sorted by their text, not by points or
    // by time.
    for (auto& [cause, p] : causes)
        result.push_back(p);
    return result;
}

// The two missing-train lists differ only in the set they are checked against. The keys written
// here are read by name in DayReportText, so a renamed key must be changed in both.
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
    out["timetableTrainsEntered"] = sim.traffic.releasedTrains;
    out["extraTrainsEntered"] = sim.traffic.releasedExtraTrains;
    out["extraTrainInterval"] = sim.run.ExtraTrainInterval;
    out["timetableTrainsHandedOver"] = sim.traffic.handedOverTrains;
    out["extraTrainsHandedOver"] = sim.traffic.handedOverExtraTrains;
    out["timetableTrainsNotReleased"] = DueTrainsMissing(sim, report, report.numbersQueued);
    out["timetableTrainsNotEntered"] = DueTrainsMissing(sim, report, report.numbersSeen);
    // The trains that wait at a signal of their way without a route, and why.
    nlohmann::json waiting = nlohmann::json::array();
    for (std::size_t n = 1; n <= sim.track.signals.Count(); ++n) {
        const int signal = static_cast<int>(n);
        const Signal& s = sim.track.signals[signal];
        const std::string name = s.Text(SG::Name);
        // The station is looked up by the first character of the signal's name, or by a blank when
        // the name is empty.
        const Station* station = sim.track.FindStation(name.empty() ? ' ' : name.front());
        if (station == nullptr || !UnderControl(*station) || s.Get(SG::RouteRef) != 0) continue;
        // This call takes a code, 1000 above the signal's index, while TrainAtSignal and
        // WaitingReason take the bare index: 1012 here for signal 12 there.
        if (!TrainWaitingAtSignal(sim, 1000 + signal)) continue;
        const int train = TrainAtSignal(sim, signal);
        const TrainRecord* r = FindTrain(sim, train);
        if (r == nullptr) continue;
        // The place is taken from the signal's first link, not from the train's position. A line
        // track is named by its own code; for other kinds only the index is kept and added to
        // 5000, so index 7 becomes 5007.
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
    // A run in which nothing could be scored has 0 possible points and reports 0 percent instead
    // of dividing by zero; 190 of 200 gives 95.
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

// Expects the complete object from DayReportJson: operator[] on a const JSON object must not be
// given a missing key. Only "graph" may be absent.
std::string DayReportText(const nlohmann::json& r) {
    std::ostringstream out;
    // Figures with a fraction are written as the desk writes them: the percentage exactly
    // as the score field shows it, and a decimal comma.
    const std::string percent = ScorePercentText(r["score"]["achieved"].get<std::int32_t>(),
                                                 r["score"]["possible"].get<std::int32_t>());
    char wall[32];
    std::snprintf(wall, sizeof wall, "%.2f", r["wallSeconds"].get<double>());
    std::replace(std::begin(wall), std::end(wall), '.', ',');
    // Counts are streamed as JSON values, which print as bare integers. Strings are fetched with
    // get, since a streamed JSON string would appear in quotes.
    out << "Denní zpráva (" << r["timeOfDay"].get<std::string>() << ")\n"
        << "  vlaky na začátku:        " << r["trainsPlacedAtStart"] << "\n"
        << "  vlaky vypuštěné:         " << r["trainsReleased"] << "\n"
        << "  vlaky, které odjely:     " << r["trainsLeftArea"] << "\n"
        << "  vlaky skončené v oblasti:"
        << " " << r["trainsEndedInArea"] << "\n"
        << "  vlaky v oblasti:         " << r["trainsInArea"] << "\n"
        << "  vstoupilo z tratí:       " << r["timetableTrainsEntered"] << " z GVD, "
        << r["extraTrainsEntered"] << " mimořádných (interval " << r["extraTrainInterval"] << ")\n"
        << "  vypuštěno do oblasti:    " << r["timetableTrainsHandedOver"] << " z GVD, "
        << r["extraTrainsHandedOver"] << " mimořádných\n"
        << "  nevypuštěné vlaky GVD:   " << r["timetableTrainsNotReleased"].size();
    // The numbers themselves are listed only for the trains not released; for those not entered
    // the count alone is printed, and the JSON holds the list.
    for (const auto& n : r["timetableTrainsNotReleased"])
        out << " " << n.get<std::string>();
    out << "\n"
        << "  nevstoupivší vlaky GVD:  " << r["timetableTrainsNotEntered"].size() << "\n"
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
    // Points are stored as positive numbers, so the minus sign is part of the text here.
    for (const auto& p : r["penaltiesByCause"]) {
        out << "    " << p["cause"].get<std::string>() << ": " << p["count"] << "x, -"
            << p["points"] << " b.\n";
    }
    out << "  skóre:                   " << r["score"]["achieved"] << " / "
        << r["score"]["possible"] << " (" << percent << ")\n"
        << "  postavené cesty:         " << r["routesSelected"] << "\n"
        << "  dané souhlasy:           " << r["consentsGiven"] << "\n"
        << "  takty:                   " << r["ticks"] << "\n"
        << "  čas běhu:                " << wall << " s\n";
    if (const std::string graph = r.value("graph", ""); !graph.empty())
        out << "  grafikon:                " << graph << "\n";
    return out.str();
}

}  // namespace kelvor
