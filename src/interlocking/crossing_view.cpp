// The crossing view: a small picture of a level crossing in the place of the signal view,
// with its warning lamps flashing while it closes and while it is closed, and its barriers
// down once it is closed.
#include <string>

#include "base/sim.h"
#include "display/display_state.h"
#include "display/fonts.h"
#include "display/surface.h"
#include "interlocking/crossing_routes.h"
#include "interlocking/interlocking_state.h"
#include "interlocking/level_crossings.h"
#include "interlocking/steps.h"
#include "layout/track_model.h"

namespace kelvor {

namespace {

using LC = LevelCrossing::Field;

constexpr int kLeftLampX = 358;
constexpr int kRightLampX = 372;
constexpr int kLampY = 57;
constexpr int kRed = 12;
constexpr int kSky = 11;
// The pivot of the barrier arm and the arm's length.
constexpr int kPivotX = 348;
constexpr int kArmY = 70;
constexpr int kArmLength = 35;

bool Flashing(const LevelCrossing& k) {
    return (k.Get(LC::Flags) & (kCrossingClosed | kCrossingWarning)) != 0;
}

// Both lamps follow the common blink phase, one lit while the other is dark.
void DrawLamps(Sim& sim, const LevelCrossing& k) {
    const bool on = Flashing(k);
    const bool left = sim.run.BlinkPhase == 0;
    LampAt(sim.surface, kLeftLampX, kLampY, on && left ? kRed : 0);
    LampAt(sim.surface, kRightLampX, kLampY, on && !left ? kRed : 0);
}

// The arm lies across the road while the crossing is closed and stands upright otherwise;
// it is striped in the picture's colour and white.
void DrawBarrier(Surface& s, bool down, int colour) {
    LineAt(s, kPivotX - 1, kArmY + 2, kPivotX - 1, 78, colour);
    for (int i = 0; i <= kArmLength; ++i) {
        const int c = (i / 5) % 2 == 0 ? colour : 15;
        if (down) {
            PixelSet(s, kPivotX + i, kArmY, c);
            PixelSet(s, kPivotX + i, kArmY + 1, c);
        } else {
            PixelSet(s, kPivotX, kArmY - i, c);
            PixelSet(s, kPivotX + 1, kArmY - i, c);
        }
    }
}

void DrawPicture(Sim& sim, int crossing) {
    const LevelCrossing& k = sim.track.levelCrossings[crossing];
    Surface& s = sim.surface;
    // In the dark the picture is a silhouette against the sky.
    const bool day = sim.display.daylightPhase >= 3;
    const int lines = day ? kRed : 0;
    const int text = day ? 3 : 8;
    BoxFilled(s, 320, 0, 395, 80, 0);
    BoxFilled(s, 345, 0, 385, 80, kSky);
    TextAt(sim, 351, 2, text, false, kFaceSpec8,
           std::string("PZZ ") + static_cast<char>('A' + crossing - 1));
    // The cross of the warning sign, each bar two pixels wide.
    for (int d = 0; d <= 1; ++d) {
        LineAt(s, 354 + d, 16, 376 + d, 30, lines);
        LineAt(s, 354 + d, 30, 376 + d, 16, lines);
    }
    // The post, the lamp board and the road.
    BoxFilled(s, 365, 31, 366, 78, lines);
    BoxFilled(s, 352, 51, 378, 63, 0);
    BoxFrame(s, 352, 51, 378, 63, lines);
    LineAt(s, 345, 79, 385, 79, lines);
    if ((k.Get(LC::Type) & kCrossingBarriers) != 0)
        DrawBarrier(s, (k.Get(LC::Flags) & kCrossingClosed) != 0, lines);
    DrawLamps(sim, k);
}

}  // namespace

int CrossingAt(const Sim& sim, int x, int y) {
    if (!CrossingsOn(sim)) return 0;
    const auto count = static_cast<int>(sim.track.levelCrossings.Count());
    for (int i = 1; i <= count; ++i) {
        const LevelCrossing& k = sim.track.levelCrossings[i];
        const auto kx = k.Get(LC::X);
        const auto ky = k.Get(LC::Y);
        const auto bottom = ky + 12 * (k.Get(LC::LastTrack) + 1);
        if (kx - 3 < x && x < kx + 6 && ky - 2 < y && y < bottom) return i;
    }
    return 0;
}

void ShowCrossingView(Sim& sim, int crossing) {
    if (sim.settings[Setting::SignalDisplay] == 0 || !CrossingsOn(sim) ||
        sim.track.levelCrossings.Find(crossing) == nullptr)
        return;
    DrawPicture(sim, crossing);
    SignalView& v = sim.interlocking.signalView;
    v = SignalView{};
    v.kind = kCrossingViewKind;
    v.index = crossing;
    v.drawnAt = sim.run.SimClock;
}

void CrossingViewBlink(Sim& sim) {
    const SignalView& v = sim.interlocking.signalView;
    if (v.kind != kCrossingViewKind) return;
    const LevelCrossing* k = sim.track.levelCrossings.Find(v.index);
    if (k != nullptr) DrawLamps(sim, *k);
}

}  // namespace kelvor
