/*
 * Turns the text of a topology file into a filled TrackModel, and holds the scrambling, field and
 * file helpers this needs. ReadTopology clears the model and hands the text to TopologyParser. The
 * parser unscrambles the lines in file order, counts the records of each kind, allocates the
 * arrays, and only then fills them line by line. After that the links are completed and the
 * running times computed. A refusal deep in the parser travels as a thrown DataErrorThrown, with
 * the position kept in the parser's ErrorContext, and leaves ReadTopology as a returned DataError
 * with the model emptied.
 */
#include "layout/topology_reader.h"

#include <algorithm>
#include <charconv>
#include <fstream>
#include <iterator>
#include <sstream>
#include <system_error>

#include "base/element_state.h"
#include "base/run_state.h"
#include "base/text.h"
#include "layout/data_error.h"
#include "layout/link_completion.h"

namespace kelvor {

// ---------------------------------------------------------------------------------------
// Scrambling and the field syntax

namespace {

// Moves c by `step` inside its class (digits, capitals, small letters, codes 128..255);
// other characters stay.
unsigned char Shift(unsigned char c, int step) {
    // The second modulo brings a negative remainder back into range, since % keeps the sign in
    // C++. Moving '3' by -5 gives v = -2, then (-2 + 10) % 10 = 8, so '8'. Staying inside the
    // class makes a move by -step the exact inverse of a move by step.
    auto wrap = [&](int low, int size) {
        int v = c - low + step;
        v = ((v % size) + size) % size;
        return static_cast<unsigned char>(low + v);
    };
    if (c >= '0' && c <= '9') return wrap('0', 10);
    if (c >= 'A' && c <= 'Z') return wrap('A', 26);
    if (c >= 'a' && c <= 'z') return wrap('a', 26);
    if (c >= 128) return wrap(128, 128);
    // Commas, '~' and '/' come through here unchanged, so field borders and the leading '/' are
    // the same in the scrambled and the plain line.
    return c;
}

// Steps the key by the last digit of the plain character's code, so the path through the key
// depends on the text itself. One subtraction is enough to wrap: from 19 the furthest step leads
// to 28, which becomes 9. From 15, a code ending in 7 leads to 22 and so to 3.
void Advance(ScrambleKey& key, unsigned char plain) {
    key.position += plain % 10;
    if (key.position > 19) key.position -= 19;
}

// Positions count from 1, the table from 0. The clamp keeps the table access in range even for a
// position set from outside.
int KeyAt(const ScrambleKey& key) {
    const int p = std::clamp(key.position, 1, 19);
    return kScrambleKey[static_cast<std::size_t>(p - 1)];
}

}  // namespace

// Decodes a line in place and leaves the key where the next scrambled line takes it up, so lines
// must pass through in file order with one key. A line without the leading '/' neither changes nor
// moves the key.
void Unscramble(std::string& line, ScrambleKey& key) {
    if (line.empty() || line[0] != '/') return;
    for (char& ch : line) {
        // The key entry is read before Advance moves on, and Advance gets the decoded character.
        // Feeding it the scrambled one would leave the path Scramble took.
        const auto plain = Shift(static_cast<unsigned char>(ch), -KeyAt(key));
        ch = static_cast<char>(plain);
        Advance(key, plain);
    }
}

void Scramble(std::string& line, ScrambleKey& key) {
    if (line.empty() || line[0] != '/') return;
    for (char& ch : line) {
        // The plain character is saved before ch is overwritten, because Advance has to see the
        // same value here as it does in Unscramble.
        const auto plain = static_cast<unsigned char>(ch);
        ch = static_cast<char>(Shift(plain, KeyAt(key)));
        Advance(key, plain);
    }
}

// Converts a whole file and keeps every line break as it was, be it CR, LF or CR LF. Returns
// nullopt on success. Otherwise it returns the number, counted from 1, of the first '/' line
// longer than kMaxScrambledLine, and `out` then holds just the lines before it.
std::optional<std::uint32_t> TransformScrambledLines(std::string_view contents, bool scramble,
                                                     std::string& out) {
    out.clear();
    out.reserve(contents.size());
    // One key serves all lines; creating it inside the loop would restart the scrambling on each
    // line.
    ScrambleKey key;
    std::size_t start = 0;
    std::uint32_t number = 0;
    while (start < contents.size()) {
        ++number;
        std::size_t end = contents.find_first_of("\r\n", start);
        if (end == std::string_view::npos) end = contents.size();
        // `end` is where the text stops and `next` where the following line starts. For "ab\r\ncd"
        // they are 2 and 4, and the two characters between them are copied untouched.
        std::size_t next = end;
        if (end < contents.size()) {
            next = contents[end] == '\r' && end + 1 < contents.size() && contents[end + 1] == '\n'
                       ? end + 2
                       : end + 1;
        }
        std::string line(contents.substr(start, end - start));
        if (!line.empty() && line[0] == '/' && line.size() > kMaxScrambledLine) return number;
        if (scramble) {
            Scramble(line, key);
        } else {
            Unscramble(line, key);
        }
        out += line;
        out += contents.substr(end, next - end);
        start = next;
    }
    return std::nullopt;
}

// Takes the next field off the front of `line`. A '/' ends a field only when no comma is left
// anywhere in the line: "a/b,c" yields "a/b", while "12/note" yields "12". With no delimiter left,
// the rest is the field and `line` becomes empty, so further calls return empty fields and a
// missing field looks the same as an empty one.
std::string_view NextField(std::string_view& line) {
    std::size_t end = line.find(',');
    if (end == std::string_view::npos) end = line.find('/');
    std::string_view field = line.substr(0, end);
    line = end == std::string_view::npos ? std::string_view{} : line.substr(end + 1);
    // Leading tildes are dropped, however many there are: "~~A" reads as "A", and a field of
    // tildes alone reads as empty.
    while (!field.empty() && field.front() == '~')
        field.remove_prefix(1);
    return field;
}

// Consumes the whole field although just its first character is returned, so the following call
// starts at the next field.
std::optional<char> NextFieldChar(std::string_view& line) {
    const std::string_view field = NextField(line);
    if (field.empty()) return std::nullopt;
    return field.front();
}

namespace {

std::string_view TrimSpaces(std::string_view t) {
    while (!t.empty() && t.front() == ' ')
        t.remove_prefix(1);
    while (!t.empty() && t.back() == ' ')
        t.remove_suffix(1);
    return t;
}

// A decimal integer with an optional sign; values beyond 64 bits are pinned to the ends
// so that every range check refuses them.
std::optional<std::int64_t> ParseDecimal(std::string_view t) {
    if (t.empty()) return std::nullopt;
    bool negative = false;
    if (t.front() == '+' || t.front() == '-') {
        negative = t.front() == '-';
        t.remove_prefix(1);
    }
    if (t.empty()) return std::nullopt;
    std::int64_t v = 0;
    for (const char c : t) {
        if (c < '0' || c > '9') return std::nullopt;
        // The bound leaves room for one more digit, so v * 10 + 9 cannot overflow. The pinned
        // value lies above the bound itself, so later digits keep it there while still being
        // checked as digits, and negating it cannot overflow either.
        if (v > (INT64_MAX - 9) / 10) {
            v = INT64_MAX / 2;
            continue;
        }
        v = v * 10 + (c - '0');
    }
    return negative ? -v : v;
}

}  // namespace

// Reads a number, or the two-character form whose first character stands for tens from 10 upwards:
// "A5" gives (65 - 55) * 10 + 5 = 105 and "B0" gives 110. This lets two characters go past 99.
// Anything else, empty text included, gives 0, so a caller who must tell a real 0 from bad text
// needs IsNumberText.
std::int64_t TextToNumber(std::string_view text) {
    const std::string_view t = TrimSpaces(text);
    if (const auto v = ParseDecimal(t)) return *v;
    if (t.size() == 2 && static_cast<unsigned char>(t[0]) > '9') {
        return (static_cast<unsigned char>(t[0]) - 55) * 10 +
               (static_cast<unsigned char>(t[1]) - 48);
    }
    return 0;
}

// Accepts what TextToNumber reads as a number, and empty text, which counts as 0. "12x" is refused
// here although TextToNumber turns it into 0 without complaint.
bool IsNumberText(std::string_view text) {
    const std::string_view t = TrimSpaces(text);
    return t.empty() || ParseDecimal(t).has_value() ||
           (t.size() == 2 && static_cast<unsigned char>(t[0]) > '9');
}

// The returned views point into `contents`, which must outlive them. A break at the very end adds
// no empty line, so "a\r\n" is one line, but "a\n\nb" is three and the empty one in the middle is
// kept, which keeps line numbers right.
std::vector<std::string_view> SplitLines(std::string_view contents) {
    std::vector<std::string_view> lines;
    std::size_t start = 0;
    while (start < contents.size()) {
        const std::size_t end = contents.find_first_of("\r\n", start);
        if (end == std::string_view::npos) {
            lines.push_back(contents.substr(start));
            break;
        }
        lines.push_back(contents.substr(start, end - start));
        start = end + 1;
        if (contents[end] == '\r' && start < contents.size() && contents[start] == '\n') ++start;
    }
    return lines;
}

// An empty file gives an empty string, whereas nullopt means it could not be read. Binary mode
// keeps the line breaks and the bytes from 128 up as they are in the file, which the scrambling
// depends on.
std::optional<std::string> ReadWholeFile(const std::filesystem::path& file) {
    // A directory opens like a file and fails only when read, by an exception of the
    // stream buffer: a folder in the place of a data file is a file that cannot be read.
    std::error_code ec;
    if (std::filesystem::is_directory(file, ec)) return std::nullopt;
    std::ifstream in(file, std::ios::binary);
    if (!in) return std::nullopt;
    try {
        std::string contents((std::istreambuf_iterator<char>(in)),
                             std::istreambuf_iterator<char>());
        if (in.bad()) return std::nullopt;
        return contents;
    } catch (const std::ios_base::failure&) {
        return std::nullopt;
    }
}

// Looks for the exact name first and then for one that differs only in the case of the letters A
// to Z, for file systems that tell case apart. If several names match that way, the directory's
// own order decides. With no match, or an unreadable directory, the exact path is returned, so the
// caller's attempt to open it fails under the expected name.
std::filesystem::path FindDataFile(const std::filesystem::path& dir, std::string_view name) {
    const std::filesystem::path exact = dir / std::string(name);
    std::error_code ec;
    if (std::filesystem::exists(exact, ec)) return exact;
    auto lower = [](std::string s) {
        for (char& c : s) {
            if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        }
        return s;
    };
    const std::string wanted = lower(std::string(name));
    for (std::filesystem::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
        if (lower(it->path().filename().string()) == wanted) return it->path();
    }
    return exact;
}

// ---------------------------------------------------------------------------------------
// Messages

std::string_view RecordKindName(char kind) {
    switch (kind) {
        case '1':
            return "Signal";
        case '2':
            return "ShuntSignal";
        case '3':
            return "LineBlock";
        case '4':
            return "TrackSection";
        case '5':
            return "StationTrack";
        case '6':
            return "LineTrack";
        case '7':
            return "Siding";
        case '8':
            return "RoutePoint";
        case '9':
            return "Station";
        case 'A':
            return "TickMark";
        case 'B':
            return "SmallBox";
        case 'C':
            return "ShortBar";
        case 'D':
            return "NeighbourStation";
        case 'E':
            return "DiagramSymbol";
        case 'G':
            return "ServiceSlot";
        case 'H':
            return "HelpLine";
        case 'K':
            return "LocalPost";
        // '@' lines continue the record of a 'K' line, hence the shared name.
        case '@':
            return "LocalPost";
        case 'L':
            return "DiagramLine";
        case 'M':
            return "PanelTab";
        case 'P':
            return "P";
        case 'R':
            return "Turnout";
        case 'S':
            return "MapEntry";
        case 'T':
            return "TextLabel";
        case 'V':
            return "Switch";
        case 'X':
            return "LevelCrossing";
        case '#':
            return "relokace";
        default:
            return "";
    }
}

std::string DataError::Message() const {
    std::string out = std::string("Chyba v souboru "_w) + file;
    if (line != 0) out += std::string(", řádek "_w) + std::to_string(line);
    if (kind != 0) {
        out += std::string(", záznam "_w) + std::string(1, kind);
        const std::string_view name = RecordKindName(kind);
        if (!name.empty()) out += " (" + std::string(name) + ")";
        if (index != 0) out += std::string(" č. "_w) + std::to_string(index);
    }
    out += ": " + reason;
    return out;
}

// Returns 0 when no line filled the record, or when the kind or index lies outside the tables.
// Line numbers start at 1, so 0 is free for this. While a file is being parsed, 0 also means that
// the record's line has not been reached yet.
std::uint32_t TrackModel::SourceLine(char kind, std::int64_t index) const {
    const auto k = static_cast<unsigned char>(kind);
    if (k >= sourceLines.size() || index < 1) return 0;
    const auto& lines = sourceLines[k];
    return static_cast<std::size_t>(index) <= lines.size()
               ? lines[static_cast<std::size_t>(index - 1)]
               : 0;
}

// Station records are indexed by letter, 'A' being 1 and 'C' being 3. Small letters and other
// characters give nullptr.
Station* TrackModel::FindStation(char letter) {
    return letter >= 'A' && letter <= 'Z' ? stations.Find(letter - 'A' + 1) : nullptr;
}
const Station* TrackModel::FindStation(char letter) const {
    return letter >= 'A' && letter <= 'Z' ? stations.Find(letter - 'A' + 1) : nullptr;
}

// Uses the same numbering as FindStation, so slot 0 of platformGroups stays unused. The view
// points into the model and lasts only as long as that string is left unchanged.
std::string_view TrackModel::PlatformGroups(char letter) const {
    if (letter < 'A' || letter > 'Z') return {};
    return platformGroups[static_cast<std::size_t>(letter - 'A' + 1)];
}

// ---------------------------------------------------------------------------------------
// The reader

namespace {

// maxIndex serves twice: as the highest index a line may name and as the largest number of records
// of the kind.
struct KindLimit {
    char kind;
    int maxIndex;
};
// The index ranges of the counted kinds ('P' has none).
constexpr std::array<KindLimit, 23> kKindLimits = {{
    {'1', 1000}, {'2', 1000}, {'3', 200}, {'4', 1000}, {'5', 100}, {'6', 200},
    {'7', 200},  {'8', 1000}, {'9', 26},  {'A', 100},  {'B', 100}, {'C', 100},
    {'D', 30},   {'E', 10},   {'H', 100}, {'K', 20},   {'L', 500}, {'M', 50},
    {'R', 1000}, {'S', 6},    {'T', 100}, {'V', 1000}, {'X', 50},
}};

// 'G' is not in the table because its three slots exist whether or not the file names them. '@'
// falls through to 65535, so the real bound of a continuation line is the size of the local post
// array.
int MaxIndex(char kind) {
    for (const KindLimit& l : kKindLimits) {
        if (l.kind == kind) return l.maxIndex;
    }
    if (kind == 'G') return 3;
    return 65535;
}

// Load values of the runtime fields.
void Init(Signal& s) {
    // Clearing the whole record first matters when a second line fills the same index: nothing of
    // the earlier line may remain. The overloads below follow the same pattern, then set the
    // fields whose load value is not the cleared one.
    s = Signal{};
    s.SetText(Signal::Field::AspectCode, "00");
    s.Set(Signal::Field::Aspect, ColourOf(StateColour::Stop));
}
void Init(ShuntSignal& s) {
    s = ShuntSignal{};
    s.SetChar(ShuntSignal::Field::Status, '0');
    s.Set(ShuntSignal::Field::Aspect, ColourOf(StateColour::Stop));
    s.Set(ShuntSignal::Field::ExpectedTime, kNever);
}
void Init(LineBlock& b) {
    b = LineBlock{};
    b.Set(LineBlock::Field::Colour, ColourOf(StateColour::Free));
}
void Init(TrackSection& t) {
    t = TrackSection{};
    t.Set(TrackSection::Field::Colour, ColourOf(StateColour::Free));
}
void Init(StationTrack& t) {
    using F = StationTrack::Field;
    t = StationTrack{};
    t.SetText(F::ArrivalText, "    ");
    t.SetText(F::DepartureText, "    ");
    t.SetText(F::ParkingTime, "      ");
    t.SetText(F::ParkedTrainTimer, "      ");
    t.Set(F::ReadyTime, kNever);
    // A station track's line has no field for the exit speed, so this 50 is what holds after
    // loading.
    t.Set(F::ExitSpeed, 50);
}
void Init(LineTrack& t) {
    t = LineTrack{};
    t.SetText(LineTrack::Field::Runtime73, "      ");
}
void Init(Station& s) {
    using F = Station::Field;
    s = Station{};
    s.SetChar(F::Partner, ' ');
    auto entries = s.Area(F::StackTexts);
    for (std::size_t e = 0; e < 5; ++e) {
        // StackTexts is five entries of 31 bytes, each a length byte followed by its characters,
        // here 13 spaces. Entry 2 has its length at byte 62 and its text from byte 63.
        entries[e * 31] = 13;
        std::fill_n(entries.begin() + static_cast<std::ptrdiff_t>(e * 31 + 1), 13, ' ');
    }
    for (std::size_t i = 0; i < 3; ++i)
        s.Set(F::TimerExpiry, kNever, i);
    s.Set(F::Runtime3601, 10);
    s.SetChar(F::StackMode, 'Z');
}
void Init(NeighbourStation& n) {
    using F = NeighbourStation::Field;
    n = NeighbourStation{};
    auto entries = n.Area(F::Entries);
    for (std::size_t e = 0; e < 5; ++e) {
        // The same length-and-text layout with 171 bytes per entry and five spaces: entry 2 starts
        // at byte 342.
        entries[e * 171] = 5;
        std::fill_n(entries.begin() + static_cast<std::ptrdiff_t>(e * 171 + 1), 5, ' ');
    }
    n.Set(F::Timer, kNever);
    n.Set(F::Pending, -1);
    for (std::size_t i = 0; i < 5; ++i)
        n.Set(F::PendingRest, -1, i);
}
void Init(LocalPost& p) {
    using F = LocalPost::Field;
    p = LocalPost{};
    p.Set(F::ConsentTime, kNever);
    p.Set(F::Timer, kNever);
    p.SetText(F::Display, "  ");
}
void Init(Turnout& t) {
    t = Turnout{};
    t.Set(Turnout::Field::State, kTurnoutPlus);
    t.Set(Turnout::Field::EndTime, kNever);
}
void Init(LevelCrossing& x) {
    x = LevelCrossing{};
    x.Set(LevelCrossing::Field::ClosingTime, kNever);
    x.Set(LevelCrossing::Field::Colour, ColourOf(StateColour::Free));
}
void Init(ServiceSlot& s) {
    s = ServiceSlot{};
    s.SetText(ServiceSlot::Field::Text, "  ");
}
void Init(LineSignal& s) {
    s = LineSignal{};
    s.SetText(LineSignal::Field::DepartureTime, "    ");
    s.Set(LineSignal::Field::AnnouncementTime, kNever);
    s.Set(LineSignal::Field::Colour, ColourOf(StateColour::Unseen));
}
template <typename R>
void Init(R& r) {
    // Serves the record types without an overload of their own, since a plain function wins over a
    // template on an equal match. A new record type whose load values differ from the cleared ones
    // needs its own overload.
    r = R{};
}

// Initialises each record, not just those that a line will fill. If three lines name the indices
// 1, 1 and 3, record 2 exists and holds its load values.
template <typename R>
void Allocate(RecordArray<R>& array, std::size_t count) {
    array = RecordArray<R>(count);
    for (R& r : array)
        Init(r);
}

// Changes only the letters a to z; bytes from 128 up stay as they are.
std::string Upper(std::string_view s) {
    std::string out(s);
    for (char& c : out) {
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    }
    return out;
}

// Works in passes because lines may name records that come later in the file: all arrays have
// their final size before the first record is filled. An instance handles one file, as lines_ and
// the model's counters only grow. where_ has to be moved to the current line before anything can
// fail, or the error would name the wrong place.
class TopologyParser {
  public:
    TopologyParser(TrackModel& model, std::string_view fileName) : m_(model) {
        where_.file = std::string(fileName);
    }

    void Run(std::string_view contents) {
        Prepare(contents);
        CountAndAllocate();
        for (const PlainLine& l : lines_)
            Parse(l);
    }

  private:
    struct PlainLine {
        std::uint32_t number;
        std::string text;  // unscrambled, leading "/" or "|" removed
    };

    void Prepare(std::string_view contents) {
        // The key lives across the loop, so each scrambled line continues where the previous one
        // stopped. Plain lines in between do not move it.
        ScrambleKey key;
        std::uint32_t number = 0;
        for (const std::string_view raw : SplitLines(contents)) {
            ++number;
            where_.At(number);
            std::string text(raw);
            if (!text.empty() && text[0] == '/') {
                if (text.size() > kMaxScrambledLine) {
                    where_.Fail("zakódovaný řádek je delší než 255 znaků"_w);
                }
                Unscramble(text, key);
            }
            // The mark is removed only after unscrambling, which needs it to recognise the line
            // and also advances the key over it. A line holding just the mark becomes empty and is
            // refused like an empty one, so later code can read text[0] of any stored line.
            if (!text.empty() && (text[0] == '/' || text[0] == '|')) text.erase(0, 1);
            if (text.empty()) where_.Fail("prázdný řádek"_w);
            lines_.push_back({number, std::move(text)});
        }
    }

    void CountAndAllocate() {
        for (const PlainLine& l : lines_) {
            const char kind = l.text[0];
            // Kinds outside kCountedKinds get no count, so they have no influence on the sizes
            // below.
            if (kCountedKinds.find(kind) == std::string_view::npos) continue;
            auto& count = m_.counts[static_cast<unsigned char>(kind)];
            ++count;
            if (count > MaxIndex(kind)) {
                where_.At(l.number, kind);
                where_.Fail(std::string("více záznamů tohoto druhu než "_w) +
                            std::to_string(MaxIndex(kind)));
            }
        }
        auto n = [&](char kind) { return std::size_t{m_.Count(kind)}; };
        Allocate(m_.signals, n('1'));
        Allocate(m_.shuntSignals, n('2'));
        Allocate(m_.lineBlocks, n('3'));
        // runningTimes runs parallel to lineBlocks, and lineTrackExtras to lineTracks, so one
        // index is valid in both arrays of a pair.
        Allocate(m_.runningTimes, n('3'));
        Allocate(m_.trackSections, n('4'));
        Allocate(m_.stationTracks, n('5'));
        Allocate(m_.lineTracks, n('6'));
        Allocate(m_.lineTrackExtras, n('6'));
        Allocate(m_.sidings, n('7'));
        Allocate(m_.routePoints, n('8'));
        Allocate(m_.stations, n('9'));
        Allocate(m_.tickMarks, n('A'));
        Allocate(m_.smallBoxes, n('B'));
        Allocate(m_.shortBars, n('C'));
        Allocate(m_.neighbourStations, n('D'));
        Allocate(m_.diagramSymbols, n('E'));
        Allocate(m_.serviceSlots, 3);
        // Help lines and panel tabs get their full range as soon as one line of the kind exists,
        // so their indices may have gaps: a lone "H90" has a record to go to. For a kind such as
        // 'R' a lone record has to be number 1.
        Allocate(m_.helpLines, n('H') > 0 ? 100 : 0);
        Allocate(m_.localPosts, n('K'));
        Allocate(m_.diagramLines, n('L'));
        Allocate(m_.panelTabs, n('M') > 0 ? 50 : 0);
        Allocate(m_.turnouts, n('R'));
        Allocate(m_.mapEntries, n('S'));
        Allocate(m_.textLabels, n('T'));
        Allocate(m_.switches, n('V'));
        Allocate(m_.levelCrossings, n('X'));
        // No kind of line fills these twenty; they start with the values of their Init.
        Allocate(m_.lineSignals, 20);
        m_.trainSlotCount = static_cast<std::uint16_t>(
            std::min<std::size_t>(std::size_t{n('5')} + n('3'), kMaxTrainSlots));
        // The tables of source lines must have the sizes of the record arrays allocated above, so
        // a change to one belongs in the other as well. '@' has a table of its own, as long as
        // that of 'K', so that continuation lines do not overwrite the line number of the post
        // itself.
        for (std::size_t k = 0; k < m_.sourceLines.size(); ++k) {
            const std::size_t size = k == '@'   ? n('K')
                                     : k == 'G' ? 3
                                     : k == 'H' ? n('H') > 0 ? 100 : 0
                                     : k == 'M' ? (n('M') > 0 ? 50 : 0)
                                                : m_.counts[k];
            m_.sourceLines[k].assign(size, 0);
        }
    }

    // The index of the line's record, checked against the kind's range and array.
    template <typename R>
    R& Target(RecordArray<R>& array, std::int64_t index, char kind, std::uint32_t line) {
        // The index goes into the context before it is checked, so a refusal names it. Nothing in
        // the model changes before the check has passed.
        where_.At(line, kind, index);
        where_.Record(array, index, MaxIndex(kind));
        auto& lines = m_.sourceLines[static_cast<unsigned char>(kind)];
        if (static_cast<std::size_t>(index) <= lines.size()) {
            auto& filledBy = lines[static_cast<std::size_t>(index - 1)];
            if (filledBy != 0 && kind != '@') {
                m_.notes.push_back(DataError{
                    where_.file, line, kind, index,
                    std::string("záznam už vyplnil řádek "_w) + std::to_string(filledBy)});
            }
            filledBy = line;
        }
        return array[index];
    }

    void Parse(const PlainLine& l) {
        const char kind = l.text[0];
        where_.At(l.number, kind);
        // `rest` and the fields cut from it are views into the stored line, so lines_ must not
        // change while records are being parsed.
        std::string_view rest = l.text;
        const std::string_view f1 = NextField(rest);
        LineParser p(rest, where_, &m_.notes);
        // For the digit kinds the whole first field is one number with the kind in front, and %
        // 1000 leaves the index: "4012" gives 12. For the letter kinds this value goes unused.
        const std::int64_t code = TextToNumber(f1);
        // F1 of the letter kinds: the letter, then the index in three characters.
        const std::int64_t letterIndex = f1.size() > 1 ? TextToNumber(f1.substr(1, 3)) : 0;
        switch (kind) {
            case '1':
                ParseSignal(Target(m_.signals, code % 1000, kind, l.number), p);
                break;
            case '2':
                ParseShuntSignal(Target(m_.shuntSignals, code % 1000, kind, l.number), p);
                break;
            case '3':
                ParseLineBlock(Target(m_.lineBlocks, code % 1000, kind, l.number), p);
                break;
            case '4':
                ParseTrackSection(Target(m_.trackSections, code % 1000, kind, l.number), p);
                break;
            case '5':
                ParseStationTrack(Target(m_.stationTracks, code % 1000, kind, l.number), p);
                break;
            case '6': {
                const std::int64_t index = code % 1000;
                LineTrack& track = Target(m_.lineTracks, index, kind, l.number);
                // The extra record needs no check of its own: Target has accepted the index, and
                // both arrays have the same length.
                ParseLineTrack(track, m_.lineTrackExtras[index], p);
                break;
            }
            case '7':
                ParseSiding(Target(m_.sidings, code % 1000, kind, l.number), p);
                break;
            case '8':
                ParseRoutePoint(Target(m_.routePoints, code % 1000, kind, l.number), p);
                break;
            case '9':
                ParseStation(Target(m_.stations, code % 1000, kind, l.number), p);
                // Has to follow ParseStation, because it reads on from the field where that method
                // stopped in the same LineParser.
                ParsePlatformGroups(code % 1000, p);
                break;
            case 'A':
                ParsePoint(Target(m_.tickMarks, letterIndex % 1000, kind, l.number), p);
                break;
            case 'B':
                ParsePoint(Target(m_.smallBoxes, letterIndex % 1000, kind, l.number), p);
                break;
            case 'C':
                ParsePoint(Target(m_.shortBars, letterIndex % 1000, kind, l.number), p);
                break;
            case 'D':
                ParseNeighbour(Target(m_.neighbourStations, letterIndex, kind, l.number), p);
                break;
            case 'E':
                ParseSymbol(Target(m_.diagramSymbols, letterIndex % 1000, kind, l.number), p);
                break;
            case 'G':
                ParseServiceSlot(Target(m_.serviceSlots, letterIndex, kind, l.number), p);
                break;
            case 'H':
                Target(m_.helpLines, letterIndex, kind, l.number)
                    .SetText(HelpLine::Field::Text, p.Field());
                break;
            case 'K':
                ParseLocalPost(Target(m_.localPosts, letterIndex, kind, l.number), p);
                break;
            case '@':
                ParseContinuation(letterIndex, l.number, p);
                break;
            case 'L':
                ParseDiagramLine(Target(m_.diagramLines, letterIndex, kind, l.number), p);
                break;
            case 'M':
                ParsePanelTab(Target(m_.panelTabs, letterIndex, kind, l.number), p);
                break;
            case 'R':
                ParseTurnout(Target(m_.turnouts, letterIndex, kind, l.number), p);
                break;
            case 'S':
                Target(m_.mapEntries, letterIndex, kind, l.number)
                    .SetText(MapEntry::Field::Text, p.Field());
                break;
            case 'T':
                ParseTextLabel(Target(m_.textLabels, letterIndex % 1000, kind, l.number), p);
                break;
            case 'V':
                ParseSwitch(Target(m_.switches, letterIndex, kind, l.number), p);
                break;
            case 'X':
                ParseLevelCrossing(Target(m_.levelCrossings, letterIndex, kind, l.number), p);
                break;
            default:
                break;  // 'P' and every other character: not read
        }
    }

    // Each read takes the next field of the line, here and in the methods below, so the order of
    // the calls is the order of the columns; a swapped or dropped call shifts everything after it.
    void ParseSignal(Signal& s, LineParser& p) {
        using F = Signal::Field;
        Init(s);
        p.Put(s, F::X);
        p.Put(s, F::Y);
        const char direction = p.RequiredChar();
        const std::string_view type = p.Field();
        if (type.size() < 3) p.Fail("pole F5 musí mít alespoň tři znaky"_w);
        s.SetText(F::Name, p.Field());
        for (int slot = 1; slot <= 4; ++slot)
            p.PutValue(s, F::Links, p.Number(), slot - 1);
        const std::int64_t extra = p.Number();
        // The extra bits are checked on their own before they are merged with the bits derived
        // from the letters. A type of "S5k" sets shunt-usable, five-box and short-form.
        p.CheckFits(Signal::Spec(F::Flags), extra);
        std::int64_t flags = 0;
        if (direction == 'L') flags |= kSignalDirection;
        if (type[0] == 'S') flags |= kSignalShuntUsable;
        if (type[1] == '5') flags |= kSignalFiveBox;
        if (type[2] == 'k') flags |= kSignalShortForm;
        s.Set(F::Flags, flags | extra);
        // The fourth character counts only if a fifth follows: "S5kP" sets no arrow, "S5kP-" sets
        // the right one.
        if (type.size() >= 5) {
            const char c = type[3];
            s.Set(F::MoreFlags, c == 'P'   ? kSignalArrowRight
                                : c == 'L' ? kSignalArrowLeft
                                : c == 'T' ? kSignalDarkSky
                                           : 0);
        }
        if (s.Text(F::Name).find('#') != std::string::npos) ++m_.SignalHashCount;
    }

    // Decodes marks packed into the letters. "a12T" loses its T and sets dark sky, the small 'a'
    // sets mirror and becomes 'A', and "Se" goes in after the first letter, giving "ASe12". The
    // name is cut to six characters before the test for T, so a T in seventh place has no effect.
    void ParseShuntSignal(ShuntSignal& s, LineParser& p) {
        using F = ShuntSignal::Field;
        Init(s);
        p.Put(s, F::X);
        p.Put(s, F::Y);
        const char direction = p.RequiredChar();
        std::string name(p.Field().substr(0, 6));
        std::int64_t flags = 0;
        if (direction == 'L' || direction == 'l') flags |= kSignalDirection;
        // A small letter, with a code above 91, marks a dwarf signal in addition to giving the
        // direction: 'l' sets both flags, 'L' just the direction.
        if (static_cast<unsigned char>(direction) > 91) flags |= kShuntDwarf;
        if (!name.empty() && name.back() == 'T') {
            name.pop_back();
            flags |= kShuntDarkSky;
        }
        if (!name.empty() && static_cast<unsigned char>(name[0]) > 91) {
            flags |= kShuntMirror;
            name[0] = Upper(name.substr(0, 1))[0];
        }
        // The position is limited to the length because the name may be empty by now, for example
        // after a lone "T"; the result is then just "Se".
        name.insert(std::min<std::size_t>(1, name.size()), "Se");
        s.SetText(F::Name, name);
        s.Set(F::Flags, flags);
        for (int slot = 1; slot <= 4; ++slot)
            p.PutValue(s, F::Links, p.Number(), slot - 1);
    }

    void ParseLineBlock(LineBlock& b, LineParser& p) {
        using F = LineBlock::Field;
        Init(b);
        p.Put(b, F::X);
        p.Put(b, F::Y);
        p.Put(b, F::Flags);
        p.Put(b, F::DiagramLine);
        p.Put(b, F::NextPiece);
        p.Put(b, F::SpeedLimit);
        p.Put(b, F::Length);
        p.Put(b, F::Gradient);
        for (int slot = 1; slot <= 4; ++slot)
            p.PutValue(b, F::Links, p.Number(), slot - 1);
    }

    void ParseTrackSection(TrackSection& t, LineParser& p) {
        using F = TrackSection::Field;
        Init(t);
        p.Put(t, F::X);
        p.Put(t, F::Y);
        p.PutText(t, F::Text);
        p.Put(t, F::X2);
        p.Put(t, F::Y2);
        p.Put(t, F::DiagramLine);
        p.PutText(t, F::Name);
        for (int slot = 1; slot <= 4; ++slot)
            p.PutValue(t, F::Links, p.Number(), slot - 1);
        p.Put(t, F::Turnout1);
        p.Put(t, F::Turnout2);
        p.Put(t, F::Length);
        p.Put(t, F::Flags);
    }

    void ParseStationTrack(StationTrack& t, LineParser& p) {
        using F = StationTrack::Field;
        Init(t);
        p.Put(t, F::X);
        p.Put(t, F::Y);
        p.PutText(t, F::Name);
        p.Put(t, F::Flags);
        p.PutText(t, F::DirectionLetters);
        p.PutText(t, F::Text169);
        p.PutText(t, F::Text195);
    }

    void ParseLineTrack(LineTrack& t, LineTrackExtra& extra, LineParser& p) {
        using F = LineTrack::Field;
        Init(t);
        extra = LineTrackExtra{};
        p.Put(t, F::X);
        p.Put(t, F::Y);
        p.Put(t, F::Flags);
        p.Put(t, F::Partner);
        p.Put(t, F::LabelOffset);
        p.Put(t, F::FirstBlock);
        p.Put(t, F::LastBlock);
        p.PutText(t, F::Stations);
        const std::int64_t n = p.Number();
        if (n < 0) p.CheckFits(LineTrack::Spec(F::State), n);
        // One number carries two values: 23 means 2 label rows and state 3. A negative number is
        // put to the range check of State first, before division and remainder would split it.
        p.PutValue(t, F::LabelRows, n / 10);
        const auto flags = t.Get(F::Flags);
        // Either of the two data-entry flags is enough to leave kLineChangeAllowed out of the
        // state; with neither set, it is added.
        const bool open = (flags & (kLineDataEntryFirst | kLineDataEntryLast)) != 0;
        t.Set(F::State, (n % 10) | (open ? 0 : kLineChangeAllowed));

        // The speeds of the end blocks are taken now, so the blocks come first in the file.
        const auto first = t.Get(F::FirstBlock);
        const auto last = t.Get(F::LastBlock);
        for (const auto block : {first, last}) {
            // Both end blocks must exist as records, since their speeds are read by index just
            // below.
            if (!m_.lineBlocks.Has(block)) {
                p.Fail(std::string("traťová kolej odkazuje na neexistující oddíl "_w) +
                       std::to_string(block));
            }
        }
        for (const auto block : {first, last}) {
            // The block's record exists, as just checked, but no line has filled it so far. Its
            // speed is still the load value, so the track is kept and the data author gets a note.
            if (m_.SourceLine('3', block) == 0) {
                m_.notes.push_back(DataError{
                    m_.fileName, where_.line, '6', where_.index,
                    std::string("oddíl "_w) + std::to_string(block) +
                        std::string(" je v souboru až za kolejí, jeho rychlost se čte jako 0"_w)});
            }
        }
        const auto firstSpeed = m_.lineBlocks[first].Get(LineBlock::Field::SpeedLimit);
        const auto lastSpeed = m_.lineBlocks[last].Get(LineBlock::Field::SpeedLimit);
        using E = LineTrackExtra::Field;
        extra.Set(E::BrakingDistance,
                  ComputeBrakingDistance(static_cast<int>(first), static_cast<int>(last),
                                         static_cast<int>(firstSpeed), static_cast<int>(lastSpeed),
                                         static_cast<std::uint16_t>(flags)));
        extra.Set(E::FirstBlockSpeed, firstSpeed);
        extra.Set(E::LastBlockSpeed, lastSpeed);
    }

    void ParseSiding(Siding& s, LineParser& p) {
        Init(s);
        p.Put(s, Siding::Field::X);
        p.Put(s, Siding::Field::Y);
        p.PutText(s, Siding::Field::Name);
    }

    void ParseRoutePoint(RoutePoint& r, LineParser& p) {
        using F = RoutePoint::Field;
        Init(r);
        p.Put(r, F::X);
        p.Put(r, F::Y);
        r.SetChar(F::Type, p.RequiredChar());
        p.PutText(r, F::Name);
        for (int slot = 1; slot <= 4; ++slot)
            p.PutValue(r, F::Links, p.Number(), slot - 1);
    }

    void ParseStation(Station& s, LineParser& p) {
        using F = Station::Field;
        Init(s);
        p.Put(s, F::X);
        p.Put(s, F::Y);
        const std::string_view f4 = p.Field();
        if (f4.size() < 5) p.Fail("pole F4 musí mít alespoň pět znaků"_w);
        const std::string_view f5 = p.Field();
        // The position is read as two parts, the last four characters and what stands before them:
        // "1234567" splits into 123 and 4567, and 123 * 10000 + 4567 = 1234567. With four
        // characters or fewer the high part is empty and counts as 0.
        const std::size_t split = f5.size() > 4 ? f5.size() - 4 : 0;
        const std::int64_t high = TextToNumber(f5.substr(0, split));
        const std::int64_t low = TextToNumber(f5.substr(split));
        const std::int64_t position =
            std::abs(high) > 1'000'000'000'000LL ? high : high * 10000 + low;
        p.PutValue(s, F::Position, position);
        p.Put(s, F::XLimit);
        p.PutText(s, F::LongName);
        // F4 packs the short name and two marks: "ABCvx" gives the name "ABC" and sets
        // kStationFlagV and kStationFlagX. The length check above makes positions 3 and 4
        // readable.
        s.SetText(F::ShortName, f4.substr(0, 3));
        std::int64_t flags = 0;
        if (f4[3] == 'v') flags |= kStationFlagV;
        if (f4[4] == 'x') flags |= kStationFlagX;
        if (f4[3] == '@') flags |= kStationFlagAt;
        if (f4[3] == 'N') flags |= kStationNoPlatform;
        s.Set(F::Flags, flags);
        const std::string longName = s.Text(F::LongName);
        // A station counts as visible if both coordinates are nonzero and its long name does not
        // start with '@'; an empty long name still counts. The 256th visible station is refused.
        if (s.Get(F::X) != 0 && s.Get(F::Y) != 0 && (longName.empty() || longName[0] != '@')) {
            if (m_.VisibleStationCount == 255) p.Fail("více než 255 viditelných stanic"_w);
            ++m_.VisibleStationCount;
        }
    }

    // F8 of a station's line, after its long name.
    void ParsePlatformGroups(std::int64_t index, LineParser& p) {
        constexpr std::size_t kPlatformGroupLength = 20;
        if (index < 1 || index >= static_cast<std::int64_t>(m_.platformGroups.size())) return;
        const std::string_view f8 = p.Field();
        // Longer text is cut to 20 characters without a note, and a missing field leaves an empty
        // string.
        m_.platformGroups[static_cast<std::size_t>(index)] =
            std::string(f8.substr(0, std::min(f8.size(), kPlatformGroupLength)));
    }

    template <typename R>
    void ParsePoint(R& r, LineParser& p) {
        Init(r);
        p.Put(r, R::Field::X);
        p.Put(r, R::Field::Y);
    }

    void ParseNeighbour(NeighbourStation& n, LineParser& p) {
        using F = NeighbourStation::Field;
        Init(n);
        p.Put(n, F::X);
        p.Put(n, F::Y);
        p.Put(n, F::LineTrack);
        p.Put(n, F::EntrySection);
        // The whole field has to be exactly "L"; "l" or "Lx" leaves the flag unset.
        n.Set(F::Flags, p.Field() == "L" ? kNeighbourDirection : 0);
    }

    void ParseSymbol(DiagramSymbol& d, LineParser& p) {
        using F = DiagramSymbol::Field;
        Init(d);
        p.Put(d, F::X);
        p.Put(d, F::Y);
        p.Put(d, F::Length);
        d.SetChar(F::Type, p.FieldChar().value_or('\0'));
    }

    void ParseServiceSlot(ServiceSlot& s, LineParser& p) {
        using F = ServiceSlot::Field;
        // No Init here, unlike the other record methods: the slot keeps the load values from
        // Allocate, such as its two-space text, and only these five fields are overwritten.
        for (const F f : {F::X, F::Y, F::Value4, F::Value6, F::SidingCode})
            p.Put(s, f);
    }

    void ParseLocalPost(LocalPost& k, LineParser& p) {
        using F = LocalPost::Field;
        // Clears the element list too, so a 'K' line has to come before its '@' lines; coming
        // later, it would erase what they added.
        Init(k);
        p.Put(k, F::X);
        p.Put(k, F::Y);
        p.Put(k, F::Value4);
        p.Put(k, F::Value6);
        p.PutText(k, F::Name);
    }

    // Appends the fields of the line to the post's list without separators, so "1005" and "2007"
    // become "10052007". From the first element it then derives where the post starts, unless an
    // earlier line has already done so.
    void ParseContinuation(std::int64_t index, std::uint32_t line, LineParser& p) {
        using F = LocalPost::Field;
        LocalPost& k = Target(m_.localPosts, index, '@', line);
        std::string list = k.Text(F::Elements);
        while (!p.AtEnd())
            list += p.Field();
        k.SetText(F::Elements, list);
        // A StartNext of 0 means the start has not been found yet, so each further continuation
        // line tries again.
        if (k.Get(F::StartNext) != 0) return;
        list = k.Text(F::Elements);
        if (list.empty() || (list[0] != '1' && list[0] != '2')) return;
        // The first element is a kind digit and a three-character index: "1005" is signal 5 and
        // "2007" shunt signal 7.
        const std::int64_t signal = TextToNumber(std::string_view(list).substr(1, 3));
        auto startLinks = [&](const auto& array, const char* what) {
            const auto* s = array.Find(signal);
            if (s == nullptr) {
                // The lines below dereference s, so they rely on Fail throwing and not returning.
                p.Fail(std::string("počáteční návěstidlo "_w) + what + " " +
                       std::to_string(signal) + std::string(" neexistuje"_w));
            }
            const int d =
                (s->Get(std::remove_cvref_t<decltype(*s)>::Field::Flags) & kSignalDirection) ? 1
                                                                                             : 0;
            // A signal with kSignalDirection uses its links 3 and 4, others 1 and 2. The links are
            // read as they are now, before CompleteLinks runs, so the signal's own line must
            // already have been parsed. % 1000 removes the kind digit: 4012 becomes 12.
            k.Set(F::StartLink, s->Link(2 * d + 1));
            k.Set(F::StartNext, s->Link(2 * d + 2) % 1000);
        };
        if (list[0] == '1') {
            startLinks(m_.signals, "1");
        } else {
            startLinks(m_.shuntSignals, "2");
        }
    }

    void ParseDiagramLine(DiagramLine& d, LineParser& p) {
        using F = DiagramLine::Field;
        Init(d);
        for (const F f : {F::X1, F::Y1, F::X2, F::Y2, F::Next, F::Colour})
            p.Put(d, f);
    }

    void ParsePanelTab(PanelTab& t, LineParser& p) {
        Init(t);
        p.Put(t, PanelTab::Field::XOffset);
        p.Put(t, PanelTab::Field::Width);
        p.PutText(t, PanelTab::Field::Caption);
    }

    void ParseTurnout(Turnout& t, LineParser& p) {
        Init(t);
        p.Put(t, Turnout::Field::Switch1);
        p.Put(t, Turnout::Field::Switch2);
        std::string name(p.Field());
        // NextField ends the last field of a line at a '/', so a name with a slash is written with
        // '|' in the file: "12|13" becomes "12/13". Only the first bar is replaced.
        if (const auto bar = name.find('|'); bar != std::string::npos) name[bar] = '/';
        t.SetText(Turnout::Field::Name, name);
    }

    void ParseTextLabel(TextLabel& t, LineParser& p) {
        Init(t);
        p.Put(t, TextLabel::Field::X);
        p.Put(t, TextLabel::Field::Y);
        p.PutText(t, TextLabel::Field::Text);
    }

    void ParseSwitch(Switch& s, LineParser& p) {
        Init(s);
        p.Put(s, Switch::Field::Section);
        p.Put(s, Switch::Field::Orientation);
    }

    void ParseLevelCrossing(LevelCrossing& x, LineParser& p) {
        using F = LevelCrossing::Field;
        Init(x);
        p.Put(x, F::X);
        p.Put(x, F::Y);
        p.PutText(x, F::Name);
        p.Put(x, F::LastTrack);
        p.Put(x, F::WarningTime);
        p.Put(x, F::Type);
    }

    TrackModel& m_;
    ErrorContext where_;
    std::vector<PlainLine> lines_;
};

}  // namespace

// Gives code outside this file the load values of a line signal, as the Init overloads are local
// to it.
void InitLineSignal(LineSignal& s) {
    Init(s);
}

// On failure returns the error and leaves a model that is empty but for loadError; on success
// returns nullopt with `loaded` set. The model is reset before `fileName` is copied, so neither
// view may point into the model passed in.
std::optional<DataError> ReadTopology(std::string_view contents, std::string_view fileName,
                                      TrackModel& model) {
    model = TrackModel{};
    model.fileName = std::string(fileName);
    std::optional<DataError> error;
    try {
        TopologyParser(model, fileName).Run(contents);
        // Runs once all records are filled, since links may lead to records from later lines.
        // Running times are computed only if the links were completed without an error.
        error = CompleteLinks(model);
        if (!error) error = ComputeRunningTimes(model);
    } catch (const DataErrorThrown& e) {
        error = e.error;
    }
    if (error) {
        // Drops everything read so far, notes included, so that no caller works with a half-filled
        // model.
        model = TrackModel{};
        model.loadError = error->Message();
        return error;
    }
    model.loaded = true;
    return std::nullopt;
}

}  // namespace kelvor
