/*
 * Appends what trains do to the run's event log and writes that log out as JSON. Number and
 * category are copied from the train's text at the moment of recording, so an event stays complete
 * after its slot is cleared.
 */
#include "trains/train_events.h"

#include <cstdlib>
#include <nlohmann/json.hpp>
#include <string>

#include "base/sim.h"
#include "base/text.h"
#include "trains/train_state.h"
#include "trains/train_table.h"

namespace kelvor {

void RecordTrainEvent(Sim& sim, int train, TrainEventKind kind, char station) {
    RecordTrainEvent(sim, train, kind, station, sim.run.SimClock);
}

void RecordTrainEvent(Sim& sim, int train, TrainEventKind kind, char station,
                      std::int32_t atClock) {
    if (station == ' ' || station == '\0') return;
    const TrainRecord* r = FindTrain(sim, train);
    if (r == nullptr || SlotFree(*r)) return;
    const std::string text = r->Text(TrainRecord::Field::Text);
    TrainEvent e;
    constexpr std::int64_t kDay = 86400;
    const std::int64_t now = sim.run.Hours * 3600 + sim.run.Minutes * 60 + sim.run.Seconds;
    // SimClock counts tenths of a second, hence the division.
    const std::int64_t ahead = (std::int64_t{atClock} - sim.run.SimClock) / 10;
    e.clock = atClock;
    // The double remainder wraps both ways over midnight: 23:59:50 plus 30 seconds gives 20, and
    // 00:00:05 less 10 seconds gives 86395.
    e.secondOfDay = static_cast<std::int32_t>(((now + ahead) % kDay + kDay) % kDay);
    e.number = std::atoi(TextPart(text, train_text::kNumber, train_text::kNumber + 4).c_str());
    const int category = sim.ask.TrainCategoryOf != nullptr ? sim.ask.TrainCategoryOf(text) : 8;
    // A missing category hook or a result outside 1 to 8 falls back to 8.
    e.category = static_cast<std::uint8_t>(category >= 1 && category <= 8 ? category : 8);
    e.station = station;
    e.kind = kind;
    // Events stand in call order, so one recorded with a later atClock can precede events with
    // smaller clocks.
    sim.trains.eventLog.events.push_back(e);
}

std::string_view TrainEventName(TrainEventKind kind) {
    switch (kind) {
        case TrainEventKind::Entry:
            return "entry";
        case TrainEventKind::Pass:
            return "pass";
        case TrainEventKind::Arrival:
            return "arrival";
        case TrainEventKind::Departure:
            return "departure";
        case TrainEventKind::Leave:
            return "leave";
    }
    return "";
}

void TrainEventLogToJson(const Sim& sim, nlohmann::json& out) {
    // Makes an empty log an empty array instead of null.
    out = nlohmann::json::array();
    for (const TrainEvent& e : sim.trains.eventLog.events) {
        out.push_back({{"clock", e.clock},
                       {"secondOfDay", e.secondOfDay},
                       {"number", e.number},
                       {"category", e.category},
                       {"station", Utf8FromCp1250(std::string(1, e.station))},
                       {"kind", TrainEventName(e.kind)}});
    }
}

}  // namespace kelvor
