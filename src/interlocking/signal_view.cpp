/*
 * Paints one main or shunting signal into a fixed patch of the screen and keeps that picture alive
 * for a while. The Show functions draw first and then note kind, index and draw time in
 * sim.interlocking.signalView, the one record that the later steps share. Drawing a main signal
 * also fills that record's short list of blinking lamps, and the two blink steps repaint just
 * those lamps instead of the whole picture. A refresh goes through the Show functions again, so it
 * also restarts the time after which the expiry step clears the patch.
 */
#include "interlocking/signal_view.h"

#include <string>

#include "base/sim.h"
#include "display/display_state.h"
#include "display/fonts.h"
#include "display/surface.h"
#include "interlocking/element_fields.h"
#include "interlocking/interlocking_state.h"
#include "interlocking/steps.h"
#include "layout/track_model.h"

namespace kelvor {

namespace {

using SG = Signal::Field;
using SH = ShuntSignal::Field;

constexpr int kLampX = 370;
constexpr int kViewLife = 300;

// The setting gates drawing only: a view already on screen keeps blinking and still expires after
// the setting is turned off.
bool ViewEnabled(const Sim& sim) {
    return sim.settings[Setting::SignalDisplay] != 0;
}

int NameColour(const Sim& sim) {
    return sim.display.daylightPhase < 3 ? 8 : 3;
}

// The first character of the name is the station letter and is left out of the second text line.
// Each further character moves the start 3 pixels left to keep the text centred: one character
// starts at x 338, three at 332.
void DrawNames(Sim& sim, char station, const std::string& name) {
    const Station* st = sim.track.FindStation(station);
    if (st != nullptr)
        TextAt(sim, 329, 1, NameColour(sim), false, kFaceSpec8,
               st->Text(Station::Field::ShortName));
    const std::string own = name.size() > 1 ? name.substr(1) : std::string();
    const int x = 338 - 3 * (static_cast<int>(own.size()) - 1);
    TextAt(sim, x, 10, NameColour(sim), false, kFaceSpec8, own);
}

// Four short dashes starting at x 365, 368, 371 and 374, each two rows high: y and the row above
// it.
void Strip(Surface& s, int y, int colour) {
    for (int i = 0; i <= 3; ++i) {
        const int x = 365 + 3 * i;
        LineAt(s, x, y, x + 1, y, colour);
        LineAt(s, x, y - 1, x + 1, y - 1, colour);
    }
}

// Draws the lamp lit and enters it for Blink. The y given here must already contain the picture's
// shift, because Blink uses it unchanged. Once two lamps are entered, a further one is drawn but
// stays steady.
void Blinking(Sim& sim, int y, int colour, bool fast) {
    auto& v = sim.interlocking.signalView;
    LampAt(sim.surface, kLampX, y, colour);
    if (v.blinkingCount >= 2) return;
    v.blinking[static_cast<std::size_t>(v.blinkingCount++)] = {kLampX, y, colour, true, fast};
}

void DrawSignalPicture(Sim& sim, int index) {
    const Signal& sig = sim.track.signals[index];
    Surface& s = sim.surface;
    const auto flags = sig.Get(SG::Flags);
    const auto more = sig.Get(SG::MoreFlags);
    BoxFilled(s, 320, 0, 354, 80, 0);
    BoxFilled(s, 355, 0, 385, 80, (more & kSignalDarkSky) != 0 ? 22 : 11);
    const std::string name = sig.Text(SG::Name);
    DrawNames(sim, name.empty() ? 0 : name[0], name);

    const bool b0 = (flags & kSignalSpeed40) != 0;
    const bool b2 = (flags & kSignalWhiteLamp) != 0;
    // Four lamps are the base; kSignalSpeed40 adds one, and the white lamp adds another only
    // together with it. With both flags and one strip the head is 8 + 48 + 3 = 59 pixels high.
    const int lamps = 4 + (b0 ? 1 : 0) + (b0 && b2 ? 1 : 0);
    const int strips = ((flags & kSignalSpeed60) != 0) + ((flags & kSignalSpeed80) != 0) +
                       ((flags & kSignalSpeed100) != 0);
    const int head = 8 + 8 * lamps + 3 * strips;
    const bool shortForm = (flags & kSignalShortForm) != 0;
    // A short signal is placed from below, so that its head ends at y 61 whatever its height. Four
    // lamps without strips give a head of 40, a top of 21 and a shift of 19 for all lamp
    // positions.
    const int top = shortForm ? 61 - head : 2;
    // The mast and the head.
    BoxFilled(s, 369, top + head, 371, 80, 8);
    BoxFilled(s, 364, top, 376, top + head, 0);
    BoxFrame(s, 364, top, 376, top + head, 8);
    const int shift = shortForm ? top - 2 : 0;
    // All lamps are painted dark first; the code below only lights some of them.
    for (int i = 0; i < lamps; ++i)
        LampAt(s, kLampX, shift + 8 + 8 * i, 0);

    auto& v = sim.interlocking.signalView;
    // Must be reset before the first call of Blinking, or lamps of the signal drawn before would
    // stay in the list and be repainted over this one.
    v.blinkingCount = 0;
    const std::string code = sig.Text(SG::AspectCode);
    // Missing characters count as '0', so an empty aspect code ends in the branch that lights the
    // lamp at 24 in colour 12.
    const char c1 = code.size() > 0 ? code[0] : '0';
    const char c2 = code.size() > 1 ? code[1] : '0';
    // The sixth lamp pushes the lower lamp and the strips down one place: the lower lamp moves
    // from 40 to 48, the strips from 48 to 56.
    const int g = b0 && b2 ? 8 : 0;
    const int lower = shift + 40 + g;
    const int strip = shift + 48 + g;
    // Adds the shift itself, whereas `lower` and `strip` already contain it and therefore go to
    // LampAt and Strip directly.
    auto lamp = [&](int y, int colour) { LampAt(s, kLampX, shift + y, colour); };
    if (c1 == '0') {
        if (c2 == 'P' || c2 == 'S') {
            lamp(32, 15);
            if (c2 == 'S') LineAt(s, kLampX - 2, shift + 37, kLampX + 2, shift + 37, 15);
        } else {
            lamp(24, 12);
        }
    } else {
        // The second character picks the upper lamps and the first one, further down, the lower
        // lamps and strips. Code "44" blinks the top lamp slowly and, with kSignalSpeed40, also
        // lights the lower lamp steadily.
        switch (c2) {
            case '0':
            case '3':
                lamp(8, 14);
                break;
            case '4':
                Blinking(sim, shift + 8, 14, false);
                break;
            case '6':
                Blinking(sim, shift + 8, 14, true);
                break;
            case '8':
                Blinking(sim, shift + 16, 10, false);
                break;
            case 'A':
                Blinking(sim, shift + 16, 10, true);
                break;
            case 'C':
                Blinking(sim, shift + 18, 10, false);
                TextAt(sim, 378, shift + 12, 14, false, kFaceSpec8, "12");
                break;
            case 'T':
                lamp(16, 10);
                break;
            default:
                break;
        }
        const bool expects = c2 == '4' || c2 == '6' || c2 == '8' || c2 == 'A' || c2 == 'C';
        if (expects && c1 == 'R' && b2) lamp(32, 15);
        switch (c1) {
            case '3':
                if (c2 == '0' && b2) lamp(32, 15);
                if (c2 == '0' && b0) LampAt(s, kLampX, lower, 14);
                break;
            case '4':
                if (b0) LampAt(s, kLampX, lower, 14);
                break;
            case '5':
            case 'R':
                lamp(32, 15);
                break;
            case '6':
                // A speed that the signal's flags do not provide lights nothing here, since the
                // head was not given room for its strip.
                if ((flags & kSignalSpeed60) != 0) {
                    LampAt(s, kLampX, lower, 14);
                    // With a green strip position present, the yellow strip is drawn 2 pixels
                    // lower.
                    const bool greenStrips = (flags & (kSignalSpeed80 | kSignalSpeed100)) != 0;
                    Strip(s, strip + (greenStrips ? 2 : 0), 14);
                }
                break;
            case '8':
                if ((flags & kSignalSpeed80) != 0) {
                    LampAt(s, kLampX, lower, 14);
                    Strip(s, strip, 10);
                }
                break;
            case 'A':
                if ((flags & kSignalSpeed100) != 0) {
                    LampAt(s, kLampX, lower, 14);
                    Strip(s, strip, 10);
                    Strip(s, strip + 4, 10);
                }
                break;
            case 'C':
                if ((flags & kSignalSpeed120) != 0) {
                    LampAt(s, kLampX, lower, 14);
                    TextAt(sim, 366, strip, 15, false, kFaceSpec8, "12");
                }
                break;
            default:
                break;
        }
    }
    if ((flags & kSignalFiveBox) != 0) {
        BoxFrame(s, 366, 66, 374, 76, 15);
        TextAt(sim, 368, 66, 15, false, kFaceSpec8, "5");
    }
    if ((more & (kSignalArrowRight | kSignalArrowLeft)) != 0) {
        // When both arrow flags are set, the right one wins. To the right the tip is at x 374 and
        // both barbs run back to 372.
        const int dir = (more & kSignalArrowRight) != 0 ? 1 : -1;
        LineAt(s, 366, 60, 374, 60, 15);
        LineAt(s, 370 + 4 * dir, 60, 370 + 2 * dir, 58, 15);
        LineAt(s, 370 + 4 * dir, 60, 370 + 2 * dir, 62, 15);
    }
}

// Status '0' lights the lamp at blueY, 'K' or 'P' the one at whiteY; with any other status both
// are dark.
void DrawShuntPicture(Sim& sim, int index) {
    const ShuntSignal& sig = sim.track.shuntSignals[index];
    Surface& s = sim.surface;
    const auto flags = sig.Get(SH::Flags);
    BoxFilled(s, 320, 0, 354, 80, 0);
    BoxFilled(s, 355, 0, 385, 80, (flags & kShuntDarkSky) != 0 ? 22 : 11);
    const std::string name = sig.Text(SH::Name);
    DrawNames(sim, name.empty() ? 0 : name[0], name);
    const bool dwarf = (flags & kShuntDwarf) != 0;
    const int blueY = dwarf ? 63 : 35;
    const int whiteY = dwarf ? 53 : 25;
    if (dwarf) {
        BoxFilled(s, 364, 48, 376, 78, 0);
        BoxFrame(s, 364, 48, 376, 78, 8);
    } else {
        BoxFilled(s, 369, 42, 371, 79, 8);
        BoxFilled(s, 364, 18, 376, 42, 0);
        BoxFrame(s, 364, 18, 376, 42, 8);
    }
    const char status = sig.Char(SH::Status);
    LampAt(s, kLampX, blueY, status == '0' ? 9 : 0);
    LampAt(s, kLampX, whiteY, status == 'K' || status == 'P' ? 15 : 0);
    sim.interlocking.signalView.blinkingCount = 0;
}

// Both speeds share one list, so each call passes over lamps of the other speed. Lamps are entered
// as lit, so the first pulse darkens them.
void Blink(Sim& sim, bool fast) {
    auto& v = sim.interlocking.signalView;
    if (v.kind != 1) return;
    for (int i = 0; i < v.blinkingCount; ++i) {
        BlinkingLamp& lamp = v.blinking[static_cast<std::size_t>(i)];
        if (lamp.fast != fast) continue;
        lamp.lit = !lamp.lit;
        LampAt(sim.surface, lamp.x, lamp.y, lamp.lit ? lamp.colour : 0);
    }
}

}  // namespace

void ShowSignalView(Sim& sim, int signal) {
    // With the view disabled or the number unknown, the picture shown before stays, along with its
    // remaining time.
    if (!ViewEnabled(sim) || sim.track.signals.Find(signal) == nullptr) return;
    DrawSignalPicture(sim, signal);
    auto& v = sim.interlocking.signalView;
    v.kind = 1;
    v.index = signal;
    v.drawnAt = sim.run.SimClock;
}

void ShowShuntSignalView(Sim& sim, int shuntSignal) {
    if (!ViewEnabled(sim) || sim.track.shuntSignals.Find(shuntSignal) == nullptr) return;
    DrawShuntPicture(sim, shuntSignal);
    auto& v = sim.interlocking.signalView;
    v.kind = 2;
    v.index = shuntSignal;
    v.drawnAt = sim.run.SimClock;
}

void ClearSignalView(Sim& sim) {
    BoxFilled(sim.surface, 320, 0, 395, 80, 0);
    sim.interlocking.signalView = SignalView{};
}

// A change to an element that is not on show costs nothing. A match draws it anew and sets drawnAt
// to the current clock.
void RefreshSignalView(Sim& sim, int kind, int index) {
    const auto& v = sim.interlocking.signalView;
    if (v.kind != kind || v.index != index) return;
    if (kind == 1) {
        ShowSignalView(sim, index);
    } else {
        ShowShuntSignalView(sim, index);
    }
}

void BlinkSignalViewSlow(Sim& sim) {
    Blink(sim, false);
}

void BlinkSignalViewFast(Sim& sim) {
    Blink(sim, true);
}

void ExpireSignalView(Sim& sim) {
    const auto& v = sim.interlocking.signalView;
    // A view drawn at clock 1000 is cleared by the first call at 1300 or later.
    if (v.kind != 0 && sim.run.SimClock >= v.drawnAt + kViewLife) ClearSignalView(sim);
}

}  // namespace kelvor
