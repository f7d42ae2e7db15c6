// The command stack of every station: up to five dispatcher commands (routes, crossing
// commands, local-post consents) that the interlocking sets from the head when it can,
// kept in the Station record itself so that a saved situation holds them.
//
// Where the stack lives in the Station record:
//   stackSlots    5 entries x 4 route section slots, each a length byte + 170 characters
//   stackTexts    5 display texts, each a length byte + 30 characters (13 blanks when empty)
//   stackKinds    5 kind bytes: low bits 1..5, kCommandStarted, kCommandHeld
//   stackMode     the mode character 'Z', 'P' or 'K'
//   stackCount    the number of filled entries
//   stackState    the stack state byte of the route setting
#pragma once

#include <array>
#include <string>
#include <string_view>

#include <nlohmann/json_fwd.hpp>

#include "layout/track_records.h"

namespace kelvor {

struct Sim;

inline constexpr int kStackEntries = 5;
inline constexpr int kStackSlots = 4;
inline constexpr std::size_t kStackSlotText = 170;
inline constexpr std::size_t kStackDisplayText = 30;

// Kinds of an entry (the low bits of its kind byte).
inline constexpr int kCommandCrossing = 4;
inline constexpr int kCommandLocalPost = 5;

struct StackEntry {
    std::array<std::string, kStackSlots> slots;
    std::string text = std::string(13, ' ');
    int kind = 0;
};

// Reading and writing the stack of a station record; entries and slots are numbered
// from 1 and checked.
int StackCount(const Station& station);
char StackMode(const Station& station);
void SetStackMode(Station& station, char mode);
// The kind byte of an entry (0 empty), without reading its texts.
int StackEntryKind(const Station& station, int entry);
StackEntry ReadStackEntry(const Station& station, int entry);
void WriteStackEntry(Station& station, int entry, const StackEntry& value);

// A station is under the dispatcher's control when its x limit is not negative.
bool UnderControl(const Station& station);

// Adds a command to the stack of station `letter` (or, with the partner flag, of its
// partner when the selection started right of the station's x limit).
void PushRouteCommand(Sim& sim, char letter, const std::array<std::string, kStackSlots>& slots,
                      std::string_view text, bool partnerFlag, int kind);
// Removes entry 1..5 and closes the gap.
void RemoveCommand(Sim& sim, char letter, int entry);
// Moves every entry one place down (the fifth is lost) and empties entry 1.
void InsertAtHead(Sim& sim, char letter);
// The mode label's click: 'Z' -> 'P' -> 'Z', with Alt to 'K' (only with two route
// commands on the stack); 'K' -> 'Z'.
void ToggleStackMode(Sim& sim, char letter, bool alt);

// The label field of a station on the diagram: the mode box left of the label, the label
// and the stack field right of it.
struct StationLabel {
    char letter = 0;  // 0: no station's field
    int x = 0;
    int y = 0;
};
// The station whose label field lies under the point (the first in letter order).
StationLabel StationLabelAt(const Sim& sim, int x, int y);
// Whether the point lies in the mode box of the label field found there.
bool InModeBox(const StationLabel& label, int x, int y);

// The stack field beside the station label, drawn from the record.
void RedrawStackField(Sim& sim, char letter);

// The command list of a station, where commands are marked and deleted.
void ShowCommandList(Sim& sim, char letter, bool shown);
void DrawCommandListRows(Sim& sim, char letter);
void CommandListClick(Sim& sim, int x, int y);
void DeleteMarkedCommands(Sim& sim, char letter);

// Every station's stack for the dump: mode, count and the filled entries.
void StacksToJson(const Sim& sim, nlohmann::json& out);

}  // namespace kelvor
