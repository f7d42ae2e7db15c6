// The occupancy text of a station track or a siding: what stands there, from the left end
// of the track to the right end. One reader and one writer for every part of the program
// that looks at the text or changes it.
//
//   "@"                   the place of the train the track records
//   "*=" + 5 characters   a standing locomotive waiting for the train of that number, or
//                         for any train ("?????"), or a free engine ("OPER.")
//   "#=" + 5 digits       a parked train, by its train index
//   "+=" + d m "_" 2 digits  a shunting group: d the end its engine stands at ("L" or
//                         "S"), m its coupling mark ("_" free, "<" / ">" coupled on the
//                         left / right, "1" ready to move, "2" its local-post trip over),
//                         the digits its length in units of 10 m
//
// The second character of a seven-character item is "=", or "<" / ">" while the item is
// announced to leave over a shunting route to the left / right.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "layout/track_records.h"

namespace kelvor {

struct Sim;

enum class OccupancyKind : char {
    Train = '@',
    Locomotive = '*',
    Parked = '#',
    Group = '+',
};

struct OccupancyItem {
    OccupancyKind kind = OccupancyKind::Train;
    char leaveMark = '=';  // '=', or '<' / '>' announced to leave
    std::string body;      // the five characters after the marker (empty for the train)

    bool IsVehicle() const { return kind != OccupancyKind::Train; }
    std::size_t Length() const { return kind == OccupancyKind::Train ? 1 : 7; }
    // A shunting group's fields (blank / 0 for any other item).
    char GroupDirection() const;
    char GroupMark() const;
    int GroupLength() const;
    void SetGroupMark(char mark);
    void SetGroupLength(int length);

    bool operator==(const OccupancyItem&) const = default;
};

// Seven characters of a vehicle item.
inline constexpr std::size_t kOccupancyItemLength = 7;

struct OccupancyText {
    std::vector<OccupancyItem> items;

    std::size_t Length() const;
    bool Empty() const { return items.empty(); }
    // The item index (from 0) of the train mark.
    std::optional<std::size_t> Train() const;
    // The first and the last vehicle item.
    std::optional<std::size_t> LeftmostVehicle() const;
    std::optional<std::size_t> RightmostVehicle() const;
    // The first item of the kind.
    std::optional<std::size_t> First(OccupancyKind kind) const;

    // Each edit keeps the text well formed and within the limit: one that would make it
    // longer than kOccupancyTextLength is refused (false) and changes nothing, and a second
    // train mark is refused too.
    bool Insert(std::size_t at, OccupancyItem item);
    bool Replace(std::size_t at, OccupancyItem item);
    void Remove(std::size_t at);
    bool Append(OccupancyItem item) { return Insert(items.size(), std::move(item)); }
    bool Prepend(OccupancyItem item) { return Insert(0, std::move(item)); }
};

// The text read item by item; nullopt when it is not made of the items above (a part that
// finds such a text leaves it alone).
std::optional<OccupancyText> ParseOccupancy(std::string_view text);
// The text written back: parse and write give the text that was read.
std::string WriteOccupancy(const OccupancyText& text);

// The items of their kinds.
OccupancyItem TrainMark();
OccupancyItem LocomotiveItem(std::string_view number);
OccupancyItem ParkedItem(int train);
OccupancyItem GroupItem(char direction, char mark, int length);
// The train index of a parked item, 0 when its digits name none.
int ParkedTrainOf(const OccupancyItem& item);

// The occupancy text of a station track or a siding by its object code (empty for any
// other code), and the same stored; storing refuses (false) a text past the limit and a
// code that names neither.
std::string OccupancyOf(const Sim& sim, int code);
bool StoreOccupancy(Sim& sim, int code, const OccupancyText& text);

}  // namespace kelvor
