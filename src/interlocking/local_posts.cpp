/*
 * Hands small shunting areas of a station over to a local post and takes them back by working
 * through the post's element list of four-digit codes. RequestConsent only turns the list into a
 * stack command, while GiveConsent and TakeConsent both run ApplyConsent, which sets signals,
 * switches, drawing and the post's flags together. LocalPostTimers uses the same routine with
 * colour 0 to stop the signals while the sections stay as they are. The first code of the list
 * matters most: it picks the station and is the place where the area begins.
 */
#include "interlocking/local_posts.h"

#include <array>

#include "base/sim.h"
#include "base/text.h"
#include "display/diagram.h"
#include "interlocking/command_stack.h"
#include "interlocking/element_fields.h"
#include "interlocking/level_crossings.h"
#include "interlocking/route_search.h"
#include "interlocking/signal_view.h"
#include "interlocking/turnouts.h"
#include "layout/track_model.h"

namespace kelvor {

namespace {

using LP = LocalPost::Field;

// Gives (18) or takes back (8) the consent over the post's element list; 0 only puts
// its shunting signals of the working direction to stop.
void ApplyConsent(Sim& sim, int post, int colour) {
    LocalPost* p = sim.track.localPosts.Find(post);
    if (p == nullptr) return;
    const bool giving = colour == StateColour::PostArea;
    const bool signalsOnly = colour == 0;
    const std::vector<int> codes = CodesOf(p->Text(LP::Elements));
    // The working direction is unknown until a main signal sets it or a shunting signal stands
    // first in the list. Until then -1 equals neither direction bit, so a shunting signal further
    // down is passed over.
    int direction = -1;
    std::vector<int> locked;
    for (std::size_t i = 0; i < codes.size(); ++i) {
        const int code = codes[i];
        switch (KindOf(code)) {
            case CodeKind::kSignal:
                // A main signal sets the direction anew, so it decides for the shunting signals
                // behind it in the list, up to the next main signal.
                direction = SignalDirectionBit(sim.track, code) ? 1 : 0;
                break;
            case CodeKind::kShuntSignal: {
                ShuntSignal* s = sim.track.shuntSignals.Find(IndexOf(code));
                if (s == nullptr) break;
                const int own = SignalDirectionBit(sim.track, code) ? 1 : 0;
                if (i == 0 && direction < 0) direction = own;
                if (own != direction) break;
                DrawShuntSignal(sim, IndexOf(code),
                                giving ? StateColour::ShuntProceed : StateColour::Stop);
                s->SetChar(ShuntSignal::Field::Status, giving ? 'K' : '0');
                RefreshSignalView(sim, 2, IndexOf(code));
                break;
            }
            case CodeKind::kTrackSection:
                // Colour 0 leaves the sections and their switches as they are, so the area stays
                // locked while its signals go to stop.
                if (signalsOnly) break;
                if (giving) {
                    LockSectionSwitches(sim, IndexOf(code), locked);
                } else {
                    UnlockSectionSwitches(sim, IndexOf(code));
                }
                DrawTrackSection(sim, IndexOf(code), colour);
                break;
            default:
                break;
        }
    }
    // With colour 0 the post's flags and timer must stay untouched: LocalPostTimers has just
    // written the flags and would lose them to the assignments below.
    if (codes.empty() || signalsOnly) return;
    const int start = codes[0];
    if (KindOf(start) == CodeKind::kSignal) {
        if (Signal* s = sim.track.signals.Find(IndexOf(start))) {
            // Taking consent back puts the post's start signal to stop again as well.
            DrawSignal(sim, IndexOf(start), giving ? StateColour::ShuntProceed : StateColour::Stop);
            s->SetText(Signal::Field::AspectCode, giving ? "0S" : "00");
            RefreshSignalView(sim, 1, IndexOf(start));
        }
    } else if (KindOf(start) == CodeKind::kShuntSignal && giving) {
        if (ShuntSignal* s = sim.track.shuntSignals.Find(IndexOf(start))) {
            DrawShuntSignal(sim, IndexOf(start), StateColour::ShuntProceed);
            s->SetChar(ShuntSignal::Field::Status, 'K');
            RefreshSignalView(sim, 2, IndexOf(start));
        }
    }
    const bool dir = SignalDirectionBit(sim.track, start);
    // Records are numbered from 1, so an element in front that is no section is looked up as 0 and
    // the flag step is left out.
    if (TrackSection* front = sim.track.trackSections.Find(
            KindOf(ElementInFront(sim.track, start)) == CodeKind::kTrackSection
                ? IndexOf(ElementInFront(sim.track, start))
                : 0)) {
        const auto flags = front->Get(TrackSection::Field::Flags);
        front->Set(TrackSection::Field::Flags,
                   giving ? (flags | kSectionPostStart) : (flags & ~kSectionPostStart));
    }
    if (giving) {
        // Slot 3 or 1 lies opposite the slot that ElementInFront reads, 4 or 2, so this is the
        // element behind the start. A station track or siding there gets a time 200 clock units
        // ahead: at clock 5000 it holds 5200.
        const int behind = LinkOf(sim.track, start, dir ? 3 : 1);
        if (KindOf(behind) == CodeKind::kStationTrack) {
            if (StationTrack* t = sim.track.stationTracks.Find(IndexOf(behind)))
                t->Set(StationTrack::Field::ReadyTime, sim.run.SimClock + 200);
        } else if (KindOf(behind) == CodeKind::kSiding) {
            if (Siding* t = sim.track.sidings.Find(IndexOf(behind)))
                t->Set(Siding::Field::FreeTime, sim.run.SimClock + 200);
        }
        // A plain assignment, so a request or take-back mark left from before is dropped with it.
        p->Set(LocalPost::Field::Flags, kPostConsent);
        p->Set(LocalPost::Field::Timer, kNever);
    } else {
        // The bound train has to be released while the flag still tells of it, because the next
        // step clears the flags.
        if ((p->Get(LocalPost::Field::Flags) & kPostTrainBound) != 0)
            sim.ask.ReleaseBoundTrain(sim, post);
        p->Set(LocalPost::Field::Flags, 0);
        p->Set(LocalPost::Field::Timer, 0);
    }
    DrawLocalPost(sim, post);
}

}  // namespace

// Post 7 with the elements 2011 and 4005 gives "K00720114005". The number has a fixed width, so
// PostOfText can read it without knowing where the list begins.
std::string PostText(const Sim& sim, int post) {
    const LocalPost* p = sim.track.localPosts.Find(post);
    if (p == nullptr) return {};
    std::string text(1, 'K');
    text += ZeroPadNumber(post, 3);
    text += p->Text(LP::Elements);
    return text;
}

int PostOfText(std::string_view text) {
    // Only the letter and the three digits are checked, not the list behind them nor whether such
    // a post exists. "K012" builds up 0, 1 and then 12.
    if (text.size() < 4 || text[0] != 'K') return 0;
    int n = 0;
    for (std::size_t i = 1; i < 4; ++i) {
        if (text[i] < '0' || text[i] > '9') return 0;
        n = n * 10 + (text[i] - '0');
    }
    return n;
}

int PostFirstSection(const Sim& sim, int post) {
    const LocalPost* p = sim.track.localPosts.Find(post);
    if (p == nullptr) return 0;
    for (const int code : CodesOf(p->Text(LP::Elements))) {
        if (KindOf(code) == CodeKind::kTrackSection) return IndexOf(code);
    }
    return 0;
}

// Nothing at the post itself changes here. An unknown post or one with an empty list is ignored,
// since the station comes from the first element.
void RequestConsent(Sim& sim, int post) {
    const LocalPost* p = sim.track.localPosts.Find(post);
    if (p == nullptr) return;
    const auto codes = CodesOf(p->Text(LP::Elements));
    if (codes.empty()) return;
    const char station = SignalStation(sim.track, codes[0]);
    std::array<std::string, kStackSlots> slots{};
    slots[0] = PostText(sim, post);
    PushRouteCommand(sim, station, slots, "PSt " + Trim(p->Text(LP::Name)) + ">", false,
                     kCommandLocalPost);
}

void LocalPostTimers(Sim& sim) {
    const auto count = static_cast<int>(sim.track.localPosts.Count());
    for (int i = 1; i <= count; ++i) {
        LocalPost& p = sim.track.localPosts[i];
        const auto flags = p.Get(LocalPost::Field::Flags);
        // The bound flag is kept below, so a bound post is handled on each call. A request is
        // handled once its time has passed, and clearing kPostRequest then keeps it from coming up
        // again.
        const bool bound = (flags & kPostTrainBound) != 0;
        const bool expired = (flags & kPostRequest) != 0 && !bound &&
                             sim.run.SimClock >= p.Get(LocalPost::Field::ConsentTime);
        if (!bound && !expired) continue;
        const auto codes = CodesOf(p.Text(LP::Elements));
        if (!codes.empty() && KindOf(codes[0]) == CodeKind::kSignal) {
            if (Signal* s = sim.track.signals.Find(IndexOf(codes[0]))) {
                // ApplyConsent with colour 0 takes only the direction from a main signal, so a
                // start signal of that kind has to be put to stop here.
                DrawSignal(sim, IndexOf(codes[0]), StateColour::Stop);
                s->SetText(Signal::Field::AspectCode, "00");
            }
        } else if (!codes.empty() && KindOf(codes[0]) == CodeKind::kShuntSignal) {
            if (ShuntSignal* s = sim.track.shuntSignals.Find(IndexOf(codes[0]))) {
                DrawShuntSignal(sim, IndexOf(codes[0]), StateColour::Stop);
                s->SetChar(ShuntSignal::Field::Status, '0');
            }
        }
        p.Set(LocalPost::Field::Flags, (flags & ~kPostRequest) | kPostMayTakeBack);
        ApplyConsent(sim, i, 0);
        DrawLocalPost(sim, i);
        p.Set(LocalPost::Field::ConsentTime, kNever);
    }
}

void GiveConsent(Sim& sim, int post) {
    ApplyConsent(sim, post, ColourOf(StateColour::PostArea));
}

void TakeConsent(Sim& sim, int post) {
    ApplyConsent(sim, post, ColourOf(StateColour::Free));
}

}  // namespace kelvor
