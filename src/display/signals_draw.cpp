// Main signals, shunting signals and the position marks of turnouts.
#include <algorithm>
#include <cstdlib>

#include "base/sim.h"
#include "display/diagram.h"
#include "display/display_state.h"
#include "display/surface.h"
#include "layout/link_completion.h"
#include "layout/topology_reader.h"
#include "layout/track_model.h"

namespace kelvor {

namespace {

using SG = Signal::Field;
using SH = ShuntSignal::Field;
using TO = Turnout::Field;
using SW = Switch::Field;
using TS = TrackSection::Field;
using LB = LineBlock::Field;

// Where a switch's mark sits relative to its section's position, by the section's symbol.
struct Offset {
    int dx;
    int dy;
};
// Symbols outside 1 to 24 get no offset, so their mark sits on the section's own point. Symbol 13
// on a section at (100, 50) puts the mark at (98, 45).
Offset MarkOffset(int symbol) {
    if (symbol >= 1 && symbol <= 4) return {1, 0};
    if (symbol >= 5 && symbol <= 8) return {-1, 0};
    if (symbol == 9 || symbol == 10) return {2, -5};
    if (symbol == 11 || symbol == 12) return {2, 5};
    if (symbol == 13 || symbol == 14) return {-2, -5};
    if (symbol == 15 || symbol == 16) return {-2, 5};
    if (symbol >= 17 && symbol <= 24) return {3, 0};
    return {0, 0};
}

// Black becomes grey, every other colour black.
void InvertBlock(Surface& s, int x1, int y1, int x2, int y2) {
    // The corners come in either order, because InvertMarkBlock builds them with steps of +1 or
    // -1.
    for (int y = std::min(y1, y2); y <= std::max(y1, y2); ++y) {
        for (int x = std::min(x1, x2); x <= std::max(x1, x2); ++x) {
            if (!s.Contains(x, y)) continue;
            // A second pass gives back a pixel that was 0 or 8; one in another colour goes to 0
            // and then to 8.
            PixelSet(s, x, y, PixelColourIndex(s, x, y) == 0 ? 8 : 0);
        }
    }
}

struct SwitchMark {
    int x = 0;
    int y = 0;
    int dx = 1;
    int dy = -1;
};

// The mark of one switch reference, or nothing when the data does not place it.
bool PlaceMark(const Sim& sim, std::int64_t reference, int state, SwitchMark& mark, int& p) {
    // The sign of the reference is not part of the switch number: it only says that plus and minus
    // trade places for this switch.
    const Switch* sw = sim.track.switches.Find(std::llabs(reference));
    if (sw == nullptr) return false;
    const int section = static_cast<int>(sw->Get(SW::Section));
    const TrackSection* t = sim.track.trackSections.Find(section);
    if (t == nullptr) return false;
    const int symbol = SectionSymbol(sim, section);
    p = state & kTurnoutPositionMask;
    const auto swap = [&p] {
        if (p == kTurnoutPlus) {
            p = kTurnoutMinus;
        } else if (p == kTurnoutMinus) {
            p = kTurnoutPlus;
        }
    };
    if (reference < 0) swap();
    // The second swap cancels the first: a negative reference on a section with symbol 9 to 16
    // keeps the turnout's own position. A position that is neither plus nor minus, such as moving,
    // passes through both unchanged.
    if (symbol >= 9 && symbol <= 16) swap();
    const Offset o = MarkOffset(symbol);
    mark.x = static_cast<int>(t->Get(TS::X)) + o.dx;
    mark.y = static_cast<int>(t->Get(TS::Y)) + o.dy;
    // Orientation 1 points the mark right and up, 2 left and up, 4 right and down; 3 and other
    // values give left and down.
    const auto type = sw->Get(SW::Orientation);
    mark.dx = (type == 1 || type == 4) ? 1 : -1;
    mark.dy = (type == 1 || type == 2) ? -1 : 1;
    return true;
}

// Covers 5 by 6 pixels around the mark, mirrored with its direction. At (50, 40) with dx 1 and dy
// -1 that is x 49 to 53 and y 36 to 41.
void InvertMarkBlock(Surface& s, const SwitchMark& m) {
    InvertBlock(s, m.x - m.dx, m.y - m.dy, m.x + 3 * m.dx, m.y + 4 * m.dy);
}

}  // namespace

// Gives 1 when exactly one of the two flags is set and -1 when both or neither are. The signal is
// looked up without a null test, so DrawSignal calls this only after Find has succeeded.
int SignalSide(const Sim& sim, int signal) {
    const Signal& s = sim.track.signals[signal];
    const auto flags = s.Get(SG::Flags);
    return ((flags & kSignalDirection) != 0) != ((flags & kSignalMirror) != 0) ? 1 : -1;
}

void DrawSignal(Sim& sim, int signal, int colour) {
    Signal* sig = sim.track.signals.Find(signal);
    // An unknown signal or a colour outside the palette leaves both the picture and the stored
    // aspect alone.
    if (sig == nullptr || !IsPaletteColour(colour)) return;
    Surface& surface = sim.surface;
    const int s = SignalSide(sim, signal);
    const int x = static_cast<int>(sig->Get(SG::X));
    const int y = static_cast<int>(sig->Get(SG::Y));
    const auto flags = sig->Get(SG::Flags);

    // The erased box is four pixels wide on the side the signal points to: with x at 100 it covers
    // 97 to 100 for side -1 and 100 to 103 for side 1.
    const int g = s == -1 ? 3 : 0;
    BoxFilled(surface, x - g, y - 3, x - g + 3, y + 3, 0);
    LineAt(surface, x, y, x + 3 * s, y, colour);
    LineAt(surface, x, y, x + 3 * s, y + 3, colour);
    LineAt(surface, x, y, x + 3 * s, y - 3, colour);
    LineAt(surface, x + 3 * s, y - 2, x + 3 * s, y + 2, colour);
    // An automatic signal gets these head pixels in black, cut out of the shape just drawn, so
    // they must come after the lines above. For other signals they repeat the same colour.
    const int head = (flags & kSignalAutomatic) != 0 ? 0 : colour;
    LineAt(surface, x + 2 * s, y + 1, x + 3 * s, y + 1, head);
    LineAt(surface, x + 2 * s, y - 1, x + 3 * s, y - 1, head);
    PixelSet(surface, x + 3 * s, y + 2, head);
    PixelSet(surface, x + 3 * s, y - 2, head);

    sig->Set(SG::Aspect, colour);
    // During a redraw only the picture and the aspect are set; the clearing limit and the line
    // leader are left as they are.
    if (sim.display.redrawInProgress) return;
    if (colour == StateColour::Stop) sig->Set(SG::ClearingLimit, 0);
    if (colour == StateColour::TrainProceed) {
        // A signal that clears onto the line shows its train waiting there in teal again.
        const CodeParts first = SplitCode(FirstLinkInDirection(*sig));
        if (first.kind == 6) DrawLineTrackLeader(sim, first.index, 3);
    }
}

void DrawShuntSignal(Sim& sim, int signal, int colour) {
    ShuntSignal* sig = sim.track.shuntSignals.Find(signal);
    if (sig == nullptr || !IsPaletteColour(colour)) return;
    const int x = static_cast<int>(sig->Get(SH::X));
    const int y = static_cast<int>(sig->Get(SH::Y));
    const auto flags = sig->Get(SH::Flags);
    const bool swapped = (flags & kShuntMirror) != 0;
    const bool direction = (flags & kSignalDirection) != 0;
    // Equal flags open the mark to the left and different ones to the right, the same rule as in
    // SignalSide. Nothing is erased first, as a repeat covers the same pixels in the new colour.
    const int c = swapped == direction ? -2 : 2;
    LineAt(sim.surface, x, y, x + c, y - 2, colour);
    LineAt(sim.surface, x, y, x + c, y + 2, colour);
    sig->Set(SH::Aspect, colour);
}

void DrawTurnoutMarks(Sim& sim, int turnout, TurnoutMarkForm form) {
    const Turnout* t = sim.track.turnouts.Find(turnout);
    if (t == nullptr) return;
    auto& inverted = sim.display.turnoutBlinkInverted;
    // Entries are indexed by turnout number minus one, and new ones start as not inverted. The
    // reference below is taken after the resize, which may move the storage.
    if (inverted.size() < sim.track.turnouts.Count()) inverted.resize(sim.track.turnouts.Count());
    std::uint8_t& blink = inverted[static_cast<std::size_t>(turnout - 1)];
    if (form == TurnoutMarkForm::First) blink = 0;

    const int state = static_cast<int>(t->Get(TO::State));
    const bool moving = (state & kTurnoutPositionMask) == kTurnoutMoving;
    // While the turnout moves, every redraw flips its marks between the plain and the
    // inverted picture, so that they blink; a blink still on the screen is taken back
    // first, also when the turnout has come to rest.
    const bool wasInverted = blink != 0;
    // Requiring that the marks were not inverted makes successive redraws alternate: one inverts,
    // the next only takes it back.
    const bool invertNow = form == TurnoutMarkForm::Redraw && moving &&
                           sim.run.SimClock > kRunStartClock && !wasInverted;
    for (const TO field : {TO::Switch1, TO::Switch2}) {
        const std::int64_t reference = t->Get(field);
        if (reference == 0) continue;
        SwitchMark m;
        int p = 0;
        if (!PlaceMark(sim, reference, state, m, p)) continue;
        Surface& s = sim.surface;
        // The undo has to precede the four pixels, or it would invert the fresh mark instead of
        // the old one.
        if (wasInverted) InvertMarkBlock(s, m);
        PixelSet(s, m.x, m.y, 8);
        // The position shows in which pixel is black: beside the corner for minus, above or below
        // it for plus. While moving, neither is, so all four are grey.
        PixelSet(s, m.x + m.dx, m.y, p == kTurnoutMinus ? 0 : 8);
        PixelSet(s, m.x, m.y + m.dy, p == kTurnoutPlus ? 0 : 8);
        PixelSet(s, m.x + 2 * m.dx, m.y, 8);
        if (invertNow) InvertMarkBlock(s, m);
    }
    blink = invertNow ? 1 : 0;
}

}  // namespace kelvor
