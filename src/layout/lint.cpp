/*
 * Checks an area's data files and gathers everything odd into a list of findings instead of
 * stopping at the first. LintArea reads the topology file, hands the model to LintTrackModel, and
 * then tries the wide-screen layout on a copy of it. The Linter runs its checks one after another
 * over the same unchanged model, each appending to one shared list, so findings come out grouped
 * by check and then by record kind. The second member of a finding is true for a file that cannot
 * be opened or applied and false for what the Linter reports.
 */
#include "layout/lint.h"

#include <map>

#include "base/text.h"
#include "layout/data_error.h"
#include "layout/layout_file.h"
#include "layout/topology_reader.h"

namespace kelvor {

std::string LintFinding::Message() const {
    std::string out = where.file;
    if (where.line != 0) out += ":" + std::to_string(where.line);
    out += ":";
    if (where.kind != 0) {
        out += " " + std::string(1, where.kind);
        const std::string_view name = RecordKindName(where.kind);
        if (!name.empty()) out += " (" + std::string(name) + ")";
        if (where.index != 0) out += " " + std::to_string(where.index);
        out += ":";
    }
    return out + " " + where.reason;
}

namespace {

// Holds a reference to the model, which must outlive it, and serves for one Run, since Run moves
// the list out.
class Linter {
  public:
    explicit Linter(const TrackModel& model) : m_(model) {}

    std::vector<LintFinding> Run() {
        // The notes already stored in the model come first, ahead of the Linter's own findings.
        for (const DataError& note : m_.notes)
            out_.push_back({note, false});
        Gaps();
        Links();
        SignalsOnTrack();
        Placement();
        DuplicateNames();
        return std::move(out_);
    }

  private:
    void Add(char kind, std::int64_t index, std::string what) {
        out_.push_back({RecordError(m_, kind, index, std::move(what)), false});
    }

    // The links of a code's record, or nullopt when no such record exists.
    std::optional<std::array<std::uint16_t, 4>> LinksOf(std::int64_t code) const {
        const CodeParts p = SplitCode(code);
        // One generic lambda serves all eight record types, since each has Find and four links.
        // The links are returned by value, so a caller can compare them without knowing the
        // record's type.
        auto get = [&](const auto& array) -> std::optional<std::array<std::uint16_t, 4>> {
            const auto* r = array.Find(p.index);
            if (r == nullptr) return std::nullopt;
            return std::array<std::uint16_t, 4>{r->Link(1), r->Link(2), r->Link(3), r->Link(4)};
        };
        switch (p.kind) {
            case 1:
                return get(m_.signals);
            case 2:
                return get(m_.shuntSignals);
            case 3:
                return get(m_.lineBlocks);
            case 4:
                return get(m_.trackSections);
            case 5:
                return get(m_.stationTracks);
            case 6:
                return get(m_.lineTracks);
            case 7:
                return get(m_.sidings);
            case 8:
                return get(m_.routePoints);
            // A code of any other kind, such as 9001, counts as naming no record and is reported
            // by LinksOfKind as a link to nowhere.
            default:
                return std::nullopt;
        }
    }

    template <typename R>
    void GapsOf(const RecordArray<R>& array, char kind) {
        for (std::int64_t i = 1; i <= static_cast<std::int64_t>(array.Count()); ++i) {
            // A source line of 0 is how the model shows that no line of the file filled this
            // index.
            if (m_.SourceLine(kind, i) == 0)
                Add(kind, i, std::string("záznam nevyplňuje žádný řádek souboru"_w));
        }
    }
    void Gaps() {
        GapsOf(m_.signals, '1');
        GapsOf(m_.shuntSignals, '2');
        GapsOf(m_.lineBlocks, '3');
        GapsOf(m_.trackSections, '4');
        GapsOf(m_.stationTracks, '5');
        GapsOf(m_.lineTracks, '6');
        GapsOf(m_.sidings, '7');
        GapsOf(m_.routePoints, '8');
        GapsOf(m_.stations, '9');
        GapsOf(m_.tickMarks, 'A');
        GapsOf(m_.smallBoxes, 'B');
        GapsOf(m_.shortBars, 'C');
        GapsOf(m_.neighbourStations, 'D');
        GapsOf(m_.diagramSymbols, 'E');
        GapsOf(m_.localPosts, 'K');
        GapsOf(m_.diagramLines, 'L');
        GapsOf(m_.turnouts, 'R');
        GapsOf(m_.mapEntries, 'S');
        GapsOf(m_.textLabels, 'T');
        GapsOf(m_.switches, 'V');
        GapsOf(m_.levelCrossings, 'X');
    }

    // Every link must name an existing record; among signals, blocks and sections the
    // element linked to must link back.
    template <typename R>
    void LinksOfKind(const RecordArray<R>& array, char kind, bool checkReturn) {
        // Works only for the digit kinds, which are the ones passed in Links. Block 12 gets the
        // code 3012, the value looked for in the target's links.
        const int kindNumber = kind - '0';
        for (std::int64_t i = 1; i <= static_cast<std::int64_t>(array.Count()); ++i) {
            const R& r = array[i];
            const auto self = static_cast<std::uint16_t>(kindNumber * 1000 + i);
            for (int slot = 1; slot <= 4; ++slot) {
                const std::uint16_t code = r.Link(slot);
                // Zero is an unused slot, not a broken link.
                if (code == 0) continue;
                const auto target = LinksOf(code);
                if (!target) {
                    Add(kind, i,
                        std::string("odkaz "_w) + ZeroPadNumber(code, 4) + " v pozici " +
                            std::to_string(slot) + std::string(" vede na neexistující záznam"_w));
                    // Without a target there are no links to test for a return, so one finding is
                    // enough for this slot.
                    continue;
                }
                const int targetKind = SplitCode(code).kind;
                const bool lineTrackOfBlock = kind == '3' && slot == 1;
                // The existence test above applies to every link, the return test to fewer: it
                // skips slot 1 of a block and targets of kinds 5 to 8.
                if (!checkReturn || lineTrackOfBlock || targetKind > 4) continue;
                bool returned = false;
                // The return link may sit in any of the target's four slots; its position is not
                // compared with the direction.
                for (const auto back : *target)
                    returned = returned || back == self;
                if (!returned) {
                    Add(kind, i,
                        std::string("odkaz "_w) + ZeroPadNumber(code, 4) + " v pozici " +
                            std::to_string(slot) + std::string(" není opětován: záznam "_w) +
                            ZeroPadNumber(code, 4) + std::string(" na tento neodkazuje"_w));
                }
            }
        }
    }
    void Links() {
        // Route points are tested only for links to missing records. Kinds 5 to 7 are looked up as
        // targets but their own links are not walked.
        LinksOfKind(m_.signals, '1', true);
        LinksOfKind(m_.shuntSignals, '2', true);
        LinksOfKind(m_.lineBlocks, '3', true);
        LinksOfKind(m_.trackSections, '4', true);
        LinksOfKind(m_.routePoints, '8', false);
    }

    template <typename R>
    void OnTrack(const RecordArray<R>& array, char kind) {
        for (std::int64_t i = 1; i <= static_cast<std::int64_t>(array.Count()); ++i) {
            const R& s = array[i];
            // Same slot choice as DirectionLinks in the link completion: pair 1 and 2, or 3 and 4
            // with the direction bit.
            const int d = (s.Get(R::Field::Flags) & kSignalDirection) != 0 ? 1 : 0;
            const std::uint16_t a = s.Link(2 * d + 1);
            const std::uint16_t b = s.Link(2 * d + 2);
            auto track = [](std::uint16_t code) {
                const int k = SplitCode(code).kind;
                return k >= 3 && k <= 7;
            };
            // Both links of the pair must be set, but one on a track element (kinds 3 to 7) is
            // enough. Links 1005 and 4010 pass, 1005 and 2003 do not.
            if (a == 0 || b == 0 || (!track(a) && !track(b))) {
                Add(kind, i,
                    std::string("odkazy návěstidla ve směru "_w) + (d == 1 ? "L" : "S") +
                        " (pozice " + std::to_string(2 * d + 1) + " a " +
                        std::to_string(2 * d + 2) + std::string(") nevedou na kolej"_w));
            }
        }
    }
    void SignalsOnTrack() {
        OnTrack(m_.signals, '1');
        OnTrack(m_.shuntSignals, '2');
    }

    template <typename R>
    void PlacedOf(const RecordArray<R>& array, char kind) {
        for (std::int64_t i = 1; i <= static_cast<std::int64_t>(array.Count()); ++i) {
            const auto x = array[i].Get(R::Field::X);
            const auto y = array[i].Get(R::Field::Y);
            // Only both coordinates at zero count as unplaced, so an element at 0, 50 passes. The
            // drawing area runs to 959 and 599, and a record gets at most one of the two findings.
            if (x == 0 && y == 0) {
                Add(kind, i, std::string("prvek nemá polohu na ploše (0, 0)"_w));
            } else if (x >= 960 || y >= 600) {
                Add(kind, i,
                    std::string("prvek leží mimo plochu ("_w) + std::to_string(x) + ", " +
                        std::to_string(y) + ")");
            }
        }
    }
    // Kinds 9, L, R, S and V are covered by Gaps but have no position test here.
    void Placement() {
        PlacedOf(m_.signals, '1');
        PlacedOf(m_.shuntSignals, '2');
        PlacedOf(m_.lineBlocks, '3');
        PlacedOf(m_.trackSections, '4');
        PlacedOf(m_.stationTracks, '5');
        PlacedOf(m_.lineTracks, '6');
        PlacedOf(m_.sidings, '7');
        PlacedOf(m_.routePoints, '8');
        PlacedOf(m_.tickMarks, 'A');
        PlacedOf(m_.smallBoxes, 'B');
        PlacedOf(m_.shortBars, 'C');
        PlacedOf(m_.neighbourStations, 'D');
        PlacedOf(m_.diagramSymbols, 'E');
        PlacedOf(m_.localPosts, 'K');
        PlacedOf(m_.textLabels, 'T');
        PlacedOf(m_.levelCrossings, 'X');
    }

    // Names begin with the station letter, so a name used twice in one kind is used twice
    // in one station.
    template <typename R>
    void DuplicatesOf(const RecordArray<R>& array, char kind) {
        // Keeps the index of the first record with each name, and emplace leaves that entry as it
        // is on a repeat. If records 4, 9 and 12 share a name, 9 and 12 are reported and both
        // refer to 4. Empty names are not compared.
        std::map<std::string, std::int64_t> first;
        for (std::int64_t i = 1; i <= static_cast<std::int64_t>(array.Count()); ++i) {
            const std::string name = array[i].Text(R::Field::Name);
            if (name.empty()) continue;
            const auto [it, fresh] = first.emplace(name, i);
            if (!fresh) {
                Add(kind, i,
                    std::string("jméno "_w) + name + std::string(" má už záznam "_w) +
                        std::to_string(it->second) + std::string(" téže stanice"_w));
            }
        }
    }
    void DuplicateNames() {
        // Each call has its own map, so a signal and a shunt signal with the same name do not
        // clash.
        DuplicatesOf(m_.signals, '1');
        DuplicatesOf(m_.shuntSignals, '2');
        DuplicatesOf(m_.trackSections, '4');
        DuplicatesOf(m_.stationTracks, '5');
        DuplicatesOf(m_.sidings, '7');
        DuplicatesOf(m_.routePoints, '8');
        DuplicatesOf(m_.localPosts, 'K');
        DuplicatesOf(m_.turnouts, 'R');
        DuplicatesOf(m_.levelCrossings, 'X');
    }

    const TrackModel& m_;
    std::vector<LintFinding> out_;
};

}  // namespace

std::vector<LintFinding> LintTrackModel(const TrackModel& model) {
    return Linter(model).Run();
}

std::vector<LintFinding> LintArea(const std::filesystem::path& dir, std::string_view area) {
    const std::string name = "topo" + std::string(area) + ".dat";
    const auto text = ReadWholeFile(FindDataFile(dir, name));
    if (!text) {
        // Without the topology there is no model to check, so this is the only finding returned.
        return {{DataError{name, 0, 0, 0, std::string("soubor nelze otevřít"_w)}, true}};
    }
    TrackModel model;
    // A topology error also stands alone: checking a partly read model would bury it under
    // findings that merely follow from it.
    if (auto error = ReadTopology(*text, name, model)) return {{*error, true}};
    std::vector<LintFinding> findings = LintTrackModel(model);

    const std::string layoutName = ScreenLayoutFileName(960, area);
    // An area without a wide-screen layout file is accepted without a finding.
    if (const auto layout = ReadWholeFile(FindDataFile(dir, layoutName))) {
        RelocationTable table;
        std::optional<DataError> error = ReadRelocations(*layout, layoutName, table);
        // The layout is tried on a copy whose positions are then dropped; only the error matters.
        // The findings above therefore concern the positions of the topology file, not the
        // relocated ones.
        TrackModel wide = model;
        if (!error) error = ApplyRelocations(wide, table, layoutName);
        // Runs after the relocations because single elements are placed on top of the moved
        // regions. Each step is skipped once an earlier one has failed, so at most one layout
        // error is reported.
        if (!error) error = ApplyLayoutCoordinates(wide, *layout, layoutName);
        // Put at the front so that the error that stops the layout is read before the lesser
        // findings.
        if (error) findings.insert(findings.begin(), {*error, true});
    }
    return findings;
}

}  // namespace kelvor
