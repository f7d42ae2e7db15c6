/*
 * Turns the direction of line tracks and brings the trains on them into line with it.
 * LineDirectionStep looks for tracks with a pending change and hands each to ChangeWithTrains,
 * which waits until the pause is over and no train spans two blocks. ReverseLineDirection then
 * flips the state, after which the trains, their list, the drawing and the signals follow. The
 * pending bit stays set until the reversal succeeds, so a change put off is tried again at the
 * next step.
 */
#include "traffic/line_direction.h"

#include <algorithm>
#include <array>

#include "base/element_state.h"
#include "base/object_code.h"
#include "base/sim.h"
#include "display/diagram.h"
#include "layout/track_model.h"
#include "traffic/route_announcements.h"

namespace kelvor {

namespace {

using LT = LineTrack::Field;
using LB = LineBlock::Field;

constexpr std::size_t kListed = 10;
// A change asked for waits this long after the last one.
constexpr std::int64_t kChangePause = 15;

int BlockTrain(const Sim& sim, int block) {
    const LineBlock* b = sim.track.lineBlocks.Find(block);
    return b != nullptr ? static_cast<int>(b->Get(LB::BlockTrain)) : 0;
}

// A train whose head and tail lie in two neighbouring blocks of the line.
bool TrainAcrossBlocks(const Sim& sim, int low, int high) {
    // Compares neighbouring pairs, for blocks 4 to 6 the pairs 4/5 and 5/6. Zero means no train,
    // so two empty blocks do not match.
    for (int i = low; i < high; ++i) {
        const int t = BlockTrain(sim, i);
        if (t != 0 && t == BlockTrain(sim, i + 1)) return true;
    }
    return false;
}

// The list A, B, C followed by zeros becomes C, B, A followed by zeros. An empty list stays as it
// is, since the rotation then starts at its end.
void TurnTrainList(LineTrack& k) {
    std::array<std::int64_t, kListed> list{};
    for (std::size_t i = 0; i < kListed; ++i)
        list[i] = k.Get(LT::TrainList, i);
    std::reverse(list.begin(), list.end());
    // The empty places of the end are now in front: the trains move up to the top.
    const auto first = std::find_if(list.begin(), list.end(), [](auto t) { return t != 0; });
    std::rotate(list.begin(), first, list.end());
    for (std::size_t i = 0; i < kListed; ++i)
        k.Set(LT::TrainList, list[i], i);
}

void ChangeWithTrains(Sim& sim, int index) {
    LineTrack& k = sim.track.lineTracks[index];
    // With the last change at 100 this holds until 115, which also satisfies the shorter wait of
    // 10 in ReverseLineDirection.
    if (sim.run.SimClock < k.Get(LT::ChangeTime) + kChangePause) return;
    const int first = static_cast<int>(k.Get(LT::FirstBlock));
    const int last = static_cast<int>(k.Get(LT::LastBlock));
    // The first block may have the higher number, so the bounds are sorted before the blocks are
    // walked.
    const int low = std::min(first, last);
    const int high = std::max(first, last);
    if (TrainAcrossBlocks(sim, low, high)) return;
    // Must succeed before any train is touched; a refusal leaves trains and list as they were.
    if (!ReverseLineDirection(sim, index)) return;
    for (int i = low; i <= high; ++i) {
        LineBlock* b = sim.track.lineBlocks.Find(i);
        if (b == nullptr || b->Get(LB::BlockTrain) == 0) continue;
        // The train's time in its block counts anew from the reversal.
        b->Set(LB::EntryTime, sim.run.SimClock);
        if (sim.ask.ReverseTrain != nullptr)
            sim.ask.ReverseTrain(sim, static_cast<int>(b->Get(LB::BlockTrain)), false, true);
    }
    TurnTrainList(k);
    DrawLineTrack(sim, index);
    DrawLineTrackTrains(sim, index, true);
    for (const int slot : {1, 4}) {
        const int code = k.Link(slot);
        const Signal* s =
            KindOf(code) == CodeKind::kSignal ? sim.track.signals.Find(IndexOf(code)) : nullptr;
        // A route already set is revoked and announced again, after the trains and the list have
        // been turned.
        if (s != nullptr && StateColour::TrainProceed == s->Get(Signal::Field::Aspect)) {
            RevokeTrainRoute(sim, code);
            AnnounceTrainRoute(sim, code);
        }
    }
}

}  // namespace

bool ReverseLineDirection(Sim& sim, int lineTrack) {
    LineTrack* k = sim.track.lineTracks.Find(lineTrack);
    if (k == nullptr || sim.run.SimClock < k->Get(LT::ChangeTime) + 10) return false;
    const auto state = static_cast<std::uint8_t>(k->Get(LT::State));
    // The exclusive or flips only the direction bit; the mask then drops the blocked and pending
    // marks and keeps the other bits.
    k->Set(LT::State, (state ^ kLineDirection) & ~(kLineBlocked | kLineChangePending));
    k->Set(LT::ChangeTime, sim.run.SimClock);
    // Drawing the track gives its partner the same state and change time.
    DrawLineTrack(sim, lineTrack);
    return true;
}

void LineDirectionStep(Sim& sim) {
    const auto count = static_cast<int>(sim.track.lineTracks.Count());
    for (int i = 1; i <= count; ++i) {
        const LineTrack& k = sim.track.lineTracks[i];
        if ((k.Get(LT::Flags) & kLineDataEntry) != 0) continue;
        if ((k.Get(LT::State) & kLineChangePending) == 0) continue;
        ChangeWithTrains(sim, i);
    }
}

}  // namespace kelvor
