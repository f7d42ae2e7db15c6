// The pieces of the interlocking that the diagram shows: level crossings, local posts,
// the progress bars of the service slots, the command stack field of each station, and
// the frame of the info panel with its tab bar.
#include <algorithm>
#include <vector>

#include "base/sim.h"
#include "base/text.h"
#include "display/diagram.h"
#include "display/display_state.h"
#include "display/fonts.h"
#include "display/surface.h"
#include "layout/track_model.h"

namespace kelvor {

namespace {

using LC = LevelCrossing::Field;
using LP = LocalPost::Field;
using SS = ServiceSlot::Field;
using STN = Station::Field;

// Each track of a crossing takes twelve rows: eleven for the bars and one gap row before the next
// segment.
constexpr int kCrossingSegment = 12;

// The rows of a crossing segment where a track runs into the crossing from either side.
std::vector<int> TrackRows(const Surface& s, int x, int top, int bottom) {
    // Black and kForeignColour do not count as ink, so neither is taken for a track.
    const auto inked = [&s](int px, int py) {
        const int c = PixelColourIndex(s, px, py);
        return c != 0 && c != kForeignColour;
    };
    std::vector<int> rows;
    for (int r = top; r <= bottom; ++r) {
        // The columns tested lie just outside the bars at x and x + 2, so the crossing's own
        // drawing is never taken for a track. A row inked on both sides is listed once.
        if (inked(x - 1, r) || inked(x + 3, r)) rows.push_back(r);
    }
    return rows;
}

// The lever's colour: blue while the post has consent or a train, white once consent may
// be taken back.
int LocalPostColour(std::int64_t flags) {
    // The whole flag word is compared, not single bits, so only the listed combinations match. A
    // request without consent, for one, falls to the default.
    switch (flags) {
        case kPostConsent:
        case kPostTrainBound:
        case kPostConsent | kPostTrainBound:
        case kPostConsent | kPostRequest:
            return ColourOf(StateColour::PostArea);
        case kPostMayTakeBack:
        case kPostMayTakeBack | kPostConsent:
        case kPostMayTakeBack | kPostTrainBound:
        case kPostMayTakeBack | kPostConsent | kPostTrainBound:
            return ColourOf(StateColour::ShuntRoute);
        default:
            return ColourOf(StateColour::Free);
    }
}

}  // namespace

void DrawLevelCrossing(Sim& sim, int crossing, int colour) {
    LevelCrossing* k = sim.track.levelCrossings.Find(crossing);
    if (k == nullptr || !IsPaletteColour(colour)) return;
    Surface& s = sim.surface;
    const auto flags = k->Get(LC::Flags);
    // A crossing kept closed replaces the Free colour with 3 before anything is drawn, so the
    // substitute is also what gets stored at the end. Other colours pass through unchanged.
    if ((flags & kCrossingKeptClosed) != 0 && (colour == 3 || colour == StateColour::Free))
        colour = 3;
    const bool warning = (flags & kCrossingWarning) != 0;
    const bool closed = (flags & kCrossingClosed) != 0;
    const int x = static_cast<int>(k->Get(LC::X));
    const int y = static_cast<int>(k->Get(LC::Y));
    const int last = static_cast<int>(k->Get(LC::LastTrack));
    // LastTrack is the index of the last track, so 0 still draws one segment.
    for (int i = 0; i <= last; ++i) {
        const int top = y + kCrossingSegment * i;
        int bottom = top + 10;
        // The gap row joins the bars only where it is black, which leaves anything already drawn
        // there intact. With y = 100 the first segment covers rows 100 to 110, row 111 is the gap
        // and the next segment starts at 112.
        if (i < last && PixelColourIndex(s, x, bottom + 1) == 0) ++bottom;
        const std::vector<int> rows = TrackRows(s, x, top, bottom);
        // During a warning, colour 0 is the dark phase of the flash: the bars keep their last
        // colour and only the lights go out.
        if (!warning || colour != 0) {
            LineAt(s, x, top, x, bottom, colour);
            LineAt(s, x + 2, top, x + 2, bottom, colour);
        }
        // The lights beside each track flash while the crossing closes; once it is
        // closed they are cut black: the barriers are down.
        for (const int r : rows) {
            const int stub = warning && !closed ? colour : 0;
            if (warning || closed) {
                // The lights sit in the middle column, two rows above and below the track: a track
                // on row 105 gets them on rows 103 and 107.
                PixelSet(s, x + 1, r - 2, stub);
                PixelSet(s, x + 1, r + 2, stub);
            }
        }
    }
    k->Set(LC::Colour, colour);
}

void DrawLocalPost(Sim& sim, int post) {
    const LocalPost* p = sim.track.localPosts.Find(post);
    if (p == nullptr) return;
    Surface& s = sim.surface;
    const int x = static_cast<int>(p->Get(LP::X));
    const int y = static_cast<int>(p->Get(LP::Y));
    const auto flags = p->Get(LP::Flags);
    // Without a request the mark is drawn in black, which erases an earlier one. This comes before
    // the early return below, because a request can change while the lever's colour stays the
    // same.
    TextAt(sim, x + 3, y - 14, (flags & kPostRequest) != 0 ? 15 : 0, false, kFaceSpec8, "!");
    const int c = LocalPostColour(flags);
    // The foot pixel on the surface serves as the record of the colour last drawn, so an unchanged
    // lever is not drawn again.
    if (PixelColourIndex(s, x, y) == c) return;
    // A lever on its stand: foot, two-pixel shaft and the handle thrown to the right.
    LineAt(s, x - 2, y, x + 3, y, c);
    LineAt(s, x, y - 1, x, y - 9, c);
    LineAt(s, x + 1, y - 1, x + 1, y - 9, c);
    LineAt(s, x, y - 10, x + 3, y - 16, c);
    LineAt(s, x + 2, y - 17, x + 3, y - 17, c);
}

void DrawServiceSlotBar(Sim& sim, int slot, int value, bool clear) {
    const ServiceSlot* k = sim.track.serviceSlots.Find(slot);
    if (k == nullptr) return;
    Surface& s = sim.surface;
    const int x = static_cast<int>(k->Get(SS::X));
    const int y = static_cast<int>(k->Get(SS::Y));
    if (clear) {
        BoxFilled(s, x, y, x + 40, y + 6, 0);
        return;
    }
    // Slots are numbered from 1, the table of full values from 0.
    const int full = sim.display.serviceSlotFull[static_cast<std::size_t>(slot - 1)];
    // d is the width that keeps colour 18; the rest is painted over with 8. A value of 30 out of
    // 120 gives d = 10. A value of 0 gives the whole bar in 18, and a full value of 0 is caught
    // before the division.
    const int d = value == 0 ? 40 : full == 0 ? 0 : std::clamp(value * 40 / full, 0, 40);
    BoxFilled(s, x, y, x + 40, y + 6, 18);
    if (d != 40) BoxFilled(s, x + d, y, x + 40, y + 6, 8);
}

StackFieldView StackFieldOf(const Sim& sim, char letter) {
    StackFieldView v;
    const Station* st = sim.track.FindStation(letter);
    if (st == nullptr) return v;
    const auto head = st->Area(STN::StackTexts);
    // Element 0 holds the text length and the characters follow it; the length is capped at 30
    // whatever is stored.
    const std::size_t length = std::min<std::size_t>(head[0], 30);
    v.headText.assign(head.begin() + 1, head.begin() + 1 + static_cast<std::ptrdiff_t>(length));
    v.headKind = static_cast<int>(st->Get(STN::StackKinds, 0));
    v.mode = st->Char(STN::StackMode);
    v.count = static_cast<int>(st->Get(STN::StackCount));
    v.starMark = (st->Get(STN::Flags) & kStationStarMark) != 0;
    return v;
}

void DrawStackField(Sim& sim, char letter, const StackFieldView& view) {
    const Station* st = sim.track.FindStation(letter);
    if (st == nullptr || st->Get(STN::XLimit) < 0) return;
    const int x = static_cast<int>(st->Get(STN::X));
    const int y = static_cast<int>(st->Get(STN::Y));
    // A station at 0, 0 counts as having no place on the diagram and gets no field.
    if (x == 0 && y == 0) return;
    // Clears the mode, text and count together, so a shorter text leaves no remains of a longer
    // one. The star lies above this box and is erased separately.
    BoxFilled(sim.surface, x - 16, y + 3, x + 66, y + 12, 0);
    const int kind = view.headKind & kCommandKindMask;
    // The started flag shares the value with the kind, hence the mask. It also takes precedence: a
    // started command of kind 1 is drawn in 8, not 10.
    const int textColour = (view.headKind & kCommandStarted) != 0 ? 8 : kind == 1 ? 10 : 15;
    // The view may hold thirty characters, but only nine are shown, ahead of the count at x + 60.
    TextAt(sim, x, y + 3, textColour, false, kFaceSpec8, view.headText.substr(0, 9));
    switch (view.mode) {
        case 'P':
            TextAt(sim, x - 16, y + 3, 3, false, kFaceSpec8, "PV");
            break;
        case 'K':
            TextAt(sim, x - 16, y + 3, 15, false, kFaceSpec8, "K ");
            break;
        default:
            TextAt(sim, x - 16, y + 3, 8, false, kFaceSpec8, "VZ");
            break;
    }
    if (view.count != 0) TextAt(sim, x + 60, y + 3, 3, false, kFaceSpec8, NumberToText(view.count));
    // Drawn in black when the mark is off, since the box cleared above does not reach this row.
    TextAt(sim, x - 16, y - 7, view.starMark ? 3 : 0, false, kFaceSpec8, "*");
}

// Draws the station's current state; the other overload draws whatever view the caller passes.
void DrawStackField(Sim& sim, char letter) {
    DrawStackField(sim, letter, StackFieldOf(sim, letter));
}

}  // namespace kelvor
