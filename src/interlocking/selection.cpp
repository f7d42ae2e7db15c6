/*
 * Turns mouse clicks on the track diagram into a route command. RouteClick is the entry point and
 * keeps its state in sim.interlocking.selection: an empty text means no selection is under way, so
 * the click may start one, and otherwise it continues, ends or drops the current one. Each further
 * signal has the section before it searched at once, and a click on an end element searches the
 * last section, pushes the command and resets the state. Drawing reads the same state, so
 * highlights are erased and the text line is drawn before the reset. The tick steps at the end
 * clear the old text line and show what lies under a resting pointer.
 */
#include "interlocking/selection.h"

#include <algorithm>
#include <cstdlib>

#include <nlohmann/json.hpp>

#include "base/sim.h"
#include "base/text.h"
#include "display/diagram.h"
#include "display/display_state.h"
#include "display/element_menus.h"
#include "display/fonts.h"
#include "display/messages.h"
#include "display/surface.h"
#include "interlocking/command_stack.h"
#include "interlocking/interlocking_state.h"
#include "interlocking/level_crossings.h"
#include "interlocking/route_search.h"
#include "interlocking/signal_view.h"
#include "layout/topology_reader.h"
#include "layout/track_model.h"

namespace kelvor {

namespace {

// Limit in bytes. The text is CP1250 with one byte per character, so cutting at 60 cannot split a
// letter.
constexpr std::size_t kMaxSelectionText = 60;
// "V.CESTA " or "P.CESTA ", the station's short name and a blank.
constexpr std::size_t kSelectionHead = 12;

RouteSelection& Selection(Sim& sim) {
    return sim.interlocking.selection;
}

// Text beyond the limit is dropped silently. Only the wording suffers, because the route itself is
// held in elements, viaPoints and sections.
void AppendText(RouteSelection& sel, std::string_view text) {
    sel.text += text;
    if (sel.text.size() > kMaxSelectionText) sel.text.resize(kMaxSelectionText);
}

// The stored selection text keeps its tildes; they are removed only in the copies that are drawn
// or handed to the command stack.
std::string WithoutTilde(std::string_view text) {
    std::string out;
    for (const char c : text) {
        if (c != '~') out += c;
    }
    return out;
}

// "A3" gives "3". The min keeps substr within range for an empty name, where a start of 1 would
// throw std::out_of_range.
std::string WithoutStationLetter(std::string_view name) {
    return std::string(name.substr(std::min<std::size_t>(1, name.size())));
}

// A missing record reads as no flags set, so callers need no null check but see direction 0.
int SignalRecordFlags(const Sim& sim, int index) {
    const Signal* s = sim.track.signals.Find(index);
    return s ? static_cast<int>(s->Get(Signal::Field::Flags)) : 0;
}
int ShuntRecordFlags(const Sim& sim, int index) {
    const ShuntSignal* s = sim.track.shuntSignals.Find(index);
    return s ? static_cast<int>(s->Get(ShuntSignal::Field::Flags)) : 0;
}

// The object code of a selection code: 1000 + i and 2000 + i name Signal i, 3000 + i
// ShuntSignal i.
int ObjectCodeOf(int selectionCode) {
    // A main signal is one object whether it was picked for a train or a shunting route: 1007 and
    // 2007 both give 1007, while shunting signal 3007 gives 2007. Selection codes and object codes
    // overlap in range, so one must not be passed where the other is expected.
    return selectionCode >= 3000 ? 2000 + selectionCode % 1000 : 1000 + selectionCode % 1000;
}

// Takes a selection code, not an object code; the result is empty when the record does not exist.
std::string NameOf(const Sim& sim, int selectionCode) {
    const int i = selectionCode % 1000;
    if (selectionCode >= 3000) {
        const ShuntSignal* s = sim.track.shuntSignals.Find(i);
        return s ? s->Text(ShuntSignal::Field::Name) : std::string();
    }
    const Signal* s = sim.track.signals.Find(i);
    return s ? s->Text(Signal::Field::Name) : std::string();
}

// Direction is 0 or 1, straight from the kSignalDirection bit. The same bit is tested in main and
// shunting signal records.
int DirectionOf(const Sim& sim, int selectionCode) {
    const int i = selectionCode % 1000;
    const int flags = selectionCode >= 3000 ? ShuntRecordFlags(sim, i) : SignalRecordFlags(sim, i);
    return (flags & kSignalDirection) != 0 ? 1 : 0;
}

// The first letter of a signal's name is its station. '\0' stands for an unnamed or missing
// signal.
char StationOf(const Sim& sim, int selectionCode) {
    const std::string name = NameOf(sim, selectionCode);
    return name.empty() ? '\0' : name[0];
}

// The step is the 1-based place of the next signal, so step - 1 signals are taken: step 3 means
// elements[0] and elements[1] are valid. The clamp keeps the result usable as an index bound for
// the four places.
int SelectedCount(const RouteSelection& sel) {
    return std::clamp(sel.step - 1, 0, 4);
}

// Depends on step and elements, so it has to run before CancelSelection wipes them; afterwards the
// frames would stay on the screen.
void UnhighlightAll(Sim& sim) {
    const RouteSelection& sel = Selection(sim);
    for (int i = SelectedCount(sel); i >= 1; --i) {
        HighlightSignal(sim, sel.elements[static_cast<std::size_t>(i - 1)], false);
    }
}

bool AnyViaPoint(const RouteSelection& sel) {
    return std::any_of(sel.viaPoints.begin(), sel.viaPoints.end(), [](auto v) { return v != 0; });
}

// The selection ends without a route: drawing back, state forgotten.
void DropSelection(Sim& sim, bool hideRoutePoints) {
    // The highlights are erased first because CancelSelection forgets which signals were framed.
    UnhighlightAll(sim);
    if (hideRoutePoints) HideAllRoutePoints(sim);
    CancelSelection(sim);
    ShowSelectionLine(sim, false);
}

void WrongChoice(Sim& sim) {
    ShowMessage(sim, "CHYBNÁ VOLBA"_w);
    // The via points are examined while the argument is evaluated, before DropSelection resets
    // them.
    DropSelection(sim, AnyViaPoint(Selection(sim)));
}

// The clickable span of a track section in x, or false when it has none.
bool ClickableSpan(const TrackSection& t, int& x1, int& x2) {
    // The section's text starts with a shape letter or '0' and a two-digit number; anything
    // shorter than three characters cannot be clicked. For 'R' the number is the width: "R40" at x
    // 100 spans 100 to 140.
    const std::string code = t.Text(TrackSection::Field::Text);
    if (code.size() < 3) return false;
    const int x = static_cast<int>(t.Get(TrackSection::Field::X));
    const int number = static_cast<int>(TextToNumber(std::string_view(code).substr(1, 2)));
    if (code[0] == 'R') {
        x1 = x;
        x2 = x + number;
        return true;
    }
    if (code[0] != '0') return false;
    // For these shapes X2 and Y2 are used as the widths to the left and right of x, not as
    // coordinates. With x 100, X2 10 and Y2 12, shape 5 spans 86 to 112.
    const int left = static_cast<int>(t.Get(TrackSection::Field::X2));
    const int right = static_cast<int>(t.Get(TrackSection::Field::Y2));
    switch (number) {
        case 1:
        case 3:
            x1 = x - left, x2 = x + right + 4;
            return true;
        case 5:
        case 7:
            x1 = x - left - 4, x2 = x + right;
            return true;
        case 17:
        case 21:
            x1 = x - left, x2 = x + right + 6;
            return true;
        case 18:
        case 22:
            x1 = x - left, x2 = x + 4;
            return true;
        case 19:
        case 23:
            x1 = x + 2, x2 = x + right + 4;
            return true;
        default:
            return false;
    }
}

// Empty for a code of another kind or a missing line track; the callers still append their blank.
std::string LineTrackName(const Sim& sim, int lineTrackCode) {
    if (KindOf(lineTrackCode) != CodeKind::kLineTrack) return {};
    const LineTrack* t = sim.track.lineTracks.Find(IndexOf(lineTrackCode));
    return t ? t->Text(LineTrack::Field::Stations) : std::string();
}

std::string StationShortName(const Sim& sim, char letter) {
    const Station* s = sim.track.FindStation(letter);
    return s ? s->Text(Station::Field::ShortName) : std::string();
}

// The reach of a line block's click box either side of its x.
int BlockReach(const Sim& sim, const LineBlock& b) {
    // A long block has a fixed reach of 15. Otherwise it is two thirds of the length in x of the
    // next diagram piece, but at least 6 so that short pieces stay clickable: 30 gives 20, while 6
    // would give 4 and is raised to 6. A block without a next piece also gets 6.
    if ((b.Get(LineBlock::Field::Flags) & kBlockLong) != 0) return 15;
    const DiagramLine* line = sim.track.diagramLines.Find(b.Get(LineBlock::Field::NextPiece));
    if (!line) return 6;
    const auto length =
        std::abs(line->Get(DiagramLine::Field::X1) - line->Get(DiagramLine::Field::X2));
    return std::max<int>(6, static_cast<int>(length * 2 / 3));
}

// The code is an object code, 3000 + i for a line block and 4000 + i for a track section; 0 means
// that no end was hit. In elements, by contrast, 3000 + i is a shunting signal.
struct EndClick {
    int code = 0;
    std::string names;  // what the selection text gets
};

// The end element under a click during a selection.
EndClick EndElementOfClick(const Sim& sim, int x, int y) {
    const RouteSelection& sel = sim.interlocking.selection;
    const TrackModel& m = sim.track;
    const bool train = sel.routeKind == kTrainRoute;
    // Sections are tested before line blocks, so a section wins where the two click areas overlap.
    // The first hit in index order decides.
    for (std::size_t n = 1; n <= m.trackSections.Count(); ++n) {
        const auto i = static_cast<int>(n);
        const TrackSection& t = m.trackSections[i];
        int x1 = 0;
        int x2 = 0;
        if (std::abs(y - static_cast<int>(t.Get(TrackSection::Field::Y))) >= 5) continue;
        if (!ClickableSpan(t, x1, x2) || x < x1 || x > x2) continue;
        const std::string code = t.Text(TrackSection::Field::Text);
        if (train && TextToNumber(std::string_view(code).substr(1, 2)) < 150) {
            const bool swapped = (t.Get(TrackSection::Field::Flags) & kSectionSwapLinks) != 0;
            const int first = t.Link(swapped ? 3 : 1);
            const int third = t.Link(3);
            int block = 0;
            // A train route clicked on a section that borders a line block in the route's
            // direction ends at that block, so it leads out onto the line instead of stopping on
            // the section.
            if (KindOf(first) == CodeKind::kLineBlock && sel.direction == 1) {
                block = first;
            } else if (KindOf(third) == CodeKind::kLineBlock && sel.direction == 0) {
                block = third;
            }
            if (block != 0) return {block, LineTrackName(sim, LinkOf(m, block, 1)) + " "};
        }
        // Section 12 named "A3" gives code 4012 and the text "3K ".
        return {4000 + i, WithoutStationLetter(t.Text(TrackSection::Field::Name)) + "K "};
    }
    // A shunting route can end on a track section but not on a line block.
    if (!train) return {};
    for (std::size_t n = 1; n <= m.lineBlocks.Count(); ++n) {
        const LineBlock& b = m.lineBlocks[static_cast<std::int64_t>(n)];
        const int bx = static_cast<int>(b.Get(LineBlock::Field::X));
        const int reach = BlockReach(sim, b);
        if (std::abs(y - static_cast<int>(b.Get(LineBlock::Field::Y))) >= 5) continue;
        if (x < bx - reach || x > bx + reach) continue;
        const int lineTrack = b.Link(1);
        const LineTrack* t = m.lineTracks.Find(IndexOf(lineTrack));
        if (KindOf(lineTrack) != CodeKind::kLineTrack || !t) return {};
        // Whichever block of the line track is clicked, the end becomes the line track's first
        // block for direction 0 and its last block for direction 1.
        const auto first = sel.direction == 0 ? t->Get(LineTrack::Field::FirstBlock)
                                              : t->Get(LineTrack::Field::LastBlock);
        // The search stops at the block that was hit: if its line track names no existing end
        // block, the click counts as no end.
        if (!m.lineBlocks.Has(first)) return {};
        return {3000 + static_cast<int>(first),
                StationShortName(sim, sel.station) + " " + LineTrackName(sim, lineTrack) + " "};
    }
    return {};
}

// The route is searched from the selection to the end element and, when found, pushed.
void FinishSelection(Sim& sim, int endCode, int clickX, std::size_t endNameAt) {
    // This is a reference to the live state, so everything needed from it has to be used before
    // CancelSelection empties it.
    RouteSelection& sel = Selection(sim);
    UnhighlightAll(sim);
    const int count = SelectedCount(sel);
    const int first = sel.elements[0];
    bool found = false;
    // Only a train route with a single chosen signal is tried with intermediate signals. Once the
    // dispatcher has clicked further signals, the cut into sections is already fixed.
    if (first / 1000 == 1 && count == 1) {
        // The sections are saved because the first search may change them before it fails, and the
        // plain search below must start from the state before it.
        const auto before = sel.sections;
        found = SearchWithIntermediateSignals(sim, first, endCode, clickX, endNameAt);
        if (!found) sel.sections = before;
    }
    if (!found && count >= 1) {
        // Earlier sections were searched when their end signals were clicked, so only the one from
        // the last signal to the end remains. With three signals chosen this is section 3, from
        // elements[2] with viaPoints[2].
        const auto k = static_cast<std::size_t>(count - 1);
        found = SearchRouteSection(sim, sel.elements[k], endCode, count, sel.viaPoints[k]);
    }
    const bool viaShown = AnyViaPoint(sel);
    if (!found) {
        ShowMessage(sim, "CHYBNÁ VOLBA"_w);
        if (viaShown) HideAllRoutePoints(sim);
        CancelSelection(sim);
        ShowSelectionLine(sim, false);
        return;
    }
    // Each used section gets one more character, holding its speed. The speed is worked out from
    // the section before the character is added; shunting routes get a fixed 40, and empty
    // sections stay empty.
    for (std::string& slot : sel.sections) {
        if (slot.empty()) continue;
        const int kmh = sel.routeKind == kTrainRoute ? RouteSpeedOf(sim.track, slot) : 40;
        slot += static_cast<char>(SpeedCharValue(kmh));
    }
    // The finished selection stays in the line until the next one.
    ShowSelectionLine(sim, true);
    // The command's display text leaves out the head, since station and route kind are passed
    // separately: "V.CESTA ABC S1 3K " becomes "S1 3K ". The min keeps substr from throwing on a
    // text shorter than the head.
    const std::string display =
        WithoutTilde(std::string_view(sel.text).substr(std::min(kSelectionHead, sel.text.size())));
    // Has to precede CancelSelection, which would otherwise clear the station, sections and route
    // kind passed here.
    PushRouteCommand(sim, sel.station, sel.sections, display, true, sel.routeKind);
    if (viaShown) HideAllRoutePoints(sim);
    CancelSelection(sim);
}

// A signal hit during a selection: a usable signal of the same station and direction.
int SignalHitDuringSelection(const Sim& sim, int type, int x, int y) {
    const RouteSelection& sel = sim.interlocking.selection;
    // A left click takes main signals only, as 1000 + i. A middle click takes a main signal as
    // 2000 + i or a shunting signal as 3000 + i, but neither when both lie under the pointer,
    // because the choice would be ambiguous.
    int code = 0;
    const int signal = SignalAt(sim, x, y);
    if (type == kClickLeft) {
        if (signal != 0) code = 1000 + signal;
    } else {
        const int shunt = ShuntSignalAt(sim, x, y);
        if (signal != 0 && shunt == 0) code = 2000 + signal;
        if (shunt != 0 && signal == 0) code = 3000 + shunt;
    }
    if (code == 0) return 0;
    // A signal of the other direction or of another station counts as no hit, so RouteClick goes
    // on to test the point for a route point or an end element.
    if (DirectionOf(sim, code) != sel.direction || StationOf(sim, code) != sel.station) return 0;
    return code;
}

// The first route point under the click that the selection's route kind may pass: a
// train route only type 'S', a shunting route any. An unusable point lying nearer in index
// order does not hide a usable one.
int UsableRoutePointAt(const Sim& sim, int x, int y) {
    const bool train = sim.interlocking.selection.routeKind == kTrainRoute;
    for (std::size_t n = 1; n <= sim.track.routePoints.Count(); ++n) {
        const RoutePoint& p = sim.track.routePoints[static_cast<std::int64_t>(n)];
        if (std::abs(x - static_cast<int>(p.Get(RoutePoint::Field::X))) > 5 ||
            std::abs(y - static_cast<int>(p.Get(RoutePoint::Field::Y))) > 5) {
            continue;
        }
        if (!train || p.Char(RoutePoint::Field::Type) == 'S') return static_cast<int>(n);
    }
    return 0;
}

}  // namespace

int SignalAt(const Sim& sim, int x, int y) {
    for (std::size_t n = 1; n <= sim.track.signals.Count(); ++n) {
        const Signal& s = sim.track.signals[static_cast<std::int64_t>(n)];
        const auto flags = s.Get(Signal::Field::Flags);
        // The symbol extends to the right when exactly one of the direction and mirror flags is
        // set, otherwise to the left. The hit box is shifted 2 pixels that way: a right-hand
        // signal at 100, 50 is hit for x 99 to 105 and y 47 to 55.
        const int side =
            ((flags & kSignalDirection) != 0) != ((flags & kSignalMirror) != 0) ? 1 : -1;
        const int sx = static_cast<int>(s.Get(Signal::Field::X));
        const int sy = static_cast<int>(s.Get(Signal::Field::Y));
        if (sx + 2 * side - 4 < x && x < sx + 2 * side + 4 && sy - 4 < y && y < sy + 6) {
            return static_cast<int>(n);
        }
    }
    return 0;
}

int ShuntSignalAt(const Sim& sim, int x, int y) {
    for (std::size_t n = 1; n <= sim.track.shuntSignals.Count(); ++n) {
        const ShuntSignal& s = sim.track.shuntSignals[static_cast<std::int64_t>(n)];
        const int sx = static_cast<int>(s.Get(ShuntSignal::Field::X));
        const int sy = static_cast<int>(s.Get(ShuntSignal::Field::Y));
        // The strict comparison accepts up to 3 pixels either way, a smaller box than that of a
        // main signal.
        if (std::abs(x - sx) < 4 && std::abs(y - sy) < 4) return static_cast<int>(n);
    }
    return 0;
}

int RoutePointAt(const Sim& sim, int x, int y) {
    for (std::size_t n = 1; n <= sim.track.routePoints.Count(); ++n) {
        const RoutePoint& p = sim.track.routePoints[static_cast<std::int64_t>(n)];
        if (std::abs(x - static_cast<int>(p.Get(RoutePoint::Field::X))) <= 5 &&
            std::abs(y - static_cast<int>(p.Get(RoutePoint::Field::Y))) <= 5) {
            return static_cast<int>(n);
        }
    }
    return 0;
}

int SelectionEndAt(const Sim& sim, int x, int y) {
    const RouteSelection& sel = sim.interlocking.selection;
    // The tests follow the same order as a left click in RouteClick: signal, route point, end
    // element. A change of precedence there has to be made here too, or the answer will differ
    // from what the click does.
    if (sel.text.empty() || SelectedCount(sel) < 1) return 0;
    if (sel.step <= 4 && SignalHitDuringSelection(sim, kClickLeft, x, y) != 0) return 0;
    if (UsableRoutePointAt(sim, x, y) != 0) return 0;
    return EndElementOfClick(sim, x, y).code;
}

void CancelSelection(Sim& sim) {
    RouteSelection& sel = Selection(sim);
    // The clear time outlives the reset because the text of a finished selection stays on the
    // screen after its state is gone, and ExpireSelectionLineStep still has to remove it.
    const std::int32_t clearTime = sel.lineClearTime;
    // Assigned in place, so references to the selection held by callers such as RouteClick stay
    // valid but then see the empty state.
    sel = RouteSelection{};
    sel.lineClearTime = clearTime;
    sim.display.infoPanelElement = 0;
}

// Hiding paints only the box and leaves the text in the state. Showing reads the text and route
// kind, so it must come before CancelSelection.
void ShowSelectionLine(Sim& sim, bool shown) {
    const RouteSelection& sel = Selection(sim);
    if (!shown) {
        BoxFilled(sim.surface, 0, 589, 399, 599, 0);
        return;
    }
    BoxFilled(sim.surface, 0, 589, 399, 599, sel.routeKind == kTrainRoute ? 2 : 8);
    TextAt(sim, 10, 590, 0, false, kFaceSpec8, WithoutTilde(sel.text));
}

void HighlightSignal(Sim& sim, int selectionCode, bool on) {
    Surface& surface = sim.surface;
    // Erasing draws the same shape in colour 0, so it needs the same selection code as the drawing
    // did. Train route signals are framed in colour 2, both kinds of shunting start in 15.
    const int colour = !on ? 0 : (selectionCode < 2000 ? 2 : 15);
    const int i = selectionCode % 1000;
    if (selectionCode >= 3000) {
        const ShuntSignal* s = sim.track.shuntSignals.Find(i);
        if (!s) return;
        const auto flags = s->Get(ShuntSignal::Field::Flags);
        // The factor t mirrors the x offsets, so one set of drawing calls serves symbols facing
        // either way.
        const int t = ((flags & kSignalDirection) != 0) != ((flags & kShuntMirror) != 0) ? 1 : -1;
        const int x = static_cast<int>(s->Get(ShuntSignal::Field::X));
        const int y = static_cast<int>(s->Get(ShuntSignal::Field::Y));
        PixelSet(surface, x + t, y - 2, colour);
        PixelSet(surface, x + t, y + 2, colour);
        PixelSet(surface, x + t, y, colour);
        LineAt(surface, x, y - 2, x, y - 1, colour);
        LineAt(surface, x, y + 1, x, y + 2, colour);
        LineAt(surface, x + 2 * t, y - 1, x + 2 * t, y + 1, colour);
        LineAt(surface, x - t, y - 2, x - t, y + 2, colour);
        return;
    }
    const Signal* s = sim.track.signals.Find(i);
    if (!s) return;
    const auto flags = s->Get(Signal::Field::Flags);
    const int side = ((flags & kSignalDirection) != 0) != ((flags & kSignalMirror) != 0) ? 1 : -1;
    const int x = static_cast<int>(s->Get(Signal::Field::X));
    const int y = static_cast<int>(s->Get(Signal::Field::Y));
    if (side == 1) {
        BoxFrame(surface, x - 1, y - 4, x + 4, y + 4, colour);
    } else {
        BoxFrame(surface, x - 4, y - 4, x + 1, y + 4, colour);
    }
    PixelSet(surface, x + 2 * side, y - 3, colour);
    PixelSet(surface, x + 2 * side, y + 3, colour);
    LineAt(surface, x + side, y - 3, x + side, y - 2, colour);
    LineAt(surface, x + side, y + 2, x + side, y + 3, colour);
    LineAt(surface, x, y - 3, x, y - 1, colour);
    LineAt(surface, x, y + 1, x, y + 3, colour);
}

// The caller must have stored the code in elements[step - 1] already; this function checks it,
// extends the text, draws the frame and moves the step on. After the fourth signal the step is 5
// and further signals are refused.
bool AppendSignal(Sim& sim, int type) {
    RouteSelection& sel = Selection(sim);
    if (type == kClickRight || sel.step < 1 || sel.step > 4) return false;
    const int code = sel.elements[static_cast<std::size_t>(sel.step - 1)];
    if (code == 0) return false;
    // The first signal is exempt because it is the one that sets the selection's direction.
    if (sel.step >= 2 && DirectionOf(sim, code) != sel.direction) return false;
    AppendText(sel, NameOf(sim, code) + " ");
    HighlightSignal(sim, code, true);
    ++sel.step;
    ShowSelectionLine(sim, true);
    return true;
}

bool StartSelection(Sim& sim, int type, int x, int y) {
    RouteSelection& sel = Selection(sim);
    // Recorded before any hit test, so the position is kept for a click that selects nothing as
    // well.
    sel.firstClickX = x;
    // The first click is handled a moment later, as the window system settles.
    sim.platform.Sleep(15);
    if (type == kClickLeft) {
        if (const int signal = SignalAt(sim, x, y); signal != 0) {
            const Station* station = sim.track.FindStation(StationOf(sim, 1000 + signal));
            // A train route can start only at a signal whose station is under control; a signal
            // that fails this leaves the click to other targets.
            if (station && UnderControl(*station)) {
                sel.elements[0] = static_cast<std::uint16_t>(1000 + signal);
                sel.direction = DirectionOf(sim, 1000 + signal);
                ShowSignalView(sim, signal);
                return true;
            }
        }
    } else if (type == kClickMiddle) {
        const int signal = SignalAt(sim, x, y);
        // A main signal that is not usable for shunting does not end the search: a shunting signal
        // at the same point can still be taken below.
        if (signal != 0 && (SignalRecordFlags(sim, signal) & kSignalShuntUsable) != 0) {
            sel.elements[0] = static_cast<std::uint16_t>(2000 + signal);
            sel.direction = DirectionOf(sim, 2000 + signal);
            ShowSignalView(sim, signal);
            return true;
        }
        if (const int shunt = ShuntSignalAt(sim, x, y); shunt != 0) {
            sel.elements[0] = static_cast<std::uint16_t>(3000 + shunt);
            sel.direction = DirectionOf(sim, 3000 + shunt);
            ShowShuntSignalView(sim, shunt);
            return true;
        }
    }
    return false;
}

bool RouteClick(Sim& sim, int type, int x, int y) {
    if (sim.run.StopRun || sim.run.EndProgram) return true;
    RouteSelection& sel = Selection(sim);

    // The text is the mark of a selection under way. It is filled only after a start signal has
    // been accepted, and CancelSelection empties it.
    if (sel.text.empty()) {
        // A locomotive waiting for its destination takes the station whose label is clicked.
        if (type == kClickLeft && sim.ask.LocomotiveDestinationAwaited != nullptr &&
            sim.ask.LocomotiveDestinationAwaited(sim)) {
            if (const StationLabel label = StationLabelAt(sim, x, y); label.letter != 0) {
                sim.ask.FindLocomotiveTrip(sim, label.letter);
                return true;
            }
        }
        // Clears any remains first, so that the start signal goes into elements[0] and the first
        // AppendSignal finds it at the current step.
        CancelSelection(sim);
        const bool selected = StartSelection(sim, type, x, y);
        // The thousands digit of the first code is the route kind: 1007 gives 1, 2007 gives 2,
        // 3004 gives 3, and 0 means nothing was selected.
        sel.routeKind = sel.elements[0] / 1000;
        sel.station = StationOf(sim, sel.elements[0]);
        if (type == kClickRight || !selected) {
            // A first click that selected nothing leaves no selection behind.
            const int clickX = sel.firstClickX;
            CancelSelection(sim);
            sel.firstClickX = clickX;
            return false;
        }
        sel.text = sel.routeKind == kTrainRoute ? "V.CESTA " : "P.CESTA ";
        AppendText(sel, StationShortName(sim, sel.station) + " ");
        AppendSignal(sim, type);
        return true;
    }

    if (type == kClickRight) {
        const int current = SelectedCount(sel);
        DropSelection(sim,
                      current >= 1 && sel.viaPoints[static_cast<std::size_t>(current - 1)] != 0);
        return true;
    }
    // Middle clicks have no meaning in a train route, but they are still consumed so that other
    // screen targets do not react in the middle of a selection.
    if (type == kClickMiddle && sel.routeKind == kTrainRoute) return true;
    if (type != kClickLeft && type != kClickMiddle) return true;

    // Signals are tested before route points and end elements. With four signals taken the step is
    // 5, and only those other two kinds of target remain.
    if (sel.step <= 4) {
        if (const int code = SignalHitDuringSelection(sim, type, x, y); code != 0) {
            sel.elements[static_cast<std::size_t>(sel.step - 1)] = static_cast<std::uint16_t>(code);
            if (!AppendSignal(sim, type)) return true;
            // Traced for the second signal: it is stored in elements[1] at step 2, AppendSignal
            // raises the step to 3, so selected is 2, previous is elements[0], and section 1 is
            // searched with viaPoints[0].
            const int selected = SelectedCount(sel);
            const int previous = sel.elements[static_cast<std::size_t>(selected - 2)];
            // The section ends at the element in front of the clicked signal, not at the signal
            // itself.
            const int end = ElementInFront(sim.track, ObjectCodeOf(code));
            const int section = selected - 1;
            if (!SearchRouteSection(sim, previous, end, section,
                                    sel.viaPoints[static_cast<std::size_t>(section - 1)])) {
                // A failed section drops the whole selection, not just the last signal.
                WrongChoice(sim);
            }
            return true;
        }
    }

    const int current = SelectedCount(sel);
    if (const int point = UsableRoutePointAt(sim, x, y); point != 0 && current >= 1) {
        const RoutePoint& p = sim.track.routePoints[point];
        // The via point belongs to the section that starts at the last chosen signal and is used
        // once that section's end is clicked. Point 7 is stored as 8007; a second point for the
        // same section replaces the first. The check on current above keeps the index from going
        // below zero.
        sel.viaPoints[static_cast<std::size_t>(current - 1)] =
            static_cast<std::uint16_t>(8000 + point);
        DrawRoutePoint(sim, point,
                       ColourOf(sel.routeKind == kTrainRoute ? StateColour::TrainRoute
                                                             : StateColour::ShuntRoute));
        AppendText(sel, p.Text(RoutePoint::Field::Name) + " ");
        ShowSelectionLine(sim, true);
        return true;
    }

    const EndClick end = EndElementOfClick(sim, x, y);
    // A click on nothing usable is consumed and leaves the selection as it was, so the dispatcher
    // can try again.
    if (end.code == 0) return true;
    // Taken before the end's name is appended, so it marks where that name starts: after "V.CESTA
    // ABC S1 " it is 15.
    const std::size_t endNameAt = sel.text.size();
    AppendText(sel, end.names);
    FinishSelection(sim, end.code, x, endNameAt);
    return true;
}

void SelectionToJson(const Sim& sim, nlohmann::json& out) {
    const RouteSelection& sel = sim.interlocking.selection;
    nlohmann::json sections = nlohmann::json::array();
    for (const std::string& s : sel.sections) {
        nlohmann::json codes = nlohmann::json::array();
        for (const int c : CodesOf(s))
            codes.push_back(c);
        sections.push_back(codes);
    }
    // Station letters are chars with 0 for none; they go out as an empty string instead of one
    // holding a NUL character. The text is converted because the JSON library expects UTF-8.
    const char list = sim.interlocking.commandList.station;
    out = {
        {"step", sel.step},
        {"elements", sel.elements},
        {"viaPoints", sel.viaPoints},
        {"routeKind", sel.routeKind},
        {"direction", sel.direction},
        {"station", sel.station == 0 ? std::string() : std::string(1, sel.station)},
        {"text", Utf8FromCp1250(sel.text)},
        {"firstClickX", sel.firstClickX},
        {"sections", sections},
        {"commandList", list == 0 ? std::string() : std::string(1, list)},
    };
}

void ExpireSelectionLineStep(Sim& sim) {
    RouteSelection& sel = Selection(sim);
    // A selection under way owns the line: a pending clear waits until it is over, so that
    // it does not blank the text the dispatcher is building.
    if (sel.text.empty() && sel.lineClearTime != kNever && sim.run.SimClock >= sel.lineClearTime) {
        // Set to kNever so that the line is blanked once and not again on each tick.
        sel.lineClearTime = kNever;
        ShowSelectionLine(sim, false);
    }
    // Shown route points are also left alone during a selection, since they may be its via points.
    if (sel.text.empty()) ExpireShownRoutePoints(sim);
}

void HoverSelectionStep(Sim& sim) {
    PointerRest& rest = sim.interlocking.rest;
    // Any movement restarts the wait. Time is counted on SimClock: a pointer at rest since 100
    // gets its view at 103, the first value more than 2 later.
    if (sim.mouse.x != rest.x || sim.mouse.y != rest.y) {
        rest = {sim.mouse.x, sim.mouse.y, sim.run.SimClock, false};
        return;
    }
    if (rest.shown || sim.run.SimClock - rest.since <= 2) return;
    // Set before the menu test, so a rest that falls due while a menu is open is used up. Nothing
    // appears when the menu closes until the pointer moves again.
    rest.shown = true;
    // While an element menu is open the menu highlights its items itself.
    if (ElementMenuOpen(sim)) return;
    // The first hit wins in the order main signal, shunting signal, crossing; the train hook is
    // asked only when none of them lies under the pointer.
    if (const int signal = SignalAt(sim, rest.x, rest.y); signal != 0) {
        ShowSignalView(sim, signal);
    } else if (const int shunt = ShuntSignalAt(sim, rest.x, rest.y); shunt != 0) {
        ShowShuntSignalView(sim, shunt);
    } else if (const int crossing = CrossingAt(sim, rest.x, rest.y); crossing != 0) {
        ShowCrossingView(sim, crossing);
    } else if (sim.ask.HoverTrainInfo != nullptr) {
        sim.ask.HoverTrainInfo(sim, rest.x, rest.y);
    }
}

}  // namespace kelvor
