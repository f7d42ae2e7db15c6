/*
 * Gathers what is wrong or odd in an area's timetable and locomotive list into one list of
 * findings. The topology is read first, because the track model it fills is an input of the
 * timetable check; the locomotive list comes last and needs neither. Findings pushed with true are
 * the errors that refuse a file, those with false are only told.
 */
#include "traffic/timetable_lint.h"

#include <algorithm>

#include "base/text.h"
#include "layout/topology_reader.h"
#include "traffic/locomotives.h"
#include "traffic/timetable_file.h"

namespace kelvor {

std::vector<LintFinding> LintTimetable(const std::filesystem::path& dir, std::string_view area) {
    std::vector<LintFinding> findings;
    // The stations give the entry directions and the short names; a topology that does not
    // load is reported by the topology's own lint, and the checks that need it are skipped.
    TrackModel track;
    const std::string topologyName = "topo" + std::string(area) + ".dat";
    if (const auto topology = ReadWholeFile(FindDataFile(dir, topologyName))) {
        // A true result means that the topology failed, so the model is emptied again and no
        // partly read station reaches CheckTimetable.
        if (ReadTopology(*topology, topologyName, track)) track = TrackModel{};
    }

    const std::string name = TimetableFileName(area);
    if (const auto contents = ReadWholeFile(FindDataFile(dir, name))) {
        const TimetableCheck check = CheckTimetable(*contents, name, track);
        for (const DataError& e : check.errors)
            findings.push_back({e, true});
        for (const TimetableCheck::EntryDirection& e : check.entryDirections) {
            findings.push_back(
                {DataError{name, e.line + 1, 0, 0,
                           std::string("vlak "_w) + e.number +
                               std::string(" vjíždí jiným směrem, než má jeho vstupní bod "
                                           "(Chyba definice vstup. směru)"_w)},
                 false});
        }
        for (const TimetableCheck::Mismatch& m : check.mismatches)
            findings.push_back({DataError{name, m.line + 1, 0, 0, m.diaryLine}, false});
        for (const DataError& e : check.notes)
            findings.push_back({e, false});
        // Equal lines keep the order of pushing, errors first. The sort comes before the
        // locomotive list is added, since that file has line numbers of its own.
        std::stable_sort(
            findings.begin(), findings.end(),
            [](const LintFinding& a, const LintFinding& b) { return a.where.line < b.where.line; });
    }

    const std::string listName = LocomotiveListFileName(area);
    if (const auto contents = ReadWholeFile(FindDataFile(dir, listName))) {
        for (const DataError& e : ReadLocomotiveList(*contents, listName).errors)
            findings.push_back({e, true});
    }
    return findings;
}

}  // namespace kelvor
