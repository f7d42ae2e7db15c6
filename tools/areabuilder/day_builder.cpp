// The day's source is a list of statements, one a line ('#' starts a comment, "..." is one
// token, key=value tokens are attributes):
//
//   train NUMBER TIME KIND DIR ENTRY>END [attributes] : GROUP...
//   loco TIME TRAIN|LETTER|?????|OPER. DAYS TRACK NEIGHBOUR [VALUE]
//
// The trains are written in the order of the timetable file: the scheduled trains by time,
// then the unscheduled trains that enter from the line, then the rest (continuations and
// the trips that start inside the area). Each train becomes one line of 145 characters;
// area04/README.md describes the statements and the columns they fill.
#include "day_builder.h"
#include "source_tokens.h"

#include <algorithm>
#include <cctype>
#include <map>
#include <optional>
#include <set>
#include <vector>

#include "base/text.h"

namespace kelvor {
namespace {

// Width of a train's text before Finish puts one blank on each side to make the 145 characters.
// The fixed columns that TrainStatement writes before the itinerary add up to 43, and 43 +
// kItineraryWidth is exactly 143, so widening a column there means changing these constants too.
constexpr std::size_t kTextWidth = 143;
constexpr std::size_t kItineraryWidth = 100;
constexpr std::string_view kDayCodes = "123456789ABCDEFGHIMWP";

// One stop of the itinerary as written in the source: the run in minutes that leads to the
// station, then the dwell there. Departure adds both up, and Itinerary turns them into five
// characters, or ten for a long stop.
struct Group {
    char letter = ' ';
    int run = 0;
    int dwell = 0;  // minutes; from 100 on written as a long stop of two groups
};

// What the later checks need to know about a train. Its output line is formatted separately and
// kept in lines_, so changing a field here after TrainStatement has finished does not change the
// file.
struct Train {
    int line = 0;  // in the source
    std::string number;
    std::string time;  // HHMM or "9999"
    // A blank means the train starts inside the area. CheckRoute, Place and CheckContinuations all
    // test for that blank.
    char entry = ' ';
    char end = ' ';
    std::vector<Group> groups;
    // Kept as the digits of the source, empty when there is none. CheckContinuations compares it
    // with the other train's number as text, so "0451" does not match "451".
    std::string continuation;
};

// Takes the statements in source order and formats each one at once, so nearly every check fails
// on the statement being read. What depends on later statements, the link from a train to its
// continuation, waits for Finish. The first error throws DayError and no files result.
class DayBuilder {
  public:
    DayBuilder(const std::string& name, const TrackModel& area) : name_(name), area_(area) {
        // Stations are counted from 1 and lettered from 'A', so the third station is C.
        // EntryDirection reverses this mapping, and the two must stay in step.
        for (std::int64_t i = 1; i <= static_cast<std::int64_t>(area.stations.Count()); ++i)
            letters_.insert(static_cast<char>('A' + i - 1));
        for (std::int64_t i = 1; i <= static_cast<std::int64_t>(area.lineTracks.Count()); ++i) {
            const std::string st = area.lineTracks[i].Text(LineTrack::Field::Stations);
            // The first and third characters are the station letters at the two ends. The pair is
            // stored smaller letter first, and Joined orders its arguments the same way, so a
            // track found from B to A also serves A to B.
            if (st.size() == 3) joined_.insert({std::min(st[0], st[2]), std::max(st[0], st[2])});
        }
    }

    void Statement(const std::vector<std::string>& tokens, int line) {
        // Set before anything can fail, because Fail reports the line stored here. The caller must
        // not pass an empty token list, since the first token is read unconditionally.
        line_ = line;
        if (tokens[0] == "train") {
            TrainStatement(tokens);
        } else if (tokens[0] == "loco") {
            LocoStatement(tokens);
        } else {
            Fail("unknown statement " + tokens[0]);
        }
    }

    DayFiles Finish() {
        // Runs before any output is built, as a continuation can only be looked up once every
        // train is known.
        CheckContinuations();
        DayFiles files;
        // The lines go out in source order without sorting; Place has already refused a source in
        // the wrong order.
        for (const std::string& t : lines_)
            files.timetable += " " + t + " \r\n";
        for (const std::string& l : locos_)
            files.locomotives += l + "\r\n";
        return files;
    }

  private:
    [[noreturn]] void Fail(const std::string& what) const { FailAt(line_, what); }
    // Takes the line explicitly for checks that run after reading has ended, when line_ holds the
    // last statement and no longer the one at fault.
    [[noreturn]] void FailAt(int line, const std::string& what) const {
        throw DayError(name_ + ":" + std::to_string(line) + ": " + what);
    }

    int Number(const std::string& s, const std::string& what) const {
        // Checking for digits first refuses signs, blanks and the empty string, and the limit of
        // six digits keeps the value within an int, so stoi cannot throw its own exception in
        // place of a DayError with a line number.
        if (s.empty() ||
            !std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; }))
            Fail(what + " is not a number: " + s);
        if (s.size() > 6) Fail(what + " does not fit: " + s);
        return std::stoi(s);
    }

    // A two-character number: 0-99 in digits, 100-359 with a letter in the tens place.
    std::string TwoColumns(int v, const std::string& what) const {
        if (v < 0 || v > 359) Fail(what + " " + std::to_string(v) + " does not fit its 2 columns");
        if (v < 100) return ZeroPadNumber(v, 2);
        // From 100 on the tens become a letter: 120 gives 12 + 55 = 67, which is 'C', so the text
        // is "C0". The last value is 359, "Z9", which is where the limit above comes from.
        return std::string{static_cast<char>(v / 10 + 55), static_cast<char>('0' + v % 10)};
    }

    std::string RightAligned(const std::string& s, std::size_t width,
                             const std::string& what) const {
        // Text that is too wide is an error and is never cut, since one extra character would
        // shift every column after it. An empty string gives a field of blanks, which is how the
        // optional numbers are left out.
        if (s.size() > width) {
            Fail(what + " " + s + " does not fit its " + std::to_string(width) + " columns");
        }
        return std::string(width - s.size(), ' ') + s;
    }

    char StationLetter(const std::string& s, const std::string& what) const {
        // The size test comes first so that s[0] is read only when there is one character. Every
        // letter that passes is a station of the area, which EntryDirection relies on when it
        // indexes the stations.
        if (s.size() != 1 || !letters_.contains(s[0]))
            Fail("unknown station letter " + what + " " + s);
        return s[0];
    }

    bool Joined(char a, char b) const { return joined_.contains({std::min(a, b), std::max(a, b)}); }

    static int Minutes(const std::string& hhmm) {
        return (std::stoi(hhmm.substr(0, 2)) * 60 + std::stoi(hhmm.substr(2, 2))) % 1440;
    }
    static std::string Hhmm(int m) {
        // Wraps past midnight: 1445 minutes gives "0005". Adding 1440 before the second remainder
        // also brings a negative value into the day.
        m = ((m % 1440) + 1440) % 1440;
        return ZeroPadNumber(m / 60, 2) + ZeroPadNumber(m % 60, 2);
    }

    std::string Time(const std::string& s) const {
        // "9999" marks a train without a time. It is tested by that exact text in Place and
        // LocoStatement, and no real time can equal it because hours stop at 23.
        if (s == "-") return "9999";
        // The length and the digits are checked before stoi sees the text. The fixed four digits
        // also let Place compare times as plain strings.
        if (s.size() != 4 ||
            !std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; }) ||
            std::stoi(s.substr(0, 2)) > 23 || std::stoi(s.substr(2, 2)) > 59) {
            Fail("a time is HHMM or - : " + s);
        }
        return s;
    }

    // The itinerary groups "X<run>[/<dwell>]".
    std::vector<Group> Groups(const std::vector<std::string>& tokens, std::size_t from) const {
        std::vector<Group> groups;
        for (std::size_t i = from; i < tokens.size(); ++i) {
            const std::string& g = tokens[i];
            Group group;
            group.letter = StationLetter(g.substr(0, 1), "in the itinerary");
            const auto slash = g.find('/');
            // For "B7/125" the slash is at 2, so the run is the one character "7" and the dwell is
            // "125". "B7" has no slash and leaves the dwell at 0, while "B/5" fails because its
            // run is empty.
            group.run =
                Number(g.substr(1, slash == std::string::npos ? std::string::npos : slash - 1),
                       "the run of " + g);
            if (slash != std::string::npos)
                group.dwell = Number(g.substr(slash + 1), "the dwell of " + g);
            // In the output a repeated letter is how Itinerary writes a long stop, so a repeat in
            // the source could not be told apart from one.
            if (!groups.empty() && groups.back().letter == group.letter) {
                Fail("a station twice in a row: " + g +
                     " (a long stop is one dwell of 100 minutes or more)");
            }
            groups.push_back(group);
        }
        // Later code takes front() and back() of the groups without testing, and this guarantees
        // that they exist.
        if (groups.empty()) Fail("a train needs an itinerary");
        return groups;
    }

    std::string Itinerary(const std::vector<Group>& groups) const {
        std::string text;
        for (const Group& g : groups) {
            if (g.dwell < 100) {
                text += g.letter + TwoColumns(g.run, "the run") + TwoColumns(g.dwell, "the dwell");
            } else {
                // a long stop: the second group's four digits are the hundreds and the rest
                text += g.letter + TwoColumns(g.run, "the run") + "00";
                text +=
                    g.letter + ZeroPadNumber(g.dwell / 100, 2) + ZeroPadNumber(g.dwell % 100, 2);
            }
        }
        // Counted in characters after long stops are expanded. At five characters a group, 100
        // columns hold twenty groups, and a long stop uses up two of them.
        if (text.size() > kItineraryWidth) {
            Fail("the itinerary needs " + std::to_string(text.size()) + " of its " +
                 std::to_string(kItineraryWidth) + " columns");
        }
        return text;
    }

    // The itinerary follows the track: every two stations in a row are joined by a line track.
    void CheckRoute(char entry, const std::vector<Group>& groups) const {
        char previous = entry;
        for (const Group& g : groups) {
            // A blank entry gives the first group nothing to be joined to. The test for equal
            // letters lets the itinerary begin at the entry station itself; between later groups
            // equality cannot occur, because Groups refuses it.
            if (previous != ' ' && previous != g.letter && !Joined(previous, g.letter)) {
                Fail(std::string("no line track joins ") + previous + " and " + g.letter);
            }
            previous = g.letter;
        }
    }

    // The direction in which a train enters at an entry point ("S001" names an "S" entry).
    std::optional<char> EntryDirection(char letter) const {
        const Station& s = area_.stations[letter - 'A' + 1];
        const std::string def = s.Text(Station::Field::LongName);
        // No value means that the area prescribes no direction here, and the caller then accepts
        // either one.
        if (s.Get(Station::Field::XLimit) >= 0 || def.size() < 4) return std::nullopt;
        return def[0];
    }

    void TrainStatement(const std::vector<std::string>& t) {
        const auto colon = std::find(t.begin(), t.end(), ":");
        // Six tokens must stand before the colon, from "train" to ENTRY>END, so t[0] to t[5] can
        // be read below without further tests.
        if (colon == t.end() || colon - t.begin() < 6) {
            Fail("train NUMBER TIME KIND DIR ENTRY>END [attributes] : GROUP...");
        }
        const std::size_t itineraryFrom = static_cast<std::size_t>(colon - t.begin()) + 1;
        std::map<std::string, std::string> attr;
        std::set<std::string> words;
        // Covers the tokens between ENTRY>END and the colon. A token with '=' is split at the
        // first one, so a value may contain more of them, and if a key is repeated the last value
        // holds.
        for (std::size_t i = 6; i + 1 < itineraryFrom; ++i) {
            const auto eq = t[i].find('=');
            if (eq == std::string::npos) {
                words.insert(t[i]);
            } else {
                attr[t[i].substr(0, eq)] = t[i].substr(eq + 1);
            }
        }
        // A missing attribute and one with an empty value both come back as an empty string, so
        // the code below treats them alike.
        const auto opt = [&](const std::string& k) -> std::string {
            const auto it = attr.find(k);
            return it == attr.end() ? std::string() : it->second;
        };
        static const std::set<std::string> kAttributes = {
            "days", "check", "top", "banker", "inspection", "len", "loco", "turn", "cont", "note"};
        static const std::set<std::string> kWords = {"halts", "consignment", "sv",    "noplatform",
                                                     "crew",  "nohalts",     "pushed"};
        // Unknown names are refused so that a misspelled attribute stops the build and is not
        // silently ignored.
        for (const auto& [k, v] : attr) {
            if (!kAttributes.contains(k)) Fail("unknown attribute " + k);
        }
        for (const std::string& w : words) {
            if (!kWords.contains(w)) Fail("unknown word " + w);
        }

        Train train;
        train.line = line_;
        (void)Number(t[1], "the train number");
        train.number = t[1];
        train.time = Time(t[2]);
        const std::string kind = t[3];
        if (kind.empty() || kind.size() > 3)
            Fail("the kind " + kind + " does not fit its 3 columns");
        const std::string dir = t[4];
        // Exactly one character gets through, which both the one-column field and the later
        // comparison with dir[0] depend on.
        if (dir != "L" && dir != "S") Fail("the direction is L or S: " + dir);
        const std::string& route = t[5];
        const auto arrow = route.find('>');
        if (arrow == std::string::npos) Fail("ENTRY>END, with - for a train that starts inside");
        const std::string entry = route.substr(0, arrow);
        // "->B" splits into the entry "-" and the end "B". The dash is stored as a blank, which
        // also goes unchanged into the entry column.
        train.entry = entry == "-" ? ' ' : StationLetter(entry, "of the entry");
        train.end = StationLetter(route.substr(arrow + 1), "of the end");
        train.groups = Groups(t, itineraryFrom);
        CheckRoute(train.entry, train.groups);
        if (train.groups.back().letter != train.end) {
            Fail(std::string("the itinerary ends at ") + train.groups.back().letter + ", not at " +
                 train.end);
        }
        // A train that starts inside has no entry point, and its blank letter must not reach
        // EntryDirection, where it would give an index outside the stations.
        if (train.entry != ' ') {
            const auto d = EntryDirection(train.entry);
            if (d && *d != dir[0]) {
                Fail(std::string("trains enter at ") + train.entry + " in the direction " + *d);
            }
        }

        std::string days = opt("days");
        if (days.size() > 1 ||
            (days.size() == 1 && kDayCodes.find(days[0]) == std::string_view::npos))
            Fail("unknown day code " + days);
        const std::string check = opt("check");
        // Without check= the station to check is the end of the train's route.
        const char checkLetter = check.empty() ? train.end : StationLetter(check, "to check");
        char event = ' ';
        // Four attributes share one column. A banker is written as a capital and an inspection as
        // a small letter, so banker=C gives 'C' and inspection=C gives 'c'; a second event would
        // overwrite the first and is refused.
        const auto setEvent = [&](char c) {
            if (event != ' ') Fail("one event a train: banker, inspection, consignment or pushed");
            event = c;
        };
        if (!opt("banker").empty()) setEvent(StationLetter(opt("banker"), "of the banker"));
        if (!opt("inspection").empty()) {
            setEvent(static_cast<char>(
                std::tolower(StationLetter(opt("inspection"), "of the inspection"))));
        }
        if (words.contains("consignment")) setEvent('!');
        if (words.contains("pushed")) setEvent('#');
        const std::string turn = opt("turn");
        if (!turn.empty() && turn != "L" && turn != "S") Fail("turn=L or turn=S");
        const std::string top = opt("top");
        const std::string len = opt("len");
        if (top.empty() || len.empty()) Fail("a train needs top= and len=");
        // This decides the 'T' column together with the word noplatform. The conversion is within
        // range because the number passed Number above.
        const bool passenger = std::stoi(train.number) < 30000 && kind != "Lv" && kind != "Sv";
        train.continuation = opt("cont");
        if (!train.continuation.empty()) (void)Number(train.continuation, "the continuation");
        if (!opt("loco").empty()) (void)Number(opt("loco"), "the locomotive source");

        // From here the order of the appends is the column layout. Each piece must have the same
        // width whether its attribute is given or not, which is why absent ones add blanks.
        std::string text;
        text += RightAligned(train.number, 5, "the number") + " ";
        text += train.time + " ";
        // The kind is filled up with blanks on the right, unlike the numbers, which are aligned to
        // the right.
        text += kind + std::string(3 - kind.size(), ' ');
        text += words.contains("halts") ? 'z' : ' ';
        text += train.entry;
        text += train.end;
        text += checkLetter;
        text += days.empty() ? ' ' : days[0];
        // A top speed of 120 is written "C0"; a value above 359 fails.
        text += TwoColumns(Number(top, "the top speed"), "the top speed");
        text += event;
        text += dir;
        text += words.contains("nohalts") ? '1' : ' ';
        text += TwoColumns(Number(len, "the length"), "the length");
        text += words.contains("sv") ? '>' : ' ';
        text += "  ";
        text += passenger && !words.contains("noplatform") ? 'T' : ' ';
        text += RightAligned(opt("loco"), 5, "the locomotive source") + " ";
        text += turn.empty() ? ' ' : turn[0];
        text += words.contains("crew") ? 'o' : ' ';
        text += RightAligned(train.continuation, 5, "the continuation");
        // The itinerary starts after the 43 fixed characters and is not padded here, so a note can
        // follow it directly.
        text += Itinerary(train.groups);
        const std::string note = opt("note");
        if (!note.empty()) {
            // Converted before it is measured, because the columns count the bytes of the output
            // encoding and an accented letter takes more than one byte in UTF-8.
            const std::string n = Cp1250FromUtf8(note);
            // The note shares the space left by the itinerary, and the extra 1 is the '%' in front
            // of it. With a 60-character itinerary 143 - 43 - 60 = 40 remain, which leaves 39 for
            // the note itself.
            if (text.size() + 1 + n.size() > kTextWidth) {
                Fail("the note needs " + std::to_string(text.size() + 1 + n.size()) + " of " +
                     std::to_string(kTextWidth) + " columns");
            }
            text += "%" + n;
        }
        // Must come before the padding: the subtraction there is unsigned and would wrap to a huge
        // length if the text were too wide.
        if (text.size() > kTextWidth) Fail("the line is wider than " + std::to_string(kTextWidth));
        text += std::string(kTextWidth - text.size(), ' ');
        if (text.size() != kTextWidth) Fail("a line of the wrong width");

        Place(train);
        lines_.push_back(text);
        trains_.push_back(train);
    }

    // The file's order: the scheduled section sorted by time, the unscheduled trains that
    // enter from the line directly after it, then the rest.
    void Place(const Train& train) {
        // A train with a time but no entry, such as a continuation, is not scheduled in this sense
        // and belongs to the last section.
        const bool scheduled = train.time != "9999" && train.entry != ' ';
        const bool unscheduledEntering = train.time == "9999" && train.entry != ' ';
        if (scheduled) {
            // section_ never goes back, so once a train of a later section has been read, those of
            // an earlier one are refused.
            if (section_ > 0) Fail("a scheduled train after the end of the scheduled section");
            // Equal times are accepted. The comparison does not wrap at midnight, so 0010 after
            // 2350 is an error.
            if (!lastScheduled_.empty() && train.time < lastScheduled_) {
                Fail("the scheduled section is not sorted: " + train.time + " after " +
                     lastScheduled_);
            }
            lastScheduled_ = train.time;
        } else if (unscheduledEntering) {
            if (section_ > 1) Fail("an unscheduled entering train after the continuations");
            section_ = 1;
        } else {
            section_ = 2;
        }
    }

    // The departure from a station of the itinerary, as the program computes it: the runs
    // and dwells up to and including the stop there.
    static std::optional<std::string> Departure(const Train& t, char station) {
        // A train at 2350 with the groups B7/2 and C5/10 leaves B at 2359 and C at 0014. The sum
        // may run past 1440, as Hhmm brings it back into the day.
        int m = Minutes(t.time);
        for (const Group& g : t.groups) {
            m += g.run + g.dwell;
            if (g.letter == station) return Hhmm(m);
        }
        return std::nullopt;
    }

    void CheckContinuations() const {
        for (std::size_t j = 0; j < trains_.size(); ++j) {
            const Train& a = trains_[j];
            if (a.continuation.empty()) continue;
            // TrainStatement has made sure that the last group stands at a.end, so a departure is
            // found and the empty default is not reached.
            const std::string due = Departure(a, a.end).value_or("");
            bool found = false;
            // The search starts after the train itself, so a continuation must stand later in the
            // source. It does not stop at the first match: every later train with that number that
            // starts inside must fit the time and the place.
            for (std::size_t k = j + 1; k < trains_.size(); ++k) {
                const Train& b = trains_[k];
                if (b.entry != ' ' || b.number != a.continuation) continue;
                found = true;
                if (b.time != due) {
                    FailAt(b.line, "train " + b.number + " continues " + a.number + " from " +
                                       a.end + " at " + due + ", not at " + b.time);
                }
                if (b.groups.front().letter != a.end) {
                    FailAt(b.line,
                           "train " + b.number + " does not start where " + a.number + " ends");
                }
            }
            if (!found) FailAt(a.line, "no continuation line " + a.continuation + " follows");
        }
    }

    // loco TIME TRAIN|LETTER|?????|OPER. DAYS TRACK NEIGHBOUR [VALUE]
    void LocoStatement(const std::vector<std::string>& t) {
        // The six required tokens include the word "loco" itself; the seventh is the optional
        // value.
        if (t.size() < 6 || t.size() > 7)
            Fail("loco TIME TRAIN|LETTER DAYS TRACK NEIGHBOUR [VALUE]");
        const std::string time = Time(t[1]);
        if (time == "9999") Fail("a locomotive needs a time");
        std::string what = t[2];
        // A free engine ("?????", "OPER."), such as a banking engine, serves whichever
        // train needs it and keeps its designation as it stands.
        const bool freeEngine = what == "?????" || what == "OPER.";
        // The last character decides the meaning: "4512" is a train number and is widened to "
        // 4512", while "B" is taken as a station letter.
        if (!freeEngine && std::isdigit(static_cast<unsigned char>(what.back())) != 0) {
            (void)Number(what, "the train number");
            what = RightAligned(what, 5, "the train number");
        } else if (!freeEngine) {
            what = std::string(1, StationLetter(what, "of the destination"));
        }
        // The dash stands for no day code and is written as a blank, as in the train lines.
        const std::string days = t[3] == "-" ? " " : t[3];
        if (days.size() != 1 || (days != " " && kDayCodes.find(days[0]) == std::string_view::npos))
            Fail("unknown day code " + t[3]);
        const int track = TrackCode(t[4]);
        const int neighbour = Number(t[5], "the neighbour station");
        // The number counts the area's neighbour stations from 1, and 0 is accepted as well.
        if (neighbour > static_cast<int>(area_.neighbourStations.Count()))
            Fail("no neighbour station " + t[5]);
        const int value = t.size() == 7 ? Number(t[6], "the further number") : 0;
        // Tested before adding, so the 200th locomotive is accepted and the next one fails.
        if (locos_.size() == 200) Fail("more than 200 locomotives");
        // Train 4512 at 0615 with day code 1, the third station track, neighbour 2 and no value
        // gives "/0615, 4512,1,5003,2,0".
        locos_.push_back("/" + time + "," + what + "," + days + "," + std::to_string(track) + "," +
                         std::to_string(neighbour) + "," + std::to_string(value));
    }

    // The object code of a station track or siding named as in the area's source.
    int TrackCode(const std::string& name) const {
        // The name is converted first because it is compared with the text of the area model byte
        // for byte.
        const std::string n = Cp1250FromUtf8(name);
        // Station tracks are searched before sidings, so a name found in both gives the track. The
        // third track is 5003 and the second siding 7002.
        for (std::int64_t i = 1; i <= static_cast<std::int64_t>(area_.stationTracks.Count()); ++i) {
            if (area_.stationTracks[i].Text(StationTrack::Field::Name) == n)
                return 5000 + static_cast<int>(i);
        }
        for (std::int64_t i = 1; i <= static_cast<std::int64_t>(area_.sidings.Count()); ++i) {
            if (area_.sidings[i].Text(Siding::Field::Name) == n) return 7000 + static_cast<int>(i);
        }
        Fail("no station track or siding " + name);
    }

    std::string name_;
    // Held by reference, so the area must outlive the builder; BuildDay keeps the builder within
    // its own call.
    const TrackModel& area_;
    std::set<char> letters_;
    std::set<std::pair<char, char>> joined_;
    // lines_ and trains_ are filled together, one entry each for a train, while the continuation
    // check reads trains_ and the output reads lines_.
    std::vector<std::string> lines_;
    std::vector<Train> trains_;
    std::vector<std::string> locos_;
    // Empty until the first scheduled train, which therefore has nothing to be compared with.
    std::string lastScheduled_;
    int section_ = 0;  // 0 scheduled, 1 unscheduled entering, 2 the rest
    int line_ = 0;
};

std::vector<std::string> DayTokens(std::string_view line, const std::string& name, int number) {
    auto tokens = SourceTokens(line);
    // Fails before the builder sees the line, so the message is put together here in the same form
    // as FailAt uses.
    if (!tokens) throw DayError(name + ":" + std::to_string(number) + ": unclosed quote");
    return *tokens;
}

}  // namespace

DayFiles BuildDay(std::string_view source, const std::string& name, const TrackModel& area) {
    DayBuilder day(name, area);
    int number = 0;
    std::size_t at = 0;
    // A last line without a newline is still read, and a newline at the very end adds no further
    // line. An empty source goes straight to Finish and gives empty files.
    while (at < source.size()) {
        const std::size_t nl = source.find('\n', at);
        const std::string_view line =
            source.substr(at, nl == std::string_view::npos ? std::string_view::npos : nl - at);
        at = nl == std::string_view::npos ? source.size() : nl + 1;
        // Counted for blank and comment lines too, so the numbers in messages match those of the
        // source.
        ++number;
        const auto tokens = DayTokens(line, name, number);
        if (!tokens.empty()) day.Statement(tokens, number);
    }
    return day.Finish();
}

}  // namespace kelvor
