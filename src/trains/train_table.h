// The train table: one TrainRecord slot per StationTrack plus one per LineBlock (sized
// when the topology is loaded), the positions of the train text, and the train's speeds
// and running times on the line.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include <nlohmann/json_fwd.hpp>

#include "trains/train_record.h"

namespace kelvor {

struct Sim;

// Positions of the train text, counted from 1.
namespace train_text {
inline constexpr int kNumber = 1;           // 1-5, right-aligned
inline constexpr int kKeptTopSpeed = 6;     // the own top speed while running reversed
inline constexpr int kTime = 7;             // 7-10, HHMM or "9999"
inline constexpr int kDirectionCheck = 11;  // "!" = direction check cancelled
inline constexpr int kKind = 12;            // 12-15, 15 the halt mark
inline constexpr int kHaltMark = 15;        // "z" = calls at halts
inline constexpr int kEntry = 16;
inline constexpr int kEnd = 17;
inline constexpr int kTopSpeed = 20;   // 20-21
inline constexpr int kBanking = 22;    // banking mark
inline constexpr int kDirection = 23;  // "L", "S", "A"
inline constexpr int kNoHalts = 24;    // "1" = no halts counted
inline constexpr int kLength = 25;     // 25-26
inline constexpr int kState = 28;
inline constexpr int kState2 = 29;
inline constexpr int kContinuation = 39;  // 39-43
inline constexpr int kItinerary = 44;     // cells of three characters

// What the stops at stations read besides.
inline constexpr int kCheckStation = 18;   // where the length is checked
inline constexpr int kNeedsPlatform = 30;  // "T" = a passenger train
inline constexpr int kLocoSource = 31;     // 31-35, the train whose locomotive it takes
inline constexpr int kTurn = 37;           // the direction after a change of direction
inline constexpr int kCrewMark = 38;       // "o" = the crew changes at the end station
}  // namespace train_text

// The character at a position of a text; a text too short for it reads as blank.
char TextAt(std::string_view text, int position);
// Positions from..to of a text, blanks where it is too short.
std::string TextPart(std::string_view text, int from, int to);
// Writes the character at a position (from 1); a text too short for it is filled with blanks.
void PutTextAt(std::string& text, int position, char c);
// Writes the part from the position on, character by character as PutTextAt does.
void PutTextPart(std::string& text, int position, std::string_view part);
// A number as a two-character field of a train text: two digits, a letter in the tens place
// from 100 on ("A5" = 105); values outside 0..359 are held to that range.
std::string TwoCharacterField(int value);
// The two-character field at the position read back as a number.
int TwoCharacterNumberAt(std::string_view text, int position);

// The record of a train, nullptr for 0 or an index outside the table.
TrainRecord* FindTrain(Sim& sim, int train);
const TrainRecord* FindTrain(const Sim& sim, int train);
bool SlotFree(const TrainRecord& r);

// The table sized to the track model's slot count, every slot free (at the load of the
// topology, and empty when it is freed).
void PrepareTrainTable(Sim& sim);
// The fields the diagram shows: the train text (empty for no train), the number prefix,
// the flags.
std::string TrainTextOf(const Sim& sim, int train);
int TrainNumberPrefixOf(const Sim& sim, int train);
std::uint32_t TrainFlagsOf(const Sim& sim, int train);
// The train's speed percentage (100 for a free or unknown slot).
int TrainSpeedPercent(const Sim& sim, int train);

// Every field of the slot back to its value when no train holds it.
void ClearTrainSlot(Sim& sim, int train);

// Positions 25-26 and 20-21 read as numbers ("A5" = 105); 0 for no train.
int TrainLength(const Sim& sim, int train);
int TrainTopSpeed(const Sim& sim, int train);

// The position (from 1) of the first cell of `cells` that starts with the letter, 0 when
// none.
int FindItineraryStation(char letter, std::string_view cells);

// The categories 1..8 of the train kinds: the points a train brings, what a penalty and
// a delay of it weigh.
struct TrainCategory {
    int bonus;
    int penaltyWeight;
    int delayWeight;
};
inline constexpr std::array<TrainCategory, 8> kTrainCategories = {{
    {20, 3, 3},  // SC EN EC IC
    {18, 3, 2},  // Ex R Sp
    {15, 2, 1},  // Os Sv
    {15, 1, 0},  // Nex
    {12, 1, 0},  // Rn
    {10, 1, 0},  // Vn
    {8, 1, 0},   // Pn Mn Pv
    {5, 0, 0},   // Lv and every unknown kind
}};
// The category's entry; an index outside 1..8 counts as 8.
const TrainCategory& CategoryEntry(int category);

// The running category 1..6 of the running-time tables.
int RunningCategoryOf(std::string_view kind, std::string_view number, char banking);

// The speed in m/s at which the train runs through the block; at least 1.
int TrainSpeedOnBlock(const Sim& sim, int train, int block);
// speed x speed percentage / 100, at least 1.
int ScaledSpeed(const Sim& sim, int speed, int train);
// A running time that keeps a train that is not late from running faster than its
// timetable.
int MinimumBlockRunTime(const Sim& sim, int block, int run);

// Every train of the table for the dump: its slot, its record by the named fields, and the
// train text read: number, kind, category, direction, top speed, length, state letters and
// the itinerary cells decoded.
void TrainsToJson(const Sim& sim, nlohmann::json& out);

}  // namespace kelvor
