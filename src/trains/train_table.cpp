/*
 * Reads and writes the fixed positions of a train's text and derives from them, with the record's
 * fields, the speeds and running times on the line. Lookups by train number go through FindTrain
 * and answer with a neutral value when it finds no record. Positions count from 1 while string
 * indexes count from 0, and the text helpers bridge the two. Length and top speed are read through
 * one clamped path, on which the speed, running time and JSON functions build.
 */
#include "trains/train_table.h"

#include <algorithm>
#include <cmath>

#include <nlohmann/json.hpp>

#include "base/sim.h"
#include "base/text.h"
#include "layout/link_completion.h"
#include "layout/topology_reader.h"
#include "layout/track_model.h"
#include "trains/train_state.h"

namespace kelvor {

using TF = TrainRecord::Field;

char TextAt(std::string_view text, int position) {
    // Zero and negative positions also read as a blank, so callers can test a mark in a short or
    // empty text without checking its length first.
    if (position < 1 || static_cast<std::size_t>(position) > text.size()) return ' ';
    return text[static_cast<std::size_t>(position - 1)];
}

std::string TextPart(std::string_view text, int from, int to) {
    std::string out;
    // The result has to - from + 1 characters even past the end of the text, which the
    // five-character number comparisons rely on.
    for (int p = from; p <= to; ++p)
        out += TextAt(text, p);
    return out;
}

void PutTextAt(std::string& text, int position, char c) {
    if (position < 1) return;
    // Writing position 20 of a ten-character text leaves positions 11 to 19 blank.
    if (text.size() < static_cast<std::size_t>(position))
        text.resize(static_cast<std::size_t>(position), ' ');
    text[static_cast<std::size_t>(position - 1)] = c;
}

void PutTextPart(std::string& text, int position, std::string_view part) {
    for (std::size_t i = 0; i < part.size(); ++i)
        PutTextAt(text, position + static_cast<int>(i), part[i]);
}

std::string TwoCharacterField(int value) {
    // 359 is the largest value that fits: its 35 tens give 'Z', so it becomes "Z9". 105 has 10
    // tens and becomes "A5", while 42 stays "42".
    value = std::clamp(value, 0, 359);
    if (value < 100) return ZeroPadNumber(value, 2);
    return std::string(1, static_cast<char>('A' + value / 10 - 10)) +
           static_cast<char>('0' + value % 10);
}

int TwoCharacterNumberAt(std::string_view text, int position) {
    return static_cast<int>(TextToNumber(TextPart(text, position, position + 1)));
}

TrainRecord* FindTrain(Sim& sim, int train) {
    return sim.trains.table.Find(train);
}

const TrainRecord* FindTrain(const Sim& sim, int train) {
    return sim.trains.table.Find(train);
}

bool SlotFree(const TrainRecord& r) {
    return r.Area(TF::Text)[0] == 0;  // the text's length byte
}

void PrepareTrainTable(Sim& sim) {
    sim.trains.table = RecordArray<TrainRecord>(sim.track.trainSlotCount);
    for (TrainRecord& r : sim.trains.table)
        ClearTrainRecord(r);
    sim.trains.eventLog.events.clear();
}

std::string TrainTextOf(const Sim& sim, int train) {
    const TrainRecord* r = FindTrain(sim, train);
    return r == nullptr ? std::string() : r->Text(TF::Text);
}

int TrainNumberPrefixOf(const Sim& sim, int train) {
    const TrainRecord* r = FindTrain(sim, train);
    return r == nullptr ? 0 : static_cast<int>(r->Get(TF::NumberPrefix));
}

std::uint32_t TrainFlagsOf(const Sim& sim, int train) {
    const TrainRecord* r = FindTrain(sim, train);
    return r == nullptr ? 0 : static_cast<std::uint32_t>(r->Get(TF::Flags));
}

void ClearTrainSlot(Sim& sim, int train) {
    if (TrainRecord* r = FindTrain(sim, train)) ClearTrainRecord(*r);
}

namespace {

int TwoCharacterNumber(const Sim& sim, int train, int position) {
    const TrainRecord* r = FindTrain(sim, train);
    if (r == nullptr) return 0;
    // The result is held to 0..255 whatever the text contains. Zero also stands for no train, and
    // TrainSpeedOnBlock takes a top speed of 0 as none given.
    return std::clamp(TwoCharacterNumberAt(r->Text(TF::Text), position), 0, 255);
}

bool Contains(std::string_view text, std::string_view part) {
    return text.find(part) != std::string_view::npos;
}

// Numbers are compared as five-character texts: from "30000" on a train is freight.
bool FreightNumber(std::string_view number) {
    // A right-aligned shorter number such as " 4512" begins with a blank, which sorts before the
    // digits, so it is not freight.
    return number >= std::string_view("30000");
}

}  // namespace

int TrainLength(const Sim& sim, int train) {
    return TwoCharacterNumber(sim, train, train_text::kLength);
}

int TrainTopSpeed(const Sim& sim, int train) {
    return TwoCharacterNumber(sim, train, train_text::kTopSpeed);
}

int FindItineraryStation(char letter, std::string_view cells) {
    // Only the first character of each three-character cell is compared, because the run and dwell
    // bytes may happen to equal a letter. The result is 1, 4, 7 and so on; used as a zero-based
    // index, it points at the run byte of the cell found.
    for (std::size_t i = 0; i < cells.size(); i += 3) {
        if (cells[i] == letter) return static_cast<int>(i + 1);
    }
    return 0;
}

const TrainCategory& CategoryEntry(int category) {
    if (category < 1 || category > 8) category = 8;
    return kTrainCategories[static_cast<std::size_t>(category - 1)];
}

// The first match wins, so the order matters: the '#' mark outranks the kind, and the kind
// outranks the number. A kind with "Lv" and number "30001" gives 6, not 5.
int RunningCategoryOf(std::string_view kind, std::string_view number, char banking) {
    if (banking == '#') return 1;
    if (Contains(kind, "z")) return Contains(kind, "Os") ? 4 : 3;
    if (Contains(kind, "Lv")) return 6;
    return number > std::string_view("29999") ? 5 : 2;
}

// Starts from the lower of block limit and top speed, takes off a share for running without delay
// and a share for the gradient, and cuts the result to whole m/s. An unknown train or block gives
// 1.
int TrainSpeedOnBlock(const Sim& sim, int train, int block) {
    const TrainRecord* r = FindTrain(sim, train);
    const LineBlock* b = sim.track.lineBlocks.Find(block);
    if (r == nullptr || b == nullptr) return 1;
    const std::string text = r->Text(TF::Text);
    const int limit = static_cast<int>(b->Get(LineBlock::Field::SpeedLimit));
    const int top = TrainTopSpeed(sim, train);
    // A train without a top speed in its text runs at what the block allows.
    const double h = top == 0 ? limit : std::min(limit, top);
    const auto delay = r->Get(TF::Delay);
    // The share taken off by a train with no reason to hurry: 7 % for one that calls at halts and
    // is not late, 11.2 % for another one that is early.
    double u = 0;
    if (TextAt(text, train_text::kHaltMark) == 'z')
        u = delay < 1 || delay == kUnknownDelay ? 0.07 : 0;
    else
        u = delay < 0 ? 0.112 : 0;
    const int g = static_cast<int>(b->Get(LineBlock::Field::Gradient));
    const char direction = TextAt(text, train_text::kDirection);
    double d = 0;
    // The gradient's sign is relative to the direction: a positive one slows trains not marked
    // 'L', a negative one trains not marked 'S'. Any other direction mark loses speed on both.
    if ((g > 0 && direction != 'L') || (g < 0 && direction != 'S')) {
        const bool freight = FreightNumber(TextPart(text, 1, 5));
        d = std::abs(g) * (freight ? 0.03 : 0.01);
    }
    const char banking = TextAt(text, train_text::kBanking);
    double s = banking == '#' ? h * (1 - u) : h * (1 - d - u);
    // Adding just under a half rounds to the nearest whole number: 18.6 becomes 19.099 and is cut
    // to 19. Within half of the limit nothing is added, so 19.6 under a limit of 20 gives 19.
    if (limit >= s + 0.5 && banking != '#' &&
        (b->Get(LineBlock::Field::Flags) & kBlockNoGradientLoss) == 0) {
        s += 0.499;
    }
    // The small margin keeps 20 x 0.85 from being cut to 16; a steep climb of a freight
    // train still crawls instead of reaching 0 (a running time would divide by it).
    return std::clamp(static_cast<int>(std::floor(s + 1e-9)), 1, 65535);
}

int TrainSpeedPercent(const Sim& sim, int train) {
    const TrainRecord* r = FindTrain(sim, train);
    return r == nullptr ? 100 : static_cast<int>(r->Get(TF::SpeedPercent));
}

int ScaledSpeed(const Sim& sim, int speed, int train) {
    const TrainRecord* r = FindTrain(sim, train);
    const int percent = r == nullptr ? 100 : static_cast<int>(r->Get(TF::SpeedPercent));
    // Integer division cuts the fraction: 17 at 60 % gives 10. The floor of 1 below keeps a low
    // percentage from stopping the train.
    const int v = speed * percent / 100;
    return v < 1 ? 1 : v;
}

// Returns run unchanged unless the block's train, its line track, the stations at both ends and
// the itinerary all fit together. Only then is the timetable's time for the block worked out and
// used as a lower bound.
int MinimumBlockRunTime(const Sim& sim, int block, int run) {
    const LineBlock* b = sim.track.lineBlocks.Find(block);
    if (b == nullptr) return run;
    const int train = static_cast<int>(b->Get(LineBlock::Field::BlockTrain));
    const TrainRecord* r = FindTrain(sim, train);
    if (r == nullptr) return run;
    const std::string text = r->Text(TF::Text);
    const char direction = TextAt(text, train_text::kDirection);
    if (direction != 'S' && direction != 'L') return run;
    const int lineCode = b->Link(1);
    if (lineCode / 1000 != 6) return run;
    const LineTrack* k = sim.track.lineTracks.Find(lineCode % 1000);
    if (k == nullptr) return run;
    const std::string stations = k->Text(LineTrack::Field::Stations);
    // The two end stations stand at positions 1 and 3 of the track's text; an 'S' train runs from
    // the first to the second, an 'L' train the other way.
    const char from = TextAt(stations, direction == 'S' ? 1 : 3);
    const char to = TextAt(stations, direction == 'S' ? 3 : 1);
    const std::string_view cells = text.size() >= train_text::kItinerary
                                       ? std::string_view(text).substr(train_text::kItinerary - 1)
                                       : std::string_view();
    const bool fromEntry = from == TextAt(text, train_text::kEntry);
    const int p = fromEntry ? 0 : FindItineraryStation(from, cells);
    const int q = FindItineraryStation(to, cells);
    // Both stations must be neighbouring cells, so q is p + 3. From the entry station, which has
    // no cell of its own, p is 0 and the cell found for the other end is accepted.
    if (q == 0 || !(q == p + 3 || p <= 0) || !(p != 0 || fromEntry)) return run;
    if (static_cast<std::size_t>(q) >= cells.size()) return run;
    // The conversion to unsigned char keeps run times above 127 from turning negative where char
    // is signed.
    const int minutes = static_cast<unsigned char>(cells[static_cast<std::size_t>(q)]);
    // Top speed in m/s becomes a step of 10 km/h, rounded to the nearest: 22 m/s is 79.2 km/h and
    // gives step 8. A missing top speed gives 0.5 and leaves run as it is.
    const double stepValue = (TrainTopSpeed(sim, train) * 3.6 + 5) / 10;
    if (stepValue < 1 || stepValue > 20) return run;
    const int step = static_cast<int>(stepValue);
    const int category = RunningCategoryOf(TextPart(text, 12, 15), TextPart(text, 1, 5),
                                           TextAt(text, train_text::kBanking));
    const auto delay = r->Get(TF::Delay);
    const double f = delay < 0 ? 1.0 : 0.94;
    // A minute is 600 clock units. Five minutes at a block share of 0.5 and a factor of 0.94 give
    // 1410, so a run of 1200 is raised to 1410 unless the train is late.
    const double v = f * minutes * 600 *
                     RunningShare(sim.track, block, category, direction == 'S' ? 1 : 2, step);
    if (run < v && (delay <= 0 || delay == kUnknownDelay)) return static_cast<int>(v);
    return run;
}

void TrainsToJson(const Sim& sim, nlohmann::json& out) {
    out = nlohmann::json::array();
    const auto count = static_cast<int>(sim.trains.table.Count());
    for (int i = 1; i <= count; ++i) {
        const TrainRecord& r = sim.trains.table[i];
        // Free slots are left out, so a train's place in the array differs from its slot number,
        // which is written separately.
        if (SlotFree(r)) continue;
        nlohmann::json j;
        j["slot"] = i;
        r.ToJson(j["record"]);
        const std::string text = r.Text(TF::Text);
        // The train text is in code page 1250, while the JSON library expects UTF-8 strings and by
        // default throws on invalid bytes when dumping.
        const auto utf8 = [](std::string_view t) { return Utf8FromCp1250(std::string(t)); };
        j["number"] = utf8(Trim(TextPart(text, 1, 5)));
        j["time"] = utf8(TextPart(text, 7, 10));
        j["kind"] = utf8(TextPart(text, 12, 15));
        if (sim.ask.TrainCategoryOf != nullptr) j["category"] = sim.ask.TrainCategoryOf(text);
        j["direction"] = utf8(std::string(1, TextAt(text, train_text::kDirection)));
        j["topSpeed"] = TrainTopSpeed(sim, i);
        j["length"] = TrainLength(sim, i);
        j["state"] = utf8(TextPart(text, train_text::kState, train_text::kState2));
        nlohmann::json cells = nlohmann::json::array();
        // Stops at the first cell with a blank station and ignores an incomplete cell at the end.
        for (std::size_t p = train_text::kItinerary - 1; p + 3 <= text.size(); p += 3) {
            if (text[p] == ' ') break;
            cells.push_back({{"station", utf8(std::string(1, text[p]))},
                             {"run", static_cast<unsigned char>(text[p + 1])},
                             {"dwell", static_cast<unsigned char>(text[p + 2])}});
        }
        j["itinerary"] = cells;
        out.push_back(j);
    }
}

}  // namespace kelvor
