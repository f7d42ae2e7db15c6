/*
 * Keeps each station's waiting commands inside its Station record and lets the dispatcher add,
 * reorder and delete them. Small helpers turn entry and slot numbers into byte ranges of the raw
 * areas, and all reading and writing of entry texts goes through them. PushRouteCommand picks the
 * station and the place by the stack mode, then stores the entry, raises the count and redraws the
 * field. The command list works on marks held in the interlocking state, which end in
 * RemoveCommand calls when confirmed. Moving entries does not redraw by itself; the callers here
 * do that afterwards.
 */
#include "interlocking/command_stack.h"

#include <algorithm>
#include <stdexcept>

#include <nlohmann/json.hpp>

#include "base/sim.h"
#include "base/text.h"
#include "display/diagram.h"
#include "display/fonts.h"
#include "display/messages.h"
#include "display/surface.h"
#include "interlocking/interlocking_state.h"
#include "layout/track_model.h"

namespace kelvor {

namespace {

using SF = Station::Field;

// Turns entry 1..5 into index 0..4. Throwing here stops a wrong number before it selects bytes
// outside the entry areas.
std::size_t EntryPosition(int entry) {
    if (entry < 1 || entry > kStackEntries) throw std::out_of_range("stack entry outside 1..5");
    return static_cast<std::size_t>(entry - 1);
}

// A short string inside a raw area: one length byte, then `width` characters.
std::string ReadShort(std::span<const std::uint8_t> area, std::size_t width) {
    // The stored length is capped at the field width, so a damaged length byte of 255 in a slot
    // yields 170 characters instead of running into the next slot.
    const std::size_t n = std::min<std::size_t>(area[0], width);
    return std::string(reinterpret_cast<const char*>(area.data() + 1), n);
}
void WriteShort(std::span<std::uint8_t> area, std::size_t width, std::string_view text) {
    const std::size_t n = std::min(text.size(), width);
    // The whole field is zeroed first, so the tail of a longer earlier text does not linger in the
    // record. Longer input is cut to the width; both widths, 170 and 30, fit the length byte.
    std::fill(area.begin(), area.begin() + static_cast<std::ptrdiff_t>(width + 1), std::uint8_t{0});
    area[0] = static_cast<std::uint8_t>(n);
    std::copy_n(text.begin(), n, area.begin() + 1);
}

std::span<const std::uint8_t> SlotArea(const Station& s, int entry, int slot) {
    // Slots lie entry by entry: entry 2, slot 3 gives k = 1 * 4 + 2 = 6 and starts at byte 6 * 171
    // = 1026. Only the entry is checked here; callers must keep the slot within 1..4.
    const std::size_t k = EntryPosition(entry) * kStackSlots + static_cast<std::size_t>(slot - 1);
    return s.Area(SF::StackSlots).subspan(k * (kStackSlotText + 1), kStackSlotText + 1);
}
std::span<std::uint8_t> SlotArea(Station& s, int entry, int slot) {
    const std::size_t k = EntryPosition(entry) * kStackSlots + static_cast<std::size_t>(slot - 1);
    return s.Area(SF::StackSlots).subspan(k * (kStackSlotText + 1), kStackSlotText + 1);
}
std::span<const std::uint8_t> TextArea(const Station& s, int entry) {
    return s.Area(SF::StackTexts)
        .subspan(EntryPosition(entry) * (kStackDisplayText + 1), kStackDisplayText + 1);
}
std::span<std::uint8_t> TextArea(Station& s, int entry) {
    return s.Area(SF::StackTexts)
        .subspan(EntryPosition(entry) * (kStackDisplayText + 1), kStackDisplayText + 1);
}

Station* StationOf(Sim& sim, char letter) {
    return sim.track.FindStation(letter);
}

// Called after entries have moved, so that routing state reached with the old order does not stay
// with a different head command.
void ClearRoutingFlags(Station& s) {
    s.Set(SF::Flags, s.Get(SF::Flags) & ~kStationStackFlags);
    s.Set(SF::StackState, 0);
}

// The mask drops the started and held bits, so a route command still counts as one while it is
// being set. Crossing and local post commands, 4 and 5, do not.
bool IsRouteCommand(int kind) {
    const int k = kind & kCommandKindMask;
    return k >= 1 && k <= 3;
}

constexpr int kListLeft = 67;
constexpr int kListRight = 238;
constexpr int kListBottom = 82;

}  // namespace

int StackCount(const Station& station) {
    // Capping a stored count above five keeps loops over the filled entries inside the record.
    return std::min<int>(static_cast<int>(station.Get(SF::StackCount)), kStackEntries);
}

char StackMode(const Station& station) {
    return station.Char(SF::StackMode);
}

void SetStackMode(Station& station, char mode) {
    station.SetChar(SF::StackMode, mode);
}

StackEntry ReadStackEntry(const Station& station, int entry) {
    StackEntry e;
    for (int k = 1; k <= kStackSlots; ++k) {
        e.slots[static_cast<std::size_t>(k - 1)] =
            ReadShort(SlotArea(station, entry, k), kStackSlotText);
    }
    e.text = ReadShort(TextArea(station, entry), kStackDisplayText);
    e.kind = StackEntryKind(station, entry);
    return e;
}

int StackEntryKind(const Station& station, int entry) {
    return static_cast<int>(station.Get(SF::StackKinds, EntryPosition(entry)));
}

void WriteStackEntry(Station& station, int entry, const StackEntry& value) {
    for (int k = 1; k <= kStackSlots; ++k) {
        WriteShort(SlotArea(station, entry, k), kStackSlotText,
                   value.slots[static_cast<std::size_t>(k - 1)]);
    }
    WriteShort(TextArea(station, entry), kStackDisplayText, value.text);
    station.Set(SF::StackKinds, value.kind & 0xFF, EntryPosition(entry));
}

bool UnderControl(const Station& station) {
    return station.Get(SF::XLimit) >= 0;
}

void PushRouteCommand(Sim& sim, char letter, const std::array<std::string, kStackSlots>& slots,
                      std::string_view text, bool partnerFlag, int kind) {
    Station* s = StationOf(sim, letter);
    if (!s) return;
    if (partnerFlag) {
        const char partner = s->Char(SF::Partner);
        // The partner takes the command only if it exists and the first click lay right of this
        // station's limit: with a limit of 300, a click at 420 goes to the partner. The letter
        // changes along with the record because the calls below look the station up by letter.
        if (partner != ' ' && StationOf(sim, partner) != nullptr &&
            s->Get(SF::XLimit) < sim.interlocking.selection.firstClickX) {
            letter = partner;
            s = StationOf(sim, letter);
        }
    }

    int entry = 1;
    const char mode = StackMode(*s);
    // Modes 'P' and 'K' put the command at the head, where a full stack silently loses its fifth
    // entry. In the other mode it joins the end, and a full stack refuses it with a message.
    if (mode == 'P' || mode == 'K') {
        InsertAtHead(sim, letter);
    } else {
        if (StackCount(*s) >= kStackEntries) {
            ShowMessage(sim, s->Text(SF::ShortName) +
                                 std::string(":ZÁSOBNÍK POVELÜ ZAPLNĚN,POVEL NEZAŘAZEN."_w));
            return;
        }
        entry = StackCount(*s) + 1;
    }

    StackEntry e;
    e.slots = slots;
    e.text = std::string(text.substr(0, kStackDisplayText));
    e.kind = kind;
    WriteStackEntry(*s, entry, e);
    // InsertAtHead leaves the count alone, so it is raised here for both ways of adding; a full
    // stack stays at five.
    if (StackCount(*s) < kStackEntries) s->Set(SF::StackCount, StackCount(*s) + 1);
    // Mode 'K' serves a single command: a toggle without Alt leads from 'K' back to 'Z', provided
    // the station is under control.
    if (StackMode(*s) == 'K') ToggleStackMode(sim, letter, false);
    RedrawStackField(sim, letter);
}

void RemoveCommand(Sim& sim, char letter, int entry) {
    Station* s = StationOf(sim, letter);
    if (!s || entry < 1 || entry > kStackEntries) return;
    // Copying upwards from the gap reads each entry before it is overwritten: removing 2 moves 3
    // to 2, 4 to 3 and 5 to 4. The fifth place then gets an empty entry, as its old content would
    // otherwise remain twice.
    for (int i = entry; i < kStackEntries; ++i)
        WriteStackEntry(*s, i, ReadStackEntry(*s, i + 1));
    WriteStackEntry(*s, kStackEntries, StackEntry{});
    if (StackCount(*s) > 0) s->Set(SF::StackCount, StackCount(*s) - 1);
    ClearRoutingFlags(*s);
}

void InsertAtHead(Sim& sim, char letter) {
    Station* s = StationOf(sim, letter);
    if (!s) return;
    // Runs from the bottom up, since the other direction would copy entry 1 into every place.
    for (int i = kStackEntries; i > 1; --i)
        WriteStackEntry(*s, i, ReadStackEntry(*s, i - 1));
    WriteStackEntry(*s, 1, StackEntry{});
    ClearRoutingFlags(*s);
}

void ToggleStackMode(Sim& sim, char letter, bool alt) {
    Station* s = StationOf(sim, letter);
    if (!s || !UnderControl(*s)) return;
    // With Alt, nothing happens unless the stack holds exactly two commands and both are routes;
    // this also applies to leaving 'K' with Alt held.
    if (alt && !(StackCount(*s) == 2 && IsRouteCommand(ReadStackEntry(*s, 1).kind) &&
                 IsRouteCommand(ReadStackEntry(*s, 2).kind))) {
        return;
    }
    switch (StackMode(*s)) {
        case 'Z':
            SetStackMode(*s, alt ? 'K' : 'P');
            break;
        case 'P':
            SetStackMode(*s, alt ? 'K' : 'Z');
            break;
        default:
            SetStackMode(*s, 'Z');
            break;
    }
    RedrawStackField(sim, letter);
}

StationLabel StationLabelAt(const Sim& sim, int x, int y) {
    for (std::size_t n = 1; n <= sim.track.stations.Count(); ++n) {
        const Station& s = sim.track.stations[static_cast<std::int64_t>(n)];
        const int sx = static_cast<int>(s.Get(SF::X));
        const int sy = static_cast<int>(s.Get(SF::Y));
        // Stations at (0, 0) have no label on the diagram, and skipping them keeps a click near
        // the corner from hitting one.
        if (sx == 0 && sy == 0) continue;
        // For a label at (100, 40) the field spans x 83 to 166 and y 40 to 52; InModeBox then
        // takes x 83 to 94 and y 41 to 51 of it.
        if (x >= sx - 17 && x <= sx + 66 && y >= sy && y <= sy + 12) {
            return {static_cast<char>('A' + n - 1), sx, sy};
        }
    }
    return {};
}

bool InModeBox(const StationLabel& label, int x, int y) {
    return label.letter != 0 && x >= label.x - 17 && x <= label.x - 6 && y >= label.y + 1 &&
           y <= label.y + 11;
}

void RedrawStackField(Sim& sim, char letter) {
    DrawStackField(sim, letter);
}

void ShowCommandList(Sim& sim, char letter, bool shown) {
    Station* s = StationOf(sim, letter);
    CommandList& list = sim.interlocking.commandList;
    Surface& surface = sim.surface;
    ClearInfoBox(sim);
    if (!shown || !s) {
        BoxFilled(surface, kListLeft, 0, kListRight, kListBottom, 0);
        // The pointer goes back to where the list was opened, and only if one was open. This must
        // precede the reset, which wipes the stored position.
        if (list.station != 0) sim.platform.MovePointer(list.openedAtX, list.openedAtY);
        list = CommandList{};
        return;
    }
    list.station = letter;
    list.openedAtX = sim.mouse.lastClickX;
    list.openedAtY = sim.mouse.lastClickY;
    list.marks = {};
    BoxFilled(surface, kListLeft, 0, kListRight, kListBottom, 8);
    BoxFrame(surface, 69, 4, 236, 78, 0);
    // These two lines in the background colour break the frame, at the top for the station name
    // and at the bottom for the two buttons.
    LineAt(surface, 134, 4, 170, 4, 8);
    LineAt(surface, 122, 78, 182, 78, 8);
    sim.platform.MovePointer(120, 20);
    TextAt(sim, 144, 1, 0, false, kFaceSpec8, s->Text(SF::ShortName));
    TextAt(sim, 129, 73, 0, false, kFaceSpec8, "VŠE"_w);
    TextAt(sim, 159, 73, 0, false, kFaceSpec8, "ANO"_w);
    DrawCommandListRows(sim, letter);
}

void DrawCommandListRows(Sim& sim, char letter) {
    const Station* s = StationOf(sim, letter);
    if (!s) return;
    const CommandList& list = sim.interlocking.commandList;
    for (int i = 1; i <= kStackEntries; ++i) {
        const bool marked = list.marks[static_cast<std::size_t>(i - 1)];
        // Row i fills y from 11 * i + 2 to 11 * i + 12, so the next row starts on the very next
        // pixel. Unfilled rows are drawn too, which wipes what stood there before.
        BoxFilled(sim.surface, 72, 11 * i + 2, 233, 11 * i + 12, marked ? 6 : 8);
        const StackEntry e = ReadStackEntry(*s, i);
        const int kind = e.kind & kCommandKindMask;
        std::string text = kind == 1 ? "VC " : (kind == 2 || kind == 3 ? "PC " : "");
        TextAt(sim, 72, 11 * i + 3, 0, false, kFaceSpec5, text + e.text);
    }
}

void CommandListClick(Sim& sim, int x, int y) {
    CommandList& list = sim.interlocking.commandList;
    const Station* s = StationOf(sim, list.station);
    if (!s || x > 235) return;
    // Rows are 11 pixels high, so y = 27 gives row 2. Rows 6 and 7 together form the button strip,
    // where x decides between marking all and deleting; a click on an unfilled row does nothing.
    const int row = y / 11;
    if (row >= 1 && row <= kStackEntries) {
        if (row <= StackCount(*s)) {
            auto& mark = list.marks[static_cast<std::size_t>(row - 1)];
            mark = !mark;
            DrawCommandListRows(sim, list.station);
        }
    } else if (row == 6 || row == 7) {
        if (x > 126 && x < 145) {
            for (int i = 1; i <= StackCount(*s); ++i)
                list.marks[static_cast<std::size_t>(i - 1)] = true;
            DrawCommandListRows(sim, list.station);
        } else if (x > 156 && x < 175) {
            DeleteMarkedCommands(sim, list.station);
        }
    }
}

void DeleteMarkedCommands(Sim& sim, char letter) {
    const auto marks = sim.interlocking.commandList.marks;
    // Deletes from the bottom up so that the remaining marks still fit their entries: with 2 and 4
    // marked, removing 2 first would move the fourth command to place 3.
    for (int i = kStackEntries; i >= 1; --i) {
        if (marks[static_cast<std::size_t>(i - 1)]) RemoveCommand(sim, letter, i);
    }
    ShowCommandList(sim, letter, false);
    // Mode 'K' was allowed for exactly two route commands, which may no longer hold after a
    // deletion.
    if (Station* s = StationOf(sim, letter); s && StackMode(*s) == 'K') SetStackMode(*s, 'Z');
    RedrawStackField(sim, letter);
}

void StacksToJson(const Sim& sim, nlohmann::json& out) {
    out = nlohmann::json::object();
    for (std::size_t n = 1; n <= sim.track.stations.Count(); ++n) {
        const Station& s = sim.track.stations[static_cast<std::int64_t>(n)];
        const std::string letter(1, static_cast<char>('A' + n - 1));
        nlohmann::json entries = nlohmann::json::array();
        for (int i = 1; i <= StackCount(s); ++i) {
            const StackEntry e = ReadStackEntry(s, i);
            nlohmann::json slots = nlohmann::json::array();
            for (const std::string& slot : e.slots) {
                // The codes as text, then the trailing bytes (start index, speed) as numbers.
                std::size_t digits = 0;
                while (digits < slot.size() && slot[digits] >= '0' && slot[digits] <= '9')
                    ++digits;
                // A tail byte can look like a digit, so the run is cut to whole four-digit codes:
                // "10024003" followed by bytes 50 and 40 counts nine digits, keeps eight and puts
                // 50 and 40 in the tail.
                digits -= digits % 4;
                nlohmann::json tail = nlohmann::json::array();
                for (std::size_t k = digits; k < slot.size(); ++k) {
                    tail.push_back(static_cast<unsigned char>(slot[k]));
                }
                slots.push_back({{"codes", slot.substr(0, digits)}, {"tail", tail}});
            }
            entries.push_back(
                {{"kind", e.kind}, {"text", Utf8FromCp1250(e.text)}, {"slots", slots}});
        }
        out[letter] = {
            {"mode", std::string(1, StackMode(s))}, {"count", StackCount(s)}, {"entries", entries}};
    }
}

}  // namespace kelvor
