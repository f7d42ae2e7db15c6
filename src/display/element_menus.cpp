/*
 * Runs the element menu, a box of ten items whose state lives in sim.display.menu, with kind 0
 * meaning closed. OpenElementMenu closes an earlier menu, lets ContentOf build title and items
 * from the element's record, stores them and then draws. Items start as the static texts of the
 * kind's table and are replaced or blanked to suit the element's state. Moving the highlight
 * redraws from the stored items, and RefreshTurnoutMenu rebuilds them when a turnout changes.
 * CloseElementMenu blanks the box, returns the pointer and resets the state.
 */
#include "display/element_menus.h"

#include <algorithm>
#include <array>
#include <string>

#include "base/sim.h"
#include "base/text.h"
#include "display/display_state.h"
#include "display/fonts.h"
#include "display/messages.h"
#include "display/surface.h"
#include "display/train_fields.h"
#include "layout/topology_reader.h"
#include "layout/track_model.h"

namespace kelvor {

namespace {

using SG = Signal::Field;
using SH = ShuntSignal::Field;
using TO = Turnout::Field;
using SF = Station::Field;
using LT = LineTrack::Field;
using ST = StationTrack::Field;
using LC = LevelCrossing::Field;
using LP = LocalPost::Field;

// The menu's box, its frame and the line under the title.
constexpr int kBoxLeft = 74;
constexpr int kBoxTop = -1;
constexpr int kBoxRight = 181;
constexpr int kBoxBottom = 77;
// The fill is a lighter grey than the unhighlighted items, so that the item boxes stand out.
constexpr int kMenuFill = 20;
constexpr int kItemColour = 8;
constexpr int kHighlightColour = 6;
constexpr int kTitleRule = 1;
// The items lie in two columns of five; the left column's boxes span x 78..127, the right
// one's 128..177, row k (1..5) y 7 + 11k .. 17 + 11k.
constexpr int kItemsLeft = 78;
constexpr int kColumnWidth = 50;
constexpr int kRowsTop = 7;
constexpr int kRowHeight = 11;
// The title stays inside the frame (x 77..177): at most 16 characters of "spec8".
constexpr std::size_t kTitleLength = 16;

using ItemTable = std::array<std::string_view, 10>;

// The static texts of the nine item tables; blank items are empty.
const std::array<ItemTable, 9>& ItemTables() {
    // The position in a row is the item number less one, so gaps have to be held open with "".
    // Entries left out at the end of a row are empty as well, and StaticMenuItem turns both into
    // blanks.
    static const std::array<ItemTable, 9> tables = {{
        {"  STŮJ "_w, "   RC  "_w, "   DN  "_w, "  AS   "_w},
        {"  POL+ "_w, "  POL- "_w},
        {"   RV  "_w, "  EOV  "_w},
        {"   --  "_w, "", "  VÝL  "_w, "", " NOUZ. "_w},
        {"  VLAK "_w, "  KOL. "_w, "  POB. "_w, "  ČÍS. "_w, "", "VLAK>PD"_w, "PD>VLAK"_w, "",
         "  ODVĚS"_w, " PŘIVĚS"_w},
        {" 100%  "_w, "  80%  "_w, "  60%  "_w, "  40%  "_w, "  20%  "_w, "  STOP "_w, "ROZJEZD"_w},
        {"", "   UZ  "_w, "  ZUZ  "_w},
        {"ZKR.VL."_w, "LV>POS."_w, "", " ODV.PK"_w, " SMĚR<>"_w},
        {"  PST  "_w, "", " VÝZVA "_w},
    }};
    return tables;
}

ElementMenu& Menu(Sim& sim) {
    return sim.display.menu;
}

std::string Blank() {
    return std::string(7, ' ');
}

template <class R, class F>
int Num(const R& record, F field, std::size_t element = 0) {
    return static_cast<int>(record.Get(field, element));
}

std::string StationShortName(const Sim& sim, char letter) {
    const Station* s = sim.track.FindStation(letter);
    return s == nullptr ? std::string() : Trim(s->Text(SF::ShortName));
}

// Drops the leading character of an element's name. The size test matters for an empty name, where
// substr(1) would throw.
std::string WithoutFirst(const std::string& text) {
    return text.size() > 1 ? text.substr(1) : std::string();
}

// What the opening shows besides the box: the title in its face and the replaced items.
struct MenuContent {
    // Stays false on every early return of ContentOf, which keeps the menu from opening for an
    // element that does not exist.
    bool found = false;
    std::string title;
    bool smallTitle = false;  // "spec5", the turnouts
    std::array<std::string, 10> items;
    int highlighted = 1;
    int whiteItem = 0;
};

void TurnoutItems(const Turnout& t, MenuContent& c) {
    // The throw to the position already held is blanked, not removed: the other item keeps its
    // place and number, and the blank one can still be highlighted.
    const int position = Num(t, TO::State) & kTurnoutPositionMask;
    // Only the throw that changes something is offered; a moving turnout offers both.
    if (position == kTurnoutPlus) c.items[0] = Blank();
    if (position == kTurnoutMinus) c.items[1] = Blank();
}

// The running direction as the line track's arrow shows it.
bool ArrowPointsRight(const LineTrack& t) {
    const bool direction = (Num(t, LT::State) & kLineDirection) != 0;
    const bool reversed = (Num(t, LT::Flags) & kLineDataReversed) != 0;
    // Reversed data flips the arrow: a set direction bit points right, but left when the reversed
    // flag is set too.
    return direction != reversed;
}

// The state of a line track for the status line: its closure, or the trains on it.
std::string LineTrackStatus(const Sim& sim, const LineTrack& t, const std::string& title) {
    // A closure takes precedence over the list of trains.
    if ((Num(t, LT::State) & kLineClosed) != 0) {
        const std::int32_t end = static_cast<std::int32_t>(t.Get(LT::ChangeTime));
        // An end time is shown only when one is set and still ahead; otherwise the text says just
        // that the track is closed.
        if (end != kNever && end > sim.run.SimClock) {
            // There are 600 clock units to a minute. At 12:50 with 9000 units left this gives 15
            // minutes, so 770 + 15 = 785 and the text ends in 13:05. The modulo carries an end
            // after midnight into the next day.
            const int minutes = (end - sim.run.SimClock) / 600;
            const int at = (sim.run.Hours * 60 + sim.run.Minutes + minutes) % (24 * 60);
            return title + std::string(": VÝLUKA DO "_w) + ZeroPadNumber(at / 60, 2) + ":" +
                   ZeroPadNumber(at % 60, 2);
        }
        return title + std::string(": VÝLUKA "_w);
    }
    std::string text = title + ":";
    // The cap keeps the loop within ten entries of TrainList whatever the stored count says;
    // entries of 0 are skipped.
    const int count = std::min(Num(t, LT::TrainCount), 10);
    for (int i = 0; i < count; ++i) {
        const int train = Num(t, LT::TrainList, static_cast<std::size_t>(i));
        if (train != 0) text += " " + TrainLabel(sim, train);
    }
    return text;
}

// Collects what the menu will show without touching the stored menu state. A case that finds its
// element breaks out of the switch and reaches the end, where found is set; the others return
// early. The line track case also writes the status line.
MenuContent ContentOf(Sim& sim, MenuKind kind, int code) {
    MenuContent c;
    const int table = MenuItemTable(kind);
    if (table == 0) return c;
    for (int i = 1; i <= 10; ++i)
        c.items[static_cast<std::size_t>(i - 1)] = std::string(StaticMenuItem(table, i));
    // The thousands tell the kind and the rest is the record number: 2017 is shunting signal 17.
    // Stations, trains and local posts take their own offset off the full code instead.
    const int index = code % 1000;
    TrackModel& m = sim.track;
    switch (kind) {
        case MenuKind::Signals:
            // Main and shunting signals share one menu kind, so the thousands of the code decide
            // which record is read.
            if (code / 1000 == 1) {
                const Signal* s = m.signals.Find(index);
                if (s == nullptr) return c;
                const std::string name = s->Text(SG::Name);
                c.title = StationShortName(sim, name.empty() ? ' ' : name[0]) + " " + name;
                // In the items that show a state, "<" stands for a set flag and ">" for a cleared
                // one, here and in the cases below.
                c.items[3] = (Num(*s, SG::Flags) & kSignalAutomatic) != 0 ? "  AS < " : "  AS > ";
            } else if (code / 1000 == 2) {
                const ShuntSignal* s = m.shuntSignals.Find(index);
                if (s == nullptr) return c;
                const std::string name = s->Text(SH::Name);
                c.title = StationShortName(sim, name.empty() ? ' ' : name[0]) + " " + name;
                c.items[3] = Blank();
            } else {
                return c;
            }
            break;
        case MenuKind::Turnouts: {
            const Turnout* t = m.turnouts.Find(index);
            if (t == nullptr) return c;
            // The first character of the turnout's name is replaced by "V".
            c.title = "V" + WithoutFirst(t->Text(TO::Name));
            c.smallTitle = true;
            TurnoutItems(*t, c);
            break;
        }
        case MenuKind::Stations: {
            // The station's letter is its character code above 4000, so 4066 is 'B'.
            const char letter = static_cast<char>(code - 4000);
            const Station* s = m.FindStation(letter);
            if (s == nullptr) return c;
            c.title = StationShortName(sim, letter);
            c.items[1] = (Num(*s, SF::Flags) & kStationStarMark) != 0 ? " EOV < " : " EOV > ";
            // The list item is offered only when the station's list file exists, which is checked
            // anew at each opening.
            c.items[2] = sim.platform.FileExists(sim.File(StationListFile(sim, letter))) ? " SEZNAM"
                                                                                         : Blank();
            break;
        }
        case MenuKind::LineTracks: {
            const LineTrack* t = m.lineTracks.Find(index);
            if (t == nullptr) return c;
            // The padding guarantees three characters, so the indexes 0, 1 and 2 are valid even
            // for an empty field. The outer two are station letters; the middle one, unless blank,
            // is added to the title.
            const std::string name = t->Text(LT::Stations) + "   ";
            c.title = StationShortName(sim, name[0]) + "-" + StationShortName(sim, name[2]);
            if (name[1] != ' ') c.title += " " + std::string(1, name[1]);
            c.items[0] = ArrowPointsRight(*t) ? "   ->  " : "   <-  ";
            const int mode = sim.settings[Setting::LineTrackClosures];
            const bool closed = (Num(*t, LT::State) & kLineClosed) != 0;
            const bool free = Num(*t, LT::TrainCount) == 0;
            // Setting 2 offers the closure item at any time, 1 only while no train is on the line
            // track, and any other value leaves it blank.
            c.items[2] = mode == 2 || (mode == 1 && free)
                             ? std::string(closed ? "  VÝL <"_w : "  VÝL >"_w)
                             : Blank();
            const int data = Num(*t, LT::Flags);
            const bool mark = (Num(*t, LT::SecondState) & kLineEntryMark) != 0;
            // The first test wins: a track with bits from both masks gets the first text, and one
            // with neither gets a blank item.
            c.items[3] = (data & 0x18) != 0   ? "  NULN "
                         : (data & 0x06) != 0 ? (mark ? " ZAKN <" : " ZAKN >")
                                              : Blank();
            // Runs before the title is cut to 16 characters, so the status line gets it in full.
            ShowStatusText(sim, LineTrackStatus(sim, *t, c.title), 1);
            break;
        }
        case MenuKind::StationTracks:
        case MenuKind::StandingTrain: {
            const StationTrack* t = m.stationTracks.Find(index);
            if (t == nullptr) return c;
            const std::string name = t->Text(ST::Name);
            c.title = StationShortName(sim, name.empty() ? ' ' : name[0]) + " " +
                      WithoutFirst(name) + "K";
            if (kind == MenuKind::StationTracks) {
                if ((Num(*t, ST::Flags) & kTrackNoRouteCheck) != 0) c.items[2] = Blank();
                c.items[4] = sim.settings[Setting::StationTrackClosures] == 2
                                 ? std::string("  VÝL >"_w)
                                 : Blank();
            } else {
                // The item appears only if the train's text has an eleventh character and this is
                // not '!'; a shorter text blanks it.
                const std::string text = TrainText(sim, Num(*t, ST::Train));
                const bool checked = text.size() > 10 && text[10] != '!';
                c.items[2] = checked ? " ODKLON" : Blank();
            }
            break;
        }
        case MenuKind::TrainSpeed: {
            const std::string text = TrainText(sim, code - 7000);
            if (text.empty()) return c;
            c.title = TrainLabel(sim, code - 7000);
            // The callback is optional; without it the train counts as running at full speed.
            const int percent = sim.ask.TrainSpeedPercent != nullptr
                                    ? sim.ask.TrainSpeedPercent(sim, code - 7000)
                                    : 100;
            // Items 1 to 6 stand for 100 % down to stop in steps of 20: 60 gives 6 - 3 = 3. Values
            // in between go to the slower step, as 70 / 20 is also 3. The clamp keeps larger or
            // negative values on these six items.
            c.highlighted = std::clamp(6 - percent / 20, 1, 6);
            c.whiteItem = c.highlighted;
            break;
        }
        case MenuKind::Crossings: {
            const LevelCrossing* k = m.levelCrossings.Find(index);
            if (k == nullptr) return c;
            // Crossings are lettered by record number, so 8003 gets "C".
            c.title = std::string(1, static_cast<char>('A' + index - 1)) + " " +
                      WithoutFirst(k->Text(LC::Name));
            break;
        }
        case MenuKind::LocalPosts: {
            const LocalPost* p = m.localPosts.Find(code - 10000);
            if (p == nullptr) return c;
            // The name after its station letter, which itself begins "PSt" in the data.
            std::string name = WithoutFirst(p->Text(LP::Name));
            if (name.starts_with("PSt")) name = Trim(name.substr(3));
            c.title = "PSt " + name;
            const int flags = Num(*p, LP::Flags);
            c.items[0] = (flags & kPostConsent) != 0 ? "  PST <" : "  PST >";
            c.items[2] = std::string((flags & kPostRequest) != 0 ? "VÝZVA <"_w : "VÝZVA >"_w);
            break;
        }
        case MenuKind::Closed:
            return c;
    }
    if (c.title.size() > kTitleLength) c.title.resize(kTitleLength);
    c.found = true;
    return c;
}

// Centres the title on x 129 by moving left half its width, counted as 6 pixels a character in the
// normal face and 5 in the small one. The longest title, 16 characters, starts at 129 - 48 = 81.
void DrawTitle(Sim& sim, const MenuContent& c) {
    const int length = static_cast<int>(c.title.size());
    if (c.smallTitle) {
        TextAt(sim, 129 - 5 * length / 2, 4, 0, false, kFaceSpec5, c.title);
    } else {
        TextAt(sim, 129 - 3 * length, 5, 0, false, kFaceSpec8, c.title);
    }
}

// The element views that go with a menu.
void ShowElementView(Sim& sim, MenuKind kind, int code) {
    if (kind == MenuKind::Signals && code / 1000 == 1 && sim.ask.ShowSignalView != nullptr) {
        sim.ask.ShowSignalView(sim, code % 1000);
    } else if (kind == MenuKind::Signals && code / 1000 == 2 &&
               sim.ask.ShowShuntSignalView != nullptr) {
        sim.ask.ShowShuntSignalView(sim, code % 1000);
    } else if (kind == MenuKind::Crossings && sim.ask.ShowCrossingView != nullptr) {
        sim.ask.ShowCrossingView(sim, code % 1000);
    }
}

}  // namespace

std::string StationListFile(const Sim& sim, char letter) {
    char fileLetter = letter;
    if (const Station* s = sim.track.FindStation(letter)) {
        // The long name "@B" names the station it is a part of.
        const std::string longName = s->Text(SF::LongName);
        const char partner = static_cast<char>(s->Get(SF::Partner));
        if (!longName.empty() && longName[0] == '@') {
            // The partner field wins over the letter in the name. With no partner, a station 'C'
            // named "@B" uses the file of 'B'; a bare "@" leaves the station's own letter.
            if (partner != ' ' && partner != 0) {
                fileLetter = partner;
            } else if (longName.size() > 1) {
                fileLetter = longName[1];
            }
        }
    }
    return "seznam" + sim.area + std::string(1, fileLetter) + ".txt";
}

std::string_view MenuKindName(MenuKind kind) {
    switch (kind) {
        case MenuKind::Closed:
            return "closed";
        case MenuKind::Signals:
            return "signal";
        case MenuKind::Turnouts:
            return "turnout";
        case MenuKind::Stations:
            return "station";
        case MenuKind::LineTracks:
            return "lineTrack";
        case MenuKind::StationTracks:
            return "stationTrack";
        case MenuKind::TrainSpeed:
            return "trainSpeed";
        case MenuKind::Crossings:
            return "crossing";
        case MenuKind::StandingTrain:
            return "standingTrain";
        case MenuKind::LocalPosts:
            return "localPost";
    }
    // Reached only by a value outside the enumeration, which the cast from the stored byte in
    // OpenMenuKind could yield.
    return "closed";
}

// The result is a row of the item tables counted from 1; 0 tells ContentOf that there is no menu
// to build.
int MenuItemTable(MenuKind kind) {
    switch (kind) {
        case MenuKind::Signals:
            return 1;
        case MenuKind::Turnouts:
            return 2;
        case MenuKind::Stations:
            return 3;
        case MenuKind::LineTracks:
            return 4;
        case MenuKind::StationTracks:
            return 5;
        case MenuKind::TrainSpeed:
            return 6;
        case MenuKind::Crossings:
            return 7;
        case MenuKind::StandingTrain:
            return 8;
        case MenuKind::LocalPosts:
            return 9;
        case MenuKind::Closed:
            return 0;
    }
    return 0;
}

// The returned view stays valid because both the tables and the blank string are static. Numbers
// out of range give the blank text as well, so callers can loop over all ten items.
std::string_view StaticMenuItem(int table, int item) {
    static const std::string blank(7, ' ');
    if (table < 1 || table > 9 || item < 1 || item > 10) return blank;
    const std::string_view text =
        ItemTables()[static_cast<std::size_t>(table - 1)][static_cast<std::size_t>(item - 1)];
    return text.empty() ? std::string_view(blank) : text;
}

bool ElementMenuOpen(const Sim& sim) {
    return sim.display.menu.kind != 0;
}

MenuKind OpenMenuKind(const Sim& sim) {
    return static_cast<MenuKind>(sim.display.menu.kind);
}

// The point has to lie inside the item's box, so that MenuItemAt maps it back to the same item.
// Item 7 has k = 2 and e = 50, giving (171, 31), inside x 128..177 and y 29..39.
MenuPoint MenuItemPoint(int item) {
    const int k = item <= 5 ? item : item - 5;
    const int e = item <= 5 ? 0 : kColumnWidth;
    return {121 + e, 20 + kRowHeight * (k - 1)};
}

void OpenElementMenu(Sim& sim, MenuKind kind, int code, int clickX, int clickY) {
    // Closing comes first because it needs the old menu's stored click position, which is
    // overwritten below. It also means that a code without an element leaves no menu open.
    if (ElementMenuOpen(sim)) CloseElementMenu(sim);
    const MenuContent c = ContentOf(sim, kind, code);
    if (!c.found) return;
    ElementMenu& menu = Menu(sim);
    // The state has to be stored before anything is drawn: DrawMenuItems returns at once while
    // kind is 0 or the table differs, and it takes its texts from the stored items.
    menu.kind = static_cast<std::uint8_t>(kind);
    menu.code = code;
    menu.table = static_cast<std::uint8_t>(MenuItemTable(kind));
    menu.highlighted = static_cast<std::uint8_t>(c.highlighted);
    menu.whiteItem = static_cast<std::uint8_t>(c.whiteItem);
    menu.openedAtX = clickX;
    menu.openedAtY = clickY;
    menu.title = c.title;
    menu.items = c.items;

    ClearInfoBox(sim);
    // The pointer goes onto the highlighted item, so that the hover keeps it highlighted
    // and a click at once chooses it (the present speed of a train, item 1 otherwise).
    const MenuPoint p = MenuItemPoint(c.highlighted);
    sim.platform.MovePointer(p.x, p.y);
    Surface& s = sim.surface;
    BoxFilled(s, kBoxLeft, kBoxTop, kBoxRight, kBoxBottom, kMenuFill);
    BoxFrame(s, 76, 2, 178, 75, 0);
    LineAt(s, 78, 15, 176, 15, kTitleRule);
    DrawTitle(sim, c);
    DrawMenuItems(sim, menu.table, menu.highlighted);
    ShowElementView(sim, kind, code);
}

void CloseElementMenu(Sim& sim) {
    ElementMenu& menu = Menu(sim);
    // Without an open menu there is no stored click position, and the pointer must not be moved to
    // (0, 0).
    if (menu.kind == 0) return;
    ClearInfoBox(sim);
    BoxFilled(sim.surface, kBoxLeft, kBoxTop, kBoxRight, kBoxBottom, 0);
    // Uses the stored click position, so it has to come before the reset.
    sim.platform.MovePointer(menu.openedAtX, menu.openedAtY);
    menu = ElementMenu{};
}

void DrawMenuItems(Sim& sim, int table, int highlighted) {
    ElementMenu& menu = Menu(sim);
    // A call for a table other than the open one draws nothing, so a late request cannot paint
    // over a different menu.
    if (menu.kind == 0 || table != menu.table) return;
    Surface& s = sim.surface;
    for (int i = 1; i <= 10; ++i) {
        const int k = i <= 5 ? i : i - 5;
        const int e = i <= 5 ? 0 : kColumnWidth;
        const int top = kRowsTop + kRowHeight * k;
        BoxFilled(s, kItemsLeft + e, top, kItemsLeft + kColumnWidth - 1 + e, top + 10,
                  i == highlighted ? kHighlightColour : kItemColour);
        // An unused whiteItem is 0, which no item matches, since they count from 1.
        const int colour = i == menu.whiteItem ? 15 : 0;
        TextAt(sim, 83 + e, 8 + kRowHeight * k, colour, false, kFaceSpec8,
               menu.items[static_cast<std::size_t>(i - 1)]);
    }
}

// The inverse of the layout in DrawMenuItems, with 0 for a point outside the items. At (130, 42)
// the row is (42 - 7) / 11 = 3, and the right column makes it item 8. Blank items are reported
// like the others.
int MenuItemAt(int x, int y) {
    if (x < kItemsLeft || x >= kItemsLeft + 2 * kColumnWidth) return 0;
    const int top = kRowsTop + kRowHeight;
    if (y < top || y >= top + 5 * kRowHeight) return 0;
    const int row = (y - kRowsTop) / kRowHeight;
    return x < kItemsLeft + kColumnWidth ? row : row + 5;
}

void HighlightMenuItem(Sim& sim, int item) {
    ElementMenu& menu = Menu(sim);
    // The 0 that MenuItemAt gives outside the items leaves the last highlight in place, and an
    // unchanged item costs no redraw.
    if (menu.kind == 0 || item < 1 || item > 10 || item == menu.highlighted) return;
    menu.highlighted = static_cast<std::uint8_t>(item);
    DrawMenuItems(sim, menu.table, item);
}

void RefreshTurnoutMenu(Sim& sim, int turnout) {
    ElementMenu& menu = Menu(sim);
    // Acts only if the open menu belongs to this very turnout, so it may be called for any turnout
    // that changes.
    if (OpenMenuKind(sim) != MenuKind::Turnouts || menu.code != 3000 + turnout) return;
    const Turnout* t = sim.track.turnouts.Find(turnout);
    if (t == nullptr) return;
    MenuContent c;
    // Starting again from the static texts brings back a throw that was blanked earlier; changing
    // the stored items in place could only blank more. Title and highlight stay as they were.
    for (int i = 1; i <= 10; ++i)
        c.items[static_cast<std::size_t>(i - 1)] = std::string(StaticMenuItem(2, i));
    TurnoutItems(*t, c);
    menu.items = c.items;
    DrawMenuItems(sim, menu.table, menu.highlighted);
}

}  // namespace kelvor
