// Line tracks between the stations: the direction arrow, the column of train labels, the
// block sections and the halt marks.
#include <algorithm>
#include <cstdlib>
#include <vector>

#include "base/diary.h"
#include "base/sim.h"
#include "display/diagram.h"
#include "display/display_state.h"
#include "display/fonts.h"
#include "display/surface.h"
#include "display/train_fields.h"
#include "layout/topology_reader.h"
#include "layout/track_model.h"

namespace kelvor {

namespace {

using LT = LineTrack::Field;
using LB = LineBlock::Field;

// Caps the label rows and is also the number of train list entries copied to a partner track, so a
// row number minus one stays a valid index into that list.
constexpr std::size_t kMaxListed = 10;

int Num(const LineTrack& t, LT f, std::size_t element = 0) {
    return static_cast<int>(t.Get(f, element));
}

// The area starts with a length byte followed by the characters. The length is held to the space
// behind it, so a damaged byte of 200 in an area of 21 yields 20 characters instead of reading
// past the end.
std::string MarksText(const LineTrack& t) {
    const auto area = t.Area(LT::Marks);
    const std::size_t length = std::min<std::size_t>(area[0], area.size() - 1);
    return std::string(area.begin() + 1, area.begin() + 1 + static_cast<std::ptrdiff_t>(length));
}

// Rows count from 1 and take two characters each: row 1 has characters 0 and 1, row 3 has 4 and 5.
// A row past the end of the text gets two blanks.
std::string MarkPair(const std::string& marks, int row) {
    const auto at = static_cast<std::size_t>(2 * (row - 1));
    if (at >= marks.size()) return "  ";
    return marks.substr(at, 2);
}

// The geometry of a line track's label column.
struct LabelColumn {
    int x = 0;   // left edge of the labels
    int y0 = 0;  // row i lies at y0 + 8 i r
    // The direction in which rows follow each other, 1 down or -1 up: with y0 = 100, rows 1 and 2
    // lie at 108 and 116, or at 92 and 84.
    int r = 1;
    int rows = 0;
    // Whether each row also has a two-character mark, drawn 30 pixels right of the label.
    bool marks = false;
    int RowY(int i) const { return y0 + 8 * i * r; }
};

// Drawing and hit testing both take their positions from here, so labels and the spots that answer
// to a click cannot drift apart.
LabelColumn ColumnOf(const Sim& sim, const LineTrack& t) {
    LabelColumn c;
    const int x = Num(t, LT::X);
    const int y = Num(t, LT::Y);
    const int a = Num(t, LT::LabelOffset);
    int e = 0;
    if (const LineTrack* p = sim.track.lineTracks.Find(Num(t, LT::Partner))) {
        // A partner X above 9000 serves here as a sideways shift held in its last three digits:
        // 9012 moves the labels 12 pixels right, unless this track has its entry mark set.
        if (Num(*p, LT::X) > 9000 && (Num(t, LT::SecondState) & kLineEntryMark) == 0) {
            e = Num(*p, LT::X) % 1000;
        }
    }
    const bool direction = (Num(t, LT::State) & kLineDirection) != 0;
    const std::string name = t.Text(LT::Stations);
    const bool trackNumbered = name.size() > 1 && name[1] != '0';
    // 0 keeps the column at the track's own height, 1 lifts it by 17 pixels. Only a track whose
    // second name character exists and is not '0', with the low-labels flag clear, gets 0.
    const int h = trackNumbered && (Num(t, LT::Flags) & kLineDataLabelsLow) == 0 ? 0 : 1;
    c.x = x + a + e;
    // With y = 100 and h = 1, a set direction gives 83 and rows running up from 75; a clear one
    // gives 81 and rows running down from 89.
    c.y0 = y - 17 * h - (direction ? 0 : 2);
    c.r = direction ? -1 : 1;
    c.marks = (Num(t, LT::Flags) & kLineDataEntry) != 0;
    // One row per block, or one fewer when marks are shown: blocks 5 to 8 give four rows, or three
    // with marks. A non-zero LabelRows replaces this count, and the cap at ten applies to both.
    c.rows = std::abs(Num(t, LT::FirstBlock) - Num(t, LT::LastBlock)) + (c.marks ? 0 : 1);
    if (const int count = Num(t, LT::LabelRows); count != 0) c.rows = count;
    c.rows = std::min<int>(c.rows, static_cast<int>(kMaxListed));
    return c;
}

std::string LabelOf(const Sim& sim, const LineTrack& t, int row) {
    const int train = Num(t, LT::TrainList, static_cast<std::size_t>(row - 1));
    return train == 0 ? std::string(5, ' ') : TrainLabel(sim, train);
}

void DrawArrowOnly(Sim& sim, int index) {
    LineTrack& t = sim.track.lineTracks[index];
    Surface& s = sim.surface;
    const int x = Num(t, LT::X);
    const int y = Num(t, LT::Y);
    const int flagsByte = Num(t, LT::State);
    const int state = Num(t, LT::SecondState);
    const int word = Num(t, LT::Flags);

    BoxFilled(s, x - 1, y - 3, x + 4, y + 1, 0);
    // The order sets the priority: closed hides blocked, and blocked hides a fixed direction.
    int f = (flagsByte & kLineClosed) != 0          ? ColourOf(StateColour::Closed)
            : (flagsByte & kLineBlocked) != 0       ? ColourOf(StateColour::Occupied)
            : (flagsByte & kLineChangeAllowed) == 0 ? ColourOf(StateColour::DirectionFixed)
                                                    : ColourOf(StateColour::Free);
    // The arrow blinks only while the no-entry box is set and the leader mark is not; in phase 0
    // it is drawn in the colour of the box cleared above and so disappears.
    const int blinkBits = kLineNoEntryBox | kLineLeaderMark;
    if ((state & blinkBits) == kLineNoEntryBox && sim.run.BlinkPhase == 0) f = 0;

    LineAt(s, x - 1, y - 1, x + 4, y - 1, f);
    // The arrow points right when exactly one of the two flags is set, so a reversed track mirrors
    // its direction.
    const bool right = ((flagsByte & kLineDirection) != 0) != ((word & kLineDataReversed) != 0);
    const int shortX = right ? x + 3 : x;
    // The head is a five-pixel stroke with a three-pixel one beside it on the pointing side:
    // columns x + 2 and x + 3 for right, x + 1 and x for left.
    const int m = right ? 2 : 1;
    LineAt(s, shortX, y - 2, shortX, y, f);
    LineAt(s, x + m, y - 3, x + m, y + 1, f);

    if ((state & kLineNoEntryBox) == 0 &&
        (word & (kLineDataEntryFirst | kLineDataEntryLast)) != 0) {
        // The entry box lies 8 pixels to the right or left of x; with both flags set, the right
        // side wins.
        const int w = (word & kLineDataEntryLast) != 0 ? 8 : -8;
        BoxFilled(s, x + w, y - 2, x + w + 3, y + 1, (state & kLineEntryMark) != 0 ? 12 : 0);
    }

    // In the remaining colours the blocks keep what they last had. The first block may have the
    // higher number, hence the min and max.
    if (f == StateColour::Free || f == StateColour::Unseen || f == StateColour::Closed) {
        const int first = Num(t, LT::FirstBlock);
        const int last = Num(t, LT::LastBlock);
        for (int b = std::min(first, last); b <= std::max(first, last); ++b) {
            if (b > 0) DrawLineBlock(sim, b, f);
        }
    }
}

void DrawLabelsOnly(Sim& sim, const LineTrack& t, bool erase) {
    if (Num(t, LT::Y) == 0) return;
    const LabelColumn c = ColumnOf(sim, t);
    const std::string marks = MarksText(t);
    const bool leader = (Num(t, LT::SecondState) & kLineLeaderMark) != 0;
    for (int i = 1; i <= c.rows; ++i) {
        const int yi = c.RowY(i);
        // Texts are drawn transparent, and an empty row is only blanks, so without this fill an
        // old label would stay visible under the new one. The width is five characters of six
        // pixels, plus ten for the marks.
        if (erase) BoxFilled(sim.surface, c.x, yi - 3, c.x + 30 + (c.marks ? 10 : 0), yi + 3, 0);
        // Only the first row can show the leader: its label turns 12 and its mark 14, while other
        // rows use 3 and 12.
        const bool red = i == 1 && leader;
        TextAtAuto(sim, c.x, yi - 4, red ? 12 : 3, LabelOf(sim, t, i));
        if (c.marks) TextAtAuto(sim, c.x + 30, yi - 4, red ? 14 : 12, MarkPair(marks, i));
    }
}

// The partner of a line track, or 0; a track that names itself has none.
int PartnerOf(const Sim& sim, int index) {
    const int p = Num(sim.track.lineTracks[index], LT::Partner);
    return p != index && sim.track.lineTracks.Has(p) ? p : 0;
}

}  // namespace

// The given track is the source: its state and change time overwrite the partner's, so callers
// must pass the track that was changed. The copy comes before the partner's arrow is drawn, since
// that reads the state.
void DrawLineTrack(Sim& sim, int lineTrack) {
    if (!sim.track.lineTracks.Has(lineTrack)) return;
    DrawArrowOnly(sim, lineTrack);
    if (const int p = PartnerOf(sim, lineTrack)) {
        const LineTrack& t = sim.track.lineTracks[lineTrack];
        LineTrack& partner = sim.track.lineTracks[p];
        partner.Set(LT::State, t.Get(LT::State));
        partner.Set(LT::ChangeTime, t.Get(LT::ChangeTime));
        DrawArrowOnly(sim, p);
    }
}

void DrawLineTrackTrains(Sim& sim, int lineTrack, bool erase) {
    if (!sim.track.lineTracks.Has(lineTrack)) return;
    DrawLabelsOnly(sim, sim.track.lineTracks[lineTrack], erase);
    if (const int p = PartnerOf(sim, lineTrack)) {
        const LineTrack& t = sim.track.lineTracks[lineTrack];
        LineTrack& partner = sim.track.lineTracks[p];
        partner.Set(LT::TrainCount, t.Get(LT::TrainCount));
        for (std::size_t i = 0; i < kMaxListed; ++i)
            partner.Set(LT::TrainList, t.Get(LT::TrainList, i), i);
        const auto from = t.Area(LT::Marks);
        // Copies the whole area with its length byte; the partner's area must be at least as long.
        std::copy(from.begin(), from.end(), partner.Area(LT::Marks).begin());
        DrawLabelsOnly(sim, partner, erase);
    }
}

// Recolours the first train's label in place, without clearing, since the same text covers itself.
// The partner is tried only if this track had a leader to show, and it reads its own train list,
// which DrawLineTrackTrains keeps in step.
void DrawLineTrackLeader(Sim& sim, int lineTrack, int colour) {
    // Draws one track's leader; false when it has none to show.
    const auto drawOne = [&](int index) {
        LineTrack& t = sim.track.lineTracks[index];
        const int first = Num(t, LT::TrainList);
        if (Num(t, LT::TrainCount) == 0 || first == 0 ||
            (TrainFlags(sim, first) & kTrainNotLeading) != 0) {
            return false;
        }
        const LabelColumn c = ColumnOf(sim, t);
        const int y = c.RowY(1) - 4;
        TextAtAuto(sim, c.x, y, colour, TrainLabel(sim, first));
        if (c.marks) {
            TextAtAuto(sim, c.x + 30, y, colour == 12 ? 14 : 12, MarkPair(MarksText(t), 1));
        }
        const int state = Num(t, LT::SecondState);
        // Remembers the choice, so that DrawLabelsOnly repaints the leader in the same colour
        // later: 12 sets the mark, any other colour clears it. The mark also stops the arrow from
        // blinking.
        t.Set(LT::SecondState,
              colour == 12 ? (state | kLineLeaderMark) : (state & ~kLineLeaderMark));
        return true;
    };
    if (!sim.track.lineTracks.Has(lineTrack) || !drawOne(lineTrack)) return;
    if (const int p = PartnerOf(sim, lineTrack)) drawOne(p);
}

int LineTrackTrainAt(const Sim& sim, int x, int y) {
    const auto count = static_cast<int>(sim.track.lineTracks.Count());
    for (int i = 1; i <= count; ++i) {
        const LineTrack& t = sim.track.lineTracks[i];
        if (Num(t, LT::Y) == 0) continue;
        const LabelColumn c = ColumnOf(sim, t);
        for (int row = 1; row <= c.rows; ++row) {
            const int yi = c.RowY(row);
            // The bounds are exclusive: a label at x = 200 in a row at 108 answers to x 200 to 230
            // and y 105 to 111. Rows are 8 apart, so their spots do not overlap.
            if (c.x - 1 < x && x < c.x + 31 && yi - 4 < y && y < yi + 4) {
                const int train = Num(t, LT::TrainList, static_cast<std::size_t>(row - 1));
                // An empty row does not end the search, as another track's column may lie over the
                // same spot.
                if (train != 0) return train;
            }
        }
    }
    return 0;
}

int LineTrackArrowAt(const Sim& sim, int x, int y) {
    const auto count = static_cast<int>(sim.track.lineTracks.Count());
    for (int i = 1; i <= count; ++i) {
        const LineTrack& t = sim.track.lineTracks[i];
        const int tx = Num(t, LT::X);
        const int ty = Num(t, LT::Y);
        if (ty == 0) continue;
        // The spot reaches 6 pixels to either side and 5 up and down, wider than the arrow itself;
        // where two overlap, the lower track number wins.
        if (tx - 7 < x && x < tx + 7 && ty - 6 < y && y < ty + 6) return i;
    }
    return 0;
}

void DrawLineBlock(Sim& sim, int block, int colour) {
    if (!IsPaletteColour(colour)) return;
    auto& blocks = sim.track.lineBlocks;
    // The pieces of one block follow each other; damaged data must not loop forever.
    for (std::size_t steps = 0; steps < blocks.Count(); ++steps) {
        LineBlock* b = blocks.Find(block);
        if (b == nullptr) return;
        // Each piece keeps the colour it was last drawn in, besides being painted on the surface
        // and, where it has one, on its diagram line.
        b->Set(LB::Colour, colour);
        const int x = static_cast<int>(b->Get(LB::X));
        const int y = static_cast<int>(b->Get(LB::Y));
        if ((b->Get(LB::Flags) & kBlockLong) != 0) {
            LineAt(sim.surface, x - 12, y, x + 16, y, colour);
        } else {
            DrawH(sim.surface, x, y, 5, colour);
        }
        if (const auto line = b->Get(LB::DiagramLine); line > 0) {
            DrawDiagramLine(sim, static_cast<int>(line), colour);
        }
        const int next = static_cast<int>(b->Get(LB::NextPiece));
        // A piece that names itself as the next one ends the chain, as does a number with no
        // block.
        if (next == block) return;
        block = next;
    }
}

void DrawHaltMarks(Sim& sim) {
    auto& blocks = sim.track.lineBlocks;
    for (std::size_t i = 1; i <= blocks.Count(); ++i) {
        const LineBlock& b = blocks[static_cast<std::int64_t>(i)];
        const CodeParts link = SplitCode(b.Link(1));
        const LineTrack* t = link.kind == 6 ? sim.track.lineTracks.Find(link.index) : nullptr;
        if (t == nullptr) continue;
        const auto flags = b.Get(LB::Flags);
        const std::string name = t->Text(LT::Stations);
        const int y = static_cast<int>(b.Get(LB::Y));
        // A mark needs the halt flag, a position on the surface and a line track whose second name
        // character is not '0'.
        if ((flags & kBlockHalt) == 0 || name.size() < 2 || name[1] == '0' || y <= 0) continue;
        // Marks lie two pixels below the block, or above it with the track's flag; the block's own
        // flag swaps the side. For y = 50 that is row 52 or 48, and both flags together give 52
        // again.
        int s = (t->Get(LT::Flags) & kLineDataHaltsAbove) != 0 ? -1 : 1;
        if ((flags & kBlockHaltMarkFlip) != 0) s = -s;
        const int x = static_cast<int>(b.Get(LB::X));
        // Hidden marks are drawn in colour 0 rather than skipped, which is what removes them from
        // the surface.
        LineAt(sim.surface, x, y + 2 * s, x + 4, y + 2 * s, sim.display.HaltMarksShown ? 6 : 0);
    }
}

void ToggleHaltMarks(Sim& sim) {
    bool& shown = sim.display.HaltMarksShown;
    // The flag must change before DrawHaltMarks runs, because that call picks between drawing and
    // erasing by it.
    shown = !shown;
    WriteDiary(sim, std::string("F4-Zobrazeni zastavek ") + (shown ? "zapnuto" : "vypnuto"), true);
    DrawHaltMarks(sim);
}

}  // namespace kelvor
