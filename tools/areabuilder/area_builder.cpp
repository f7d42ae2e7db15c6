// The area builder.
//
// The description is a list of statements, one a line ('#' starts a comment, "..." is one
// token in UTF-8, key=value tokens are attributes). Track is laid out along rows: `at X Y`
// puts the cursor at the start of a row, and every element placed after it continues the
// row to the right and is linked to the element before it. Points, crossovers and the
// curves between rows are placed by the builder, which computes their drawing symbols, the
// pixel positions of both ends of a branch and the links of both ends. The statements are
// described in area04/README.md.
//
// Link slots follow the track model: slots 1 and 2 look to the left (the "L" direction),
// slots 3 and 4 to the right ("S"). Where the track branches, slot 3 holds the upper and
// slot 4 the lower branch, slot 1 the lower and slot 2 the upper one; where it does not,
// the second slot of a side may name the station track, siding or line track that lies
// there. A signal stands between two elements: for a signal of direction "S" slot 1 names
// the track behind it, slot 2 the element on which a train waits, slot 3 the element ahead;
// direction "L" uses slots 3, 4 and 1 likewise.
#include "area_builder.h"
#include "day_builder.h"
#include "source_tokens.h"
#include "station_lists.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <ostream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "base/text.h"
#include "layout/topology_reader.h"

namespace kelvor {

namespace {

struct BuildError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// ---------------------------------------------------------------------------------------
// Elements of the track graph (record kinds '1' to '8').

struct Elem {
    char kind = 0;
    int index = 0;
    std::string key;  // the name in the description
    int x = 0;
    int y = 0;
    std::array<int, 4> link{};  // element ids, 0 = none
    // TrackSection
    std::string draw;  // "R30", "U04", "001"
    int x2 = 0;
    int y2 = 0;
    int length = 0;  // TrackSection: 10 m units; LineBlock: 100 m units
    int flags = 0;
    int turnout1 = 0;  // signed Turnout index
    int turnout2 = 0;
    std::string crossing;  // key of the LevelCrossing named in the second reference
    int diagramLine = 0;
    std::string name;  // CP1250
    // Signal, ShuntSignal
    char dir = 'S';
    std::string def;
    int lamps = 0;
    bool dwarf = false;
    // StationTrack
    std::string text1;
    std::string text2;
    std::string text6;
    // LineBlock
    int speed = 0;
    int gradient = 0;
    // LineTrack
    int partner = 0;
    std::string partnerKey;
    std::string stations;
    int labelOffset = 0;
    int definition = 0;
    int firstBlock = 0;
    int lastBlock = 0;
    // RoutePoint
    char pointType = 'P';
    // for the route table: the element is a station track body or a siding body
    int trackOf = 0;
};

int KindDigit(char kind) {
    return kind - '0';
}

struct StationDef {
    char letter = 'A';
    std::string shortName;
    std::string flagChars;  // 4th and 5th character of F4
    std::string longName;
    std::int64_t position = 0;
    int x = 0;
    int y = 0;
    int limit = 0;
    std::string entryDir;    // entry points: "L" or "S"
    std::string entryBlock;  // entry points: key of the entry block
    std::string platforms;   // the platform group text (F8)
};

struct Branch {
    int diagonal = 0;  // element id of the diagonal
    int x = 0;         // x of the point that starts the branch
    int y = 0;         // row of the point
    bool up = false;
    std::string turnout;
    bool fromPoint = false;
};

struct TurnoutDef {
    std::string name;
    std::array<int, 2> switches{};  // Switch indices
};

struct SwitchDef {
    int section = 0;  // element id
    int orientation = 1;
};

struct Crossing {
    std::string key;
    std::string name;
    int x = 0;
    int y = 0;
    int tracks = 0;
    int warning = 0;
    int type = 0;
};

struct PostDef {
    std::string name;
    int x = 0;
    int y = 0;
    int value4 = 0;
    int value6 = 0;
    std::vector<std::string> elements;
};

struct Neighbour {
    int x = 0;
    int y = 0;
    std::string line;
    std::string section;
    std::string dir;
};

struct DiagramLineDef {
    int x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    int next = 0;
};

struct Point2 {
    int x = 0;
    int y = 0;
};

struct SymbolDef {
    int x = 0, y = 0, length = 0;
    std::string type;
};

struct LabelDef {
    int x = 0, y = 0;
    std::string text;
};

struct TabDef {
    int offset = 0, width = 0;
    std::string caption;
};

struct SlotDef {
    int x = 0, y = 0, value4 = 0, value6 = 0;
    std::string siding;
};

struct StretchBand {
    int y1 = 0, y2 = 0;
    std::vector<std::pair<int, int>> points;  // (x, dx), ascending x
};

struct MapDef {
    std::vector<std::vector<Point2>> lines;
    std::vector<std::pair<Point2, std::string>> names;
};

// The cursor of the row being laid out: the elements that the next one links to, each
// with the left slot of the next element it takes.
struct Cursor {
    int x = 0;
    int y = 0;
    std::vector<std::pair<int, int>> prev;  // (element id, left slot of the next element)
    int autoSection = 0;                    // a section whose width the next point fixes
};

class Area {
  public:
    void Statement(const std::vector<std::string>& t, int line);
    void Finish();

    std::string Topology() const;
    std::string Layout() const;
    std::string MapPicture() const;
    nlohmann::ordered_json Routes() const;
    // The station whose command stack takes a route started by a click at x.
    char StackStation(char letter, int clickX) const;

  private:
    // elements
    int Add(Elem e);
    Elem& E(int id) { return elems_.at(static_cast<std::size_t>(id - 1)); }
    const Elem& E(int id) const { return elems_.at(static_cast<std::size_t>(id - 1)); }
    int Find(const std::string& key) const;
    int Code(int id) const { return id == 0 ? 0 : KindDigit(E(id).kind) * 1000 + E(id).index; }
    void Link(int a, int slotA, int b, int slotB);
    void Side(int a, int slot, int b);
    void Set(int a, int slot, int b);

    int Section(const std::string& key, int x, int y, const std::string& draw, int x2, int y2);
    int RSection(const std::string& key, int width);
    void Continue(int id);  // links the cursor's elements to id and makes id the cursor's
    int TurnoutIndex(const std::string& name);
    int AddSwitch(int section, int orientation);
    int MainSignal(const std::string& name, char dir, const std::string& spec, int behind, int at,
                   int ahead, int x, int y);
    int ShuntSignalAt(const std::string& key, const std::string& name, char dir, bool dwarf,
                      int behind, int at, int ahead, int x, int y);
    std::string NextShuntName(char letter);
    int SignalFromSpec(const std::string& spec, char letter, const std::string& trackName, char dir,
                       int behind, int at, int ahead, int x, int y);

    void Track(const std::vector<std::string>& t, const std::map<std::string, std::string>& a);
    void SidingStub(const std::vector<std::string>& t, const std::map<std::string, std::string>& a);

    // wide layout
    int WideDx(int x, int y) const;
    bool InFlat(int x, int y) const;

    std::string area_ = "04";
    std::vector<Elem> elems_;
    std::map<std::string, int> byKey_;
    std::array<int, 9> counts_{};  // by kind digit
    std::vector<StationDef> stations_;
    std::map<std::string, Branch> branches_;
    std::vector<TurnoutDef> turnouts_;
    std::vector<SwitchDef> switches_;
    std::vector<Crossing> crossings_;
    std::vector<PostDef> posts_;
    std::vector<Neighbour> neighbours_;
    std::vector<DiagramLineDef> diagramLines_;
    std::vector<Point2> ticks_, boxes_, bars_;
    std::vector<SymbolDef> symbols_;
    std::vector<LabelDef> labels_;
    std::vector<TabDef> tabs_;
    std::vector<std::string> help_;
    std::vector<std::string> mapTable_;
    std::vector<SlotDef> slots_;
    std::vector<StretchBand> stretch_;
    MapDef map_;
    std::map<char, int> shuntCounter_;
    std::map<std::string, int> lastBlockOfLine_;
    Cursor cur_;
    std::map<std::string, Cursor> saved_;
    int line_ = 0;
};

[[noreturn]] void Fail(int line, const std::string& what) {
    throw BuildError("line " + std::to_string(line) + ": " + what);
}

int ToInt(const std::string& s, int line) {
    try {
        std::size_t used = 0;
        const int v = std::stoi(s, &used);
        if (used != s.size()) Fail(line, "not a number: " + s);
        return v;
    } catch (const std::logic_error&) {
        Fail(line, "not a number: " + s);
    }
}

// The map picture has the size of the info panel's room, 398 x 64; a point outside it
// is a fault of the source, never clipped away unseen.
constexpr int kMapWidth = 398;
constexpr int kMapHeight = 64;

Point2 MapPoint(int x, int y, int line) {
    if (x < 0 || x >= kMapWidth || y < 0 || y >= kMapHeight) {
        Fail(line, "map point " + std::to_string(x) + " " + std::to_string(y) +
                       " outside the picture of " + std::to_string(kMapWidth) + " x " +
                       std::to_string(kMapHeight));
    }
    return {x, y};
}

// A text for a record field: Windows-1250, without the field separators.
std::string RecordText(const std::string& utf8, int line) {
    std::string t = Cp1250FromUtf8(utf8);
    if (t.find(',') != std::string::npos || t.find('/') != std::string::npos) {
        Fail(line, "a text of a record may hold neither ',' nor '/': " + utf8);
    }
    return t;
}

std::string Pad3(int n) {
    std::string s = std::to_string(n);
    while (s.size() < 3)
        s.insert(s.begin(), '0');
    return s;
}

std::string Two(int n) {
    std::string s = std::to_string(n);
    if (s.size() < 2) s.insert(s.begin(), '0');
    return s;
}

// ---------------------------------------------------------------------------------------

int Area::Add(Elem e) {
    const int digit = KindDigit(e.kind);
    e.index = ++counts_[static_cast<std::size_t>(digit)];
    if (!e.key.empty() && byKey_.contains(e.key)) Fail(line_, "name used twice: " + e.key);
    elems_.push_back(std::move(e));
    const int id = static_cast<int>(elems_.size());
    if (!elems_.back().key.empty()) byKey_[elems_.back().key] = id;
    return id;
}

int Area::Find(const std::string& key) const {
    const auto it = byKey_.find(key);
    if (it == byKey_.end()) Fail(line_, "no element named " + key);
    return it->second;
}

void Area::Set(int a, int slot, int b) {
    int& s = E(a).link[static_cast<std::size_t>(slot - 1)];
    if (s != 0 && s != b) {
        Fail(line_, "slot " + std::to_string(slot) + " of " + E(a).key + " is taken by " +
                        E(s).key + ", not free for " + E(b).key);
    }
    s = b;
}

void Area::Link(int a, int slotA, int b, int slotB) {
    Set(a, slotA, b);
    Set(b, slotB, a);
}

void Area::Side(int a, int slot, int b) {
    Set(a, slot, b);
}

int Area::Section(const std::string& key, int x, int y, const std::string& draw, int x2, int y2) {
    Elem e;
    e.kind = '4';
    e.key = key;
    e.x = x;
    e.y = y;
    e.draw = draw;
    e.x2 = x2;
    e.y2 = y2;
    e.name = key;
    e.length = 2;
    e.flags = 1;  // 60 km/h in the throats unless told otherwise
    return Add(std::move(e));
}

int Area::RSection(const std::string& key, int width) {
    if (width < 1 || width > 99) Fail(line_, "a straight section is 1 to 99 pixels wide");
    const int id = Section(key, cur_.x, cur_.y, "R" + Two(width), cur_.x + width, cur_.y);
    E(id).length = std::max(1, width / 3);
    return id;
}

void Area::Continue(int id) {
    for (const auto& [p, slot] : cur_.prev)
        Link(p, 3, id, slot);
    cur_.prev = {{id, 1}};
}

int Area::TurnoutIndex(const std::string& name) {
    for (std::size_t i = 0; i < turnouts_.size(); ++i) {
        if (turnouts_[i].name == name) return static_cast<int>(i + 1);
    }
    turnouts_.push_back(TurnoutDef{name, {}});
    return static_cast<int>(turnouts_.size());
}

int Area::AddSwitch(int section, int orientation) {
    switches_.push_back(SwitchDef{section, orientation});
    return static_cast<int>(switches_.size());
}

std::string Area::NextShuntName(char letter) {
    return std::string(1, letter) + std::to_string(++shuntCounter_[letter]);
}

int Area::MainSignal(const std::string& name, char dir, const std::string& spec, int behind, int at,
                     int ahead, int x, int y) {
    Elem s;
    s.kind = '1';
    s.key = "sig:" + name;
    s.name = name;
    s.dir = dir;
    s.x = x;
    s.y = y;
    // spec: DEF[:LAMPS]
    const auto colon = spec.find(':');
    s.def = spec.substr(0, colon);
    if (colon != std::string::npos) s.lamps = ToInt(spec.substr(colon + 1), line_);
    if (s.def.size() < 3) Fail(line_, "a signal definition has at least three characters");
    const int id = Add(std::move(s));
    const int base = dir == 'L' ? 2 : 0;  // slots 3, 4 behind for "L"
    if (behind != 0) Set(id, base + 1, behind);
    if (at != 0) Set(id, base + 2, at);
    if (ahead != 0) Set(id, dir == 'L' ? 1 : 3, ahead);
    return id;
}

int Area::ShuntSignalAt(const std::string& key, const std::string& name, char dir, bool dwarf,
                        int behind, int at, int ahead, int x, int y) {
    Elem s;
    s.kind = '2';
    s.key = key;
    s.name = name;
    s.dir = dir;
    s.dwarf = dwarf;
    s.x = x;
    s.y = y;
    const int id = Add(std::move(s));
    const int base = dir == 'L' ? 2 : 0;
    if (behind != 0) Set(id, base + 1, behind);
    if (at != 0) Set(id, base + 2, at);
    if (ahead != 0) Set(id, dir == 'L' ? 1 : 3, ahead);
    return id;
}

// SPEC: main:DEF[:LAMPS] | shunt | dwarf | none
int Area::SignalFromSpec(const std::string& spec, char letter, const std::string& trackName,
                         char dir, int behind, int at, int ahead, int x, int y) {
    if (spec == "none") return 0;
    if (spec == "shunt" || spec == "dwarf") {
        return ShuntSignalAt("se:" + std::string(1, letter) + trackName + dir,
                             NextShuntName(letter), dir, spec == "dwarf", behind, at, ahead, x, y);
    }
    if (spec.starts_with("main:")) {
        const std::string name = std::string(1, letter) + dir + trackName;
        return MainSignal(name, dir, spec.substr(5), behind, at, ahead, x, y);
    }
    Fail(line_, "signal must be main:DEF, shunt, dwarf or none: " + spec);
}

// track NAME WIDTH len=N [flags=N] [left=SPEC] [right=SPEC] [t1=..] [t2=..] [t6=..]
//   [speed=N] [stub=right|left]
void Area::Track(const std::vector<std::string>& t, const std::map<std::string, std::string>& a) {
    if (t.size() < 3) Fail(line_, "track NAME WIDTH ...");
    const std::string name = t[1];
    const int width = ToInt(t[2], line_);
    const char letter = name[0];
    const std::string number = name.substr(1);
    const auto get = [&](const std::string& k, const std::string& d) {
        const auto it = a.find(k);
        return it == a.end() ? d : it->second;
    };
    const std::string stub = get("stub", "");

    Elem st;
    st.kind = '5';
    st.key = "track:" + name;
    st.name = name;
    st.flags = ToInt(get("flags", "0"), line_);
    st.text1 = RecordText(get("t1", ""), line_);
    st.text2 = RecordText(get("t2", ""), line_);
    st.text6 = RecordText(get("t6", ""), line_);
    const int track = Add(std::move(st));

    int entryLeft = 0;
    if (stub != "left") {
        entryLeft = RSection(name + "a", 8);
        E(entryLeft).name = name + "a";
        Continue(entryLeft);
        cur_.x += 9;
        Side(entryLeft, 4, track);
    } else {
        cur_.prev.clear();
    }
    const int body = RSection(name, width);
    E(body).length = ToInt(get("len", "0"), line_);
    E(body).flags = ToInt(get("speed", "1"), line_);
    E(body).trackOf = track;
    if (E(body).length <= 0) Fail(line_, "a station track needs len=");
    if (entryLeft != 0) {
        Continue(body);
    } else {
        cur_.prev = {{body, 1}};
    }
    const int bodyLeft = cur_.x;
    cur_.x += width + 1;
    E(track).x = bodyLeft + width / 2 - 15;
    E(track).y = cur_.y - 1;

    int entryRight = 0;
    if (stub != "right") {
        entryRight = RSection(name + "b", 8);
        Continue(entryRight);
        cur_.x += 9;
        Side(entryRight, 2, track);
    }
    // The signal at the left end faces "L": a train leaving the track to the left waits on
    // the body; the one at the right end faces "S".
    SignalFromSpec(get("left", "none"), letter, number, 'L', track, body, entryLeft, bodyLeft - 1,
                   cur_.y - 6);
    SignalFromSpec(get("right", "none"), letter, number, 'S', track, body, entryRight,
                   bodyLeft + width, cur_.y + 6);
    if (stub == "right") cur_.prev.clear();
}

// siding NAME WIDTH len=N end=right|left [signal=shunt|dwarf]
void Area::SidingStub(const std::vector<std::string>& t,
                      const std::map<std::string, std::string>& a) {
    if (t.size() < 3) Fail(line_, "siding NAME WIDTH ...");
    const std::string name = t[1];
    const int width = ToInt(t[2], line_);
    const auto get = [&](const std::string& k, const std::string& d) {
        const auto it = a.find(k);
        return it == a.end() ? d : it->second;
    };
    const bool deadEndRight = get("end", "right") == "right";
    const bool dwarf = get("signal", "dwarf") == "dwarf";
    Elem sd;
    sd.kind = '7';
    sd.key = "siding:" + name;
    sd.name = name;
    const int siding = Add(std::move(sd));
    if (deadEndRight) {
        const int entry = RSection(name + "a", 8);
        Continue(entry);
        cur_.x += 9;
        Side(entry, 4, siding);
        const int body = RSection(name, width);
        E(body).length = ToInt(get("len", "0"), line_);
        E(body).trackOf = siding;
        Continue(body);
        E(siding).x = cur_.x + 2;
        E(siding).y = cur_.y;
        ShuntSignalAt("se:" + name, NextShuntName(name[0]), 'L', dwarf, siding, body, entry,
                      cur_.x - 1, cur_.y - 5);
        cur_.x += width + 1;
        cur_.prev.clear();
    } else {
        cur_.prev.clear();
        const int body = RSection(name, width);
        E(body).length = ToInt(get("len", "0"), line_);
        E(body).trackOf = siding;
        cur_.prev = {{body, 1}};
        E(siding).x = cur_.x + 2;
        E(siding).y = cur_.y;
        cur_.x += width + 1;
        const int entry = RSection(name + "b", 8);
        Continue(entry);
        Side(entry, 2, siding);
        ShuntSignalAt("se:" + name, NextShuntName(name[0]), 'S', dwarf, siding, body, entry,
                      cur_.x - 1, cur_.y + 5);
        cur_.x += 9;
    }
    if (E(Find(name)).length <= 0) Fail(line_, "a siding needs len=");
}

void Area::Statement(const std::vector<std::string>& t, int line) {
    line_ = line;
    std::vector<std::string> pos;
    std::map<std::string, std::string> attr;
    for (const std::string& tok : t) {
        const auto eq = tok.find('=');
        if (eq != std::string::npos && eq > 0 && tok[0] != '"') {
            attr[tok.substr(0, eq)] = tok.substr(eq + 1);
        } else {
            pos.push_back(tok);
        }
    }
    const auto num = [&](std::size_t i) {
        if (i >= pos.size()) Fail(line, "missing value " + std::to_string(i) + " of " + pos[0]);
        return ToInt(pos[i], line);
    };
    const auto str = [&](std::size_t i) -> const std::string& {
        if (i >= pos.size()) Fail(line, "missing value " + std::to_string(i) + " of " + pos[0]);
        return pos[i];
    };
    const auto opt = [&](const std::string& k, const std::string& d) {
        const auto it = attr.find(k);
        return it == attr.end() ? d : it->second;
    };
    const std::string& op = pos.at(0);

    if (op == "area") {
        area_ = str(1);
    } else if (op == "station") {
        // station LETTER SHORT "LONG" km=METRES x=X y=Y [limit=N] [flags=..]
        StationDef s;
        s.letter = str(1)[0];
        s.shortName = str(2);
        s.longName = RecordText(str(3), line);
        s.position = std::stoll(opt("km", "0"));
        s.x = ToInt(opt("x", "0"), line);
        s.y = ToInt(opt("y", "0"), line);
        s.limit = ToInt(opt("limit", "0"), line);
        s.flagChars = opt("flags", "");
        s.platforms = RecordText(opt("platforms", ""), line);
        if (stations_.size() != static_cast<std::size_t>(s.letter - 'A')) {
            Fail(line, "stations are listed in letter order without gaps");
        }
        stations_.push_back(std::move(s));
    } else if (op == "entry") {
        // entry LETTER SHORT DIR BLOCK km=METRES
        StationDef s;
        s.letter = str(1)[0];
        s.shortName = str(2);
        s.entryDir = str(3);
        s.entryBlock = str(4);
        s.position = std::stoll(opt("km", "0"));
        s.limit = -1;
        if (stations_.size() != static_cast<std::size_t>(s.letter - 'A')) {
            Fail(line, "stations are listed in letter order without gaps");
        }
        stations_.push_back(std::move(s));
    } else if (op == "at") {
        cur_ = Cursor{num(1), num(2), {}, 0};
    } else if (op == "jump") {
        // jump X Y: the row goes on elsewhere on the surface (a split station)
        cur_.x = num(1);
        cur_.y = num(2);
    } else if (op == "save") {
        saved_[str(1)] = cur_;
    } else if (op == "resume") {
        cur_ = saved_.at(str(1));
    } else if (op == "shunt") {
        // shunt KEY DIR at=ELEM ahead=ELEM [behind=ELEM] [dwarf=1]
        const char dir = str(2)[0];
        const int at = Find(opt("at", ""));
        const int ahead = Find(opt("ahead", ""));
        const int behind = attr.contains("behind") ? Find(attr["behind"]) : 0;
        const Elem& a = E(ahead);
        const int x = dir == 'S' ? a.x - 1 : a.x2;
        const int y = dir == 'S' ? a.y + 5 : a.y - 5;
        ShuntSignalAt(str(1), NextShuntName(str(1)[3]), dir, opt("dwarf", "0") == "1", behind, at,
                      ahead, x, y);
    } else if (op == "gap") {
        cur_.x += num(1);
    } else if (op == "sec") {
        // sec NAME WIDTH|* [len=] [speed=] [xing=] [name=] [lineL=] [lineR=]
        const std::string& key = str(1);
        const bool automatic = str(2) == "*";
        const int id = RSection(key, automatic ? 1 : num(2));
        if (attr.contains("len")) E(id).length = ToInt(attr["len"], line);
        if (attr.contains("speed")) E(id).flags = ToInt(attr["speed"], line);
        if (attr.contains("name")) E(id).name = RecordText(attr["name"], line);
        if (attr.contains("xing")) E(id).crossing = attr["xing"];
        Continue(id);
        if (attr.contains("lineL")) Side(id, 2, Find("line:" + attr["lineL"]));
        if (attr.contains("lineR")) Side(id, 4, Find("line:" + attr["lineR"]));
        if (automatic) {
            cur_.autoSection = id;
        } else {
            cur_.x += num(2) + 1;
        }
    } else if (op == "rp") {
        // rp NAME [type=S]: a route point between the elements of the row
        Elem p;
        p.kind = '8';
        p.key = str(1);
        p.name = RecordText(str(1), line);
        p.x = cur_.x - 1;
        p.y = cur_.y;
        p.pointType = opt("type", "P")[0];
        const int id = Add(std::move(p));
        Continue(id);
    } else if (op == "point") {
        // point NAME up|down TURNOUT: a point whose branch leaves to the right
        const std::string& key = str(1);
        const bool up = str(2) == "up";
        const std::string turnout = str(3);
        if (cur_.prev.size() != 1) Fail(line, "a point follows one element");
        const int x = cur_.x;
        const int y = cur_.y;
        const int straight = Section(key, x, y, up ? "001" : "003", 0, 0);
        const int diverging = Section(key + "v", x, y, up ? "002" : "004", 0, 0);
        const int prev = cur_.prev[0].first;
        Link(prev, 3, up ? diverging : straight, 1);
        Link(prev, 4, up ? straight : diverging, 1);
        const int ti = TurnoutIndex(turnout);
        E(straight).turnout1 = ti;
        E(diverging).turnout1 = -ti;
        const int sw = AddSwitch(straight, up ? 1 : 4);
        auto& td = turnouts_[static_cast<std::size_t>(ti - 1)];
        (td.switches[0] == 0 ? td.switches[0] : td.switches[1]) = sw;
        const int diagonal = Section(key + "d", x + 4, up ? y - 6 : y + 6, up ? "U04" : "D04",
                                     x + 8, up ? y - 14 : y + 14);
        Link(diverging, 3, diagonal, 1);
        branches_[key] = Branch{diagonal, x, y, up, turnout, true};
        cur_.prev = {{straight, 1}};
        cur_.x = x + 6;
    } else if (op == "fan") {
        // fan NAME [R]: the branch of NAME turns level into this row and the row starts
        const Branch& b = branches_.at(str(1));
        const int r = pos.size() > 2 ? num(2) : 0;
        const int ax = b.x + 8;
        const int ay = b.up ? b.y - 14 : b.y + 14;
        const int arrival = Section(str(1) + "f", ax, ay, b.up ? "010" : "012", 0, r);
        Link(b.diagonal, 3, arrival, 1);
        cur_ = Cursor{b.x + 14 + r, b.up ? b.y - 19 : b.y + 19, {{arrival, 1}}, 0};
    } else if (op == "leave") {
        // leave NAME up|down TURNOUT: the row curves away to the next row's point
        const std::string& key = str(1);
        const bool up = str(2) == "up";
        const int xa = cur_.x + 4;
        const int bend = Section(key, xa, up ? cur_.y - 5 : cur_.y + 5, up ? "016" : "014", 0, 0);
        Continue(bend);
        const int diagonal = Section(key + "d", xa + 1, up ? cur_.y - 6 : cur_.y + 6,
                                     up ? "U04" : "D04", xa + 5, up ? cur_.y - 14 : cur_.y + 14);
        Link(bend, 3, diagonal, 1);
        branches_[key] = Branch{diagonal, xa - 3, cur_.y, up, str(3), false};
        cur_.prev.clear();
    } else if (op == "xpoint") {
        // xpoint NAME: the point on this row at which the branch of NAME joins from the left
        const Branch& b = branches_.at(str(1));
        const int xb = b.x + 11;
        const int yb = b.up ? b.y - 19 : b.y + 19;
        if (yb != cur_.y)
            Fail(line, "the branch of " + str(1) + " arrives at y " + std::to_string(yb));
        if (cur_.autoSection != 0) {
            Elem& s = E(cur_.autoSection);
            const int width = xb - 5 - s.x;
            if (width < 1 || width > 99) Fail(line, "no room before the point " + str(1));
            s.draw = "R" + Two(width);
            s.x2 = s.x + width;
            s.length = std::max(1, width / 3);
            cur_.x = s.x + width + 1;
            cur_.autoSection = 0;
        }
        if (cur_.x > xb - 4) Fail(line, "the row is already past the point " + str(1));
        // branch from below: straight 7, diverging 8; from above: straight 5, diverging 6
        const int straight = Section(str(1) + "x", xb, yb, b.up ? "007" : "005", 0, 0);
        const int diverging = Section(str(1) + "xv", xb, yb, b.up ? "008" : "006", 0, 0);
        if (cur_.prev.size() != 1) Fail(line, "a point follows one element");
        Link(cur_.prev[0].first, 3, straight, 1);
        Link(b.diagonal, 3, diverging, 1);
        const int ti = TurnoutIndex(b.turnout);
        E(straight).turnout1 = ti;
        E(diverging).turnout1 = -ti;
        const int sw = AddSwitch(straight, b.up ? 3 : 2);
        auto& td = turnouts_[static_cast<std::size_t>(ti - 1)];
        (td.switches[0] == 0 ? td.switches[0] : td.switches[1]) = sw;
        // the next element takes the lower leg in slot 1 and the upper one in slot 2
        if (b.up) {
            cur_.prev = {{diverging, 1}, {straight, 2}};
        } else {
            cur_.prev = {{straight, 1}, {diverging, 2}};
        }
        cur_.x = xb + 2;
    } else if (op == "track") {
        Track(pos, attr);
    } else if (op == "siding") {
        SidingStub(pos, attr);
    } else if (op == "line") {
        // line NAME STATIONS dir=L|S x= y= [track=1|2] [partner=NAME] [flags=N] [label=N]
        //   [def=N]: the middle character of the station text is the track number of a double
        //   track ("2" carries the "S" trains, "1" the "L" trains), blank on a single track
        Elem l;
        l.kind = '6';
        l.key = "line:" + str(1);
        l.name = str(1);
        l.stations = str(2);
        if (l.stations.size() != 3) Fail(line, "a line joins two stations: X-Y");
        {
            const std::string track = opt("track", " ");
            if (track != " " && track != "1" && track != "2") Fail(line, "track=1 or track=2");
            l.stations[1] = track[0];
        }
        l.x = ToInt(opt("x", "0"), line);
        l.y = ToInt(opt("y", "0"), line);
        l.flags = ToInt(opt("flags", "0"), line);
        l.labelOffset = ToInt(opt("label", "0"), line);
        l.definition = ToInt(opt("def", "0"), line) + (opt("dir", "S") == "L" ? 1 : 0);
        l.partnerKey = opt("partner", "");
        Add(std::move(l));
    } else if (op == "block") {
        // block NAME LINE X1 X2 Y len= speed= [grad=] [flags=]
        Elem b;
        b.kind = '3';
        b.key = str(1);
        const int lineId = Find("line:" + str(2));
        const int x1 = num(3);
        const int x2 = num(4);
        const int y = num(5);
        b.x = (x1 + x2) / 2 - 2;
        b.y = y;
        b.length = ToInt(opt("len", "0"), line);
        b.speed = ToInt(opt("speed", "0"), line);
        b.gradient = ToInt(opt("grad", "0"), line);
        b.flags = ToInt(opt("flags", "0"), line);
        if (b.length <= 0 || b.speed <= 0) Fail(line, "a block needs len= and speed=");
        diagramLines_.push_back(DiagramLineDef{x1, y, x2, y, 0});
        b.diagramLine = static_cast<int>(diagramLines_.size());
        const int id = Add(std::move(b));
        Set(id, 1, lineId);
        Elem& lt = E(lineId);
        if (lt.firstBlock == 0) lt.firstBlock = E(id).index;
        lt.lastBlock = E(id).index;
        const auto last = lastBlockOfLine_.find(str(2));
        if (last != lastBlockOfLine_.end()) Link(last->second, 4, id, 2);
        lastBlockOfLine_[str(2)] = id;
    } else if (op == "tie") {
        // tie LEFT RIGHT: a station section and a block side by side, either way round
        const int l = Find(str(1));
        const int r = Find(str(2));
        if (E(l).kind == '4' && E(r).kind == '3') {
            Link(l, 3, r, 2);
            Side(l, 4, E(r).link[0]);
        } else if (E(l).kind == '3' && E(r).kind == '4') {
            Link(l, 4, r, 1);
            Side(r, 2, E(l).link[0]);
        } else {
            Fail(line, "tie joins a section and a block");
        }
    } else if (op == "entrysig") {
        // entrysig NAME DIR DEF block=B ahead=SEC: a home signal at the end of a line
        const char dir = str(2)[0];
        const int block = Find(opt("block", ""));
        const int ahead = Find(opt("ahead", ""));
        const int lineId = E(block).link[0];
        const Elem& a = E(ahead);
        const int x = dir == 'S' ? a.x - 1 : a.x2;
        const int y = dir == 'S' ? a.y + 6 : a.y - 6;
        MainSignal(str(1), dir, str(3), lineId, block, ahead, x, y);
    } else if (op == "linesig") {
        // linesig NAME DIR DEF block=B: the automatic signal at the border end of a line,
        // ahead of the trains that leave the area; it stands at the end of its block
        const char dir = str(2)[0];
        const int block = Find(opt("block", ""));
        const int lineId = E(block).link[0];
        const DiagramLineDef& d =
            diagramLines_.at(static_cast<std::size_t>(E(block).diagramLine - 1));
        const int x = dir == 'S' ? d.x2 : d.x1;
        const int y = dir == 'S' ? d.y1 + 6 : d.y1 - 6;
        MainSignal(str(1), dir, str(3), lineId, block, 0, x, y);
    } else if (op == "crossing") {
        // crossing KEY NAME x= y= tracks= warn= type=
        Crossing c;
        c.key = str(1);
        c.name = RecordText(str(2), line);
        c.x = ToInt(opt("x", "0"), line);
        c.y = ToInt(opt("y", "0"), line);
        c.tracks = ToInt(opt("tracks", "0"), line);
        c.warning = ToInt(opt("warn", "30"), line);
        c.type = ToInt(opt("type", "0"), line);
        crossings_.push_back(std::move(c));
    } else if (op == "post") {
        // post NAME x y v4 v6 ELEMENT...
        PostDef p;
        p.name = RecordText(str(1), line);
        p.x = num(2);
        p.y = num(3);
        p.value4 = num(4);
        p.value6 = num(5);
        for (std::size_t i = 6; i < pos.size(); ++i)
            p.elements.push_back(pos[i]);
        posts_.push_back(std::move(p));
    } else if (op == "neighbour") {
        // neighbour X Y LINE SECTION DIR
        neighbours_.push_back(Neighbour{num(1), num(2), str(3), str(4), str(5)});
    } else if (op == "dline") {
        diagramLines_.push_back(DiagramLineDef{num(1), num(2), num(3), num(4), 0});
    } else if (op == "tick") {
        ticks_.push_back({num(1), num(2)});
    } else if (op == "box") {
        boxes_.push_back({num(1), num(2)});
    } else if (op == "bar") {
        bars_.push_back({num(1), num(2)});
    } else if (op == "symbol") {
        symbols_.push_back(SymbolDef{num(1), num(2), num(3), str(4)});
    } else if (op == "text") {
        labels_.push_back(LabelDef{num(1), num(2), RecordText(str(3), line)});
    } else if (op == "tab") {
        tabs_.push_back(TabDef{num(1), num(2), RecordText(str(3), line)});
    } else if (op == "help") {
        help_.push_back(RecordText(pos.size() > 1 ? str(1) : std::string(), line));
    } else if (op == "maptable") {
        mapTable_.push_back(RecordText(str(1), line));
    } else if (op == "slot") {
        slots_.push_back(SlotDef{num(1), num(2), num(3), num(4), str(5)});
    } else if (op == "stretch") {
        // stretch Y1 Y2 X:DX X:DX ...
        StretchBand b{num(1), num(2), {}};
        for (std::size_t i = 3; i < pos.size(); ++i) {
            const auto c = pos[i].find(':');
            b.points.emplace_back(ToInt(pos[i].substr(0, c), line),
                                  ToInt(pos[i].substr(c + 1), line));
        }
        stretch_.push_back(std::move(b));
    } else if (op == "mapline") {
        std::vector<Point2> pts;
        for (std::size_t i = 1; i + 1 < pos.size(); i += 2)
            pts.push_back(MapPoint(num(i), num(i + 1), line));
        map_.lines.push_back(std::move(pts));
    } else if (op == "mapname") {
        map_.names.push_back({MapPoint(num(1), num(2), line), str(3)});
    } else {
        Fail(line, "unknown statement " + op);
    }
}

void Area::Finish() {
    // A line track keeps one signal at each end, found by the direction of the trains that
    // reach it: the home signal where the line meets a station, the "#" signal where it
    // leaves the area. A second signal of the same direction on the line would take the
    // first one's place at the link completion.
    {
        std::map<std::pair<int, char>, std::string> atEnd;
        for (const Elem& e : elems_) {
            if (e.kind != '1') continue;
            const int behind = e.link[e.dir == 'L' ? 2 : 0];
            if (behind == 0 || E(behind).kind != '6') continue;
            const auto [it, fresh] = atEnd.insert({{behind, e.dir}, e.name});
            if (!fresh) {
                Fail(0, "signals " + it->second + " and " + e.name + " both end line " +
                            E(behind).name + " in the direction " + e.dir);
            }
        }
    }
    line_ = 0;
    for (Elem& e : elems_) {
        if (e.kind == '6' && !e.partnerKey.empty())
            e.partner = E(Find("line:" + e.partnerKey)).index;
        if (e.kind == '4' && !e.crossing.empty()) {
            int idx = 0;
            for (std::size_t i = 0; i < crossings_.size(); ++i) {
                if (crossings_[i].key == e.crossing) idx = static_cast<int>(i + 1);
            }
            if (idx == 0) Fail(0, "no crossing " + e.crossing);
            if (e.turnout1 != 0) Fail(0, "a section with a point cannot name a crossing");
            e.turnout2 = idx;
        }
    }
    for (const StationDef& s : stations_) {
        if (!s.entryBlock.empty()) (void)Find(s.entryBlock);
    }
    for (const TurnoutDef& t : turnouts_) {
        if (t.switches[0] == 0) Fail(0, "turnout " + t.name + " has no switch");
    }
    // The track names the signals that stand at it, in a slot that the walk over the track
    // does not take: the second slot of a side of a section (never a branch there), slot 3
    // of a block. So every link between a signal and the track is known from both ends.
    for (std::size_t i = 0; i < elems_.size(); ++i) {
        const int sig = static_cast<int>(i + 1);
        if (E(sig).kind != '1' && E(sig).kind != '2') continue;
        for (const int target : E(sig).link) {
            if (target == 0 || (E(target).kind != '3' && E(target).kind != '4')) continue;
            auto& l = E(target).link;
            if (std::find(l.begin(), l.end(), sig) != l.end()) continue;
            const std::vector<int> free =
                E(target).kind == '3' ? std::vector<int>{3} : std::vector<int>{2, 4};
            bool placed = false;
            for (const int s : free) {
                if (l[static_cast<std::size_t>(s - 1)] == 0) {
                    l[static_cast<std::size_t>(s - 1)] = sig;
                    placed = true;
                    break;
                }
            }
            if (!placed)
                Fail(0, "no free slot in " + E(target).key + " for the signal " + E(sig).key);
        }
    }
}

// ---------------------------------------------------------------------------------------
// Writing the topology file.

std::string Area::Topology() const {
    std::vector<std::string> lines;
    const auto links = [&](const Elem& e) {
        std::string s;
        for (int i = 0; i < 4; ++i)
            s += "," + std::to_string(Code(e.link[static_cast<std::size_t>(i)]));
        return s;
    };
    const auto code = [](const Elem& e) {
        return std::to_string(KindDigit(e.kind) * 1000 + e.index);
    };
    const auto pos = [](int x, int y) { return "," + std::to_string(x) + "," + std::to_string(y); };

    for (const StationDef& s : stations_) {
        std::string f4 = s.shortName + s.flagChars;
        while (f4.size() < 5)
            f4 += ' ';
        std::string longName = s.longName;
        if (!s.entryBlock.empty()) longName = s.entryDir + Pad3(E(Find(s.entryBlock)).index);
        lines.push_back(std::to_string(9000 + (s.letter - 'A' + 1)) + pos(s.x, s.y) + "," + f4 +
                        "," + std::to_string(s.position) + "," + std::to_string(s.limit) + "," +
                        longName + (s.platforms.empty() ? "" : "," + s.platforms));
    }
    for (char kind : std::string("12345678")) {
        for (const Elem& e : elems_) {
            if (e.kind != kind) continue;
            std::string l = code(e) + pos(e.x, e.y);
            switch (kind) {
                case '1': {
                    int flags = e.lamps;
                    l += std::string(",") + e.dir + "," + e.def + "," + e.name + links(e) + "," +
                         std::to_string(flags);
                    break;
                }
                case '2': {
                    const char d = e.dwarf ? static_cast<char>(e.dir - 'A' + 'a') : e.dir;
                    l += std::string(",") + d + "," + e.name + links(e);
                    break;
                }
                case '3':
                    l += "," + std::to_string(e.flags) + "," + std::to_string(e.diagramLine) +
                         ",0," + std::to_string(e.speed) + "," + std::to_string(e.length) + "," +
                         std::to_string(e.gradient) + links(e);
                    break;
                case '4':
                    l += "," + e.draw + "," + std::to_string(e.x2) + "," + std::to_string(e.y2) +
                         "," + std::to_string(e.diagramLine) + "," + e.name + links(e) + "," +
                         std::to_string(e.turnout1) + "," + std::to_string(e.turnout2) + "," +
                         std::to_string(e.length) + "," + std::to_string(e.flags);
                    break;
                case '5':
                    l += "," + e.name + "," + std::to_string(e.flags) + "," + e.text6 + "," +
                         e.text1 + "," + e.text2;
                    break;
                case '6':
                    l += "," + std::to_string(e.flags) + "," + std::to_string(e.partner) + "," +
                         std::to_string(e.labelOffset) + "," + std::to_string(e.firstBlock) + "," +
                         std::to_string(e.lastBlock) + "," + e.stations + "," +
                         std::to_string(e.definition);
                    break;
                case '7':
                    l += "," + e.name;
                    break;
                case '8':
                    l += std::string(",") + e.pointType + "," + e.name + links(e);
                    break;
                default:
                    break;
            }
            lines.push_back(l);
        }
    }
    const auto letterLine = [](char kind, std::size_t i) {
        return std::string(1, kind) + Pad3(static_cast<int>(i + 1));
    };
    for (std::size_t i = 0; i < ticks_.size(); ++i)
        lines.push_back(letterLine('A', i) + pos(ticks_[i].x, ticks_[i].y));
    for (std::size_t i = 0; i < boxes_.size(); ++i)
        lines.push_back(letterLine('B', i) + pos(boxes_[i].x, boxes_[i].y));
    for (std::size_t i = 0; i < bars_.size(); ++i)
        lines.push_back(letterLine('C', i) + pos(bars_[i].x, bars_[i].y));
    for (std::size_t i = 0; i < neighbours_.size(); ++i) {
        const Neighbour& n = neighbours_[i];
        lines.push_back(letterLine('D', i) + pos(n.x, n.y) + "," +
                        std::to_string(E(Find("line:" + n.line)).index) + "," +
                        std::to_string(Code(Find(n.section))) + "," + n.dir);
    }
    for (std::size_t i = 0; i < symbols_.size(); ++i) {
        const SymbolDef& s = symbols_[i];
        lines.push_back(letterLine('E', i) + pos(s.x, s.y) + "," + std::to_string(s.length) + "," +
                        s.type);
    }
    for (std::size_t i = 0; i < slots_.size(); ++i) {
        const SlotDef& s = slots_[i];
        lines.push_back(letterLine('G', i) + pos(s.x, s.y) + "," + std::to_string(s.value4) + "," +
                        std::to_string(s.value6) + "," +
                        std::to_string(Code(Find("siding:" + s.siding))));
    }
    for (std::size_t i = 0; i < help_.size(); ++i)
        lines.push_back(letterLine('H', i) + "," + help_[i]);
    for (std::size_t i = 0; i < posts_.size(); ++i) {
        const PostDef& p = posts_[i];
        lines.push_back(letterLine('K', i) + pos(p.x, p.y) + "," + std::to_string(p.value4) + "," +
                        std::to_string(p.value6) + "," + p.name);
        std::string list = "@" + Pad3(static_cast<int>(i + 1));
        for (const std::string& el : p.elements) {
            const int id = byKey_.contains(el) ? byKey_.at(el) : Find("siding:" + el);
            list += "," + std::to_string(Code(id));
        }
        lines.push_back(list);
    }
    for (std::size_t i = 0; i < diagramLines_.size(); ++i) {
        const DiagramLineDef& d = diagramLines_[i];
        lines.push_back(letterLine('L', i) + pos(d.x1, d.y1) + pos(d.x2, d.y2) + "," +
                        std::to_string(d.next) + ",0");
    }
    for (std::size_t i = 0; i < tabs_.size(); ++i) {
        lines.push_back(letterLine('M', i) + "," + std::to_string(tabs_[i].offset) + "," +
                        std::to_string(tabs_[i].width) + "," + tabs_[i].caption);
    }
    for (std::size_t i = 0; i < turnouts_.size(); ++i) {
        const TurnoutDef& t = turnouts_[i];
        lines.push_back(letterLine('R', i) + "," + std::to_string(t.switches[0]) + "," +
                        std::to_string(t.switches[1]) + "," + t.name);
    }
    for (std::size_t i = 0; i < mapTable_.size(); ++i)
        lines.push_back(letterLine('S', i) + "," + mapTable_[i]);
    for (std::size_t i = 0; i < labels_.size(); ++i) {
        lines.push_back(letterLine('T', i) + pos(labels_[i].x, labels_[i].y) + "," +
                        labels_[i].text);
    }
    for (std::size_t i = 0; i < switches_.size(); ++i) {
        lines.push_back(letterLine('V', i) + "," + std::to_string(E(switches_[i].section).index) +
                        "," + std::to_string(switches_[i].orientation));
    }
    for (std::size_t i = 0; i < crossings_.size(); ++i) {
        const Crossing& c = crossings_[i];
        lines.push_back(letterLine('X', i) + pos(c.x, c.y) + "," + c.name + "," +
                        std::to_string(c.tracks) + "," + std::to_string(c.warning) + "," +
                        std::to_string(c.type));
    }

    // As delivered data sets have them, part of the lines is scrambled: the stations, the
    // turnouts, the crossings, the local posts and every seventh line besides.
    std::string out;
    ScrambleKey key;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        std::string l = lines[i];
        const char kind = l[0];
        if (kind == '9' || kind == 'R' || kind == 'X' || kind == 'K' || kind == '@' || i % 7 == 3) {
            l.insert(l.begin(), '/');
            if (l.size() > kMaxScrambledLine)
                throw BuildError("a scrambled line is too long: " + l);
            Scramble(l, key);
        }
        out += l;
        out += "\r\n";
    }
    return out;
}

// ---------------------------------------------------------------------------------------
// The wide-screen layout: whole stations move by a fixed amount (relocation rectangles),
// the line between them is stretched (coordinate lines for the blocks and their lines).

int Area::WideDx(int x, int y) const {
    for (const StretchBand& b : stretch_) {
        if (y < b.y1 || y > b.y2) continue;
        const auto& p = b.points;
        if (x <= p.front().first) return p.front().second;
        for (std::size_t i = 1; i < p.size(); ++i) {
            if (x <= p[i].first) {
                const auto [xa, da] = p[i - 1];
                const auto [xb, db] = p[i];
                return da + (db - da) * (x - xa) / std::max(1, xb - xa);
            }
        }
        return p.back().second;
    }
    return 0;
}

bool Area::InFlat(int x, int y) const {
    for (const StretchBand& b : stretch_) {
        if (y < b.y1 || y > b.y2) continue;
        const auto& p = b.points;
        for (std::size_t i = 1; i < p.size(); ++i) {
            if (p[i - 1].second == p[i].second && x >= p[i - 1].first && x <= p[i].first)
                return true;
        }
        return false;
    }
    return true;  // outside every band nothing moves
}

std::string Area::Layout() const {
    std::vector<std::string> lines;
    lines.push_back("# Rozmisteni pro sirku 960 bodu");
    int rect = 0;
    for (const StretchBand& b : stretch_) {
        const auto& p = b.points;
        for (std::size_t i = 1; i < p.size(); ++i) {
            if (p[i - 1].second != p[i].second || p[i].second == 0) continue;
            if (++rect > 20) throw BuildError("more than 20 relocation rectangles");
            lines.push_back("#K" + Two(rect) + "," + std::to_string(p[i - 1].first) + "," +
                            std::to_string(b.y1) + "," + std::to_string(p[i].first) + "," +
                            std::to_string(b.y2) + "," + std::to_string(p[i].second) + ",0");
        }
    }
    const auto moved = [&](int x, int y) {
        return std::to_string(x + WideDx(x, y)) + "," + std::to_string(y);
    };
    std::vector<std::string> coords;
    for (const Elem& e : elems_) {
        if (InFlat(e.x, e.y)) continue;
        const std::string head = std::to_string(KindDigit(e.kind) * 1000 + e.index) + ",";
        if (e.kind == '3') {
            coords.push_back(head + moved(e.x, e.y) + "," + std::to_string(e.flags));
        } else if (e.kind == '6') {
            coords.push_back(head + moved(e.x, e.y) + "," + std::to_string(e.flags) + "," +
                             std::to_string(e.labelOffset) + ",0");
        } else if (e.kind == '1' || e.kind == '2' || e.kind == '5' || e.kind == '7' ||
                   e.kind == '8') {
            coords.push_back(head + moved(e.x, e.y));
        } else if (e.kind == '4') {
            coords.push_back(head + moved(e.x, e.y) + "," + e.draw + "," + moved(e.x2, e.y2));
        }
    }
    for (std::size_t i = 0; i < diagramLines_.size(); ++i) {
        const DiagramLineDef& d = diagramLines_[i];
        if (InFlat(d.x1, d.y1) && InFlat(d.x2, d.y2)) continue;
        coords.push_back("L" + std::to_string(i + 1) + "," + moved(d.x1, d.y1) + "," +
                         moved(d.x2, d.y2));
    }
    for (std::size_t i = 0; i < labels_.size(); ++i) {
        const LabelDef& t = labels_[i];
        if (InFlat(t.x, t.y)) continue;
        coords.push_back("T" + std::to_string(i + 1) + "," + moved(t.x, t.y) + "," + t.text);
    }
    for (std::size_t i = 0; i < crossings_.size(); ++i) {
        const Crossing& c = crossings_[i];
        if (InFlat(c.x, c.y)) continue;
        coords.push_back("X" + std::to_string(i + 1) + "," + moved(c.x, c.y) + "," +
                         std::to_string(c.tracks));
    }
    for (std::size_t i = 0; i < neighbours_.size(); ++i) {
        const Neighbour& n = neighbours_[i];
        if (InFlat(n.x, n.y)) continue;
        coords.push_back("D" + std::to_string(i + 1) + "," + moved(n.x, n.y));
    }
    for (std::size_t i = 0; i < ticks_.size(); ++i) {
        if (InFlat(ticks_[i].x, ticks_[i].y)) continue;
        coords.push_back("A" + std::to_string(i + 1) + "," + moved(ticks_[i].x, ticks_[i].y));
    }
    for (std::size_t i = 0; i < bars_.size(); ++i) {
        if (InFlat(bars_[i].x, bars_[i].y)) continue;
        coords.push_back("C" + std::to_string(i + 1) + "," + moved(bars_[i].x, bars_[i].y));
    }
    std::string out;
    for (const std::string& l : lines)
        out += l + "\r\n";
    // Coordinate lines are read only in their scrambled form.
    ScrambleKey key;
    for (std::string l : coords) {
        l.insert(l.begin(), '/');
        Scramble(l, key);
        out += l + "\r\n";
    }
    return out;
}

// ---------------------------------------------------------------------------------------
// The map picture: 398 x 64, 24-bit BMP, the line drawn schematically with the stations'
// short names in a small built-in 3 x 5 font.

constexpr std::array<std::uint16_t, 26> kGlyphs = {
    0x78BE, 0x2ABF, 0x462E, 0x3A3F, 0x46BF, 0x4BF,  0x762E, 0x7C9F, 0x47F1,
    0x3E08, 0x6C9F, 0x421F, 0x7CDF, 0x783F, 0x3A2E, 0x8BF,  0x5B2E, 0x68BF,
    0x26B2, 0x7E1,  0x7E1F, 0x3E0F, 0x7D9F, 0x6C9B, 0xF83,  0x4EB9,
};

std::string Area::MapPicture() const {
    constexpr int w = kMapWidth;
    constexpr int h = kMapHeight;
    std::vector<std::array<std::uint8_t, 3>> px(w * h, {0x40, 0x18, 0x00});  // B, G, R
    const auto put = [&](int x, int y, std::array<std::uint8_t, 3> c) {
        if (x >= 0 && x < w && y >= 0 && y < h) px[static_cast<std::size_t>(y * w + x)] = c;
    };
    const std::array<std::uint8_t, 3> lineColour = {0xC0, 0xC0, 0xC0};
    const std::array<std::uint8_t, 3> textColour = {0x00, 0xE0, 0xFF};
    for (const auto& pts : map_.lines) {
        for (std::size_t i = 1; i < pts.size(); ++i) {
            const Point2 a = pts[i - 1];
            const Point2 b = pts[i];
            const int n = std::max(std::abs(b.x - a.x), std::abs(b.y - a.y));
            for (int s = 0; s <= n; ++s) {
                put(a.x + (b.x - a.x) * s / std::max(1, n), a.y + (b.y - a.y) * s / std::max(1, n),
                    lineColour);
            }
        }
    }
    for (const auto& [p, name] : map_.names) {
        for (int dx = -2; dx <= 2; ++dx) {
            for (int dy = -2; dy <= 2; ++dy)
                put(p.x + dx, p.y + dy, {0x40, 0x40, 0xFF});
        }
        int x = p.x - static_cast<int>(name.size()) * 2;
        for (const char c : name) {
            if (c >= 'A' && c <= 'Z') {
                const std::uint16_t g = kGlyphs[static_cast<std::size_t>(c - 'A')];
                // 3 columns of 5 rows, bit 0 the top of the first column
                for (int col = 0; col < 3; ++col) {
                    for (int row = 0; row < 5; ++row) {
                        if ((g >> (col * 5 + row)) & 1) put(x + col, p.y + 5 + row, textColour);
                    }
                }
            }
            x += 4;
        }
    }
    const int rowBytes = (w * 3 + 3) / 4 * 4;
    const std::uint32_t dataSize = static_cast<std::uint32_t>(rowBytes * h);
    std::string out;
    const auto u16 = [&](std::uint32_t v) {
        out += static_cast<char>(v & 0xFF);
        out += static_cast<char>((v >> 8) & 0xFF);
    };
    const auto u32 = [&](std::uint32_t v) {
        u16(v & 0xFFFF);
        u16(v >> 16);
    };
    out += "BM";
    u32(54 + dataSize);
    u32(0);
    u32(54);
    u32(40);
    u32(w);
    u32(h);
    u16(1);
    u16(24);
    u32(0);
    u32(dataSize);
    u32(2835);
    u32(2835);
    u32(0);
    u32(0);
    for (int y = h - 1; y >= 0; --y) {
        for (int x = 0; x < w; ++x) {
            for (const std::uint8_t c : px[static_cast<std::size_t>(y * w + x)])
                out += static_cast<char>(c);
        }
        for (int p = w * 3; p < rowBytes; ++p)
            out += '\0';
    }
    return out;
}

// ---------------------------------------------------------------------------------------
// The intended routes: from every signal, in its direction, every station track, siding
// and (for a train route) line that can be reached without passing another track, by
// the shortest chain. The station is the one whose command stack takes the route: the
// second diagram part of a split station for a start right of the station's x limit.

char Area::StackStation(char letter, int clickX) const {
    const auto at = static_cast<std::size_t>(letter - 'A');
    if (at >= stations_.size() || stations_[at].limit <= 0 || clickX <= stations_[at].limit) {
        return letter;
    }
    for (const StationDef& s : stations_) {
        if (s.longName.size() >= 2 && s.longName[0] == '@' && s.longName[1] == letter)
            return s.letter;
    }
    return letter;
}

nlohmann::ordered_json Area::Routes() const {
    nlohmann::ordered_json routes = nlohmann::ordered_json::array();
    const auto trackLike = [&](int id) {
        return id != 0 && (E(id).kind == '4' || E(id).kind == '8');
    };
    const auto slot = [&](int id, int s) {
        return id == 0 ? 0 : E(id).link[static_cast<std::size_t>(s - 1)];
    };
    const auto signalClick = [&](const Elem& s) {
        if (s.kind == '2') return std::to_string(s.x) + " " + std::to_string(s.y);
        const int side = s.dir == 'L' ? 1 : -1;
        return std::to_string(s.x + 2 * side) + " " + std::to_string(s.y + 1);
    };
    const auto endClick = [&](int id) {
        const Elem& e = E(id);
        if (e.kind == '3') return std::to_string(e.x + 2) + " " + std::to_string(e.y);
        const int width = e.x2 - e.x;
        return std::to_string(e.x + width / 2) + " " + std::to_string(e.y);
    };

    // The signals at the ends of the tracks, as the link completion of the loader writes
    // them: slot 1 the signal at the "L" end, slot 4 the one at the "S" end.
    std::map<std::pair<int, int>, int> trackEnd;
    for (std::size_t i = 0; i < elems_.size(); ++i) {
        const Elem& s = elems_[i];
        if (s.kind != '1' && s.kind != '2') continue;
        const int behind = s.link[s.dir == 'L' ? 2 : 0];
        if (behind != 0 && (E(behind).kind == '5' || E(behind).kind == '7')) {
            trackEnd[{behind, s.dir == 'L' ? 1 : 4}] = static_cast<int>(i + 1);
        }
    }
    const auto farEnd = [&](int track, int q) {
        const auto it = trackEnd.find({track, q});
        return it == trackEnd.end() ? 0 : it->second;
    };

    struct Found {
        std::vector<int> path;  // element ids from the first element after the signal
        int end = 0;
        int behind = 0;
    };

    for (std::size_t si = 0; si < elems_.size(); ++si) {
        const Elem& sig = elems_[si];
        if (sig.kind != '1' && sig.kind != '2') continue;
        if (sig.name.find('#') != std::string::npos) continue;
        const int sigId = static_cast<int>(si + 1);
        const bool left = sig.dir == 'L';
        const int j0 = left ? 1 : 3;  // the next element's slot in the direction
        const int q = left ? 1 : 4;   // the far end slot of a track in the direction
        std::vector<std::string> kinds;
        if (sig.kind == '1') kinds.push_back("train");
        if (sig.kind == '2' || sig.def[0] == 'S') kinds.push_back("shunting");
        for (const std::string& kind : kinds) {
            const bool train = kind == "train";
            std::vector<Found> found;
            std::vector<int> path;
            // depth-first over the graph in the signal's direction
            std::function<void(int)> walk = [&](int e) {
                path.push_back(e);
                const int j = slot(e, j0);
                const int k = slot(e, j0 + 1);
                bool stop = false;
                if (j != 0 && k != 0 && !trackLike(k)) {
                    const Elem& ke = E(k);
                    const int far = farEnd(k, q);
                    if (ke.kind == '5') {
                        const bool farMain = far != 0 && E(far).kind == '1';
                        const bool farShunt = far != 0 && E(far).kind == '2';
                        if (train ? farMain : (farMain || farShunt)) found.push_back({path, j, k});
                        stop = true;  // a route does not pass another station track
                    } else if (ke.kind == '6') {
                        // a shunting route cannot end on the line: only a train route's
                        // click takes a block as its end
                        if (train) found.push_back({path, j, k});
                        stop = true;
                    } else if (ke.kind == '7') {
                        if (!train && (far == 0 || E(far).kind == '2'))
                            found.push_back({path, j, k});
                        stop = true;
                    }
                }
                if (!stop && path.size() < 28) {
                    if (trackLike(j)) walk(j);
                    if (trackLike(k)) walk(k);
                }
                path.pop_back();
            };
            const int first = slot(sigId, j0);
            if (first == 0) continue;
            if (trackLike(first)) walk(first);
            // the shortest chain to each end; ends in the order first found
            std::vector<int> ends;
            for (const Found& f : found) {
                if (std::find(ends.begin(), ends.end(), f.end) == ends.end()) ends.push_back(f.end);
            }
            for (const int end : ends) {
                const Found* best = nullptr;
                int alternatives = 0;
                for (const Found& f : found) {
                    if (f.end != end) continue;
                    ++alternatives;
                    if (best == nullptr || f.path.size() < best->path.size()) best = &f;
                }
                nlohmann::ordered_json r;
                r["kind"] = kind;
                r["station"] =
                    std::string(1, StackStation(sig.name[0], std::stoi(signalClick(sig))));
                const std::string shown =
                    sig.kind == '2' ? sig.name.substr(0, 1) + "Se" + sig.name.substr(1) : sig.name;
                r["signal"] = Utf8FromCp1250(shown);
                const std::string button = train ? "left" : "middle";
                std::vector<std::string> script = {"click " + button + " " + signalClick(sig)};
                std::vector<int> chain = {Code(sigId)};
                for (const int e : best->path) {
                    if (E(e).kind != '8') {
                        chain.push_back(Code(e));
                        continue;
                    }
                    // a route point is clicked when it tells this chain from another one
                    const bool tells = std::any_of(found.begin(), found.end(), [&](const Found& f) {
                        return f.end == end &&
                               std::find(f.path.begin(), f.path.end(), e) == f.path.end();
                    });
                    if (tells) {
                        script.push_back("click " + button + " " + std::to_string(E(e).x) + " " +
                                         std::to_string(E(e).y));
                    }
                }
                chain.push_back(Code(best->end));
                chain.push_back(Code(best->behind));
                script.push_back("click " + button + " " + endClick(best->end));
                const Elem& target = E(best->behind);
                r["to"] = Utf8FromCp1250(target.name);
                r["script"] = script;
                r["chain"] = chain;
                if (alternatives > 1) r["alternatives"] = alternatives;
                routes.push_back(std::move(r));
            }
        }
    }
    return routes;
}

std::vector<std::string> Tokens(const std::string& line, int number) {
    auto tokens = SourceTokens(line);
    if (!tokens) Fail(number, "unclosed quote");
    return *tokens;
}

void WriteFile(const std::filesystem::path& path, const std::string& contents) {
    std::ofstream f(path, std::ios::binary | std::ios::trunc);
    if (!f) throw BuildError("cannot write " + path.string());
    f << contents;
    if (!f) throw BuildError("cannot write " + path.string());
}

}  // namespace

int RunAreaBuilder(std::span<const std::string> args, std::ostream& out, std::ostream& err) {
    std::string source;
    std::string outDir;
    std::string routesFile;
    std::string daySource;
    for (std::size_t i = 0; i < args.size(); ++i) {
        if (args[i] == "--help") {
            out << "kelvor-areabuilder SOURCE --out DIR [--routes FILE] [--day DAY]\n"
                   "  writes topoNN.dat, SO960_NN.DAT and mapa_NN.bmp of the area described in\n"
                   "  SOURCE into DIR, and the table of its intended routes into FILE; with DAY,\n"
                   "  also the timetable GVD_NN.DAT, the locomotive list HDKVNN.TXT and the train\n"
                   "  lists seznamNNX.txt of its stations.\n";
            return 0;
        }
        if (args[i] == "--out" && i + 1 < args.size()) {
            outDir = args[++i];
        } else if (args[i] == "--routes" && i + 1 < args.size()) {
            routesFile = args[++i];
        } else if (args[i] == "--day" && i + 1 < args.size()) {
            daySource = args[++i];
        } else if (source.empty()) {
            source = args[i];
        } else {
            err << "kelvor-areabuilder: unexpected argument " << args[i] << "\n";
            return 2;
        }
    }
    if (source.empty() || outDir.empty()) {
        err << "kelvor-areabuilder: SOURCE and --out DIR are needed (--help)\n";
        return 2;
    }
    try {
        std::ifstream in(source, std::ios::binary);
        if (!in) throw BuildError("cannot read " + source);
        Area area;
        std::string text;
        std::string areaName = "04";
        int number = 0;
        while (std::getline(in, text)) {
            ++number;
            const auto tokens = Tokens(text, number);
            if (tokens.empty()) continue;
            if (tokens[0] == "area" && tokens.size() > 1) areaName = tokens[1];
            area.Statement(tokens, number);
        }
        area.Finish();
        const std::filesystem::path dir(outDir);
        std::filesystem::create_directories(dir);
        const std::string topo = area.Topology();
        // The result must load: the builder refuses to deliver a file the program refuses.
        TrackModel model;
        if (const auto error = ReadTopology(topo, "topo" + areaName + ".dat", model)) {
            throw BuildError("the topology does not load: " + Utf8FromCp1250(error->Message()));
        }
        WriteFile(dir / ("topo" + areaName + ".dat"), topo);
        WriteFile(dir / ("SO960_" + areaName + ".DAT"), area.Layout());
        WriteFile(dir / ("mapa_" + areaName.substr(0, 2) + ".bmp"), area.MapPicture());
        if (!routesFile.empty()) WriteFile(routesFile, area.Routes().dump(1) + "\n");
        if (!daySource.empty()) {
            std::ifstream d(daySource, std::ios::binary);
            if (!d) throw BuildError("cannot read " + daySource);
            const std::string dayText((std::istreambuf_iterator<char>(d)),
                                      std::istreambuf_iterator<char>());
            const DayFiles day = BuildDay(dayText, daySource, model);
            WriteFile(dir / ("GVD_" + areaName + ".DAT"), day.timetable);
            WriteFile(dir / ("HDKV" + areaName + ".TXT"), day.locomotives);
            for (const auto& [letter, list] : BuildStationLists(day.timetable, model))
                WriteFile(dir / ("seznam" + areaName + std::string(1, letter) + ".txt"), list);
        }
    } catch (const DayError& e) {
        err << "kelvor-areabuilder: " << e.what() << "\n";
        return 1;
    } catch (const BuildError& e) {
        err << "kelvor-areabuilder: " << source << ": " << e.what() << "\n";
        return 1;
    }
    return 0;
}

}  // namespace kelvor
