// Track sections: the line forms, the 32 symbols of points and crossings, the state bits
// that go with a section's colour, and the DiagramLine chains attached to elements.
#include <cstdlib>

#include "base/sim.h"
#include "display/diagram.h"
#include "display/display_state.h"
#include "display/surface.h"
#include "layout/topology_reader.h"
#include "layout/track_model.h"

namespace kelvor {

namespace {

using TS = TrackSection::Field;
using DL = DiagramLine::Field;
using LC = LevelCrossing::Field;

// Colour of the single pixels that DrawTrackSymbol writes at the end of a case: they cut the other
// branch of the same points or crossing where it would touch the one just drawn.
constexpr int kGap = 0;

void P(Surface& s, int x, int y, int colour) {
    PixelSet(s, x, y, colour);
}

// The level crossing named by a section in its approach (a section without a turnout
// that names a crossing in its second reference), 0 when none.
int ApproachCrossing(const TrackSection& t) {
    if (t.Get(TS::Turnout1) != 0) return 0;
    // A negative reference gives 0 here, whereas CrossingOfSection in crossing_approach.cpp takes
    // its absolute value.
    const auto crossing = t.Get(TS::Turnout2);
    return crossing > 0 ? static_cast<int>(crossing) : 0;
}

// Free is the one colour that takes bits away, keeping just kSectionDataBits. The others add a bit
// or leave the word alone, so bits of earlier colours add up until the section turns free.
std::uint16_t FlagsFor(std::uint16_t flags, int colour, bool restoring) {
    switch (colour) {
        case ColourOf(StateColour::Free):
            return flags & kSectionDataBits;
        case ColourOf(StateColour::TrainRoute):
        case ColourOf(StateColour::TrainRouteHeld):
            return flags | kSectionTrainRoute;
        case ColourOf(StateColour::Closed):
            return flags | kSectionClosed;
        case ColourOf(StateColour::ShuntRoute):
            // While a situation is restored the bits stay as they are; otherwise a section already
            // carrying kSectionShunt would gain kSectionShuntInPost just by being drawn in its
            // shunting colour.
            if (restoring) return flags;
            // PostArea sets kSectionShunt, so a shunting route laid over a post's area finds the
            // bit taken and adds kSectionShuntInPost; outside an area it sets kSectionShunt
            // itself. DrawTrackSection needs the pair to tell which of the two is given back.
            return flags | ((flags & kSectionShunt) != 0 ? kSectionShuntInPost : kSectionShunt);
        case ColourOf(StateColour::PostArea):
            return flags | kSectionShunt;
        default:
            return flags;
    }
}

}  // namespace

// The run covers x to x + n - 1. A zero length must stop here, because LineAt would otherwise get
// an end point left of its start; symbols with no leg on one side rely on this.
void DrawH(Surface& s, int x, int y, int n, int colour) {
    if (n <= 0) return;
    LineAt(s, x, y, x + n - 1, y, colour);
}

void DrawV(Surface& s, int x, int y, int n, int colour) {
    if (n <= 0) return;
    LineAt(s, x, y, x, y + n - 1, colour);
}

// Each step is one column wide and two rows high, so n = 3 from (x, y) ends at (x + 2, y + 5).
// That is where the 5-row offsets in DrawTrackSymbol come from; DrawDu mirrors it upwards.
void DrawDd(Surface& s, int x, int y, int n, int colour) {
    for (int i = 0; i < n; ++i)
        LineAt(s, x + i, y + 2 * i, x + i, y + 2 * i + 1, colour);
}

void DrawDu(Surface& s, int x, int y, int n, int colour) {
    for (int i = 0; i < n; ++i)
        LineAt(s, x + i, y - 2 * i, x + i, y - 2 * i - 1, colour);
}

// Each case draws one branch of a set of points or a crossing, and the sections of the other
// branches draw theirs at the same anchor. L and R lengthen the branch with a left and a right
// leg, in pixels for level legs and in two-row steps for slanting ones; cases that use neither
// ignore them. An unknown number draws nothing.
void DrawTrackSymbol(Surface& s, int symbol, int x, int y, int L, int R, int c) {
    switch (symbol) {
        case 1:
        case 3:
            DrawH(s, x, y, 5, c);
            DrawH(s, x - L, y, L, c);
            DrawH(s, x + 5, y, R, c);
            // Symbols 1 and 3 share the level branch and differ in the side they cut. The pixel at
            // (x + 1, y - 1) is the second one of the rising branch of symbol 2, and (x + 1, y +
            // 1) that of the falling branch of symbol 4.
            P(s, x + 1, symbol == 1 ? y - 1 : y + 1, kGap);
            break;
        case 2:
            DrawDu(s, x + 1, y, 3, c);
            P(s, x, y, c);
            DrawH(s, x - L, y, L, c);
            // This pixel lies on the level branch of symbol 1, so the branch drawn last looks
            // continuous and the other one interrupted. The gap must come from the section being
            // drawn, as the other branch is not redrawn with it.
            P(s, x + 2, y, kGap);
            break;
        case 4:
            DrawDd(s, x + 1, y, 3, c);
            P(s, x, y, c);
            DrawH(s, x - L, y, L, c);
            P(s, x + 2, y, kGap);
            break;
        case 5:
        case 7:
            DrawH(s, x - 4, y, 5, c);
            DrawH(s, x - 4 - L, y, L, c);
            DrawH(s, x + 1, y, R, c);
            P(s, x - 1, symbol == 5 ? y - 1 : y + 1, kGap);
            break;
        case 6:
            // The slope starts five rows above the anchor and comes down to (x - 1, y), next to
            // the anchor pixel, so symbols 5 to 8 are the mirror image of 1 to 4.
            DrawDd(s, x - 3, y - 5, 3, c);
            P(s, x, y, c);
            DrawH(s, x + 1, y, R, c);
            P(s, x - 2, y, kGap);
            break;
        case 8:
            DrawDu(s, x - 3, y + 5, 3, c);
            P(s, x, y, c);
            DrawH(s, x + 1, y, R, c);
            P(s, x - 2, y, kGap);
            break;
        case 9:
            DrawDu(s, x, y, 3, c);
            // The second slope starts on the last pixel of the first, (x + 2, y - 5), making one
            // line ten rows high. Symbol 10 turns level at that same point, which is why its gap
            // sits one row above it.
            DrawDu(s, x + 2, y - 5, 3, c);
            P(s, x + 3, y - 5, kGap);
            break;
        case 10:
            DrawDu(s, x, y, 3, c);
            DrawH(s, x + 2, y - 5, 3, c);
            DrawH(s, x + 5, y - 5, R, c);
            P(s, x + 2, y - 6, kGap);
            break;
        case 11:
            DrawDd(s, x, y, 3, c);
            DrawDd(s, x + 2, y + 5, 3, c);
            P(s, x + 3, y + 5, kGap);
            break;
        case 12:
            DrawDd(s, x, y, 3, c);
            DrawH(s, x + 2, y + 5, 3, c);
            DrawH(s, x + 5, y + 5, R, c);
            P(s, x + 2, y + 6, kGap);
            break;
        case 13:
            DrawDd(s, x - 4, y - 10, 3, c);
            DrawDd(s, x - 2, y - 5, 3, c);
            P(s, x - 3, y - 5, kGap);
            break;
        case 14:
            DrawDd(s, x - 2, y - 5, 3, c);
            DrawH(s, x - 4, y - 5, 3, c);
            // The left leg joins the short piece at x - 4 (a leg from x - 5 - L would leave
            // x - 5 open, unlike the mirrored symbols 10 and 12).
            DrawH(s, x - 4 - L, y - 5, L, c);
            P(s, x - 2, y - 6, kGap);
            break;
        case 15:
            DrawDu(s, x - 4, y + 10, 3, c);
            DrawDu(s, x - 2, y + 5, 3, c);
            P(s, x - 3, y + 5, kGap);
            break;
        case 16:
            DrawDu(s, x - 2, y + 5, 3, c);
            DrawH(s, x - 4, y + 5, 3, c);
            // The left leg joins the short piece at x - 4 (a leg from x - 5 - L would leave
            // x - 5 open, unlike the mirrored symbols 10 and 12).
            DrawH(s, x - 4 - L, y + 5, L, c);
            P(s, x - 2, y + 6, kGap);
            break;
        // Both crossing slopes pass through the centre (x + 3, y) and use the pixels right above
        // and below it, so one drawing with two gaps serves the falling set 18 to 20 and the
        // rising set 22 to 24.
        case 17:
        case 21:
            DrawH(s, x, y, 7, c);
            DrawH(s, x - L, y, L, c);
            DrawH(s, x + 7, y, R, c);
            P(s, x + 3, y - 1, kGap);
            P(s, x + 3, y + 1, kGap);
            break;
        case 18:
            DrawH(s, x, y, 4, c);
            DrawH(s, x - L, y, L, c);
            // The level half and the slope share the centre pixel x + 3. The gaps then cut the two
            // arms not taken: the level one at x + 4 and the upper one at y - 1.
            DrawDd(s, x + 3, y, 3, c);
            P(s, x + 4, y, kGap);
            P(s, x + 3, y - 1, kGap);
            break;
        case 19:
            DrawH(s, x + 3, y, 4, c);
            DrawH(s, x + 7, y, R, c);
            DrawDd(s, x + 1, y - 5, 3, c);
            P(s, x + 2, y, kGap);
            P(s, x + 3, y + 1, kGap);
            break;
        case 20:
            DrawDd(s, x + 1, y - 5, 3, c);
            DrawDd(s, x + 3, y, 3, c);
            P(s, x + 2, y, kGap);
            P(s, x + 4, y, kGap);
            break;
        case 22:
            DrawH(s, x, y, 4, c);
            DrawH(s, x - L, y, L, c);
            DrawDu(s, x + 3, y, 3, c);
            P(s, x + 4, y, kGap);
            P(s, x + 3, y + 1, kGap);
            break;
        case 23:
            DrawH(s, x + 3, y, 4, c);
            DrawH(s, x + 7, y, R, c);
            DrawDu(s, x + 1, y + 5, 3, c);
            P(s, x + 2, y, kGap);
            P(s, x + 3, y - 1, kGap);
            break;
        case 24:
            DrawDu(s, x + 1, y + 5, 3, c);
            DrawDu(s, x + 3, y, 3, c);
            P(s, x + 2, y, kGap);
            P(s, x + 4, y, kGap);
            break;
        case 25:
            DrawDu(s, x, y, 3, c);
            P(s, x + 3, y - 5, c);
            // The slanting leg starts L columns left and 2 * L rows down so that it ends right
            // before the anchor: with L = 2 it runs from (x - 2, y + 4) to (x - 1, y + 1), and the
            // main slope goes on at (x, y).
            DrawDu(s, x - L, y + 2 * L, L, c);
            DrawH(s, x + 4, y - 5, R, c);
            break;
        case 26:
            DrawDd(s, x, y, 3, c);
            P(s, x + 3, y + 5, c);
            DrawDd(s, x - L, y - 2 * L, L, c);
            DrawH(s, x + 4, y + 5, R, c);
            break;
        case 27:
            DrawDd(s, x - 2, y - 5, 3, c);
            P(s, x - 3, y - 5, c);
            // Here the main slope ends at the anchor, so the right leg goes on from one column and
            // one row further; the level leg on the other side ends at x - 4, beside the single
            // joining pixel.
            DrawDd(s, x + 1, y + 1, R, c);
            DrawH(s, x - 3 - L, y - 5, L, c);
            break;
        case 28:
            DrawDu(s, x - 2, y + 5, 3, c);
            P(s, x - 3, y + 5, c);
            DrawDu(s, x + 1, y - 1, R, c);
            DrawH(s, x - 3 - L, y + 5, L, c);
            break;
        case 29:
            LineAt(s, x, y, x + 2, y - 5, c);
            break;
        case 30:
            LineAt(s, x, y, x + 2, y + 5, c);
            break;
        case 31:
            LineAt(s, x, y, x + 1, y - 3, c);
            break;
        case 32:
            LineAt(s, x, y, x + 1, y + 3, c);
            break;
        default:
            break;
    }
}

void DrawTrackCode(Surface& s, std::string_view code, int x, int y, int left, int right,
                   int colour) {
    if (code.empty()) return;
    // The two characters after the letter are a length for the line forms and a symbol number for
    // '0': "R12" draws 12 pixels to the right, "018" draws symbol 18. Only symbols use the left
    // and right legs.
    const int n = static_cast<int>(TextToNumber(code.substr(1, 2)));
    switch (code[0]) {
        case 'R':
            DrawH(s, x, y, n, colour);
            break;
        case 'S':
            DrawV(s, x, y, n, colour);
            break;
        case 'D':
            DrawDd(s, x, y, n, colour);
            break;
        case 'U':
            DrawDu(s, x, y, n, colour);
            break;
        case '0':
            DrawTrackSymbol(s, n, x, y, left, right, colour);
            break;
        default:
            break;
    }
}

// Gives 0 both for an unknown section and for one drawn as a plain line form, so callers cannot
// tell these apart.
int SectionSymbol(const Sim& sim, int section) {
    const TrackSection* t = sim.track.trackSections.Find(section);
    if (t == nullptr) return 0;
    const std::string code = t->Text(TS::Text);
    if (code.empty() || code[0] != '0') return 0;
    return static_cast<int>(TextToNumber(std::string_view(code).substr(1, 2)));
}

void DrawTrackSection(Sim& sim, int section, int colour) {
    TrackSection* t = sim.track.trackSections.Find(section);
    if (t == nullptr || !IsPaletteColour(colour)) return;
    // A full redraw repeats the stored colours. It may paint and store them again, but must not
    // touch flags or hold counts, since no section has changed state.
    const bool keepBits = sim.display.redrawInProgress;
    const auto flags = static_cast<std::uint16_t>(t->Get(TS::Flags));

    // A shunting route inside a local post's consent area gives back only its own bit:
    // the section stays in the post's area and keeps its blue drawing.
    if (colour == StateColour::Free && (flags & kSectionShunt) != 0 &&
        (flags & kSectionShuntInPost) != 0) {
        // Leaving here also skips the colour, the attached lines and the crossing's hold count.
        // The next Free finds kSectionShuntInPost cleared and releases the section in full.
        if (!keepBits) t->Set(TS::Flags, flags & ~kSectionShuntInPost);
        return;
    }

    const int x = static_cast<int>(t->Get(TS::X));
    const int y = static_cast<int>(t->Get(TS::Y));
    // For a section, X2 and Y2 are not a second point but the lengths of the left and right legs.
    DrawTrackCode(sim.surface, t->Text(TS::Text), x, y, static_cast<int>(t->Get(TS::X2)),
                  static_cast<int>(t->Get(TS::Y2)), colour);

    // Read before the new colour overwrites it, because the release test below needs to know
    // whether the section was occupied.
    const int previous = static_cast<int>(t->Get(TS::Colour));
    t->Set(TS::Colour, colour);

    if (const auto line = t->Get(TS::DiagramLine); line > 0) {
        DrawDiagramLine(sim, static_cast<int>(line), colour);
    }

    if (keepBits) return;
    t->Set(TS::Flags, FlagsFor(flags, colour, sim.display.restoringSituation));

    // The crossing's hold count loses this section when it turns free, or when a train
    // has left it and the route is still locked.
    const int crossing = ApproachCrossing(*t);
    LevelCrossing* k = sim.track.levelCrossings.Find(crossing);
    if (k == nullptr) return;
    const bool released =
        colour == StateColour::Free ||
        ((colour == StateColour::TrainRoute || colour == StateColour::TrainRouteHeld) &&
         previous == StateColour::Occupied);
    // Going from Occupied to TrainRoute counts as a release, while TrainRoute to TrainRouteHeld
    // does not. The test for a positive count keeps repeated Free drawings from taking it below
    // zero.
    if (released && k->Get(LC::HoldCount) > 0) k->Set(LC::HoldCount, k->Get(LC::HoldCount) - 1);
}

void DrawDiagramLine(Sim& sim, int line, int colour) {
    if (!IsPaletteColour(colour)) return;
    auto& lines = sim.track.diagramLines;
    // A chain that comes back to itself in damaged data must not hang the drawing.
    for (std::size_t steps = 0; steps < lines.Count(); ++steps) {
        DiagramLine* d = lines.Find(line);
        // The usual end of a chain: the last record's Next finds no line. As a chain without a
        // loop has at most Count() records, the step limit cannot cut it short.
        if (d == nullptr) return;
        LineAt(sim.surface, static_cast<int>(d->Get(DL::X1)), static_cast<int>(d->Get(DL::Y1)),
               static_cast<int>(d->Get(DL::X2)), static_cast<int>(d->Get(DL::Y2)), colour);
        d->Set(DL::Colour, colour);
        line = static_cast<int>(d->Get(DL::Next));
    }
}

}  // namespace kelvor
