/*
 * Moves the elements of a loaded track model to their places on the wide screen. The layout file
 * is read twice: first for the '#' lines with rectangles whose contents are shifted, then for the
 * '/' lines that give single elements new coordinates, which therefore override the shifts. Each
 * pass changes a copy of the model and puts it in place only when everything succeeded. A data
 * error is thrown deep inside a reader, caught at the reader's outer function and handed on as a
 * value, which Report turns into the load error and a diary entry.
 */
#include "layout/layout_file.h"

#include "base/diary.h"
#include "base/sim.h"
#include "base/text.h"
#include "layout/data_error.h"
#include "layout/topology_reader.h"
#include "layout/track_model.h"

namespace kelvor {

// Width 960 and area "AB" give "SO960_AB.DAT".
std::string ScreenLayoutFileName(int screenWidth, std::string_view area) {
    return "SO" + std::to_string(screenWidth) + "_" + std::string(area) + ".DAT";
}

namespace {

// The lines of a layout file after unscrambling, the key position starting at 1.
template <typename Visit>
void ForEachPlainLine(std::string_view contents, ErrorContext& where, Visit visit) {
    // One key runs through the whole file, so every line that starts with '/' has to be
    // unscrambled in file order, even when the visitor has no use for it.
    ScrambleKey key;
    std::uint32_t number = 0;
    for (const std::string_view raw : SplitLines(contents)) {
        ++number;
        where.At(number);
        // An empty line stops the reading; this is also what lets the code below and the visitors
        // look at text[0] without a test.
        if (raw.empty()) where.Fail("prázdný řádek"_w);
        std::string text(raw);
        if (text[0] == '/') {
            if (text.size() > kMaxScrambledLine)
                where.Fail("zakódovaný řádek je delší než 255 znaků"_w);
            Unscramble(text, key);
        }
        // The view points into a string that lives for this turn of the loop only, so a visitor
        // must copy what it wants to keep.
        visit(number, std::string_view(text));
    }
}

}  // namespace

// Fills the table from the rectangle lines. It is emptied at the start and again on an error, so
// the caller never gets a half-filled one.
std::optional<DataError> ReadRelocations(std::string_view contents, std::string_view fileName,
                                         RelocationTable& table) {
    table = RelocationTable{};
    ErrorContext where;
    where.file = std::string(fileName);
    try {
        ForEachPlainLine(contents, where, [&](std::uint32_t number, std::string_view text) {
            if (text[0] != '#') return;
            std::string_view rest = text.substr(1);
            // Takes only a 'K' followed by two characters and a comma, as in "#K07,"; other '#'
            // lines are ignored without an error.
            if (rest.empty() || rest[0] != 'K' || rest.find(',') != 3) return;
            where.At(number, '#');
            const std::string_view f1 = NextField(rest);
            // For "K07" the two characters after the letter give rectangle 7.
            const std::int64_t n = TextToNumber(f1.substr(1, 2));
            where.At(number, '#', n);
            if (n < 1 || n > 20) where.Fail(std::string("číslo obdélníku mimo rozsah 1..20"_w));
            LineParser p(rest, where);
            const FieldSpec int32Spec = I32("value", 0);
            std::array<std::int32_t, 6> v{};
            for (auto& value : v) {
                const std::int64_t x = p.Number();
                // The range is checked before the cast, which would otherwise cut a large number
                // down silently.
                p.CheckFits(int32Spec, x);
                value = static_cast<std::int32_t>(x);
            }
            // Rectangle numbers start at 1, table slots at 0. A number that occurs twice keeps its
            // last line.
            table[static_cast<std::size_t>(n - 1)] = {v[0], v[1], v[2], v[3], v[4], v[5], number};
        });
    } catch (const DataErrorThrown& e) {
        table = RelocationTable{};
        return e.error;
    }
    return std::nullopt;
}

namespace {

// Slots that no line has filled must not match, or an all-zero rectangle would contain the point
// (0, 0). The sum is formed in 64 bits so that large corners cannot overflow it.
bool Used(const Relocation& r) {
    return std::int64_t{r.x1} + r.y1 + r.x2 + r.y2 > 0;
}
// All four edges belong to the rectangle.
bool Contains(const Relocation& r, Point p) {
    return !(p.x < r.x1 || p.x > r.x2 || p.y < r.y1 || p.y > r.y2);
}

}  // namespace

// The first matching rectangle decides, and the result is not tested against the others again.
// With x 0..100, y 0..50 and a shift of (10, 0), the point (40, 20) becomes (50, 20), even if
// another rectangle starts at 50. A point outside all rectangles stays where it is.
Point RelocatePoint(const RelocationTable& table, Point p) {
    for (const Relocation& r : table) {
        if (!Used(r) || !Contains(r, p)) continue;
        return {p.x + r.dx, p.y + r.dy};
    }
    return p;
}

namespace {

// Applies the table to the records of a model; `where` only serves to describe an error.
struct Mover {
    const RelocationTable& table;
    ErrorContext where;

    template <typename R>
    void Move(R& record, typename R::Field fx, typename R::Field fy, char kind,
              std::int64_t index) {
        const Point p{record.Get(fx), record.Get(fy)};
        const Point q = RelocatePoint(table, p);
        if (!Fits(R::Spec(fx), q.x) || !Fits(R::Spec(fy), q.y)) {
            where.At(0, kind, index);
            where.Fail(std::string("posun vede mimo rozsah souřadnic ("_w) + std::to_string(q.x) +
                       ", " + std::to_string(q.y) + ")");
        }
        record.Set(fx, q.x);
        record.Set(fy, q.y);
    }
    // Counts from 1, so that an error names the record's index.
    template <typename R>
    void MoveAll(RecordArray<R>& array, char kind) {
        std::int64_t i = 0;
        for (R& r : array)
            Move(r, R::Field::X, R::Field::Y, kind, ++i);
    }
};

}  // namespace

std::optional<DataError> ApplyRelocations(TrackModel& model, const RelocationTable& table,
                                          std::string_view fileName) {
    // All moves are made on this copy; an error in the middle leaves the caller's model as it was.
    TrackModel work = model;
    Mover mv{table, {}};
    mv.where.file = std::string(fileName);
    try {
        mv.MoveAll(work.signals, '1');
        mv.MoveAll(work.shuntSignals, '2');
        mv.MoveAll(work.lineBlocks, '3');
        mv.MoveAll(work.trackSections, '4');
        mv.MoveAll(work.stationTracks, '5');
        mv.MoveAll(work.lineTracks, '6');
        mv.MoveAll(work.sidings, '7');
        mv.MoveAll(work.routePoints, '8');
        // The x limits of split stations, tested against the stations' positions before
        // these move; here the unused rectangles are not skipped.
        std::int64_t index = 0;
        for (Station& s : work.stations) {
            ++index;
            using F = Station::Field;
            const std::int64_t limit = s.Get(F::XLimit);
            // Zero or less means that the station is not split and has no limit to move.
            if (limit <= 0) continue;
            const Point p{s.Get(F::X), s.Get(F::Y)};
            for (const Relocation& r : table) {
                // The limit moves only when the station's position and the limit's x lie in the
                // same rectangle. A limit of 300 in a rectangle with x 0..400 and a shift of 80
                // becomes 380.
                if (Contains(r, p) && limit >= r.x1 && limit <= r.x2) {
                    const std::int64_t moved = limit + r.dx;
                    if (!Fits(Station::Spec(F::XLimit), moved)) {
                        mv.where.At(0, '9', index);
                        mv.where.Fail(std::string("posun hranice stanice mimo rozsah"_w));
                    }
                    s.Set(F::XLimit, moved);
                    // Stops at the first match, so the moved limit is not shifted a second time by
                    // another rectangle.
                    break;
                }
            }
        }
        mv.MoveAll(work.stations, '9');
        mv.MoveAll(work.tickMarks, 'A');
        mv.MoveAll(work.smallBoxes, 'B');
        mv.MoveAll(work.shortBars, 'C');
        mv.MoveAll(work.neighbourStations, 'D');
        mv.MoveAll(work.diagramSymbols, 'E');
        mv.MoveAll(work.serviceSlots, 'G');
        index = 0;
        // The two ends move independently, so a line that crosses a rectangle's edge changes its
        // length or slope.
        for (DiagramLine& l : work.diagramLines) {
            ++index;
            mv.Move(l, DiagramLine::Field::X1, DiagramLine::Field::Y1, 'L', index);
            mv.Move(l, DiagramLine::Field::X2, DiagramLine::Field::Y2, 'L', index);
        }
        mv.MoveAll(work.textLabels, 'T');
        mv.MoveAll(work.localPosts, 'K');
        mv.MoveAll(work.levelCrossings, 'X');
    } catch (const DataErrorThrown& e) {
        return e.error;
    }
    model = std::move(work);
    return std::nullopt;
}

namespace {

class CoordinateReader {
  public:
    CoordinateReader(TrackModel& model, ErrorContext& where) : m_(model), where_(where) {}

    // Applies one coordinate line to the record it names. The fields are taken strictly from left
    // to right, so the order of the calls in each case is the order of the columns in the file.
    void Line(std::uint32_t number, std::string_view text) {
        if (text[0] != '/') return;
        std::string_view rest = text.substr(1);
        if (rest.empty()) where_.Fail("prázdný řádek"_w);
        const char kind = rest[0];
        where_.At(number, kind);
        const bool digitKind = kind >= '1' && kind <= '9';
        // Local posts have three characters between the letter and the comma, as in "/K001,";
        // other 'K' lines are passed over.
        if (kind == 'K' && rest.find(',') != 4) return;
        if (!digitKind) rest.remove_prefix(1);
        const std::string_view f1 = NextField(rest);
        const std::int64_t code = TextToNumber(f1);
        // For digit kinds the digit is still part of the first field: "4012" is kind '4' with
        // index 12. For letter kinds the letter has been removed, so the number is the index
        // itself.
        const std::int64_t index = digitKind ? code % 1000 : code;
        LineParser p(rest, where_);
        switch (kind) {
            case '1':
                XY(Target(m_.signals, index, kind, 999), p);
                break;
            case '2':
                XY(Target(m_.shuntSignals, index, kind, 999), p);
                break;
            case '3': {
                LineBlock& b = Target(m_.lineBlocks, index, kind, 200);
                XY(b, p);
                p.Put(b, LineBlock::Field::Flags);
                break;
            }
            case '4': {
                using F = TrackSection::Field;
                TrackSection& t = Target(m_.trackSections, index, kind, 999);
                XY(t, p);
                p.PutText(t, F::Text);
                p.Put(t, F::X2);
                p.Put(t, F::Y2);
                break;
            }
            case '5':
                XY(Target(m_.stationTracks, index, kind, 100), p);
                break;
            case '6': {
                using F = LineTrack::Field;
                LineTrack& t = Target(m_.lineTracks, index, kind, 200);
                XY(t, p);
                p.Put(t, F::Flags);
                p.Put(t, F::LabelOffset);
                const std::int64_t n = p.Number();
                // Only the tens count: 23 sets two label rows. Values below 11 leave the rows that
                // the model already has.
                if (n >= 11) p.PutValue(t, F::LabelRows, n / 10);
                break;
            }
            case '7':
                XY(Target(m_.sidings, index, kind, 200), p);
                break;
            case '8': {
                // Route points have no fixed upper bound here, so the number of loaded records
                // serves as the range.
                const auto count = static_cast<int>(m_.routePoints.Count());
                XY(Target(m_.routePoints, index, kind, count), p);
                break;
            }
            case '9': {
                using F = Station::Field;
                Station& s = Target(m_.stations, index, kind, 26);
                XY(s, p);
                // The column is not used but must be taken, or the next number would be read from
                // the wrong place.
                p.Field();
                const std::int64_t add = p.Number();
                const std::int64_t limit = s.Get(F::XLimit);
                // The number is a distance added to the present limit, which the rectangles may
                // have moved already: 300 with 20 gives 320. A station without a limit stays
                // without one.
                if (limit > 0) p.PutValue(s, F::XLimit, limit + add);
                break;
            }
            case 'A':
                XY(Target(m_.tickMarks, index, kind, 100), p);
                break;
            case 'B':
                XY(Target(m_.smallBoxes, index, kind, 100), p);
                break;
            case 'C':
                XY(Target(m_.shortBars, index, kind, 100), p);
                break;
            case 'D':
                XY(Target(m_.neighbourStations, index, kind, 30), p);
                break;
            case 'E': {
                using F = DiagramSymbol::Field;
                DiagramSymbol& d = Target(m_.diagramSymbols, index, kind, 10);
                XY(d, p);
                p.Put(d, F::Length);
                // An empty type field is an error, unlike a number field, where empty or
                // unreadable text is left to the number conversion.
                d.SetChar(F::Type, p.RequiredChar());
                break;
            }
            case 'G':
                XY(Target(m_.serviceSlots, index, kind, 3), p);
                break;
            case 'K':
                XY(Target(m_.localPosts, index, kind, 20), p);
                break;
            case 'L': {
                using F = DiagramLine::Field;
                DiagramLine& l = Target(m_.diagramLines, index, kind, 500);
                for (const F f : {F::X1, F::Y1, F::X2, F::Y2})
                    p.Put(l, f);
                break;
            }
            case 'T': {
                TextLabel& t = Target(m_.textLabels, index, kind, 100);
                XY(t, p);
                p.PutText(t, TextLabel::Field::Text);
                break;
            }
            case 'X': {
                LevelCrossing& x = Target(m_.levelCrossings, index, kind, 50);
                XY(x, p);
                p.Put(x, LevelCrossing::Field::LastTrack);
                break;
            }
            default:
                break;  // 'H', 'M', 'R', 'S', 'V', '@' and the rest: ignored
        }
    }

  private:
    // Notes kind and index before the range check, so that a failing check reports them together
    // with the current line.
    template <typename R>
    R& Target(RecordArray<R>& array, std::int64_t index, char kind, int max) {
        where_.At(where_.line, kind, index);
        return where_.Record(array, index, max);
    }
    template <typename R>
    static void XY(R& r, LineParser& p) {
        p.Put(r, R::Field::X);
        p.Put(r, R::Field::Y);
    }

    TrackModel& m_;
    // The same object that ForEachPlainLine updates, which is how the line number reaches the
    // errors raised here.
    ErrorContext& where_;
};

}  // namespace

std::optional<DataError> ApplyLayoutCoordinates(TrackModel& model, std::string_view contents,
                                                std::string_view fileName) {
    // Lines before a faulty one have changed this copy only, so they vanish with it on an error.
    TrackModel work = model;
    ErrorContext where;
    where.file = std::string(fileName);
    try {
        CoordinateReader reader(work, where);
        ForEachPlainLine(contents, where, [&](std::uint32_t number, std::string_view text) {
            reader.Line(number, text);
        });
    } catch (const DataErrorThrown& e) {
        return e.error;
    }
    model = std::move(work);
    return std::nullopt;
}

namespace {

// The file's text when the wide layout is to be read at all.
std::optional<std::string> WideLayoutText(Sim& sim, const std::filesystem::path& file) {
    // Bit 0 of the setting switches the wide layout on. No text means nothing to do, and both
    // loaders then return success with the model unchanged.
    if (!sim.run.WideCapable || (sim.settings[Setting::WideScreen] & 1) == 0) return std::nullopt;
    const std::filesystem::path found = FindDataFile(file.parent_path(), file.filename().string());
    return ReadWholeFile(found);
}

// Turns an optional error into the loaders' result: true without an error, otherwise the message
// is kept in the track model and written to the diary.
bool Report(Sim& sim, const std::optional<DataError>& error) {
    if (!error) return true;
    sim.track.loadError = error->Message();
    WriteDiary(sim, sim.track.loadError, false);
    return false;
}

}  // namespace

bool LoadRelocations(Sim& sim, const std::filesystem::path& file) {
    const auto text = WideLayoutText(sim, file);
    if (!text) return true;
    const std::string name = file.filename().string();
    RelocationTable table;
    if (auto error = ReadRelocations(*text, name, table)) return Report(sim, error);
    return Report(sim, ApplyRelocations(sim.track, table, name));
}

bool LoadLayoutCoordinates(Sim& sim, const std::filesystem::path& file) {
    const auto text = WideLayoutText(sim, file);
    if (!text) return true;
    return Report(sim, ApplyLayoutCoordinates(sim.track, *text, file.filename().string()));
}

bool ApplyScreenLayout(Sim& sim) {
    const std::filesystem::path file = sim.File(ScreenLayoutFileName(960, sim.area));
    // The relocations and the coordinate lines are one layout: when the coordinates fail,
    // the relocations already made are taken back too, or the run would draw a mix of both
    // screens on the narrow one.
    TrackModel unmoved = sim.track;
    // The order matters: coordinate lines must come after the shifts, or their final positions
    // would be shifted too. They are not read when the relocations fail.
    if (LoadRelocations(sim, file) && LoadLayoutCoordinates(sim, file)) return true;
    // The saved copy holds the load error from before the attempt, so the new message is carried
    // over first; the restore would otherwise wipe it.
    unmoved.loadError = std::move(sim.track.loadError);
    sim.track = std::move(unmoved);
    return false;
}

}  // namespace kelvor
