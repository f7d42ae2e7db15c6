#include "traffic/timetable.h"

#include <nlohmann/json.hpp>

#include "base/sim.h"
#include "base/text.h"

namespace kelvor {

void TimetableToJson(const Sim& sim, nlohmann::json& out) {
    const Timetable& tt = sim.timetable;
    const TimetableLoadResults& r = tt.results;
    out["file"] = tt.fileName;
    out["loadError"] = Utf8FromCp1250(tt.loadError);
    out["results"] = {
        {"lineCount", r.lineCount},
        {"trainLineCount", r.trainLineCount},
        {"scheduledCount", r.scheduledCount},
        {"firstTrainLine", r.firstTrainLine},
        {"scheduledEnd", r.scheduledEnd},
        {"firstOnDemandLine", r.firstOnDemandLine},
        {"onDemandEnteringCount", r.onDemandEnteringCount},
        {"unscheduledEnteringCount", r.unscheduledEnteringCount},
        {"announcementCursor", r.announcementCursor},
        {"extraTrainClock", r.extraTrainClock},
    };
    out["cursor"] = r.nextTrainCursor;
    out["index"] = nlohmann::json::array();
    for (const TimetableIndexEntry& e : tt.index) {
        out["index"].push_back({{"number", e.number},
                                {"line", e.line},
                                {"delay", e.delay},
                                {"time", Utf8FromCp1250(e.time)},
                                {"runs", e.runs}});
    }
    out["locomotiveCount"] = tt.locomotives.size();
    out["locomotiveCursor"] = tt.locomotiveCursor;
}

}  // namespace kelvor
