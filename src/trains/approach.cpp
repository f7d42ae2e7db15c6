#include "trains/approach.h"

#include <string>

#include "base/element_state.h"
#include "base/object_code.h"
#include "base/sim.h"
#include "base/sound.h"
#include "base/text.h"
#include "display/diagram.h"
#include "display/train_fields.h"
#include "interlocking/route_tables.h"
#include "layout/link_completion.h"
#include "layout/track_model.h"
#include "trains/score.h"
#include "trains/steps.h"
#include "trains/train_movement.h"
#include "trains/train_state.h"
#include "trains/train_table.h"

namespace kelvor {

namespace {

using LB = LineBlock::Field;
using LT = LineTrack::Field;
using SG = Signal::Field;

constexpr int kRed = 12;
constexpr int kYellow = 14;
// The train stops in front of the signal for 15 seconds more.
constexpr int kStopTime = 150;
// Clock units before the head reaches the end of its block at which it is warned, and at
// which it is stopped and penalised.
constexpr int kWarningLead = 120;
constexpr int kPenaltyLead = 100;

bool Has(const LineBlock& b, std::uint16_t flag) {
    return (b.Get(LB::Flags) & flag) != 0;
}
void Mark(LineBlock& b, std::uint16_t flag) {
    b.Set(LB::Flags, b.Get(LB::Flags) | flag);
}
bool Occupied(const LineBlock& b) {
    return StateColour::Occupied == b.Get(LB::Colour);
}

// The object code a route text starts with (four decimal digits), 0 when it has none.
int FirstCode(std::string_view text) {
    if (text.size() < 4) return 0;
    int code = 0;
    for (const char c : text.substr(0, 4)) {
        if (c < '0' || c > '9') return 0;
        code = code * 10 + (c - '0');
    }
    return code;
}

// The train of the block while its head is in it; 0 otherwise.
int WaitingTrain(Sim& sim, int block) {
    return HeadWaitsInBlock(sim, block)
               ? static_cast<int>(sim.track.lineBlocks[block].Get(LB::BlockTrain))
               : 0;
}

void Warn(Sim& sim, int train, std::string_view what) {
    ShowEventMessage(sim, "VL." + TrainLabel(sim, train) + std::string(what), MessageKind::Warning);
}

// The train stands at the signal without a route: it is told so, pays its penalty weight
// (a train of weight 0 pays nothing and is not written down) and the line's first train
// label turns red.
void StopAtSignal(Sim& sim, const Signal& s, int train, int lineTrack) {
    const std::string n = TrainLabel(sim, train);
    const std::string message = "VL." + n + std::string(" NEMÁ POSTAVENU JÍZDNÍ CESTU."_w);
    const int w = PenaltyWeightOf(sim, train);
    if (w > 0) {
        const std::string name = s.Text(SG::Name);
        const Station* st = sim.track.FindStation(name.empty() ? ' ' : name.front());
        const std::string station = st != nullptr ? Trim(st->Text(Station::Field::ShortName)) : "";
        PenaliseTrain(sim, train, w, message,
                      "ST." + station + ",NAV." + name.substr(name.empty() ? 0 : 1) +
                          " NA STUJ PRO VL." + n + "." + PenaltyText(w),
                      MessageKind::Warning);
    } else if (ShowEventMessage(sim, message, MessageKind::Warning)) {
        PlaySound(sim, Sound::Penalty);
    }
    DrawLineTrackLeader(sim, lineTrack, kRed);
}

// The braking time of the line, from the block's running time over the braking distance
// when the line has none yet; a block of no length leaves nothing to brake over.
std::int64_t BrakingTime(Sim& sim, int lineTrack, const LineBlock& b) {
    LineTrackExtra* x = sim.track.lineTrackExtras.Find(lineTrack);
    if (x == nullptr) return 10;
    auto braking = x->Get(LineTrackExtra::Field::BrakingTime);
    if (braking == 0) {
        const auto length = b.Get(LB::Length);
        braking = length > 0 ? BrakingDistance(sim.track, lineTrack) * b.Get(LB::RunningTime) /
                                       (length * 100) +
                                   10
                             : 10;
        x->Set(LineTrackExtra::Field::BrakingTime, braking);
    }
    return braking;
}

void CheckSignal(Sim& sim, int signal) {
    const Signal& s = sim.track.signals[signal];
    // The cheap tests first: most signals stand at station tracks.
    if (StateColour::TrainProceed == s.Get(SG::Aspect)) return;
    const int at = SecondLinkInDirection(s);
    if (KindOf(at) != CodeKind::kLineBlock) return;
    const std::string_view name = s.TextView(SG::Name);
    const Station* station = sim.track.FindStation(name.empty() ? ' ' : name.front());
    if (station == nullptr || station->Get(Station::Field::XLimit) < 0) return;
    const int b = IndexOf(at);
    LineBlock* B = sim.track.lineBlocks.Find(b);
    if (B == nullptr || KindOf(B->Link(1)) != CodeKind::kLineTrack) return;
    const int k = IndexOf(B->Link(1));
    const LineTrack* K = sim.track.lineTracks.Find(k);
    if (K == nullptr) return;
    if (((K->Get(LT::State) & kLineDirection) != 0) != DirectionBitSet(s)) return;
    if ((K->Get(LT::Flags) & kLineDataNoApproachChecks) != 0) return;
    const std::int32_t clock = sim.run.SimClock;

    // A train whose head ran into a block that has no room to brake before the signal
    // stops at once.
    if (Occupied(*B) && !Has(*B, kBlockWarned) && !Has(*B, kBlockAtSignal)) {
        if (const int t = WaitingTrain(sim, b); t != 0) {
            B->Set(LB::RunningTime, B->Get(LB::RunningTime) + kStopTime);
            Mark(*B, kBlockWarned);
            StopAtSignal(sim, s, t, k);
        }
    }

    // A train about to run into the block in front of the signal is warned of the caution
    // aspect at the signal before.
    // Only for a free block in front of the signal: the block behind is looked up then.
    const int d = Occupied(*B) ? 0 : NextBlock(sim, b, 'Z');
    if (LineBlock* D = d >= 1 ? sim.track.lineBlocks.Find(d) : nullptr;
        D != nullptr && !Has(*D, kBlockWarned) && Occupied(*D)) {
        const int t = WaitingTrain(sim, d);
        if (t != 0 && D->Get(LB::EntryTime) + D->Get(LB::RunningTime) - kWarningLead < clock) {
            Mark(*D, kBlockWarned);
            if (!Has(*D, kBlockAtSignal)) {
                Warn(sim, t, " SE BLÍŽÍ K NÁVĚSTI \"VÝSTRAHA\"."_w);
                DrawLineTrackLeader(sim, k, kYellow);
            }
        }
    }

    // A train in the block in front of the signal brakes for it: warned and slowed first,
    // stopped and penalised when it reaches it.
    if (!Occupied(*B) || !Has(*B, kBlockAtSignal) ||
        (Has(*B, kBlockStopPenalty) && Has(*B, kBlockWarned))) {
        return;
    }
    const int t = WaitingTrain(sim, b);
    if (t == 0) return;
    const std::int64_t braking = BrakingTime(sim, k, *B);
    if (!Has(*B, kBlockWarned) &&
        B->Get(LB::EntryTime) + B->Get(LB::RunningTime) - braking - kWarningLead < clock) {
        B->Set(LB::RunningTime, B->Get(LB::RunningTime) + kStopTime);
        Mark(*B, kBlockWarned);
        Warn(sim, t, " SE BLÍŽÍ K NÁVĚSTI \"VÝSTRAHA\"."_w);
        DrawLineTrackLeader(sim, k, kYellow);
    }
    if (!Has(*B, kBlockStopPenalty) &&
        B->Get(LB::EntryTime) + B->Get(LB::RunningTime) - braking - kPenaltyLead < clock) {
        Mark(*B, kBlockStopPenalty);
        StopAtSignal(sim, s, t, k);
    }
}

}  // namespace

bool HeadWaitsInBlock(Sim& sim, int block) {
    const LineBlock* b = sim.track.lineBlocks.Find(block);
    if (b == nullptr || b->Get(LB::EntryTime) == 0) return false;
    const int t = static_cast<int>(b->Get(LB::BlockTrain));
    const TrainRecord* r = FindTrain(sim, t);
    if (r == nullptr || SlotFree(*r)) return false;
    // Behind a cleared signal the head runs on through the route while the tail still
    // holds the block.
    for (const RouteSlot& slot : sim.interlocking.routes.train) {
        if (slot.train == t && slot.head >= 2 && !SlotFree(slot) &&
            FirstCode(slot.text) == 3000 + block) {
            return false;
        }
    }
    return true;
}

void ApproachStep(Sim& sim) {
    const auto count = static_cast<int>(sim.track.signals.Count());
    for (int i = 1; i <= count; ++i)
        CheckSignal(sim, i);
}

}  // namespace kelvor
