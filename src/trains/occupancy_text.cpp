/*
 * Turns the occupancy string of a station track or siding into a list of items, lets callers edit
 * that list, and writes it back. The usual path is OccupancyOf, ParseOccupancy, the edits, then
 * StoreOccupancy. The parsed list is a detached copy, so the record changes only when it is
 * stored. Insert and Replace hold new items to the same body rules as the parser, which keeps an
 * edited list readable the next time.
 */
#include "trains/occupancy_text.h"

#include <algorithm>

#include "base/object_code.h"
#include "base/sim.h"
#include "base/text.h"
#include "layout/track_model.h"

namespace kelvor {

namespace {

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

bool IsLeaveMark(char c) {
    return c == '=' || c == '<' || c == '>';
}

// A group's body: the direction letter, the coupling mark, "_" and two digits.
bool GroupBody(std::string_view b) {
    // Reads characters 0 to 4 without a size check, so it may only be called once BodyFits has
    // made sure there are five.
    const bool direction = b[0] == 'L' || b[0] == 'S';
    const bool mark = b[1] == '_' || b[1] == '<' || b[1] == '>' || b[1] == '1' || b[1] == '2';
    // The length is a two-character number: from 100 on a letter stands in the tens.
    const bool tens = IsDigit(b[3]) || (b[3] >= 'A' && b[3] <= 'Z');
    return direction && mark && b[2] == '_' && tens && IsDigit(b[4]);
}

// The size test must come first, because GroupBody indexes the body directly. A locomotive takes
// any five characters, a parked train only digits. A train mark has no body, so no five characters
// fit it.
bool BodyFits(OccupancyKind kind, std::string_view b) {
    if (b.size() != 5) return false;
    switch (kind) {
        case OccupancyKind::Train:
            return false;
        case OccupancyKind::Locomotive:
            return true;
        case OccupancyKind::Parked:
            return std::all_of(b.begin(), b.end(), IsDigit);
        case OccupancyKind::Group:
            return GroupBody(b);
    }
    return false;
}

// The leave mark of a train item is not looked at, since WriteOccupancy leaves it out as well.
bool WellFormed(const OccupancyItem& item) {
    if (item.kind == OccupancyKind::Train) return item.body.empty();
    return IsLeaveMark(item.leaveMark) && BodyFits(item.kind, item.body);
}

}  // namespace

char OccupancyItem::GroupDirection() const {
    return kind == OccupancyKind::Group && body.size() == 5 ? body[0] : ' ';
}

char OccupancyItem::GroupMark() const {
    return kind == OccupancyKind::Group && body.size() == 5 ? body[1] : ' ';
}

// The tens may be a letter counting on from 9: "C5" gives (2 + 10) * 10 + 5 = 125.
int OccupancyItem::GroupLength() const {
    if (kind != OccupancyKind::Group || body.size() != 5) return 0;
    const int tens = IsDigit(body[3]) ? body[3] - '0' : body[3] - 'A' + 10;
    return tens * 10 + (body[4] - '0');
}

// The mark goes in unchecked, so the caller must pass one that GroupBody accepts; with another the
// stored text would no longer parse.
void OccupancyItem::SetGroupMark(char mark) {
    if (kind == OccupancyKind::Group && body.size() == 5) body[1] = mark;
}

void OccupancyItem::SetGroupLength(int length) {
    if (kind != OccupancyKind::Group || body.size() != 5) return;
    // 359 is the largest length two characters can hold, as tens of 35 give "Z". A length of 125
    // has tens of 12 and is written "C5".
    length = std::clamp(length, 0, 359);
    body[3] = length < 100 ? static_cast<char>('0' + length / 10)
                           : static_cast<char>('A' + length / 10 - 10);
    body[4] = static_cast<char>('0' + length % 10);
}

// Equals the size of the string WriteOccupancy produces: a train mark between two vehicles counts
// 7 + 1 + 7 = 15.
std::size_t OccupancyText::Length() const {
    std::size_t n = 0;
    for (const OccupancyItem& i : items)
        n += i.Length();
    return n;
}

std::optional<std::size_t> OccupancyText::Train() const {
    return First(OccupancyKind::Train);
}

std::optional<std::size_t> OccupancyText::First(OccupancyKind kind) const {
    for (std::size_t i = 0; i < items.size(); ++i) {
        if (items[i].kind == kind) return i;
    }
    return std::nullopt;
}

std::optional<std::size_t> OccupancyText::LeftmostVehicle() const {
    for (std::size_t i = 0; i < items.size(); ++i) {
        if (items[i].IsVehicle()) return i;
    }
    return std::nullopt;
}

std::optional<std::size_t> OccupancyText::RightmostVehicle() const {
    // Runs one above the index because an unsigned counter cannot go below zero to end the loop.
    for (std::size_t i = items.size(); i > 0; --i) {
        if (items[i - 1].IsVehicle()) return i - 1;
    }
    return std::nullopt;
}

bool OccupancyText::Insert(std::size_t at, OccupancyItem item) {
    // An index equal to the item count is valid and appends. All checks come before the change, so
    // a refused insert leaves the list as it was.
    if (at > items.size() || !WellFormed(item)) return false;
    if (Length() + item.Length() > kOccupancyTextLength) return false;
    if (item.kind == OccupancyKind::Train && Train()) return false;
    items.insert(items.begin() + static_cast<std::ptrdiff_t>(at), std::move(item));
    return true;
}

bool OccupancyText::Replace(std::size_t at, OccupancyItem item) {
    if (at >= items.size() || !WellFormed(item)) return false;
    // The old item's length is taken off first, so a vehicle can replace a vehicle in a full text,
    // while putting one in place of the train mark needs six more characters.
    if (Length() - items[at].Length() + item.Length() > kOccupancyTextLength) return false;
    const auto train = Train();
    // A train mark may replace itself, but not an item elsewhere while the train mark still stands
    // in the list.
    if (item.kind == OccupancyKind::Train && train && *train != at) return false;
    items[at] = std::move(item);
    return true;
}

void OccupancyText::Remove(std::size_t at) {
    if (at < items.size()) items.erase(items.begin() + static_cast<std::ptrdiff_t>(at));
}

std::optional<OccupancyText> ParseOccupancy(std::string_view text) {
    // An empty text is valid and gives an empty list, which callers must keep apart from nullopt.
    if (text.size() > kOccupancyTextLength) return std::nullopt;
    OccupancyText out;
    std::size_t p = 0;
    while (p < text.size()) {
        const char c = text[p];
        if (c == '@') {
            if (out.Train()) return std::nullopt;
            out.items.push_back(TrainMark());
            ++p;
            continue;
        }
        if (c != '*' && c != '#' && c != '+') return std::nullopt;
        // The length test comes first and guarantees that the leave mark and all five body
        // characters exist.
        if (p + kOccupancyItemLength > text.size() || !IsLeaveMark(text[p + 1]))
            return std::nullopt;
        OccupancyItem item;
        // The enum values are the marker characters themselves, so the cast is valid after the
        // test above.
        item.kind = static_cast<OccupancyKind>(c);
        item.leaveMark = text[p + 1];
        item.body = std::string(text.substr(p + 2, 5));
        if (!BodyFits(item.kind, item.body)) return std::nullopt;
        out.items.push_back(std::move(item));
        p += kOccupancyItemLength;
    }
    return out;
}

std::string WriteOccupancy(const OccupancyText& text) {
    std::string out;
    for (const OccupancyItem& i : text.items) {
        out += static_cast<char>(i.kind);
        if (i.kind == OccupancyKind::Train) continue;
        out += i.leaveMark;
        out += i.body;
    }
    return out;
}

OccupancyItem TrainMark() {
    return OccupancyItem{};
}

OccupancyItem LocomotiveItem(std::string_view number) {
    std::string body(number.substr(0, std::min<std::size_t>(number.size(), 5)));
    // A shorter number is filled with blanks on the right, as "123" becomes "123  ", because
    // BodyFits wants exactly five characters.
    body.resize(5, ' ');
    return OccupancyItem{OccupancyKind::Locomotive, '=', body};
}

OccupancyItem ParkedItem(int train) {
    return OccupancyItem{OccupancyKind::Parked, '=', ZeroPadNumber(std::clamp(train, 0, 99999), 5)};
}

OccupancyItem GroupItem(char direction, char mark, int length) {
    // The two zeros are needed as placeholders: SetGroupLength does nothing unless the body
    // already has five characters.
    OccupancyItem item{OccupancyKind::Group, '=', std::string{direction, mark, '_', '0', '0'}};
    item.SetGroupLength(length);
    return item;
}

int ParkedTrainOf(const OccupancyItem& item) {
    // Checking for five digits first keeps std::stoi from throwing on a malformed body.
    if (item.kind != OccupancyKind::Parked || !BodyFits(item.kind, item.body)) return 0;
    return std::stoi(item.body);
}

// A code whose index finds no record also gives an empty string, which then parses just like an
// empty track.
std::string OccupancyOf(const Sim& sim, int code) {
    if (KindOf(code) == CodeKind::kStationTrack) {
        if (const StationTrack* t = sim.track.stationTracks.Find(IndexOf(code)))
            return t->Text(StationTrack::Field::Marks);
    } else if (KindOf(code) == CodeKind::kSiding) {
        if (const Siding* s = sim.track.sidings.Find(IndexOf(code)))
            return s->Text(Siding::Field::Contents);
    }
    return {};
}

bool StoreOccupancy(Sim& sim, int code, const OccupancyText& text) {
    const std::string written = WriteOccupancy(text);
    if (written.size() > kOccupancyTextLength) return false;
    if (KindOf(code) == CodeKind::kStationTrack) {
        StationTrack* t = sim.track.stationTracks.Find(IndexOf(code));
        if (t == nullptr) return false;
        t->SetText(StationTrack::Field::Marks, written);
        return true;
    }
    if (KindOf(code) == CodeKind::kSiding) {
        Siding* s = sim.track.sidings.Find(IndexOf(code));
        if (s == nullptr) return false;
        s->SetText(Siding::Field::Contents, written);
        return true;
    }
    return false;
}

}  // namespace kelvor
