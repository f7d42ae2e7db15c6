/*
 * Checks the track description reader from the bottom up: splitting lines and fields, scrambling,
 * single records, a complete small area, refused input and finally loading by file name. Record
 * tests build CRLF text with Lines, turn it into a TrackModel with MustLoad and compare the typed
 * fields, while MiniArea loads one shared fixture text before each of its tests. The refusal tests
 * call ReadTopology directly, because they need the returned error and the state of the model
 * after it. The load tests go through a Sim, whose area number picks the file, such as "98" for
 * topo98.dat. The last test damages the fixture text at random and accepts either a loaded model
 * or an error with an emptied one.
 */
#include <gtest/gtest.h>

#include <random>

#include "base/run_state.h"
#include "base/sim.h"
#include "base/text.h"
#include "layout/link_completion.h"
#include "layout/topology_reader.h"
#include "layout/track_model.h"
#include "layout_test_util.h"
#include "sim/headless_platform.h"
#include "test_support.h"

namespace kelvor {
namespace {

using test::Lines;
using test::MustLoad;

// ---------------------------------------------------------------------------------------
// Field syntax and numbers

TEST(TopologySyntax, TextToNumberCases) {
    struct Case {
        std::string_view text;
        std::int64_t value;
    };
    // A letter followed by a digit counts in tens, continuing after 9: A is 10, so "A0" is 10 * 10
    // + 0 = 100, "B5" is 11 * 10 + 5 = 115 and "Z9" is 35 * 10 + 9 = 359. A letter alone or three
    // letters do not fit that form and read as 0 instead of failing, as does empty text. "65536"
    // passes here because range checks belong to the field that takes the number.
    const Case cases[] = {
        {"A0", 100}, {"B5", 115}, {"Z9", 359}, {"9", 9}, {"", 0},    {" 42 ", 42},
        {"-7", -7},  {"007", 7},  {"x", 0},    {"A", 0}, {"ABC", 0}, {"65536", 65536},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TextToNumber(c.text), c.value) << c.text;
}

TEST(TopologySyntax, NextFieldSplitsAtCommaElseSlashAndDropsTildes) {
    // NextField shortens the view it is given, so these calls depend on their order and each one
    // reads what the call before left over.
    std::string_view line = "~~12,a/b,c";
    EXPECT_EQ(NextField(line), "12");
    EXPECT_EQ(NextField(line), "a/b");  // a comma still follows: "/" does not split
    EXPECT_EQ(NextField(line), "c");
    // Reading past the last field gives an empty text, not an error, so a record may end early
    // where its fields allow an empty value.
    EXPECT_EQ(NextField(line), "");
    std::string_view noComma = "H01/Text/more";
    EXPECT_EQ(NextField(noComma), "H01");
    EXPECT_EQ(NextField(noComma), "Text");
    EXPECT_EQ(NextField(noComma), "more");
    std::string_view empty = ",x";
    // The empty field is reported as nullopt, but its comma is consumed all the same; otherwise
    // the next call could not reach 'x'.
    EXPECT_EQ(NextFieldChar(empty), std::nullopt);
    EXPECT_EQ(NextFieldChar(empty), 'x');
}

TEST(TopologySyntax, SplitCode) {
    // The thousands are the record kind and the remainder is its index: 4012 is 4 * 1000 + 12.
    EXPECT_EQ(SplitCode(4012).kind, 4);
    EXPECT_EQ(SplitCode(4012).index, 12);
    EXPECT_EQ(SplitCode(8000).index, 0);
}

TEST(TopologySyntax, SplitLinesTakesEveryLineEnd) {
    // A "\r\n" pair is one line end, so the two pairs in a row after "d" leave exactly one empty
    // line. That line has to be kept, since line numbers in error messages count it.
    const auto lines = SplitLines("a\r\nb\nc\rd\r\n\r\ne");
    const std::vector<std::string_view> expected = {"a", "b", "c", "d", "", "e"};
    EXPECT_EQ(lines, expected);
    // Empty text has no lines at all, not one empty line; the reader refuses an empty line but
    // gets through an empty file without a line error.
    EXPECT_TRUE(SplitLines("").empty());
}

TEST(TopologyScramble, RoundTripKeepsKeyRunningFromLineToLine) {
    // Lines with a leading "/" are the scrambled ones, the others must pass unchanged. The set
    // also covers a code starting with a letter, bytes above 127 and a line with nothing after the
    // slash.
    const std::vector<std::string> plain = {
        "/1001,100,200,L,S5k,AL1,4001,0,0,0,0", "9001,not scrambled",
        "/T001,1,2," + std::string("Trať žluťoučká"_w), "/", "/zZ9aA0"};
    std::vector<std::string> lines = plain;
    ScrambleKey key;
    for (auto& l : lines)
        Scramble(l, key);
    EXPECT_NE(lines[0], plain[0]);
    EXPECT_EQ(lines[1], plain[1]);
    // The slash itself stays readable, because it is what tells Unscramble to work on the line.
    EXPECT_EQ(lines[0][0], '/');
    // The same text on a later line scrambles differently: the key runs on.
    std::string again = plain[0];
    Scramble(again, key);
    EXPECT_NE(again, lines[0]);
    // Decoding needs a key in its starting state and the lines in their original order. The key
    // used above has already moved on and would not fit the first line.
    ScrambleKey back;
    for (auto& l : lines)
        Unscramble(l, back);
    EXPECT_EQ(lines, plain);
}

TEST(TopologyScramble, KeyTableHoldsNineteenSmallPositiveValues) {
    for (const auto k : kScrambleKey) {
        EXPECT_GE(k, 1);
        EXPECT_LE(k, 9);
    }
}

// ---------------------------------------------------------------------------------------
// Single lines of the description's examples

TEST(TopologyRecords, SignalLine) {
    const TrackModel m = MustLoad(Lines({"1001,100,200,L,S5k,AL1,4001,0,0,0,0"}));
    const Signal& s = m.signals[1];
    using F = Signal::Field;
    EXPECT_EQ(s.Get(F::X), 100);
    EXPECT_EQ(s.Get(F::Y), 200);
    // The line's own flags field, the last one, is 0, so all of these bits come from the letter
    // and type fields "L" and "S5k".
    EXPECT_EQ(s.Get(F::Flags), 0x80 | 0x40 | 0x400 | 0x200);
    EXPECT_EQ(s.Get(F::MoreFlags), 0);
    EXPECT_EQ(s.Text(F::Name), "AL1");
    EXPECT_EQ(s.Link(1), 4001);
    // AspectCode and Aspect have no field in the line; these are the values a signal starts with
    // after loading.
    EXPECT_EQ(s.Text(F::AspectCode), "00");
    EXPECT_EQ(s.Get(F::Aspect), 8);
    // The same facts straight from the image: x at offset 8, little-endian.
    EXPECT_EQ(s.bytes[8], 100);
    // The high byte of x is 0 because 100 fits in the low one.
    EXPECT_EQ(s.bytes[9], 0);
    EXPECT_EQ(s.bytes[18], 3);  // the name's length byte
}

TEST(TopologyRecords, SignalMoreFlagsFromFifthCharacterOn) {
    struct Case {
        std::string_view type;
        int more;
    };
    // The fourth character chooses the bit (P is 1, L is 2, T is 4, others add nothing), but it
    // counts only once a fifth character follows. So "S5kP" gives 0 and "S5kPx" gives 1.
    for (const Case c : {Case{"S5kP", 0}, Case{"S5kPx", 1}, Case{"xxxLx", 2}, Case{"xxxT1", 4},
                         Case{"xxxQx", 0}}) {
        const TrackModel m =
            MustLoad(Lines({"1001,1,1,S," + std::string(c.type) + ",A1,0,0,0,0,0"}));
        EXPECT_EQ(m.signals[1].Get(Signal::Field::MoreFlags), c.more) << c.type;
    }
}

TEST(TopologyRecords, ShuntSignalNameAndFlags) {
    const TrackModel m = MustLoad(Lines({"2001,1,2,l,b7T,0,0,0,0", "2002,1,2,S,A12,0,0,0,0"}));
    EXPECT_EQ(m.shuntSignals[1].Get(ShuntSignal::Field::Flags), 0x80 | 0x01 | 0x04 | 0x40);
    // The name is put together from the upper-case letter, "Se" and the number, so "b7T" becomes
    // "BSe7". The lower-case letters and the final T survive as flags only; the second line has
    // none of them and its flags are 0.
    EXPECT_EQ(m.shuntSignals[1].Text(ShuntSignal::Field::Name), "BSe7");
    EXPECT_EQ(m.shuntSignals[2].Get(ShuntSignal::Field::Flags), 0);
    EXPECT_EQ(m.shuntSignals[2].Text(ShuntSignal::Field::Name), "ASe12");
    EXPECT_EQ(m.shuntSignals[2].Get(ShuntSignal::Field::ExpectedTime), kNever);
    EXPECT_EQ(m.shuntSignals[2].Char(ShuntSignal::Field::Status), '0');
}

TEST(TopologyRecords, HelpLineSplitAtSlashAndTurnoutBar) {
    const TrackModel m = MustLoad(Lines({"H01/Text", "R001,1,-2,A12|13"}));
    // The help table has its full 100 entries after a single H record, so its count does not tell
    // how many lines the file supplied.
    EXPECT_EQ(m.helpLines.Count(), 100u);
    EXPECT_EQ(m.helpLines[1].Text(HelpLine::Field::Text), "Text");
    EXPECT_EQ(m.turnouts[1].Text(Turnout::Field::Name), "A12/13");
    // Switch references are signed, so the minus has to survive the conversion.
    EXPECT_EQ(m.turnouts[1].Get(Turnout::Field::Switch2), -2);
    EXPECT_EQ(m.turnouts[1].Get(Turnout::Field::State), 1);
}

TEST(TopologyRecords, TildesAndLetterTensInNumberFields) {
    const TrackModel m = MustLoad(Lines({"A001,~~12,A0", "A002,Z9,"}));
    EXPECT_EQ(m.tickMarks[1].Get(TickMark::Field::X), 12);
    EXPECT_EQ(m.tickMarks[1].Get(TickMark::Field::Y), 100);
    EXPECT_EQ(m.tickMarks[2].Get(TickMark::Field::X), 359);
    EXPECT_EQ(m.tickMarks[2].Get(TickMark::Field::Y), 0);
}

TEST(TopologyRecords, TextsAreCutToTheirWidth) {
    const TrackModel m = MustLoad(Lines({"7001,1,1,ABCDEFGHIJKL"}));
    // A name that is too long is shortened to its eight characters without an error, unlike a
    // number out of range, which stops the load.
    EXPECT_EQ(m.sidings[1].Text(Siding::Field::Name), "ABCDEFGH");
}

// ---------------------------------------------------------------------------------------
// The fixture area

class MiniArea : public ::testing::Test {
  protected:
    // Runs before each test on a new fixture object, so a test that changed the model could not
    // disturb the next one.
    void SetUp() override { m = MustLoad(test::MiniTopologyText()); }
    TrackModel m;
};

TEST_F(MiniArea, CountsGlobalsAndSlots) {
    // A continuation line adds to a local post and is no record of its own, hence the 0 for '@'.
    // The kinds 'G' and 'Z' show that a kind without records can be asked for and gives 0.
    const std::pair<char, int> counts[] = {
        {'1', 4}, {'2', 2}, {'3', 3}, {'4', 3}, {'5', 3}, {'6', 2}, {'7', 1}, {'8', 1}, {'9', 4},
        {'A', 2}, {'B', 1}, {'C', 1}, {'D', 1}, {'E', 1}, {'H', 2}, {'K', 1}, {'L', 1}, {'M', 1},
        {'P', 1}, {'R', 1}, {'S', 1}, {'T', 1}, {'V', 2}, {'X', 1}, {'G', 0}, {'@', 0}, {'Z', 0},
    };
    for (const auto& [kind, n] : counts)
        EXPECT_EQ(m.Count(kind), n) << kind;
    // A fixed number of slots, like the help lines, not the number of records read.
    EXPECT_EQ(m.panelTabs.Count(), 50u);
    EXPECT_EQ(m.SignalHashCount, 1);
    EXPECT_EQ(m.VisibleStationCount, 2);
    EXPECT_EQ(m.trainSlotCount, 6);
    EXPECT_TRUE(m.loaded);
}

TEST_F(MiniArea, ScrambledLinesReadLikePlainOnes) {
    EXPECT_EQ(m.signals[2].Text(Signal::Field::Name), "A#1");
    EXPECT_EQ(m.shuntSignals[2].Text(ShuntSignal::Field::Name), "BSe7");
    EXPECT_EQ(m.textLabels[1].Text(TextLabel::Field::Text), std::string("Trať A – B"_w));
    EXPECT_EQ(m.stations[3].Text(Station::Field::LongName), "@A");
    EXPECT_EQ(m.tickMarks[2].Get(TickMark::Field::X), 11);  // the "|" line
    EXPECT_EQ(m.helpLines[1].Text(HelpLine::Field::Text), std::string("Nápověda: první řádek"_w));
}

TEST_F(MiniArea, SignalsCompleteTheTracksAtTheirEnds) {
    // The links checked here are filled in from the signals that point at the track. Signal 1
    // therefore appears as code 1001 in the track's link 4, and code 4001 in link 2 leads on to
    // the section.
    const StationTrack& a1 = m.stationTracks[1];
    EXPECT_EQ(a1.Link(4), 1001);
    EXPECT_EQ(a1.Link(2), 4001);
    EXPECT_EQ(a1.Get(StationTrack::Field::ExitSpeed), 28);
    const StationTrack& a2 = m.stationTracks[2];
    EXPECT_EQ(a2.Link(1), 1004);
    EXPECT_EQ(a2.Link(2), 4002);
    EXPECT_EQ(a2.Get(StationTrack::Field::ExitSpeed), 33);
    const StationTrack& b1 = m.stationTracks[3];
    EXPECT_EQ(b1.Link(1), 2002);
    EXPECT_EQ(b1.Link(2), 4003);
    EXPECT_EQ(b1.Get(StationTrack::Field::ExitSpeed), 50);  // a shunting signal sets no speed
    EXPECT_EQ(m.sidings[1].Link(4), 2001);
    EXPECT_EQ(m.sidings[1].Link(2), 4001);
    EXPECT_EQ(m.lineTracks[1].Link(4), 1002);
    EXPECT_EQ(m.lineTracks[1].Link(1), 1003);
    EXPECT_EQ(m.signals[4].Get(Signal::Field::Flags), 0x80 | 0x40 | 0x400 | 0x200 | 16);
}

TEST_F(MiniArea, LineSignalTable) {
    using F = LineSignal::Field;
    EXPECT_EQ(m.lineSignals.Count(), 20u);
    // Slot 1 belongs to signal 2, whose name is "A#1": the "#" marks a line-block signal and the
    // part after it becomes the name in this table.
    EXPECT_EQ(m.lineSignals[1].Get(F::SignalIndex), 2);
    EXPECT_EQ(m.lineSignals[1].Get(F::BlockIndex), 2);
    EXPECT_EQ(m.lineSignals[1].Text(F::Name), "1");
    EXPECT_EQ(m.lineSignals[1].Get(F::Colour), 13);
    EXPECT_EQ(m.lineSignals[1].Get(F::AnnouncementTime), kNever);
    // Signal index 0 marks a free slot, which works because records are numbered from 1. The
    // slot's texts are blanks, not empty.
    EXPECT_EQ(m.lineSignals[2].Get(F::SignalIndex), 0);
    EXPECT_EQ(m.lineSignals[2].Text(F::DepartureTime), "    ");
}

TEST_F(MiniArea, StationsAndSplitPartner) {
    using F = Station::Field;
    const Station& a = m.stations[1];
    EXPECT_EQ(a.Get(F::Position), 10000);
    EXPECT_EQ(a.Get(F::Flags), 4 | 8);
    EXPECT_EQ(a.Text(F::ShortName), "ABC");
    EXPECT_EQ(a.Char(F::Partner), 'C');  // station C is A's second diagram part
    // A blank means no partner. The link runs one way: A names C, while C itself, the station with
    // the long name "@A", keeps a blank.
    EXPECT_EQ(m.stations[2].Char(F::Partner), ' ');
    EXPECT_EQ(m.stations[3].Char(F::Partner), ' ');
    EXPECT_EQ(m.stations[3].Get(F::Flags), 16);
    EXPECT_EQ(m.stations[4].Get(F::Flags), 32 | 8);
    EXPECT_EQ(m.stations[4].Get(F::Position), 20000);
    EXPECT_EQ(a.Get(F::Runtime3601), 10);
    EXPECT_EQ(a.Char(F::StackMode), 'Z');
    EXPECT_EQ(a.Area(F::StackTexts)[0], 13);
    EXPECT_EQ(a.Area(F::StackTexts)[31 + 13], ' ');
    EXPECT_EQ(StationDistance(m, 'A', 'B'), 4000);
    EXPECT_EQ(StationDistance(m, 'B', 'A'), 4000);
}

TEST_F(MiniArea, LocalPostContinuationLines) {
    using F = LocalPost::Field;
    const LocalPost& k = m.localPosts[1];
    // The element codes are stored end to end without separators, four characters each: 1001,
    // 4001, 4002.
    EXPECT_EQ(k.Text(F::Elements), "100140014002");
    EXPECT_EQ(k.Get(F::StartLink), 5001);
    EXPECT_EQ(k.Get(F::StartNext), 1);
    EXPECT_EQ(k.Text(F::Name), "AP1");
    EXPECT_EQ(k.Text(F::Display), "  ");
}

TEST(TopologyRecords, ContinuationForASetPostOnlyAppends) {
    const TrackModel m =
        MustLoad(Lines({"1001,1,1,S,S5k,A1,0,4007,0,0,0", "1002,1,1,S,S5k,A2,0,4009,0,0,0",
                        "K001,1,1,0,0,AP", "@001,1001", "@001,1002"}));
    EXPECT_EQ(m.localPosts[1].Text(LocalPost::Field::Elements), "10011002");
    // The first element, signal 1, links to 4007, and the index part of that code gives 7. The
    // second continuation line adds signal 2, whose link would give 9, but the start is already
    // set and must stay.
    EXPECT_EQ(m.localPosts[1].Get(LocalPost::Field::StartNext), 7);
}

TEST_F(MiniArea, LineTracksAndTheirExtras) {
    using F = LineTrack::Field;
    EXPECT_EQ(m.lineTracks[1].Get(F::LabelRows), 2);
    EXPECT_EQ(m.lineTracks[1].Get(F::State), 5 | 0x80);
    EXPECT_EQ(m.lineTracks[2].Get(F::LabelRows), 1);
    EXPECT_EQ(m.lineTracks[2].Get(F::State), 0);
    EXPECT_EQ(m.lineTracks[2].Get(F::Partner), 1);
    EXPECT_EQ(m.lineTracks[1].Text(F::Runtime73), "      ");
    using E = LineTrackExtra::Field;
    EXPECT_EQ(m.lineTrackExtras[1].Get(E::FirstBlockSpeed), 28);
    EXPECT_EQ(m.lineTrackExtras[1].Get(E::LastBlockSpeed), 33);
    EXPECT_EQ(BrakingDistance(m, 1), 1000);
    EXPECT_EQ(BrakingDistance(m, 2), 400);
    EXPECT_EQ(LineTrackBetween(m, 'B', 'A'), 1);
    // 0 means that no line track joins the two stations; it cannot be mistaken for a track, as
    // indices start at 1.
    EXPECT_EQ(LineTrackBetween(m, 'A', 'D'), 0);
}

TEST_F(MiniArea, DrawingAndSmallKinds) {
    EXPECT_EQ(m.neighbourStations[1].Get(NeighbourStation::Field::Flags), 0x80);
    // The second argument of Get selects one element of a field that holds several values.
    EXPECT_EQ(m.neighbourStations[1].Get(NeighbourStation::Field::PendingRest, 4), -1);
    EXPECT_EQ(m.diagramSymbols[1].Char(DiagramSymbol::Field::Type), 'X');
    EXPECT_EQ(m.serviceSlots[1].Get(ServiceSlot::Field::SidingCode), 7001);
    EXPECT_EQ(m.serviceSlots[2].Text(ServiceSlot::Field::Text), "  ");
    EXPECT_EQ(m.levelCrossings[1].Text(LevelCrossing::Field::Name), "AX1");
    EXPECT_EQ(m.levelCrossings[1].Get(LevelCrossing::Field::Type), 3);
    EXPECT_EQ(m.levelCrossings[1].Get(LevelCrossing::Field::Colour), 8);
    EXPECT_EQ(m.switches[2].Get(Switch::Field::Orientation), 1);
    EXPECT_EQ(m.trackSections[2].Get(TrackSection::Field::Turnout1), -1);
    EXPECT_EQ(m.diagramLines[1].Get(DiagramLine::Field::X2), 799);
}

TEST_F(MiniArea, AccessorsRefuseIndicesOutsideTheArray) {
    // Indices run from 1 to the count, so 0 and 5 are both outside for four signals. Operator []
    // throws there, while Find returns nullptr for callers that expect a gap. Links are numbered 1
    // to 4 and throw in the same way.
    EXPECT_THROW((void)m.signals[0], std::out_of_range);
    EXPECT_THROW((void)m.signals[5], std::out_of_range);
    EXPECT_EQ(m.signals.Find(5), nullptr);
    EXPECT_NE(m.signals.Find(4), nullptr);
    EXPECT_THROW((void)m.signals[1].Link(5), std::out_of_range);
    // Station letters follow the record index, A for 1 and B for 2, so four stations end at D.
    EXPECT_EQ(m.FindStation('E'), nullptr);
    EXPECT_EQ(m.FindStation('B'), &m.stations[2]);
}

// ---------------------------------------------------------------------------------------
// Bad input

struct BadCase {
    // Names the case in failure messages and, with other characters replaced, in the test name, so
    // it must differ between cases.
    const char* what;
    std::string text;
    // Counted from 1, and for a bad reference it is the line of the record that holds the
    // reference.
    std::uint32_t line;
    // 0, together with index 0, when the line is refused before a record could be recognised in
    // it.
    char kind;
    std::int64_t index;
};

class TopologyBadInput : public ::testing::TestWithParam<BadCase> {};

TEST_P(TopologyBadInput, StopsWithFileLineRecordAndAnEmptyModel) {
    const BadCase& c = GetParam();
    TrackModel m;
    const auto error = ReadTopology(c.text, "topo99.dat", m);
    ASSERT_TRUE(error.has_value()) << c.what;
    EXPECT_EQ(error->line, c.line) << c.what;
    EXPECT_EQ(error->kind, c.kind) << c.what;
    EXPECT_EQ(error->index, c.index) << c.what;
    EXPECT_FALSE(error->reason.empty());
    EXPECT_FALSE(m.loaded);
    // Several cases put a valid signal before the bad line, so this also shows that records
    // already read are dropped again.
    EXPECT_EQ(m.signals.Count(), 0u);
    EXPECT_EQ(m.Count('1'), 0);
    EXPECT_EQ(m.loadError, error->Message());
    EXPECT_NE(m.loadError.find("topo99.dat"), std::string::npos);
}

const std::string kGoodSignal = "1001,1,1,S,S5k,A1,0,0,0,0,0";

INSTANTIATE_TEST_SUITE_P(
    Cases, TopologyBadInput,
    ::testing::Values(
        BadCase{"empty line", Lines({kGoodSignal, "", "A001,1,1"}), 2, 0, 0},
        BadCase{"only a slash", Lines({kGoodSignal, "/"}), 2, 0, 0},
        BadCase{"only a bar", Lines({"|"}), 1, 0, 0},
        BadCase{"index beyond range", Lines({"9027,1,1,ABCDE,0,0,X"}), 1, '9', 27},
        BadCase{"index zero", Lines({"1000,1,1,S,S5k,A1,0,0,0,0,0"}), 1, '1', 0},
        BadCase{"index beyond count", Lines({kGoodSignal, "1003,1,1,S,S5k,A1,0,0,0,0,0"}), 2, '1', 3},
        BadCase{"help line beyond 100", Lines({"H101,x"}), 1, 'H', 101},
        BadCase{"uint16 too large", Lines({"1001,70000,1,S,S5k,A1,0,0,0,0,0"}), 1, '1', 1},
        BadCase{"uint16 negative", Lines({"A001,-1,1"}), 1, 'A', 1},
        BadCase{"uint8 too large", Lines({"3001,1,1,0,0,0,256,1,0,0,0,0,0"}), 1, '3', 1},
        BadCase{"int8 too large", Lines({"3001,1,1,0,0,0,20,1,128,0,0,0,0"}), 1, '3', 1},
        BadCase{"link too large", Lines({"1001,1,1,S,S5k,A1,65536,0,0,0,0"}), 1, '1', 1},
        BadCase{"signal flags too large", Lines({"1001,1,1,S,S5k,A1,0,0,0,0,65536"}), 1, '1', 1},
        BadCase{"short signal F5", Lines({"1001,1,1,S,S5,A1,0,0,0,0,0"}), 1, '1', 1},
        BadCase{"short station F4", Lines({"9001,1,1,ABCD,0,0,X"}), 1, '9', 1},
        BadCase{"empty signal F4", Lines({"1001,1,1,,S5k,A1,0,0,0,0,0"}), 1, '1', 1},
        BadCase{"empty shunt F4", Lines({"2001,1,1,,A1,0,0,0,0"}), 1, '2', 1},
        BadCase{"empty route point F4", Lines({"8001,1,1,,A,0,0,0,0"}), 1, '8', 1},
        BadCase{"long scrambled line", Lines({kGoodSignal, "/" + std::string(255, 'a')}), 2, 0, 0},
        BadCase{"too many records", [] {
                    std::string text;
                    for (int i = 1; i <= 27; ++i) text += "9001,1,1,ABCDE,0,0,X\r\n";
                    return text;
                }(), 27, '9', 0},
        BadCase{"station track signal without section",
                Lines({"1001,1,1,S,S5k,A1,5001,0,0,0,0", "5001,1,1,A1,0,,,"}), 1, '1', 1},
        BadCase{"link to a missing station track", Lines({"1001,1,1,S,S5k,A1,5002,4001,0,0,0",
                                                          "5001,1,1,A1,0,,,"}), 1, '1', 1},
        BadCase{"line track of a missing block", Lines({"3001,1,1,0,0,0,20,1,0,0,0,0,0",
                                                        "6001,1,1,0,0,0,1,2,A-B,0"}), 2, '6', 1},
        BadCase{"line track without station letters",
                Lines({"3001,1,1,0,0,0,20,1,0,0,0,0,0", "6001,1,1,0,0,0,1,1,a-b,0"}), 2, '6', 1},
        BadCase{"stations at one position",
                Lines({"3001,1,1,0,0,0,20,1,0,0,0,0,0", "6001,1,1,0,0,0,1,1,A-B,0",
                       "9001,1,1,AAAAA,500,0,X", "9002,1,1,BBBBB,500,0,Y"}), 2, '6', 1},
        BadCase{"split station of a missing station", Lines({"9001,1,1,AAAAA,0,0,@Q"}), 1, '9', 1},
        BadCase{"too many line-block signals", [] {
                    std::string text = "3001,1,1,0,0,0,20,1,0,0,0,0,0\r\n";
                    for (int i = 1; i <= 21; ++i) {
                        text += std::to_string(1000 + i) + ",1,1,S,S5k,A#" + std::to_string(i) +
                             ",6001,3001,0,0,0\r\n";
                    }
                    // The line track and its two stations are valid, which leaves the surplus
                    // signal as the only reason to refuse the text.
                    text += "6001,1,1,0,0,0,1,1,A-B,0\r\n9001,1,1,AAAAA,0,0,X\r\n9002,1,1,BBBBB,900,0,Y\r\n";
                    return text;
                }(), 22, '1', 21}),
    [](const ::testing::TestParamInfo<BadCase>& param) {
        std::string name = param.param.what;
        for (char& ch : name) {
            // GoogleTest accepts only letters, digits and underscores in these names. The cast is
            // needed because isalnum is undefined for a negative char.
            if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
        }
        return name;
    });

TEST(TopologyBadInput, MessageNamesFileLineRecordInCzech) {
    TrackModel m;
    const auto error =
        ReadTopology(Lines({"A001,1,1", "1001,1,1,S,S5,A1,0,0,0,0,0"}), "topo99.dat", m);
    ASSERT_TRUE(error);
    // The message is in CP1250 like the data files, while the expected literal is UTF-8, so it is
    // converted before comparing.
    EXPECT_EQ(Utf8FromCp1250(error->Message()),
              "Chyba v souboru topo99.dat, řádek 2, záznam 1 (Signal) č. 1: pole F5 musí mít "
              "alespoň tři znaky");
}

TEST(TopologyLoad, MissingFileLeavesAnEmptyModelAndTellsWhy) {
    HeadlessPlatform platform;
    const auto dir = std::filesystem::temp_directory_path() / "kelvor_layout_missing";
    // The directory exists and only the file is absent, so the failure comes from opening the
    // file.
    std::filesystem::create_directories(dir);
    Sim sim(platform, dir, "98");
    EXPECT_FALSE(LoadTopology(sim));
    EXPECT_FALSE(sim.track.loaded);
    EXPECT_NE(sim.track.loadError.find("topo98.dat"), std::string::npos);
    // Reached even after a failed check, since EXPECT, unlike ASSERT, lets the test go on.
    std::filesystem::remove_all(dir);
}

// A file that parses to no station, no signal and no section is no area; a folder in the
// place of the file cannot be read. Both stop the load with the file's name and the reason.
TEST(TopologyLoad, AFileWithoutTrackOrAFolderInItsPlaceIsNoArea) {
    struct Case {
        const char* what;
        std::optional<std::string> contents;  // nullopt: a folder of the file's name
        std::string message;
    };
    const std::string noTrack =
        "Chyba v souboru topo98.dat: soubor neobsahuje žádnou stanici, návěstidlo ani úsek";
    // Unknown kinds are skipped without a line error, and the empty file has no lines to complain
    // about, so these cases reach the check for an area without track. The drawing records do
    // parse; the load fails only afterwards.
    const Case cases[] = {
        {"an empty file", std::string(), noTrack},
        {"lines of no known kind", Lines({"hello, world", "zzz", "?1,2,3"}), noTrack},
        {"drawing records only", Lines({"A001,10,10", "T001,5,5,Text"}), noTrack},
        {"a folder", std::nullopt, "Chyba v souboru topo98.dat: soubor nelze otevřít"},
    };
    for (const Case& c : cases) {
        test::TempDir dir;
        if (c.contents) {
            test::WriteFile(dir / "topo98.dat", *c.contents);
        } else {
            std::filesystem::create_directory(dir / "topo98.dat");
        }
        HeadlessPlatform platform;
        Sim sim(platform, dir.path(), "98");
        EXPECT_FALSE(LoadTopology(sim)) << c.what;
        EXPECT_FALSE(sim.track.loaded) << c.what;
        // The tick marks matter for the drawing-only case: its A001 was read correctly and still
        // must not stay in the model.
        EXPECT_EQ(sim.track.signals.Count() + sim.track.tickMarks.Count(), 0u) << c.what;
        EXPECT_EQ(Utf8FromCp1250(sim.track.loadError), c.message) << c.what;
    }
}

TEST(TopologyLoad, LoadsTheFixtureAreaFromItsDirectory) {
    HeadlessPlatform platform;
    Sim sim(platform, test::MiniDir(), "99");
    // ASSERT stops here on failure, because the counts below mean nothing without a loaded model.
    ASSERT_TRUE(LoadTopology(sim)) << Utf8FromCp1250(sim.track.loadError);
    EXPECT_EQ(sim.track.signals.Count(), 4u);
    FreeTopology(sim);
    EXPECT_EQ(sim.track.signals.Count(), 0u);
}

// Random damage to a real file never crashes the reader and never leaves a half model.
TEST(TopologyFuzz, MutatedCopiesOfTheFixtureLoadOrFailCleanly) {
    const std::string original = test::MiniTopologyText();
    ASSERT_FALSE(original.empty());
    // A fixed seed gives the same damage in every run, so a failing round can be repeated.
    std::mt19937 rng(20240611);
    int loaded = 0;
    int refused = 0;
    for (int round = 0; round < 3000; ++round) {
        std::string text = original;
        const int edits = 1 + static_cast<int>(rng() % 4);
        // An erase can use up the text, and the modulo by its size below would then divide by
        // zero.
        for (int e = 0; e < edits && !text.empty(); ++e) {
            const std::size_t at = rng() % text.size();
            switch (rng() % 6) {
                case 0:
                    text[at] = static_cast<char>(rng() % 256);
                    break;
                case 1:
                    text.erase(at, 1 + rng() % 8);
                    break;
                case 2:
                    // The literal has 20 characters and the modulo allows index 20 as well, which
                    // is its terminating NUL, so a zero byte is among the inserted ones.
                    text.insert(at, 1, ",/~|@#\r\n0123456789AZ"[rng() % 21]);
                    break;
                case 3:
                    text[at] = static_cast<char>('0' + rng() % 10);
                    break;
                case 4: {  // duplicate a stretch of lines
                    // Limited to what remains after the position. Repeated lines bring the same
                    // record in twice and push the counts towards their limits.
                    const std::size_t len = std::min<std::size_t>(text.size() - at, rng() % 200);
                    text.insert(at, text.substr(at, len));
                    break;
                }
                default:
                    // Goes up to 99999, past the 65535 of a 16-bit field, so range errors turn up
                    // as well as shifted digits.
                    text.insert(at, std::to_string(rng() % 100000));
                    break;
            }
        }
        TrackModel m;
        const auto error = ReadTopology(text, "topo99.dat", m);
        if (error) {
            ++refused;
            EXPECT_FALSE(m.loaded);
            // Stands for the whole model: a refused text must leave none of the records that were
            // read before the damage.
            EXPECT_EQ(m.signals.Count() + m.stations.Count() + m.lineBlocks.Count(), 0u);
            EXPECT_FALSE(m.loadError.empty());
        } else {
            ++loaded;
            EXPECT_TRUE(m.loaded);
        }
    }
    // Both outcomes are exercised, so the test covers the parsers and the error paths.
    EXPECT_GT(loaded, 100);
    EXPECT_GT(refused, 100);
}

}  // namespace
}  // namespace kelvor
