#include "traffic/coupling.h"

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>

#include "base/element_state.h"
#include "base/object_code.h"
#include "base/sim.h"
#include "base/text.h"
#include "display/diagram.h"
#include "display/display_state.h"
#include "layout/topology_reader.h"
#include "layout/track_model.h"
#include "traffic/route_announcements.h"
#include "traffic/time_arithmetic.h"
#include "trains/occupancy_text.h"
#include "trains/shunting.h"
#include "trains/train_event_items.h"
#include "trains/train_state.h"
#include "trains/train_table.h"

namespace kelvor {

namespace {

using SG = Signal::Field;
using ST = StationTrack::Field;
using TF = TrainRecord::Field;
using TS = TrackSection::Field;

namespace tt = train_text;

void PutLength(std::string& text, int value) {
    PutTextPart(text, tt::kLength, TwoCharacterField(value));
}

int LengthOf(std::string_view text) {
    return TwoCharacterNumberAt(text, tt::kLength);
}

// The train a coupling on the track serves: the one it records, or the one it expects
// while it records none (then also the track that train stands on, 0 when none).
struct CouplingTrain {
    int train = 0;
    TrainRecord* record = nullptr;
    int from = 0;
    std::string_view text;  // the train's text in its record, valid until that changes
};

CouplingTrain TrainFor(Sim& sim, const StationTrack& s) {
    CouplingTrain c;
    int train = static_cast<int>(s.Get(ST::Train));
    const bool expected = train == 0;
    if (expected) train = static_cast<int>(s.Get(ST::ExpectedTrain));
    TrainRecord* r = FindTrain(sim, train);
    if (r == nullptr || SlotFree(*r)) return c;
    c.text = r->TextView(TF::Text);
    if (c.text.empty()) return c;
    c.train = train;
    c.record = r;
    if (expected) {
        const auto count = static_cast<int>(sim.track.stationTracks.Count());
        for (int j = 1; j <= count; ++j) {
            if (sim.track.stationTracks[j].Get(ST::Train) == train) c.from = j;
        }
    }
    return c;
}

// The departure after a coupling: the new time when it is later than the scheduled one,
// and by no more than `limit` minutes; otherwise the scheduled one.
std::string DepartureAfter(std::string_view scheduled, const std::string& q, int limit) {
    if (!IsClockTime(scheduled)) return q;
    const int later = MinutesBetween(scheduled, q);
    return later > 0 && later < limit ? q : std::string(scheduled);
}

bool Locomotive(const OccupancyItem& item) {
    return item.kind == OccupancyKind::Locomotive;
}

bool FreeEngine(const OccupancyItem& item) {
    return Locomotive(item) && (item.body == "?????" || item.body == "OPER.");
}

// The service slot whose siding lies in the station; 0 when none.
int ServiceSlotOf(const Sim& sim, char station) {
    for (int k = 1; k <= 3; ++k) {
        const ServiceSlot* slot = sim.track.serviceSlots.Find(k);
        if (slot == nullptr) continue;
        const int code = static_cast<int>(slot->Get(ServiceSlot::Field::SidingCode));
        if (KindOf(code) != CodeKind::kSiding) continue;
        const Siding* g = sim.track.sidings.Find(IndexOf(code));
        if (g == nullptr) continue;
        const std::string name = g->Text(Siding::Field::Name);
        if (!name.empty() && name.front() == station) return k;
    }
    return 0;
}

}  // namespace

void LocomotiveCouplingStep(Sim& sim, int track) {
    StationTrack* s = sim.track.stationTracks.Find(track);
    if (s == nullptr) return;
    const CouplingTrain c = TrainFor(sim, *s);
    if (c.record == nullptr) return;
    // Read in place up to the test below (a position past the end reads as a space, as
    // in the padded copy); most trains on most ticks want no engine.
    const char direction = TextAt(c.text, tt::kDirection);
    const auto flags = static_cast<std::uint32_t>(c.record->Get(TF::Flags));
    const bool marked = (flags & kTrainTakesWaitingLoco) != 0;
    const char station = StationLetterOf(*s);

    // A locomotive at the head of the train. One that the dispatcher has just uncoupled
    // stays off while the track's release timer runs, so that it can be moved away (round
    // the train) instead of coupling again at once; asked to couple, it couples at once.
    const std::int64_t release = s->Get(ST::ReadyTime);
    const bool released = release <= sim.run.SimClock || release == kNever;
    const bool headEngineWanted = (TextAt(c.text, tt::kState2) == 'O' && released) || marked;
    // Most trains on most ticks want neither engine: the track's marks are read only
    // when one of them may couple.
    if (!headEngineWanted && TextAt(c.text, tt::kBanking) != station) return;
    std::string text(c.text);
    if (text.size() < tt::kItinerary - 1) text.resize(tt::kItinerary - 1, ' ');
    auto marks = ParseOccupancy(s->Text(ST::Marks));
    if (!marks) return;
    const auto at = marks->Train();
    if (at && headEngineWanted) {
        std::optional<std::size_t> item;
        if (direction == 'S' && *at + 1 < marks->items.size() &&
            marks->RightmostVehicle() == *at + 1) {
            item = *at + 1;
        }
        if (direction == 'L' && *at > 0 && marks->LeftmostVehicle() == *at - 1) item = *at - 1;
        if (item) {
            const OccupancyItem& loco = marks->items[*item];
            const std::string number = TextPart(text, tt::kNumber, tt::kNumber + 4);
            const bool couples = Locomotive(loco) && LocomotiveCanWorkTrain(loco.body, text) &&
                                 (loco.body == number || marked);
            if (couples) {
                PutTextAt(text, tt::kState2, 'P');
                if (TextAt(text, tt::kEnd) == station) {
                    PutTextAt(text, tt::kEntry, station);
                    PutTextAt(text, tt::kEnd, ' ');
                }
                c.record->Set(TF::TractionUnits, c.record->Get(TF::TractionUnits) + 1);
                const int length = LengthOf(text) + 2;
                PutLength(text, length);
                marks->Remove(*item);
                StoreOccupancy(sim, 5000 + track, *marks);
                c.record->SetText(TF::Text, text);
                c.record->Set(TF::Flags, flags & ~kTrainTakesWaitingLoco);
                RefreshTrainEvent(sim, c.train);
                const std::string q =
                    AddMinutes(sim.run.TimeHHMM, length / 6 + 2 + (marked ? 2 : 0));
                const int delay = static_cast<int>(c.record->Get(TF::Delay));
                const int beyond = delay == kUnknownDelay ? 0 : std::max(delay, 0);
                s->SetText(ST::DepartureText,
                           DepartureAfter(s->Text(ST::DepartureText), q, 180 + beyond));
                return;
            }
        }
    }

    // A banking engine at the rear of the train that needs one from this station.
    const char banking = TextAt(text, tt::kBanking);
    if (banking < 'A' || banking > '^' || banking != station) return;
    std::optional<std::size_t> item;
    if (direction == 'S') {
        if (!at && !marks->Empty()) item = 0;
        if (at && *at > 0 && marks->LeftmostVehicle() == *at - 1) item = *at - 1;
    } else if (direction == 'L') {
        if (!at && !marks->Empty()) item = marks->items.size() - 1;
        if (at && *at + 1 < marks->items.size() && marks->RightmostVehicle() == *at + 1)
            item = *at + 1;
    }
    // A free engine, or the engine that waits for this very train.
    const OccupancyItem* engine = item ? &marks->items[*item] : nullptr;
    if (engine == nullptr || !Locomotive(*engine) ||
        !(FreeEngine(*engine) || engine->body == TextPart(text, tt::kNumber, tt::kNumber + 4)))
        return;
    if (TextAt(text, tt::kState2) != 'O') PutTextAt(text, tt::kState2, 'P');
    PutTextAt(text, tt::kState, 'F');
    PutTextAt(text, tt::kBanking, '1');
    const int length = LengthOf(text) + 2;
    PutLength(text, length);
    marks->Remove(*item);
    StoreOccupancy(sim, 5000 + track, *marks);
    c.record->SetText(TF::Text, text);
    RefreshTrainEvent(sim, c.train);
    const std::string q = AddMinutes(sim.run.TimeHHMM, length / 8 + 2);
    const std::string departure = DepartureAfter(s->Text(ST::DepartureText), q, 721);
    s->SetText(ST::DepartureText, departure);
    if (StationTrack* from = sim.track.stationTracks.Find(c.from))
        from->SetText(ST::DepartureText, departure);
}

void CouplingStep(Sim& sim, int track) {
    StationTrack* s = sim.track.stationTracks.Find(track);
    if (s == nullptr) return;
    // Only a group couples: a track without its mark is passed over before the marks are
    // parsed.
    const std::string_view marksText = s->TextView(ST::Marks);
    if (marksText.find(static_cast<char>(OccupancyKind::Group)) == std::string_view::npos) return;
    auto marks = ParseOccupancy(marksText);
    if (!marks || marks->Train()) return;
    const auto g = marks->First(OccupancyKind::Group);
    if (!g) return;
    const int slot = ServiceSlotOf(sim, StationLetterOf(*s));
    if (slot == 0) return;
    const std::int32_t clock = sim.run.SimClock;

    // The group couples the vehicles it was sent to, standing beside its engine's end.
    const std::string& target = sim.trains.couplingTarget;
    if (target.size() >= kOccupancyItemLength && marks->items[*g].GroupMark() == '_') {
        const auto wanted = ParseOccupancy(target.substr(0, kOccupancyItemLength));
        const char d = marks->items[*g].GroupDirection();
        std::optional<std::size_t> beside;
        if (d == 'L' && *g + 1 < marks->items.size()) beside = *g + 1;
        if (d == 'S' && *g > 0) beside = *g - 1;
        if (wanted && wanted->items.size() == 1 && beside &&
            marks->items[*beside] == wanted->items.front()) {
            OccupancyItem& group = marks->items[*g];
            group.SetGroupMark(d == 'L' ? '<' : '>');
            sim.display.serviceSlotFull[static_cast<std::size_t>(slot - 1)] =
                static_cast<std::uint16_t>(group.GroupLength() * 10);
            sim.trains.couplingKept = target.substr(kOccupancyItemLength - 2, 2);
            marks->Remove(*beside);
            StoreOccupancy(sim, 5000 + track, *marks);
            DrawStationTrackBox(sim, track, ColourOf(StateColour::Occupied), 0);
        }
    }

    const std::int64_t ready = s->Get(ST::ReadyTime);
    if (ready <= clock && !Trim(s->Text(ST::DepartureText)).empty())
        s->SetText(ST::DepartureText, "");
    const auto group = marks->First(OccupancyKind::Group);
    if (!group || ready == kNever || ready > clock) return;
    OccupancyItem& item = marks->items[*group];
    if (item.GroupMark() != '<' && item.GroupMark() != '>') return;
    s->Set(ST::ReadyTime, kNever);
    item.SetGroupMark('1');
    StoreOccupancy(sim, 5000 + track, *marks);
    s->Set(ST::EntryTime, clock + 200);
    // The shunting routes from the track tell the group anew.
    const auto signals = static_cast<int>(sim.track.signals.Count());
    for (int i = 1; i <= signals; ++i) {
        const Signal& sg = sim.track.signals[i];
        if (FirstLinkInDirection(sg) != 5000 + track ||
            !(StateColour::ShuntProceed == sg.Get(SG::Aspect))) {
            continue;
        }
        RevokeShuntRoute(sim, 1000 + i);
        AnnounceShuntRoute(sim, 1000 + i);
    }
}

void CouplingSteps(Sim& sim) {
    const auto count = static_cast<int>(sim.track.stationTracks.Count());
    for (int i = 1; i <= count; ++i) {
        const StationTrack& s = sim.track.stationTracks[i];
        const TrackSection* e = sim.track.EndSectionOf(s);
        if (e == nullptr || !(StateColour::Occupied == e->Get(TS::Colour))) continue;
        const auto flags = static_cast<std::uint16_t>(e->Get(TS::Flags));
        if ((flags & (kSectionShuntInPost | kSectionShunt | kSectionTrainRoute)) == 0)
            LocomotiveCouplingStep(sim, i);
        if ((flags & (kSectionShuntInPost | kSectionShunt)) == 0) CouplingStep(sim, i);
    }
}

}  // namespace kelvor
