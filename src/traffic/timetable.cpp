/*
 * Lists the members of the timetable data that a saved situation holds and writes a JSON view of
 * that data for the dump. The arrays pair each member with the name it is listed under; they stay
 * private to this unit and are reached through the three exported tables. TimetableToJson only
 * reads the simulation and sets its own keys in the object it is given.
 */
#include "traffic/timetable.h"

#include <nlohmann/json.hpp>

#include "base/sim.h"
#include "base/state_table_entries.h"
#include "base/text.h"

namespace kelvor {

namespace {

// The whole entry is listed, because LoadTimetable does not draw the index again for a restored
// run.
constexpr auto kTimetableIndexEntryVars = std::to_array<StateVar<TimetableIndexEntry>>({
    Var<&TimetableIndexEntry::number>("number"),
    Var<&TimetableIndexEntry::line>("line"),
    Var<&TimetableIndexEntry::delay>("delay"),
    Text<&TimetableIndexEntry::time>("time", 4),
    Var<&TimetableIndexEntry::runs>("runs"),
});

// Cursors are listed beside the counts: for a restored run LoadTimetable returns before it would
// set them.
constexpr auto kTimetableLoadResultsVars = std::to_array<StateVar<TimetableLoadResults>>({
    Var<&TimetableLoadResults::lineCount>("lineCount"),
    Var<&TimetableLoadResults::trainLineCount>("trainLineCount"),
    Var<&TimetableLoadResults::scheduledCount>("scheduledCount"),
    Var<&TimetableLoadResults::firstTrainLine>("firstTrainLine"),
    Var<&TimetableLoadResults::scheduledEnd>("scheduledEnd"),
    Var<&TimetableLoadResults::firstOnDemandLine>("firstOnDemandLine"),
    Var<&TimetableLoadResults::onDemandEnteringCount>("onDemandEnteringCount"),
    Var<&TimetableLoadResults::unscheduledEnteringCount>("unscheduledEnteringCount"),
    Var<&TimetableLoadResults::nextTrainCursor>("nextTrainCursor"),
    Var<&TimetableLoadResults::announcementCursor>("announcementCursor"),
    Var<&TimetableLoadResults::extraTrainClock>("extraTrainClock"),
    Var<&TimetableLoadResults::unscheduledCursor>("unscheduledCursor"),
});

constexpr auto kTimetableReaderVars = std::to_array<StateVar<Timetable>>({
    Text<&Timetable::lineNote>("lineNote", kTimetableTextWidth),
    Var<&Timetable::locomotiveCursor>("locomotiveCursor"),
});

}  // namespace

// With constinit the compiler rejects an initialiser that would have to run at program start, so
// the tables are ready before any dynamically initialised object uses them.
constinit const StateTable<TimetableIndexEntry> kTimetableIndexEntryTable =
    kTimetableIndexEntryVars;
constinit const StateTable<TimetableLoadResults> kTimetableLoadResultsTable =
    kTimetableLoadResultsVars;
constinit const StateTable<Timetable> kTimetableReaderTable = kTimetableReaderVars;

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
        {"unscheduledCursor", r.unscheduledCursor},
    };
    // The release cursor has a key of its own outside "results".
    out["cursor"] = r.nextTrainCursor;
    // Made an array first, so that an index without entries is written as [] and not as null.
    out["index"] = nlohmann::json::array();
    for (const TimetableIndexEntry& e : tt.index) {
        out["index"].push_back({{"number", e.number},
                                {"line", e.line},
                                {"delay", e.delay},
                                {"time", Utf8FromCp1250(e.time)},
                                {"runs", e.runs}});
    }
    // Of the locomotive list only the length and the cursor are written.
    out["locomotiveCount"] = tt.locomotives.size();
    out["locomotiveCursor"] = tt.locomotiveCursor;
}

}  // namespace kelvor
