#include "records/situation.h"

#include <sys/stat.h>

#include <algorithm>
#include <array>
#include <fstream>
#include <initializer_list>
#include <iterator>
#include <random>
#include <stdexcept>
#include <tuple>

#include "base/diary.h"
#include "base/pumping.h"
#include "base/sim.h"
#include "base/state_table_entries.h"
#include "base/text.h"
#include "display/diagram.h"
#include "display/display_state.h"
#include "display/messages.h"
#include "interlocking/interlocking_state.h"
#include "interlocking/selection.h"
#include "layout/topology_reader.h"
#include "layout/track_model.h"
#include "records/steps.h"
#include "traffic/timetable.h"
#include "traffic/timetable_file.h"
#include "trains/train_events.h"
#include "trains/train_state.h"

namespace kelvor {

namespace {

using Bytes = std::vector<std::uint8_t>;

// The program's own part of the check value (the same in writer and reader).
constexpr std::uint16_t kCheckConstant = 0x4B33;
// The part of the check value that a record saved on the wide screen adds.
constexpr std::uint16_t kWideScreenPart = 0x3C3C;

// A run variable by the section of the dump it is shown in and its name.
struct EntryName {
    std::string_view section;
    std::string_view name;
};

// The run variables that the blocks name; every other one that a record keeps goes into
// block 7 in the order of the tables.
constexpr EntryName kClosureEntries[] = {{"trainMovement", "closureStart"},
                                         {"trainMovement", "closureState"},
                                         {"trainMovement", "closureDuration"},
                                         {"trainMovement", "closureDeadline"},
                                         {"trainMovement", "closureTrack"}};
constexpr EntryName kCounterEntries[] = {{"trainMovement", "exceptionalTrains"},
                                         {"display", "weather"}};
constexpr EntryName kTimeEntries[] = {{"trainMovement", "lastClosureEnd"},
                                      {"interlocking", "lastPointFailure"}};
constexpr EntryName kRouteTableEntries[] = {{"interlocking", "routes"}};
constexpr EntryName kTimetableTextEntries[] = {{"traffic", "preparedLine"}};
constexpr EntryName kTimeOfDayEntries[] = {
    {"run", "TimeHHMM"}, {"run", "Seconds"}, {"run", "Hours"}, {"run", "Minutes"}};
constexpr EntryName kClockEntries[] = {{"traffic", "nextExtraDraw"},
                                       {"run", "SimClock"},
                                       {"score", "achieved"},
                                       {"score", "possible"}};
constexpr EntryName kTimeTextEntries[] = {{"run", "TimeText"}};
constexpr EntryName kInfoPanelEntries[] = {{"display", "trainEvents"}};
constexpr EntryName kSettingsEntries[] = {{"", "settings"}};
constexpr EntryName kNoticeEntries[] = {{"messages", "notices"}};
constexpr EntryName kNoticeFlagEntries[] = {
    {"messages", "noticeCount"}, {"display", "HaltMarksShown"}, {"messages", "noticesUnread"}};
constexpr EntryName kMinuteEntries[] = {{"run", "MinuteCount"}};
constexpr EntryName kServiceEntries[] = {{"display", "serviceSlotFull"}};
constexpr EntryName kExtraTrainEntries[] = {{"traffic", "recentExtraTrains"}};

constexpr std::span<const EntryName> kNamedEntries[] = {
    kClosureEntries,       kCounterEntries,   kTimeEntries,       kRouteTableEntries,
    kTimetableTextEntries, kTimeOfDayEntries, kClockEntries,      kTimeTextEntries,
    kInfoPanelEntries,     kSettingsEntries,  kNoticeEntries,     kNoticeFlagEntries,
    kMinuteEntries,        kServiceEntries,   kExtraTrainEntries,
};

bool Named(const RunVariableEntry& e) {
    for (const auto list : kNamedEntries) {
        for (const EntryName& n : list) {
            if (n.section == e.section && n.name == e.name) return true;
        }
    }
    return false;
}

// The events of the chart of the day, which a restored run draws on from.
constexpr auto kTrainEventVars = std::to_array<StateVar<TrainEvent>>({
    Var<&TrainEvent::clock>("clock"),
    Var<&TrainEvent::secondOfDay>("secondOfDay"),
    Var<&TrainEvent::number>("number"),
    Var<&TrainEvent::category>("category"),
    Var<&TrainEvent::station>("station"),
    Var<&TrainEvent::kind>("kind"),
});
constinit const StateTable<TrainEvent> kTrainEventTable = kTrainEventVars;
// More events than a run of a year makes: a count beyond is no count of a record.
constexpr std::size_t kMaxTrainEvents = 10'000'000;

enum class Mode {
    Write,    // append the state to `out`
    Measure,  // walk `in` without changing anything: does it have the blocks' sizes?
    Read,     // make `in` the state (after a Measure that went right)
};

// Walks the blocks in one of the modes; every block is described once as a sequence of
// its pieces, and the same description writes, measures and reads.
class Walker {
  public:
    Walker(Sim& sim, Mode mode, Bytes* out, std::span<const std::uint8_t> in = {})
        : sim_(sim), mode_(mode), out_(out), in_(in) {}

    bool ok() const { return ok_; }
    std::size_t Position() const { return mode_ == Mode::Write ? out_->size() : at_; }
    Sim& sim() { return sim_; }

    // Pieces are listed with their start (for FirstDifference) when asked.
    void ListPieces(std::vector<std::pair<std::size_t, std::string>>* pieces) { pieces_ = pieces; }
    void StartBlock(int number) { block_ = number; }

    template <class R>
    void Records(RecordArray<R>& records) {
        Mark({R::kName, " records"});
        if (mode_ == Mode::Write) {
            records.AppendImages(*out_);
            return;
        }
        const std::size_t width = records.Count() * R::kSize;
        if (!Need(width)) return;
        if (mode_ == Mode::Read) {
            std::span<const std::uint8_t> part = in_.subspan(at_, width);
            records.TakeImages(part);
        }
        at_ += width;
    }

    // Every entry of a table of one object.
    template <class S>
    void Table(StateTable<S> table, S& object, std::string_view name) {
        for (const StateVar<S>& v : table) {
            Mark({name, ".", v.name});
            One(v, object);
        }
    }

    // A fixed set of slots by columns: each entry of the table for every slot, then the
    // next entry, as the route tables are laid out.
    template <class S>
    void Columns(StateTable<S> table, std::span<S> slots, std::string_view name) {
        for (const StateVar<S>& v : table) {
            Mark({name, ".", v.name});
            for (S& slot : slots)
                One(v, slot);
        }
    }

    // A list: its 32-bit count, then every element by the table.
    template <class E>
    void List(std::vector<E>& list, StateTable<E> table, std::size_t most, std::string_view name) {
        std::size_t count = list.size();
        Count(count, 4, most, name, " count");
        Elements(list, count, table, name);
    }

    // `count` elements of a list by the table; a read makes the list that long.
    template <class E>
    void Elements(std::vector<E>& list, std::size_t count, StateTable<E> table,
                  std::string_view name) {
        if (!ok_) return;
        Mark({name});
        if (mode_ == Mode::Measure) {
            Skip(count * ImageWidth(table));
            return;
        }
        if (mode_ == Mode::Read) list.assign(count, E{});
        for (E& e : list) {
            for (const StateVar<E>& v : table)
                One(v, e);
        }
    }

    // A count of `width` bytes (2 or 4) that is at most `most`.
    void Count(std::size_t& count, std::size_t width, std::size_t most, std::string_view name,
               std::string_view suffix = {}) {
        Mark({name, suffix});
        if (mode_ == Mode::Write) {
            for (std::size_t i = 0; i < width; ++i)
                out_->push_back(static_cast<std::uint8_t>(count >> (8 * i)));
            return;
        }
        if (!Need(width)) return;
        std::size_t value = 0;
        for (std::size_t i = 0; i < width; ++i)
            value |= std::size_t{in_[at_ + i]} << (8 * i);
        at_ += width;
        if (value > most) {
            ok_ = false;
            return;
        }
        count = value;
    }

    // Run variables by name.
    void Entries(std::span<const EntryName> names) {
        for (const EntryName& n : names)
            Entry(Find(n));
    }
    // Every run variable that a record keeps and that no block names.
    void OtherEntries() {
        for (const RunVariableEntry& e : sim_.ask.RunVariableEntries()) {
            if (e.inRecord && !Named(e)) Entry(e);
        }
    }

    // The words of the random generator's state.
    void RandomState() {
        Mark({"random generator"});
        auto words = sim_.random.State();
        if (mode_ == Mode::Write) {
            for (const std::uint32_t w : words)
                state_detail::WriteScalar(w, *out_);
            return;
        }
        if (!Need(words.size() * 4)) return;
        if (mode_ == Mode::Measure) {
            at_ += words.size() * 4;
            return;
        }
        for (std::uint32_t& w : words)
            w = state_detail::ReadScalar<std::uint32_t>(in_, at_);
        if (!sim_.random.SetState(words)) ok_ = false;
    }

  private:
    // The name is put together only when the pieces are listed: a save walks every
    // piece, and building the names there would cost it more than its bytes.
    void Mark(std::initializer_list<std::string_view> name) {
        if (!pieces_) return;
        std::string text = "block " + std::to_string(block_) + ", ";
        for (const std::string_view part : name)
            text += part;
        pieces_->push_back({Position(), std::move(text)});
    }
    bool Need(std::size_t width) {
        if (!ok_ || in_.size() - at_ < width) {
            ok_ = false;
            return false;
        }
        return true;
    }
    void Skip(std::size_t width) {
        if (Need(width)) at_ += width;
    }

    template <class S>
    void One(const StateVar<S>& v, S& object) {
        if (mode_ == Mode::Write) {
            v.write(v, object, *out_);
            return;
        }
        const std::size_t width = v.imageWidth(v);
        if (!Need(width)) return;
        if (mode_ == Mode::Measure) {
            at_ += width;
            return;
        }
        v.read(v, object, in_, at_);
    }

    void Entry(const RunVariableEntry& e) {
        Mark({e.section, e.section.empty() ? "" : ".", e.name});
        if (mode_ == Mode::Write) {
            e.write(sim_, *out_);
            return;
        }
        if (!Need(e.width)) return;
        if (mode_ == Mode::Measure) {
            at_ += e.width;
            return;
        }
        e.read(sim_, in_, at_);
    }

    const RunVariableEntry& Find(const EntryName& n) const {
        for (const RunVariableEntry& e : sim_.ask.RunVariableEntries()) {
            if (e.section == n.section && e.name == n.name) return e;
        }
        throw std::logic_error("a situation block names the run variable " +
                               std::string(n.section) + "." + std::string(n.name) +
                               ", which no table describes");
    }

    Sim& sim_;
    Mode mode_;
    Bytes* out_;
    std::span<const std::uint8_t> in_;
    std::size_t at_ = 0;
    bool ok_ = true;
    int block_ = 0;
    std::vector<std::pair<std::size_t, std::string>>* pieces_ = nullptr;
};

// The 24 blocks in their order.
void WalkBlocks(Walker& w) {
    Sim& sim = w.sim();
    TrackModel& m = sim.track;
    Timetable& tt = sim.timetable;
    RouteTables& routes = sim.interlocking.routes;

    // 1. The number of timetable index entries.
    w.StartBlock(1);
    std::size_t entries = tt.index.size();
    w.Count(entries, 2, kMaxScheduledLines, "timetable index count");
    if (!w.ok()) return;
    // 2. Every slot of the train table.
    w.StartBlock(2);
    w.Records(sim.trains.table);
    // 3. The timetable index.
    w.StartBlock(3);
    w.Elements(tt.index, entries, kTimetableIndexEntryTable, "timetable index");
    // 4. The records of the track model, in the order of the record kinds; then the
    // companions of the line tracks with their braking times and the line signals with
    // their departure and announcement times.
    w.StartBlock(4);
    w.Records(m.signals);
    w.Records(m.shuntSignals);
    w.Records(m.lineBlocks);
    w.Records(m.trackSections);
    w.Records(m.stationTracks);
    w.Records(m.lineTracks);
    w.Records(m.sidings);
    w.Records(m.routePoints);
    w.Records(m.stations);
    w.Records(m.neighbourStations);
    w.Records(m.diagramLines);
    w.Records(m.switches);
    w.Records(m.turnouts);
    w.Records(m.levelCrossings);
    w.Records(m.localPosts);
    w.Records(m.lineTrackExtras);
    w.Records(m.lineSignals);
    // 5. The planned line closure.
    w.StartBlock(5);
    w.Entries(kClosureEntries);
    // 6. The trains with an exceptional consignment, the weather drawn at the start.
    w.StartBlock(6);
    w.Entries(kCounterEntries);
    // 7. The end of the last closure, the last point failure; the random generator; and
    // every other run variable of every part that a record keeps.
    w.StartBlock(7);
    w.Entries(kTimeEntries);
    w.RandomState();
    w.OtherEntries();
    // 8.-10. The route tables: the texts of all slots, then each per-slot value for all.
    w.StartBlock(8);
    w.Columns(kRouteSlotTable, std::span<RouteSlot>(routes.train), "routes.train");
    w.StartBlock(9);
    w.Columns(kRouteSlotTable, std::span<RouteSlot>(routes.signalShunt), "routes.signalShunt");
    w.StartBlock(10);
    w.Columns(kRouteSlotTable, std::span<RouteSlot>(routes.shuntSignal), "routes.shuntSignal");
    // 11. The texts of the timetable side: the prepared next train, the note of the line
    // read last (with the locomotive cursor of the reader).
    w.StartBlock(11);
    w.Entries(kTimetableTextEntries);
    w.Table(kTimetableReaderTable, tt, "timetable");
    // 12.-14. The time of day, the clock, the score.
    w.StartBlock(12);
    w.Entries(kTimeOfDayEntries);
    w.StartBlock(13);
    w.Entries(kClockEntries);
    w.StartBlock(14);
    w.Entries(kTimeTextEntries);
    // 15. The counts and cursors of the timetable reader.
    w.StartBlock(15);
    w.Table(kTimetableLoadResultsTable, tt.results, "timetable.results");
    // 16. The train event list of the information panel, and the events of the day that
    // the chart of the day draws.
    w.StartBlock(16);
    w.Entries(kInfoPanelEntries);
    w.List(sim.trains.eventLog.events, kTrainEventTable, kMaxTrainEvents, "train events");
    // 17.-21.
    w.StartBlock(17);
    w.Entries(kSettingsEntries);
    w.StartBlock(18);
    w.Entries(kNoticeEntries);
    w.StartBlock(19);
    w.Entries(kNoticeFlagEntries);
    w.StartBlock(20);
    w.Entries(kMinuteEntries);
    w.StartBlock(21);
    w.Entries(kServiceEntries);
    // 22. The service slots.
    w.StartBlock(22);
    w.Records(m.serviceSlots);
    // 23. The small decorations.
    w.StartBlock(23);
    w.Records(m.tickMarks);
    w.Records(m.smallBoxes);
    w.Records(m.shortBars);
    w.Records(m.textLabels);
    w.Records(m.diagramSymbols);
    // 24. The numbers of the extra trains that ran lately.
    w.StartBlock(24);
    w.Entries(kExtraTrainEntries);
}

// A value of 16 bits for a data file's bytes (FNV-1a folded), 0 when it cannot be read.
std::uint16_t FileValue(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) return 0;
    std::uint32_t h = 2166136261u;
    std::array<char, 4096> block{};
    while (in) {
        in.read(block.data(), block.size());
        const auto got = static_cast<std::size_t>(in.gcount());
        for (std::size_t i = 0; i < got; ++i) {
            h ^= static_cast<std::uint8_t>(block[i]);
            h *= 16777619u;
        }
    }
    return static_cast<std::uint16_t>(h ^ (h >> 16));
}

std::int64_t Nanos(const timespec& t) {
    return static_cast<std::int64_t>(t.tv_sec) * 1'000'000'000 + t.tv_nsec;
}

// The value of a data file as the last one taken, while the file is the one it was taken
// from: the files never change during a run, and reading them at every save (once a
// minute) would cost the tick more than the rest of the save. A file replaced or written
// since has another inode, size or change time, and is read again.
std::uint16_t DataFileCheckValue(Sim& sim, const std::filesystem::path& file) {
    struct stat now {};
    if (::stat(file.c_str(), &now) != 0) return FileValue(file);
    DataFileValue seen;
    seen.file = file;
    seen.device = static_cast<std::uint64_t>(now.st_dev);
    seen.inode = static_cast<std::uint64_t>(now.st_ino);
    seen.size = static_cast<std::int64_t>(now.st_size);
    seen.changedNanos = Nanos(now.st_ctim);
    seen.modifiedNanos = Nanos(now.st_mtim);
    const auto same = [&](const DataFileValue& kept) {
        return kept.file == seen.file && kept.device == seen.device && kept.inode == seen.inode &&
               kept.size == seen.size && kept.changedNanos == seen.changedNanos &&
               kept.modifiedNanos == seen.modifiedNanos;
    };
    for (const DataFileValue& kept : sim.dataFileValues) {
        if (same(kept)) return kept.value;
    }
    seen.value = FileValue(file);
    std::erase_if(sim.dataFileValues,
                  [&](const DataFileValue& kept) { return kept.file == seen.file; });
    sim.dataFileValues.push_back(seen);
    return seen.value;
}

// What the data of the area adds to the check value: the topology, the timetable and the
// screen mode. A record of other data or of the other screen width has another check
// value, while the file keeps its layout of blocks and check line.
std::uint16_t AreaPart(Sim& sim, bool wide) {
    const std::uint16_t topology =
        DataFileCheckValue(sim, FindDataFile(sim.dir, "topo" + sim.area + ".dat"));
    const std::uint16_t timetable =
        DataFileCheckValue(sim, FindDataFile(sim.dir, TimetableFileName(sim.area)));
    return static_cast<std::uint16_t>(kCheckConstant + topology + 3u * timetable +
                                      (wide ? kWideScreenPart : 0u));
}

std::uint16_t ByteSum(std::span<const std::uint8_t> bytes) {
    std::uint32_t sum = 0;
    for (const std::uint8_t b : bytes)
        sum += b;
    return static_cast<std::uint16_t>(sum);
}

// The value of the check line c1 r1 ... c8 r8 CR LF; nullopt when it is none.
std::optional<std::uint32_t> CheckLineValue(std::span<const std::uint8_t> line) {
    if (line.size() != kCheckLineLength || line[16] != '\r' || line[17] != '\n')
        return std::nullopt;
    std::uint32_t value = 0;
    for (std::size_t i = 0; i < 16; ++i) {
        if (line[i] < '0' || line[i] > '9') return std::nullopt;
        if (i % 2 == 0) value = value * 10 + (line[i] - '0');
    }
    return value;
}

std::string CheckLine(std::uint16_t value) {
    const std::string digits = ZeroPadNumber(value, 8);
    std::random_device device;
    std::string line;
    for (const char c : digits) {
        line.push_back(c);
        line.push_back(static_cast<char>('0' + device() % 10));
    }
    return line + "\r\n";
}

bool ReadWholeFile(const std::filesystem::path& file, Bytes& bytes) {
    std::ifstream in(file, std::ios::binary);
    if (!in) return false;
    bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return !in.bad();
}

bool WideScreen(const Sim& sim) {
    return sim.driver.ScreenWidth == 960;
}

// The prompt area shows a text for a moment; the selection line is put back as it was, so
// that showing the prompt changes nothing of the situation.
void ShowPrompt(Sim& sim, std::string_view text) {
    RouteSelection& sel = sim.interlocking.selection;
    std::string kept = std::move(sel.text);
    sel.text = std::string(text);
    ShowSelectionLine(sim, true);
    sel.text = std::move(kept);
}
void PutBackSelectionLine(Sim& sim) {
    ShowSelectionLine(sim, !sim.interlocking.selection.text.empty());
}

// The user record to write: the first letter without a file, else the oldest one.
std::filesystem::path NewestRecordFile(Sim& sim) {
    std::optional<std::tuple<int, int, int, int, int, int, int>> oldest;
    char oldestLetter = 'A';
    for (char letter = 'A'; letter <= 'Z'; ++letter) {
        const auto file = RecordFile(sim, letter);
        if (!sim.platform.FileExists(file)) return file;
        const LocalTime t = sim.platform.FileTime(file).value_or(LocalTime{});
        const auto key =
            std::make_tuple(t.year, t.month, t.day, t.hour, t.minute, t.second, t.millisecond);
        if (!oldest || key < *oldest) {
            oldest = key;
            oldestLetter = letter;
        }
    }
    return RecordFile(sim, oldestLetter);
}

void ReportSaveFailure(Sim& sim, SaveKind kind, const std::filesystem::path& file) {
    const std::string name = RecordName(file);
    if (kind == SaveKind::Newest) {
        ShowMessage(sim, std::string("SITUACI NELZE ULOŽIT DO SOUBORU "_w) + name + ".");
    } else {
        // A periodic save that fails is kept out of the message lines, which it would fill
        // every minute; and without the record directory (a program directory that the
        // data check did not prepare) periodic records are simply not kept.
        std::error_code ec;
        if (!std::filesystem::is_directory(file.parent_path(), ec)) return;
    }
    WriteDiary(sim, "SITUACI NELZE ULOZIT DO SOUBORU " + name, false);
}

// The reason in the plain letters of the diary.
std::string DiaryReason(RecordProblem problem) {
    switch (problem) {
        case RecordProblem::None:
            return {};
        case RecordProblem::Missing:
            return "ZAZNAM NEEXISTUJE";
        case RecordProblem::Unreadable:
            return "ZAZNAM NELZE PRECIST";
        case RecordProblem::Incomplete:
            return "ZAZNAM JE NEUPLNY";
        case RecordProblem::OtherData:
            return "ZAZNAM PATRI K JINE OBLASTI NEBO K JINEMU GVD";
        case RecordProblem::OtherScreenMode:
            return "ZAZNAM JE ULOZEN PRO JINOU SIRKU OBRAZU";
        case RecordProblem::Damaged:
            return "ZAZNAM JE POSKOZEN NEBO ULOZEN S JINYMI DATY OBLASTI";
    }
    return {};
}

void RefuseRecord(Sim& sim, const std::string& name, RecordProblem problem) {
    const std::string head = std::string("SOUBOR "_w) + name + std::string(" NELZE NAČÍST."_w);
    const std::string reason = RecordProblemText(problem);
    ShowMessage(sim, head);
    ShowMessage(sim, reason);
    ShowMessage(sim, "PROGRAM BUDE UKONČEN."_w);
    WriteDiary(sim, "SOUBOR " + name + " NELZE NACIST: " + DiaryReason(problem), false);
    sim.platform.MessageBox("Kelvor", head + " " + reason);
    WaitPumping(sim, 30);
    // The run closes at once: it never goes on from a half-loaded or misfitting state.
    sim.run.StopRun = true;
    sim.run.EndProgram = true;
    sim.driver.loadFailed = true;
}

}  // namespace

std::filesystem::path RecordFile(const Sim& sim, char letter) {
    return sim.dir / "ZAZN" /
           ("ZAZ_" + sim.area + std::string(1, letter) + "." + std::string(kRecordExtension));
}

std::filesystem::path PeriodicRecordFile(const Sim& sim, int digit) {
    return sim.dir / "ZAZN" /
           ("ZAZ_" + sim.area + "_" + NumberToText(digit) + "." + std::string(kRecordExtension));
}

std::string RecordName(const std::filesystem::path& file) {
    return file.parent_path().filename().string() + "/" + file.filename().string();
}

std::vector<std::uint8_t> SituationImage(Sim& sim) {
    Bytes image;
    Walker w(sim, Mode::Write, &image);
    WalkBlocks(w);
    return image;
}

std::uint16_t CheckValue(Sim& sim, std::span<const std::uint8_t> blocks, bool wide) {
    return static_cast<std::uint16_t>(ByteSum(blocks) + AreaPart(sim, wide));
}

std::string RecordProblemText(RecordProblem problem) {
    switch (problem) {
        case RecordProblem::None:
            return {};
        case RecordProblem::Missing:
            return std::string("ZÁZNAM NEEXISTUJE."_w);
        case RecordProblem::Unreadable:
            return std::string("ZÁZNAM NELZE PŘEČÍST."_w);
        case RecordProblem::Incomplete:
            return std::string("ZÁZNAM JE NEÚPLNÝ."_w);
        case RecordProblem::OtherData:
            return std::string("ZÁZNAM PATŘÍ K JINÉ OBLASTI NEBO K JINÉMU GVD."_w);
        case RecordProblem::OtherScreenMode:
            return std::string("ZÁZNAM JE ULOŽEN PRO JINOU ŠÍŘKU OBRAZU."_w);
        case RecordProblem::Damaged:
            return std::string("ZÁZNAM JE POŠKOZEN NEBO ULOŽEN S JINÝMI DATY OBLASTI."_w);
    }
    return {};
}

RecordProblem CheckRecord(Sim& sim, std::span<const std::uint8_t> bytes, bool wide) {
    if (bytes.size() < kCheckLineLength) return RecordProblem::Incomplete;
    const std::size_t length = bytes.size() - kCheckLineLength;
    const std::optional<std::uint32_t> stated = CheckLineValue(bytes.subspan(length));
    if (!stated) return RecordProblem::Incomplete;
    const std::span<const std::uint8_t> blocks = bytes.first(length);
    const auto fits = [&](bool mode) { return *stated % 65536 == CheckValue(sim, blocks, mode); };
    Walker measure(sim, Mode::Measure, nullptr, blocks);
    WalkBlocks(measure);
    const bool sizesFit = measure.ok() && measure.Position() == length;
    if (fits(wide)) return sizesFit ? RecordProblem::None : RecordProblem::OtherData;
    if (fits(!wide) && sizesFit) return RecordProblem::OtherScreenMode;
    return sizesFit ? RecordProblem::Damaged : RecordProblem::OtherData;
}

std::optional<bool> RecordScreenMode(Sim& sim, char letter) {
    Bytes bytes;
    if (!ReadWholeFile(RecordFile(sim, letter), bytes)) return std::nullopt;
    for (const bool wide : {false, true}) {
        if (CheckRecord(sim, bytes, wide) == RecordProblem::None) return wide;
    }
    return std::nullopt;
}

namespace {

// The whole record of the situation as it stands: its blocks and the check line.
Bytes RecordBytes(Sim& sim) {
    Bytes bytes = SituationImage(sim);
    const std::string line = CheckLine(CheckValue(sim, bytes, WideScreen(sim)));
    bytes.insert(bytes.end(), line.begin(), line.end());
    return bytes;
}

}  // namespace

bool SaveSituation(Sim& sim, SaveKind kind) {
    // A record still being written in the background is written first: saves reach the
    // files in the order they were made.
    sim.recordWriter.Finish();
    ReportFinishedPeriodicSaves(sim);
    // The state is taken first, before anything is shown: a save changes nothing of the
    // situation, and turnouts still moving are saved moving.
    const std::filesystem::path file = kind == SaveKind::Periodic
                                           ? PeriodicRecordFile(sim, sim.run.Minutes % 10)
                                           : NewestRecordFile(sim);
    const std::string name = RecordName(file);
    if (!sim.diary.DiaryOpen) {
        // No diary, no record: a user who asked for one is told.
        if (kind == SaveKind::Newest) ReportSaveFailure(sim, kind, file);
        return false;
    }
    const Bytes bytes = RecordBytes(sim);

    if (kind == SaveKind::Newest) ShowPrompt(sim, "PROBÍHÁ UKLÁDÁNÍ DAT..."_w);
    // Written whole under another name and only then named as the record: a failed or
    // interrupted write leaves the previous record of that name as it was.
    // A user record goes to the disk before it is named, so that not even a crash of the
    // computer finds the name on a file whose bytes were still in the cache. A periodic
    // one is only handed to the system: a flush to the disk can take a second, which the
    // tick of every minute must not wait for, and the rename alone already keeps the
    // previous record whole when the program is killed.
    const bool toDisk = kind == SaveKind::Newest;
    std::filesystem::path temporary = file;
    temporary += ".new";
    bool saved = sim.platform.WriteFileBytes(temporary, bytes, toDisk);
    if (saved) saved = sim.platform.ReplaceFile(temporary, file, toDisk);
    if (!saved) sim.platform.RemoveFile(temporary);
    if (kind == SaveKind::Newest) PutBackSelectionLine(sim);

    if (!saved) {
        ReportSaveFailure(sim, kind, file);
        return false;
    }
    if (kind == SaveKind::Newest) WriteDiary(sim, "SITUACE ULOZENA DO SOUBORU " + name, false);
    return true;
}

bool StartPeriodicSave(Sim& sim) {
    ReportFinishedPeriodicSaves(sim);
    if (!sim.diary.DiaryOpen) return false;
    // The image is taken in the tick (it is the state of this moment); the file work, which
    // takes longer than a whole tick, is the writer's.
    sim.recordWriter.Write(PeriodicRecordFile(sim, sim.run.Minutes % 10), RecordBytes(sim), false);
    return true;
}

void ReportFinishedPeriodicSaves(Sim& sim) {
    for (const std::filesystem::path& file : sim.recordWriter.TakeFailures())
        ReportSaveFailure(sim, SaveKind::Periodic, file);
}

void FinishPeriodicSaves(Sim& sim) {
    sim.recordWriter.Finish();
    ReportFinishedPeriodicSaves(sim);
}

RecordProblem LoadSituation(Sim& sim, char letter) {
    FinishPeriodicSaves(sim);
    ShowPrompt(sim, "PROBÍHÁ NAČÍTÁNÍ DAT..."_w);
    PumpMessages(sim);
    sim.interlocking.selection.text.clear();
    PutBackSelectionLine(sim);

    const std::filesystem::path file = RecordFile(sim, letter);
    const std::string name = RecordName(file);
    if (!sim.platform.FileExists(file)) return RecordProblem::Missing;
    Bytes bytes;
    RecordProblem problem = RecordProblem::Unreadable;
    if (ReadWholeFile(file, bytes)) problem = CheckRecord(sim, bytes, WideScreen(sim));
    if (problem != RecordProblem::None) {
        RefuseRecord(sim, name, problem);
        return problem;
    }

    Walker read(sim, Mode::Read, nullptr,
                std::span<const std::uint8_t>(bytes).first(bytes.size() - kCheckLineLength));
    WalkBlocks(read);
    // Measured before: a read cannot stop half-way. The random state is the one part whose
    // words are checked only now.
    if (!read.ok()) {
        RefuseRecord(sim, name, RecordProblem::Damaged);
        return RecordProblem::Damaged;
    }
    // The hidden option's first bit does not survive a restore.
    sim.settings[Setting::HiddenOption] &= static_cast<std::uint8_t>(~1u);
    sim.display.selectedTab = 1;
    WriteDiary(sim, "SITUACE NACTENA ZE SOUBORU " + name, false);
    return RecordProblem::None;
}

void RedrawRestoredSituation(Sim& sim) {
    // Every element is drawn in the colour its record keeps; the white sections keep
    // their bits while the redraw goes.
    sim.display.restoringSituation = true;
    RedrawAll(sim, 1);
    RedrawMessages(sim);
    sim.display.restoringSituation = false;
}

std::string FirstDifference(Sim& sim, std::span<const std::uint8_t> a,
                            std::span<const std::uint8_t> b) {
    const std::size_t common = std::min(a.size(), b.size());
    std::size_t at = 0;
    while (at < common && a[at] == b[at])
        ++at;
    if (at == common && a.size() == b.size()) return {};
    std::vector<std::pair<std::size_t, std::string>> pieces;
    Walker measure(sim, Mode::Measure, nullptr, a);
    measure.ListPieces(&pieces);
    WalkBlocks(measure);
    std::string where = "after the blocks";
    for (const auto& [start, piece] : pieces) {
        if (start > at) break;
        where = piece + " (+" + std::to_string(at - start) + ")";
    }
    return "byte " + std::to_string(at) + ": " + where +
           (a.size() != b.size()
                ? ", sizes " + std::to_string(a.size()) + " and " + std::to_string(b.size())
                : std::string());
}

void PeriodicSaveStep(Sim& sim) {
    ReportFinishedPeriodicSaves(sim);
    if (sim.run.SimClock >= sim.run.LastAutosave + 600) {
        StartPeriodicSave(sim);
        sim.run.LastAutosave = sim.run.SimClock;
    }
}

}  // namespace kelvor
