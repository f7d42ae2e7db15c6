// The number boxes of station tracks: the train standing there, or the placeholder of
// the track, and the track's name in its line.
#include <algorithm>

#include "base/sim.h"
#include "base/text.h"
#include "display/diagram.h"
#include "display/fonts.h"
#include "display/surface.h"
#include "display/train_fields.h"
#include "layout/track_model.h"

namespace kelvor {

namespace {

using ST = StationTrack::Field;

constexpr int kBoxWidth = 30;
constexpr char kMarkBeforeChar = '\x84';
constexpr char kMarkAfterChar = '\x83';

bool Holds(std::string_view text, std::string_view part) {
    return text.find(part) != std::string_view::npos;
}

}  // namespace

void DrawStationTrackName(Sim& sim, int track) {
    StationTrack* t = sim.track.stationTracks.Find(track);
    if (t == nullptr) return;
    const int x = static_cast<int>(t->Get(ST::X));
    const int y = static_cast<int>(t->Get(ST::Y));
    const auto flags = t->Get(ST::Flags);
    const std::string name = t->Text(ST::Name);
    std::string text = name.size() > 1 ? name.substr(1) : std::string();
    if ((flags & kTrackMarkBefore) != 0) text.insert(text.begin(), kMarkBeforeChar);
    if ((flags & kTrackMarkAfter) != 0) text.push_back(kMarkAfterChar);
    // The marks are part of what is centred, so that they never run into the line.
    const int length = static_cast<int>(text.size());
    const int f = 15 - 3 * length;
    const auto brown = kTrackBrownName | kTrackStopping;
    const int colour = (flags & brown) == brown ? 6 : 8;
    TextAt(sim, x + f, y - 3, colour, false, kFaceSpec8, text);
    if (f > 2) LineAt(sim.surface, x, y + 1, x + f - 2, y + 1, 8);
    const int right = x + f + 6 * length;
    if (right <= x + kBoxWidth) LineAt(sim.surface, right, y + 1, x + kBoxWidth, y + 1, 8);
}

void ClearStationTrackBox(Sim& sim, int track) {
    const StationTrack* t = sim.track.stationTracks.Find(track);
    if (t == nullptr) return;
    const int x = static_cast<int>(t->Get(ST::X));
    const int y = static_cast<int>(t->Get(ST::Y));
    BoxFilled(sim.surface, x, y - 3, x + 30, y + 5, 0);
}

void DrawStationTrackBox(Sim& sim, int track, int b, int c) {
    StationTrack* t = sim.track.stationTracks.Find(track);
    if (t == nullptr) return;
    Surface& s = sim.surface;
    const int x = static_cast<int>(t->Get(ST::X));
    const int y = static_cast<int>(t->Get(ST::Y));
    const std::string name = t->Text(ST::Name);
    const int train = static_cast<int>(t->Get(ST::Train));

    // 1. What the box says.
    std::string text = "=====";
    bool trainShown = false;
    if (train != 0 && Holds(t->Text(ST::Marks), "@")) {
        text = PadRight(TrainText(sim, train).substr(0, 5), ' ', 5);
        trainShown = true;
    }
    if (Holds(name, "L_") || Holds(name, "P_")) text = "-----";
    if (Holds(name, "L1") || Holds(name, "L<")) text = "--<--";
    if (Holds(name, "P1") || Holds(name, "P>")) text = "-->--";
    const bool dashes = text[0] == '-';
    if (dashes) trainShown = false;

    // 2. A track just left keeps its dashes red for its release time.
    const auto release = t->Get(ST::ReadyTime);
    if (dashes && release != 0 && release != kNever && sim.run.SimClock < release) {
        c = ColourOf(StateColour::Occupied);
    }

    // 3. The plain placeholder.
    if (!trainShown && !dashes) {
        if (Holds(name, "SPR")) b = 12;
        BoxFilled(s, x, y - 3, x + kBoxWidth, y + 5, 0);
        // A grey track shows its name in a gap of its line; the name draws both.
        if (b != StateColour::Free) LineAt(s, x, y + 1, x + kBoxWidth, y + 1, b);
        if (b == StateColour::Free) {
            DrawStationTrackName(sim, track);
            t->Set(ST::Flags, t->Get(ST::Flags) & ~kTrackNameDrawn);
        }
        t->Set(ST::Colour, b);
        t->Set(ST::Colour2, c);
        return;
    }

    // 4.
    const int d = static_cast<int>(
        std::count_if(text.begin(), text.begin() + 5, [](char ch) { return ch != ' '; }));
    text = TrimLeft(text);
    if (trainShown || b == 12) BoxFilled(s, x, y - 3, x + kBoxWidth, y + 5, 0);

    // 5. The background decides the text colour.
    if (c == StateColour::Occupied) c = 19;
    if (c == 7) {
        b = 12;
    } else if (c == StateColour::Free || c == StateColour::Closed || c == StateColour::ShuntRoute) {
        b = 4;
    } else if (c == 16) {
        b = 17;
    } else if (c == 19) {
        b = b == 15 ? 15 : 0;
    }

    // 6.
    if (trainShown || b == 0 || b == 12) BoxFilled(s, x, y - 3, x + kBoxWidth, y + 5, c);

    // 7. The train number.
    if (trainShown) {
        const int prefix = TrainNumberPrefix(sim, train);
        if (prefix != 0) {
            TextAt(sim, x + 1, y - 3, b, false, kFaceSpec5,
                   NumberToText(prefix) + PadLeft(Trim(text), '0', 5));
        } else {
            TextAt(sim, x + kBoxWidth - 6 * d + 1, y - 3, b, false, kFaceSpec8, text);
        }
    }

    // 8. The dash forms on a coloured box.
    if (dashes && (b == 0 || b == 12)) {
        LineAt(s, x, y + 1, x + kBoxWidth, y + 1, b);
        if (c == 12) TextAt(sim, x, y - 3, 0, false, kFaceSpec8, text);
        const std::string middle(1, text[2]);
        if (text[2] != '-') TextAt(sim, x + 12, y - 3, c, false, kFaceSpec8, "|");
        TextAt(sim, x + 12, y - 3, b, false, kFaceSpec8, middle);
    }

    // 9. The track line left of a short number on a black box.
    const int lineEnd = x + kBoxWidth - 6 * d - 2;
    if (d != 0 && c == 0 && lineEnd >= x) LineAt(s, x, y + 1, lineEnd, y + 1, b);

    // 10.
    t->Set(ST::Colour, b);
    t->Set(ST::Colour2, c);
}

}  // namespace kelvor
