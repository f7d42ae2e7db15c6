/*
 * Paints the info panel into the surface and keeps the train event list of its first tab. A full
 * draw lays the background and frame, then the tab bar, then the content of the selected tab,
 * which can also be repainted alone. The list is held in the display state as one string per
 * column, made of fixed-length items laid end to end, so an item is found by multiplying its
 * position by the item length. Adding and purging redraw the list when its tab is shown; removing
 * a single item leaves the redraw to the caller.
 */
#include "display/info_panel.h"

#include <algorithm>
#include <string>
#include <vector>

#include "base/sim.h"
#include "display/diagram.h"
#include "display/display_state.h"
#include "display/fonts.h"
#include "display/map_tabs.h"
#include "display/notices.h"
#include "display/surface.h"
#include "display/train_fields.h"
#include "layout/track_model.h"

namespace kelvor {

namespace {

using PT = PanelTab::Field;

// The length of each column string must stay a multiple of this, since items are cut out at
// multiples of it.
constexpr std::size_t kItem = kTrainEventLength;

// Where the fields of an item start, from the item's left edge, in "spec8" (six pixels a
// character): the time's four characters, a character's gap, the number's five (a
// five-digit number would run into the time without the gap), the event's seven, the
// star and the station's two characters before the column's separator.
constexpr int kEventNumberAt = 30;
constexpr int kEventTextAt = 60;
// The seven event characters end at 60 + 7 * 6 = 102, which leaves two pixels before the star.
constexpr int kEventStarAt = 104;
// The two characters of place end at 116 + 12 = 128; with the item's margin of 4 that is 132, just
// short of the next separator at 133.
constexpr int kEventPlaceAt = 116;

constexpr std::size_t kColumnLength = kItem * kTrainEventsPerColumn;

// The columns the list uses: as many as the panel shows, never more than it keeps.
std::size_t ColumnCount(const Sim& sim) {
    // The lower bound of 1 matters to AddTrainEvent, which indexes column count - 1.
    return std::clamp<std::size_t>(static_cast<std::size_t>(sim.driver.InfoPanelColumns), 1,
                                   kTrainEventColumns);
}

std::size_t ItemsIn(const std::string& column) {
    return column.size() / kItem;
}

// The position must be below ItemsIn(column): substr throws when the start lies beyond the end of
// the string.
std::string ItemOf(const std::string& column, std::size_t position) {
    return column.substr(position * kItem, kItem);
}

bool TabOneShown(const Sim& sim) {
    return sim.display.selectedTab == kTrainEventsTab;
}

bool IsLetter(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

std::string NumberOf(const std::string& item) {
    return item.substr(4, 5);
}

// The numbers of the trains in the area, as the first five characters of their texts.
std::vector<std::string> TrainNumbersInArea(const Sim& sim) {
    std::vector<std::string> numbers;
    for (int i = 1; i <= static_cast<int>(sim.track.trainSlotCount); ++i) {
        const std::string text = TrainText(sim, i);
        if (text.size() >= 5) numbers.push_back(text.substr(0, 5));
    }
    return numbers;
}

struct EventColours {
    int number = 3;
    int place = 3;
    bool star = false;
    std::string event;
};

// Splits the event part (characters 10 to 20) into its shown text and the colours its markers
// choose. Markers are dropped and the rest closes up, so a marker leaves no gap in the text.
// Without markers the number and the place keep colour 3, the same as the time.
EventColours ColoursOf(const std::string& item) {
    EventColours c;
    bool numberSet = false;
    bool placeSet = false;
    for (const char ch : item.substr(9, 11)) {
        // Where char is signed, 249 would read as -7 and no marker would be recognised without
        // this cast.
        const auto code = static_cast<unsigned char>(ch);
        if (code < 249 || code > 253) {
            c.event += ch;
            continue;
        }
        // The three number markers share one flag, so the first of them decides: 250 followed by
        // 251 gives colour 12, not 14.
        if (code <= 251 && !numberSet) {
            c.number = code == 249 ? 15 : code == 250 ? 12 : 14;
            numberSet = true;
        } else if (code == 252 && !placeSet) {
            c.place = 12;
            placeSet = true;
        } else if (code == 253) {
            c.star = true;
        }
    }
    // The event part ends where the marker and the place begin.
    if (c.event.size() > 7) c.event.resize(7);
    return c;
}

void DrawTabBar(Sim& sim) {
    Surface& s = sim.surface;
    const int p = sim.driver.InfoPanelLeft;
    // The tabs hang below the panel: a closed tab is a trapezoid cut off from the panel by
    // the panel's lower edge, the selected one opens into the panel above it.
    int tabIndex = 0;
    for (const PanelTab& t : sim.track.panelTabs) {
        // Counted before the skip below, so an empty record still uses up its number and the later
        // tabs keep theirs.
        ++tabIndex;
        const int width = static_cast<int>(t.Get(PT::Width));
        const std::string caption = t.Text(PT::Caption);
        if (width <= 0 && caption.empty()) continue;
        // Tab offsets count from 400 at the panel's left edge: with the panel at 600, an offset of
        // 410 puts the tab at 610.
        const int left = p + static_cast<int>(t.Get(PT::XOffset)) - 400;
        const int right = left + width;
        const bool selected = tabIndex == sim.display.selectedTab;
        if (!selected) LineAt(s, left, 65, right, 65, 8);
        LineAt(s, left, 65, left + 3, 79, 8);
        LineAt(s, right, 65, right - 3, 79, 8);
        LineAt(s, left + 3, 79, right - 3, 79, 8);
        const bool unread = tabIndex == kNoticesTab && sim.display.messages.noticesUnread;
        // Being selected outranks being unread, so an open notices tab keeps the ordinary caption
        // colour.
        const int captionColour = selected ? 3 : unread ? kUnreadCaptionColour : 8;
        TextAt(sim, static_cast<int>(t.Get(PT::XOffset)) + p - 395, 68, captionColour, false,
               kFaceSpec8, caption);
    }
}

}  // namespace

void DrawInfoPanel(Sim& sim) {
    Surface& s = sim.surface;
    const int p = sim.driver.InfoPanelLeft;
    const int w = sim.surface.width;
    // The fill must come first, since it reaches down to row 80 and would wipe out the frame and
    // the tabs. The frame then gets only three sides: the lower edge at row 65 is drawn by the
    // closed tabs, each over its own width.
    BoxFilled(s, p, 0, w - 1, 80, 1);
    LineAt(s, p, 65, p, 0, 8);
    LineAt(s, p, 0, w - 1, 0, 8);
    LineAt(s, w - 1, 0, w - 1, 65, 8);
    DrawTabBar(sim);
    DrawSelectedTab(sim);
}

void DrawSelectedTab(Sim& sim) {
    switch (sim.display.selectedTab) {
        case kTrainEventsTab:
            DrawTrainEventList(sim);
            break;
        case kEnteringTrainsTab:
            if (sim.ask.DrawEnteringTrains != nullptr) sim.ask.DrawEnteringTrains(sim);
            break;
        case kMapTab:
            DrawMapTab(sim, 1);
            break;
        case kMapTableTab:
            DrawMapTab(sim, 2);
            break;
        case kNoticesTab:
            DrawTextPage(sim);
            break;
        default:
            // The settings and the help are windows of their own; the panel stays empty.
            break;
    }
}

// Looks at x alone, so the caller must check that y lies on the tab bar. Both bounds are
// exclusive: a tab of width 50 with its left edge at 610 answers to 611 through 659, and a shared
// edge belongs to neither neighbour.
int TabAt(const Sim& sim, int x) {
    const int p = sim.driver.InfoPanelLeft;
    int tabIndex = 0;
    for (const PanelTab& t : sim.track.panelTabs) {
        ++tabIndex;
        const int width = static_cast<int>(t.Get(PT::Width));
        if (width <= 0) continue;
        const int left = p + static_cast<int>(t.Get(PT::XOffset)) - 400;
        if (left < x && x < left + width) return tabIndex;
    }
    return 0;
}

void AddTrainEvent(Sim& sim, std::string_view text) {
    // Cutting and padding to exactly one item length keeps the column strings divisible into items
    // and makes the fixed indexes below valid.
    std::string item(text.substr(0, kItem));
    item.resize(kItem, ' ');
    if (IsLetter(item[4])) return;
    if (item[10] == '0') item[10] = ' ';
    auto& columns = sim.display.trainEvents;
    const std::size_t count = ColumnCount(sim);
    bool replaced = false;
    for (std::size_t c = 0; c < count && !replaced; ++c) {
        for (std::size_t r = 0; r < ItemsIn(columns[c]); ++r) {
            // Time and number together are the key, so a second event of the same train in the
            // same minute overwrites the first and keeps its place in the list.
            if (columns[c].compare(r * kItem, 9, item, 0, 9) == 0) {
                columns[c].replace(r * kItem, kItem, item);
                replaced = true;
                break;
            }
        }
    }
    if (!replaced) {
        if (columns[count - 1].size() >= kColumnLength) {
            // Every column moves up by one item: the oldest is lost.
            std::string all;
            for (std::size_t c = 0; c < count; ++c)
                all += columns[c];
            // The columns are joined, lose their first item and are cut up again. Two full columns
            // hold 2 * 132 = 264 characters; 242 remain, so the second column gets 110 and has
            // room for the new item.
            all.erase(0, kItem);
            for (std::size_t c = 0; c < count; ++c) {
                // The start is held to the string's length because substr throws beyond it; a
                // column with nothing left becomes empty.
                columns[c] = all.substr(std::min(all.size(), c * kColumnLength), kColumnLength);
            }
        }
        for (std::size_t c = 0; c < count; ++c) {
            if (columns[c].size() < kColumnLength) {
                columns[c] += item;
                break;
            }
        }
    }
    if (TabOneShown(sim)) DrawTrainEventList(sim);
}

// Ignores a column or position outside the list. It does not redraw, so a caller that changes the
// shown list must do that itself.
void RemoveTrainEvent(Sim& sim, int column, int position) {
    auto& columns = sim.display.trainEvents;
    const std::size_t count = ColumnCount(sim);
    if (column < 0 || static_cast<std::size_t>(column) >= count || position < 0) return;
    const auto c = static_cast<std::size_t>(column);
    const auto r = static_cast<std::size_t>(position);
    if (r >= ItemsIn(columns[c])) return;
    columns[c].erase(r * kItem, kItem);
    // Five items left means the column was full before, so the gap is closed from the right:
    // columns of 6, 6 and 2 items become 5, 6, 2 after a removal in the first, then 6, 5, 2 and
    // finally 6, 6, 1.
    if (c < 2 && ItemsIn(columns[c]) == kTrainEventsPerColumn - 1) {
        for (std::size_t j = c + 1; j < count; ++j) {
            if (columns[j].empty()) break;
            columns[j - 1] += ItemOf(columns[j], 0);
            columns[j].erase(0, kItem);
        }
    }
}

void PurgeTrainEvents(Sim& sim, std::string_view number) {
    const std::vector<std::string> inArea = TrainNumbersInArea(sim);
    auto& columns = sim.display.trainEvents;
    const std::size_t count = ColumnCount(sim);
    bool removed = false;
    for (std::size_t c = 0; c < count; ++c) {
        for (std::size_t r = 0; r < ItemsIn(columns[c]);) {
            const std::string n = NumberOf(ItemOf(columns[c], r));
            const bool gone = std::find(inArea.begin(), inArea.end(), n) == inArea.end();
            if (gone || (!number.empty() && n == number)) {
                // r stays put here, because the following item has slid into this position,
                // possibly from the next column, and has to be checked too.
                RemoveTrainEvent(sim, static_cast<int>(c), static_cast<int>(r));
                removed = true;
            } else {
                ++r;
            }
        }
    }
    if (removed && TabOneShown(sim)) DrawTrainEventList(sim);
}

// Does not check which tab is selected: callers must, or the list would paint over another tab's
// content.
void DrawTrainEventList(Sim& sim) {
    Surface& s = sim.surface;
    const int p = sim.driver.InfoPanelLeft;
    // Clears only the inside, so the frame and the tab bar survive a redraw of the list alone.
    BoxFilled(s, p + 2, 1, s.width - 3, 63, 1);
    const std::size_t count = ColumnCount(sim);
    for (std::size_t c = 1; c < count; ++c) {
        const int x = p + 133 * static_cast<int>(c);
        LineAt(s, x, 4, x, 61, 8);
    }
    const auto& columns = sim.display.trainEvents;
    for (std::size_t c = 0; c < count; ++c) {
        for (std::size_t r = 0; r < ItemsIn(columns[c]); ++r) {
            const std::string item = ItemOf(columns[c], r);
            const EventColours colours = ColoursOf(item);
            const int x = p + 133 * static_cast<int>(c) + 4;
            // Rows are ten pixels apart, so the sixth starts at y = 53, within the area cleared
            // above.
            const int y = 10 * static_cast<int>(r) + 3;
            TextAt(sim, x, y, 3, false, kFaceSpec8, item.substr(0, 4));
            TextAt(sim, x + kEventNumberAt, y, colours.number, false, kFaceSpec8,
                   item.substr(4, 5));
            TextAt(sim, x + kEventTextAt, y, 8, false, kFaceSpec8, colours.event);
            if (colours.star) TextAt(sim, x + kEventStarAt, y, 15, false, kFaceSpec8, "*");
            TextAt(sim, x + kEventPlaceAt, y, colours.place, false, kFaceSpec8, item.substr(20, 2));
        }
    }
}

}  // namespace kelvor
