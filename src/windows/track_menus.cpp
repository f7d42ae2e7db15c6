// The menus of the stations, line tracks, station tracks and local posts.
#include <array>
#include <string>

#include "base/object_code.h"
#include "base/sim.h"
#include "base/text.h"
#include "commands/info_lines.h"
#include "commands/train_commands.h"
#include "display/diagram.h"
#include "display/display_state.h"
#include "display/element_menus.h"
#include "display/screen_mode.h"
#include "display/train_fields.h"
#include "interlocking/command_stack.h"
#include "interlocking/interlocking_state.h"
#include "interlocking/local_posts.h"
#include "interlocking/route_search.h"
#include "interlocking/selection.h"
#include "layout/track_model.h"
#include "traffic/line_direction.h"
#include "traffic/locomotive_trips.h"
#include "traffic/neighbour_stations.h"
#include "trains/score.h"
#include "trains/train_state.h"
#include "windows/menu_actions.h"
#include "windows/text_windows.h"

namespace kelvor {

namespace {

using LT = LineTrack::Field;
using ST = StationTrack::Field;
using TS = TrackSection::Field;
using LP = LocalPost::Field;

constexpr int kFreeColour = 8;
constexpr int kTrainRouteColour = 10;
constexpr int kOccupiedColour = 12;
constexpr int kClosedColour = 14;
constexpr int kShuntRouteKind = 2;  // the selection line's colour while a command is shown

// A dispatcher's closure of a line track or station track may be ended after 30 minutes.
constexpr std::int32_t kUserClosureTime = 18000;

template <class R, class F>
int Num(const R& record, F field, std::size_t element = 0) {
    return static_cast<int>(record.Get(field, element));
}

// ---- Stations -------------------------------------------------------------------------

// A held head command that had already started no longer marks its routes' ends: the start
// signals forget their end track, and the end tracks the train they expected.
void UndoStartMarking(Sim& sim, const StackEntry& entry) {
    for (const std::string& slot : entry.slots) {
        const std::vector<int> codes = CodesOf(slot);
        if (codes.size() < 2) continue;
        if (KindOf(codes[0]) == CodeKind::kSignal) {
            if (Signal* s = sim.track.signals.Find(IndexOf(codes[0])))
                s->Set(Signal::Field::RouteEnd, 0);
        } else if (KindOf(codes[0]) == CodeKind::kShuntSignal) {
            if (ShuntSignal* s = sim.track.shuntSignals.Find(IndexOf(codes[0])))
                s->Set(ShuntSignal::Field::RouteEnd, 0);
        }
        if (KindOf(codes.back()) == CodeKind::kStationTrack) {
            if (StationTrack* t = sim.track.stationTracks.Find(IndexOf(codes.back())))
                t->Set(ST::ExpectedTrain, 0);
        }
    }
}

// ---- Line tracks ----------------------------------------------------------------------

LineTrack* Line(Sim& sim, int index) {
    return sim.track.lineTracks.Find(index);
}

void SetState(LineTrack& k, int state) {
    k.Set(LT::State, state & 0xFF);
}

bool BlankTrackNumber(const LineTrack& k) {
    const std::string stations = k.Text(LT::Stations);
    return stations.size() < 2 || stations[1] == ' ';
}

// The planned closure of the run is the one on this line track (or its pair).
bool PlannedClosureOn(const Sim& sim, int lead) {
    const int planned = sim.trains.closureTrack;
    return planned != 0 && PairLead(sim, planned) == lead;
}

void LineClosureItem(Sim& sim, int lead) {
    LineTrack* k = Line(sim, lead);
    const int mode = sim.settings[Setting::LineTrackClosures];
    const int state = Num(*k, LT::State);
    if ((state & kLineClosureAsked) == 0 && mode != 2) return;
    TrainState& plan = sim.trains;
    const std::int32_t now = sim.run.SimClock;
    const bool signalled = (Num(*k, LT::Flags) & kLineDataEntry) != 0;
    if ((state & kLineChangeAllowed) != 0 && (state & kLineClosed) == 0) {
        bool started = false;
        if (mode == 1 && PlannedClosureOn(sim, lead)) {
            // The dispatcher starts the planned closure that was asked for.
            SetState(*k, (state | kLineClosed) & ~kLineClosureAsked);
            plan.closureState = now + plan.closureDuration;
            k->Set(LT::ChangeTime, plan.closureState);
            started = true;
        } else if (mode == 2 && UserClosureAllowed(sim, lead) &&
                   (Num(*k, LT::SecondState) & kLineNoEntryBox) == 0) {
            SetState(*k, (state | kLineClosed) & ~kLineClosureAsked);
            k->Set(LT::ChangeTime, now + kUserClosureTime);
            if (signalled) k->Set(LT::SecondState, Num(*k, LT::SecondState) | kLineClosureShown);
            started = true;
        }
        // A closure of a track without a number is worth points once, when it starts: a
        // refused click earns nothing.
        if (started && BlankTrackNumber(*k)) ChangeScore(sim, 50);
        return;
    }
    const int end = PairLead(sim, lead);
    LineTrack* e = Line(sim, end);
    const int endState = Num(*e, LT::State);
    if ((endState & kLineClosed) == 0) return;
    const bool mayEnd =
        mode == 1 || (e->Get(LT::ChangeTime) < now && (endState & kLineClosureAsked) != 0);
    if (!mayEnd) return;
    SetState(*e, endState & ~(kLineClosed | kLineClosureAsked));
    if (mode == 1) plan.lastClosureEnd = now;
    // The planned closure is over once its track is open again: nothing more is announced
    // for it, and the next one is planned from the end just set.
    if (PlannedClosureOn(sim, end) && plan.closureState >= 2) {
        plan.closureTrack = 0;
        plan.closureState = 0;
        plan.closureDeadline = kNever;
    }
    if ((Num(*e, LT::Flags) & kLineDataEntry) != 0)
        e->Set(LT::SecondState, Num(*e, LT::SecondState) | kLineClosureShown);
}

// ---- Station tracks -------------------------------------------------------------------

// The train that the track records, 0 when its slot holds none.
int RecordedTrain(const Sim& sim, const StationTrack& s) {
    const int train = Num(s, ST::Train);
    return train != 0 && !TrainText(sim, train).empty() ? train : 0;
}

void TrainNumberItem(Sim& sim, int track, StationTrack& s, TrackSection* e, int train) {
    if (!sim.interlocking.selection.text.empty()) return;
    const std::int64_t length = s.Get(ST::OccupiedLength);
    if (train == 0 && length != 2) return;
    if (e == nullptr || Num(*e, TS::Colour) != kOccupiedColour ||
        (Num(*e, TS::Flags) & (kSectionShuntInPost | kSectionShunt)) != 0) {
        return;
    }
    if (train != 0) {
        const std::string text = TrainText(sim, train);
        const char haltMark = text.size() >= 15 ? text[14] : ' ';
        if (sim.ask.OpenRenumberPanel != nullptr)
            sim.ask.OpenRenumberPanel(sim, TrainLabel(sim, train), haltMark, track);
        return;
    }
    const std::string k = s.Text(ST::Marks);
    if (!k.starts_with("*=")) return;
    if (k == "*=?????" || (k.size() > 2 && k[2] != '7')) {
        AwaitLocomotiveDestination(sim, track);
        RouteSelection& sel = sim.interlocking.selection;
        sel.text = "URČETE CÍLOVOU STANICI LOKOMOTIVY."_w;
        ShowSelectionLine(sim, true);
        sel.text.clear();
        sel.lineClearTime = sim.run.SimClock + 100;
    } else if (k.size() >= 7) {
        const std::string name = s.Text(ST::Name);
        StartNumberedTrip(sim, track, k.substr(2, 5), name.empty() ? ' ' : name[0]);
    }
}

void StationTrackClosureItem(Sim& sim, int track, StationTrack& s, TrackSection* e) {
    if (e == nullptr) return;
    const int flags = Num(*e, TS::Flags);
    const bool userMode = sim.settings[Setting::StationTrackClosures] == 2;
    if ((flags & kSectionClosureAsked) == 0 && !userMode) return;
    const int section = IndexOf(s.Link(2));
    if ((flags & kSectionClosed) != 0 && (flags & kSectionClosureAsked) != 0) {
        e->Set(TS::Flags, flags & ~(kSectionClosed | kSectionClosureAsked));
        ClearStationTrackBox(sim, track);
        DrawTrackSection(sim, section, kFreeColour);
        DrawStationTrackBox(sim, track, kFreeColour, 0);
    } else if (Num(*e, TS::Colour) == kFreeColour && userMode) {
        e->Set(TS::Flags, flags | kSectionClosed);
        ClearStationTrackBox(sim, track);
        DrawTrackSection(sim, section, kClosedColour);
        s.Set(ST::EntryTime, sim.run.SimClock + kUserClosureTime);
    }
}

// ---- Local posts ----------------------------------------------------------------------

// The post's name for the texts: its name after the station letter, without the "PSt"
// that the data put in front of it.
std::string PostName(const LocalPost& p) {
    const std::string full = p.Text(LP::Name);
    std::string name = full.size() > 1 ? full.substr(1, 8) : std::string();
    if (name.starts_with("PSt")) name = Trim(name.substr(3));
    return name;
}

void RequestPostConsent(Sim& sim, int post, const LocalPost& p) {
    std::string display = "PSt " + PostName(p);
    if (display.size() > 12) display.resize(12);
    display += ">";
    std::array<std::string, kStackSlots> slots;
    slots[0] = PostText(sim, post).substr(0, kStackSlotText);
    const std::string full = p.Text(LP::Name);
    RouteSelection& sel = sim.interlocking.selection;
    sel.firstClickX = Num(p, LP::X);
    PushRouteCommand(sim, full.empty() ? ' ' : full[0], slots, display, true, kCommandLocalPost);
    sel.text = display;
    sel.routeKind = kShuntRouteKind;
    ShowSelectionLine(sim, true);
    sel.routeKind = kCommandLocalPost;
    sel.text.clear();
    sel.lineClearTime = sim.run.SimClock + 60;
}

}  // namespace

int PairLead(const Sim& sim, int lineTrack) {
    const LineTrack* k = sim.track.lineTracks.Find(lineTrack);
    if (k == nullptr) return lineTrack;
    int lead = lineTrack;
    const int partner = Num(*k, LT::Partner);
    if (partner != 0 && sim.track.lineTracks.Find(partner) != nullptr && partner < lead)
        lead = partner;
    const auto count = static_cast<int>(sim.track.lineTracks.Count());
    for (int j = 1; j < lead && j <= count; ++j) {
        if (Num(sim.track.lineTracks[j], LT::Partner) == lineTrack) return j;
    }
    return lead;
}

bool UserClosureAllowed(const Sim& sim, int lineTrack) {
    const LineTrack* k = sim.track.lineTracks.Find(lineTrack);
    if (k == nullptr) return false;
    const int data = Num(*k, LT::Flags);
    const int state = Num(*k, LT::State);
    const bool free = (state & kLineChangeAllowed) != 0;
    const bool direction = (state & kLineDirection) != 0;
    return ((data & 0x14) != 0 && free && !direction) || ((data & 0x0A) != 0 && free && direction);
}

void ClearNeighbourExtras(Sim& sim, int lineTrack) {
    int station = 0;
    const auto count = static_cast<int>(sim.track.neighbourStations.Count());
    for (int i = 1; i <= count; ++i) {
        if (Num(sim.track.neighbourStations[i], NeighbourStation::Field::LineTrack) == lineTrack)
            station = i;
    }
    if (station == 0) return;
    const int flags = Num(sim.track.neighbourStations[station], NeighbourStation::Field::Flags);
    if ((flags & (kOfferShown | kOfferConsent)) != 0) return;
    // After a deletion the slot holds the next train and is looked at again; the queue has
    // five slots, so at most five deletions are made.
    int deleted = 0;
    for (int slot = 1; slot <= 5 && deleted < 5;) {
        if (QueuedTrain(sim, station, slot).substr(0, 5) > "30000") {
            ShiftQueue(sim, station, slot, 'D');
            ++deleted;
            continue;
        }
        ++slot;
    }
}

// RV holds the head command; EOV marks the stack field; SEZNAM shows the train list.
void StationMenu(Sim& sim, char letter, int item) {
    Station* st = sim.track.FindStation(letter);
    if (st == nullptr || !UnderControl(*st)) return;  // the menu stays open
    switch (item) {
        case 1: {
            CloseElementMenu(sim);
            if (StackCount(*st) < 1 || StackEntryKind(*st, 1) == 0) return;
            StackEntry head = ReadStackEntry(*st, 1);
            head.kind |= kCommandHeld;
            WriteStackEntry(*st, 1, head);
            if ((head.kind & kCommandStarted) != 0) UndoStartMarking(sim, head);
            DrawStackField(sim, letter);
            return;
        }
        case 2:
            st->Set(Station::Field::Flags, Num(*st, Station::Field::Flags) ^ kStationStarMark);
            CloseElementMenu(sim);
            DrawStackField(sim, letter);
            return;
        case 3: {
            const bool listed = Trim(sim.display.menu.items[2]) == "SEZNAM";
            CloseElementMenu(sim);
            if (!listed || sim.ask.TogglePause == nullptr) return;
            sim.ask.TogglePause(sim);
            ShowStationList(sim, letter);
            sim.ask.TogglePause(sim);
            ReturnFromDesktop(sim);
            return;
        }
        case 4:
        case 5:
            CloseElementMenu(sim);
            return;
        default:
            return;
    }
}

void LineTrackMenu(Sim& sim, int lineTrack, int item) {
    if (Line(sim, lineTrack) == nullptr) return;
    const int lead = PairLead(sim, lineTrack);
    LineTrack* k = Line(sim, lead);
    if (k == nullptr) return;
    const int data = Num(*k, LT::Flags);
    const int state = Num(*k, LT::State);
    switch (item) {
        case 1:
            if ((state & kLineChangeAllowed) != 0 && (state & kLineClosed) == 0 &&
                (data & (kLineDataEntry | 0x0600)) == 0) {
                ReverseLineDirection(sim, lead);
                DrawLineTrack(sim, lead);
            }
            break;
        case 3:
            LineClosureItem(sim, lead);
            DrawLineTrack(sim, lead);
            break;
        case 4:
            if ((data & (kLineDataTurnEntryFirst | kLineDataTurnEntryLast)) != 0) {
                ClearNeighbourExtras(sim, lead);
            } else if ((data & (kLineDataEntryFirst | kLineDataEntryLast)) != 0) {
                k->Set(LT::SecondState, Num(*k, LT::SecondState) ^ kLineEntryMark);
                DrawLineTrack(sim, lead);
            }
            break;
        case 5:
            // The emergency change of direction: the line is blocked and turns three
            // minutes later (the line direction step).
            if ((data & kLineDataEntry) == 0 && (state & 0xF2) == 0) {
                SetState(*k, state | kLineBlocked | kLineChangePending);
                k->Set(LT::ChangeTime, sim.run.SimClock + 1800);
                DrawLineTrack(sim, lead);
            }
            break;
        default:
            return;  // no action: the menu stays open
    }
    // The other track of the pair shares the state; the closure's end may have worked on
    // the pair's lead, which is this track or the one it names.
    for (const int worked : {lead, PairLead(sim, lead)}) {
        const LineTrack* w = Line(sim, worked);
        if (w == nullptr) continue;
        if (LineTrack* j = Line(sim, Num(*w, LT::Partner)); j != nullptr && j != w) {
            j->Set(LT::State, w->Get(LT::State));
            j->Set(LT::ChangeTime, w->Get(LT::ChangeTime));
        }
    }
    CloseElementMenu(sim);
}

void StationTrackMenu(Sim& sim, int track, int item) {
    StationTrack* s = sim.track.stationTracks.Find(track);
    if (s == nullptr) return;
    CloseElementMenu(sim);
    const int sectionCode = s->Link(2);
    TrackSection* e = KindOf(sectionCode) == CodeKind::kTrackSection
                          ? sim.track.trackSections.Find(IndexOf(sectionCode))
                          : nullptr;
    const int section = e == nullptr ? 0 : IndexOf(sectionCode);
    const int train = RecordedTrain(sim, *s);
    switch (item) {
        case 1:
            if (train != 0) TrainInfoLine(sim, train, section, track, true);
            break;
        case 2:
            StationTrackInfoLine(sim, track);
            break;
        case 3:
            // The train stays on the track on purpose: it is not checked for a missing
            // route. It stands on its section (occupied) or is still running in over it.
            if (train != 0 && e != nullptr &&
                (Num(*e, TS::Colour) == kOccupiedColour ||
                 Num(*e, TS::Colour) == kTrainRouteColour)) {
                s->Set(ST::Flags, Num(*s, ST::Flags) | kTrackNoRouteCheck);
            }
            break;
        case 4:
            TrainNumberItem(sim, track, *s, e, train);
            break;
        case 5:
            StationTrackClosureItem(sim, track, *s, e);
            break;
        case 6:
            ParkTrain(sim, track);
            break;
        case 7:
            ResumeParkedTrain(sim, track);
            break;
        case 9:
            DetachLocomotive(sim, track, true, false);
            break;
        case 10:
            AttachLocomotive(sim, track);
            break;
        default:
            break;
    }
}

// PST gives the consent through the stack, or takes it back; VÝZVA asks for the consent
// to end after a while.
void LocalPostMenu(Sim& sim, int post, int item) {
    LocalPost* p = sim.track.localPosts.Find(post);
    if (post == 0 || p == nullptr) return;
    const int flags = Num(*p, LP::Flags);
    const bool consent = (flags & kPostConsent) != 0;
    if (item == 1) {
        if (consent && (flags & kPostMayTakeBack) != 0) {
            TakeConsent(sim, post);
        } else if (!consent) {
            RequestPostConsent(sim, post, *p);
        }
    } else if (item == 3 && consent) {
        if ((flags & kPostRequest) != 0) {
            p->Set(LP::Flags, flags & ~kPostRequest);
            DrawLocalPost(sim, post);
            p->Set(LP::ConsentTime, kNever);
        } else {
            p->Set(LP::Flags, flags | kPostRequest);
            DrawLocalPost(sim, post);
            const TrackSection* first = sim.track.trackSections.Find(PostFirstSection(sim, post));
            const bool occupied = first != nullptr && Num(*first, TS::Colour) == kOccupiedColour;
            const std::int32_t wait = occupied
                                          ? 1200 + static_cast<std::int32_t>(sim.random.Draw(300))
                                          : 200 + static_cast<std::int32_t>(sim.random.Draw(150));
            p->Set(LP::ConsentTime, sim.run.SimClock + wait);
        }
    }
    CloseElementMenu(sim);
}

}  // namespace kelvor
