#include "trains/train_movement.h"

#include <algorithm>
#include <cstdlib>

#include "base/element_state.h"
#include "base/object_code.h"
#include "base/sim.h"
#include "display/diagram.h"
#include "layout/link_completion.h"
#include "layout/track_model.h"
#include "trains/score.h"
#include "trains/steps.h"
#include "trains/train_event_items.h"
#include "trains/train_events.h"
#include "trains/train_state.h"
#include "trains/train_table.h"

namespace kelvor {

namespace {

using LB = LineBlock::Field;
using LT = LineTrack::Field;
using TF = TrainRecord::Field;

LineTrack* LineTrackOf(Sim& sim, const LineBlock& b) {
    const int code = b.Link(1);
    return KindOf(code) == CodeKind::kLineTrack ? sim.track.lineTracks.Find(IndexOf(code))
                                                : nullptr;
}

bool Taken(std::int64_t colour) {
    return StateColour::Occupied == colour || StateColour::Closed == colour;
}

int Int(std::int64_t v) {
    return static_cast<int>(v);
}

// A block of the line that lost its train restarts the train waiting behind it after a
// pause: 20 to 29 seconds for starting again.
void RestartDelay(Sim& sim, int block) {
    const int behind = NextBlock(sim, block, 'Z');
    LineBlock* b = behind >= 1 ? sim.track.lineBlocks.Find(behind) : nullptr;
    if (b == nullptr || !(StateColour::Occupied == b->Get(LB::Colour)) ||
        b->Get(LB::EntryTime) == 0) {
        return;
    }
    b->Set(LB::RunningTime,
           b->Get(LB::RunningTime) + 200 + 10 * static_cast<int>(sim.random.Draw(10)));
}

// The head of train t enters block e: the block is drawn occupied and records it, the
// train gets its speed there and the block the time the head needs to pass it. The result
// is the speed from which the tail's time follows.
int EnterBlock(Sim& sim, int t, int e) {
    LineBlock& E = sim.track.lineBlocks[e];
    TrainRecord& train = *FindTrain(sim, t);
    int v = ScaledSpeed(sim, TrainSpeedOnBlock(sim, t, e), t);
    DrawLineBlock(sim, e, StateColour::Occupied);
    E.Set(LB::EntryTime, sim.run.SimClock);
    E.Set(LB::BlockTrain, t);
    train.Set(TF::LineSpeed, v);
    if (NextBlock(sim, e, 'C') < 0) {
        E.Set(LB::RunningTime, 10);
        return v;
    }
    const std::string text = train.Text(TF::Text);
    const auto delay = train.Get(TF::Delay);
    int run = Int(E.Get(LB::Length)) * 1000 / v;
    if (TextAt(text, train_text::kNoHalts) != '1') {
        const int halt = delay <= 0 ? 600 : 450;  // an unknown delay counts as late
        run += HaltsInBlock(sim.track, e, TextPart(text, 12, 15)) * halt;
    }
    const int m = MinimumBlockRunTime(sim, e, run);
    if (m > run) {
        E.Set(LB::RunningTime, m);
        v = Int(E.Get(LB::Length)) * 1000 / m + 1;
    } else {
        E.Set(LB::RunningTime, run);
    }
    if ((E.Get(LB::Flags) & kBlockAtSignal) != 0) {
        const int line = IndexOf(E.Link(1));
        if (LineTrackExtra* x = sim.track.lineTrackExtras.Find(line)) {
            const auto speed = std::max<std::int64_t>(1, train.Get(TF::LineSpeed));
            x->Set(LineTrackExtra::Field::BrakingTime,
                   (BrakingDistance(sim.track, line) * 10 + 500) / speed);
        }
    }
    return v;
}

// The head of the train in block a moves on into the next block once it has run through
// a, or waits at a's end while that block is taken.
void AdvanceHead(Sim& sim, int a) {
    LineBlock& A = sim.track.lineBlocks[a];
    // The cheap tests first: most blocks hold no head, or one still on its way.
    const auto entry = A.Get(LB::EntryTime);
    if (entry == 0 || sim.run.SimClock < entry + A.Get(LB::RunningTime)) return;
    const int t = Int(A.Get(LB::BlockTrain));
    TrainRecord* train = FindTrain(sim, t);
    if (train == nullptr || SlotFree(*train)) return;
    const LineTrack* k = LineTrackOf(sim, A);
    if (k != nullptr && (k->Get(LT::State) & kLineChangePending) != 0) return;
    const int e = NextBlock(sim, a, 'C');
    if (e < 1) return;
    LineBlock& E = sim.track.lineBlocks[e];
    if (E.Get(LB::Length) == 0) return;
    if (BlockIsFree(sim, e)) {
        const int v = EnterBlock(sim, t, e);
        const int length = TrainLength(sim, t);
        const std::int32_t clock = sim.run.SimClock;
        // The tail leaves a; before the boundary the train leaves the area after it.
        A.Set(LB::TailTime, length * 100 / v + clock + (NextBlock(sim, e, 'C') < 0 ? 10 : 0));
        if (NextBlock(sim, e, 'C') < 0) E.Set(LB::TailTime, A.Get(LB::TailTime) + 10);
        A.Set(LB::EntryTime, 0);
        return;
    }
    if ((A.Get(LB::Flags) & kBlockWarned) == 0) {
        train->Set(TF::LineSpeed, train->Get(TF::LineSpeed) * 7 / 10);
        A.Set(LB::Flags, A.Get(LB::Flags) | kBlockWarned);
    }
    if (sim.run.SecondPulse) A.Set(LB::RunningTime, A.Get(LB::RunningTime) + 10);
}

// The border point a train leaves the area by over block b: the station of b's line track
// that lies off the diagram, else the one the train did not last leave; its end station
// when the block is on no line.
char BorderPointOf(const Sim& sim, const LineBlock& b, const TrainRecord& r) {
    const std::string text = r.Text(TF::Text);
    if (KindOf(b.Link(1)) != CodeKind::kLineTrack) return TextAt(text, train_text::kEnd);
    const LineTrack* k = sim.track.lineTracks.Find(IndexOf(b.Link(1)));
    if (k == nullptr) return TextAt(text, train_text::kEnd);
    const std::string stations = k->Text(LT::Stations);
    const char first = TextAt(stations, 1);
    const char second = TextAt(stations, 3);
    // A border point has no place on the diagram.
    const auto border = [&sim](char letter) {
        const Station* s =
            letter >= 'A' && letter <= 'Z' ? sim.track.stations.Find(letter - 'A' + 1) : nullptr;
        return s != nullptr && s->Get(Station::Field::X) == 0 && s->Get(Station::Field::Y) == 0;
    };
    if (border(first) != border(second)) return border(first) ? first : second;
    return r.Char(TF::LastStation) == first ? second : first;
}

// The train leaves the area over the boundary at the end of block a.
void LeaveArea(Sim& sim, int a) {
    LineBlock& A = sim.track.lineBlocks[a];
    const int t = Int(A.Get(LB::BlockTrain));
    DrawLineBlock(sim, a, StateColour::Free);
    const int line = IndexOf(A.Link(1));
    if (KindOf(A.Link(1)) == CodeKind::kLineTrack) {
        sim.ask.RevokeAtLineTrackEnds(sim, line);
        sim.ask.DropFirstLineTrain(sim, line);
    }
    A.Set(LB::TailTime, 0);
    A.Set(LB::EntryTime, 0);
    A.Set(LB::RunningTime, 0);
    if (const TrainRecord* r = FindTrain(sim, t); r != nullptr && !SlotFree(*r)) {
        RecordTrainEvent(sim, t, TrainEventKind::Leave, BorderPointOf(sim, A, *r));
        const auto delay = r->Get(TF::Delay);
        const auto entryDelay = r->Get(TF::EntryDelay);
        const auto excused = r->Get(TF::ExcusedDelay);
        // A delay that is not known is no delay gained.
        if (delay != kUnknownDelay && entryDelay != kUnknownDelay &&
            delay - entryDelay - excused > 2) {
            DelayIncreaseCheck(sim, t, Int(delay - excused));
        }
        ScoreLeavingTrain(sim, t);
        if (TextAt(r->Text(TF::Text), train_text::kBanking) == '!') {
            if (sim.trains.exceptionalTrains > 0) --sim.trains.exceptionalTrains;
            ScoreLeavingTrain(sim, t);
        }
        DropTrainEvent(sim, t);
        ClearTrainSlot(sim, t);
    }
    A.Set(LB::BlockTrain, 0);
}

// Block a frees the block behind it once the train's tail has left that, and lets the
// train go at the boundary.
void ReleaseBehind(Sim& sim, int a) {
    const int o = NextBlock(sim, a, 'Z');
    LineBlock& A = sim.track.lineBlocks[a];
    LineBlock* O = o >= 1 ? sim.track.lineBlocks.Find(o) : nullptr;
    bool released = false;
    const std::int32_t clock = sim.run.SimClock;
    if (O != nullptr) {
        const auto tail = O->Get(LB::TailTime);
        if (tail >= 1 && tail < clock) {
            DrawLineBlock(sim, o, StateColour::Free);
            O->Set(LB::TailTime, 0);
            O->Set(LB::EntryTime, 0);
            O->Set(LB::RunningTime, 0);
            if (O->Get(LB::BlockTrain) == A.Get(LB::BlockTrain)) O->Set(LB::BlockTrain, 0);
            O->Set(LB::Flags, O->Get(LB::Flags) & ~(kBlockWarned | kBlockStopPenalty));
            released = true;
        }
    }
    // A line of one block between a station and the boundary has no block behind; its
    // train leaves all the same.
    const auto tail = A.Get(LB::TailTime);
    if (tail != 0 && clock >= tail && NextBlock(sim, a, 'C') == -1) {
        LeaveArea(sim, a);
        if (O != nullptr)
            O->Set(LB::Flags, O->Get(LB::Flags) & ~(kBlockWarned | kBlockStopPenalty));
        released = true;
    }
    if (!released) return;
    if (O != nullptr) RestartDelay(sim, o);
    const LineBlock& ofLine = O != nullptr ? *O : A;
    if (KindOf(ofLine.Link(1)) == CodeKind::kLineTrack)
        AllowDirectionChange(sim, IndexOf(ofLine.Link(1)));
}

}  // namespace

// A line track with no train on it, no route onto it and no entry box may change its
// direction.
void AllowDirectionChange(Sim& sim, int lineTrack) {
    LineTrack* k = sim.track.lineTracks.Find(lineTrack);
    if (k == nullptr) return;
    const auto first = k->Get(LT::FirstBlock);
    const auto last = k->Get(LT::LastBlock);
    for (auto i = std::min(first, last); i <= std::max(first, last); ++i) {
        const LineBlock* b = sim.track.lineBlocks.Find(i);
        if (b != nullptr && Taken(b->Get(LB::Colour))) return;
    }
    if ((k->Get(LT::State) & kLineRouteSet) != 0) return;
    if ((k->Get(LT::Flags) & (kLineDataEntryFirst | kLineDataEntryLast)) != 0) return;
    k->Set(LT::State, k->Get(LT::State) | kLineChangeAllowed);
    DrawLineTrack(sim, lineTrack);
}

bool PlaceTrainInBlock(Sim& sim, int train, int block) {
    TrainRecord* r = FindTrain(sim, train);
    LineBlock* b = sim.track.lineBlocks.Find(block);
    if (r == nullptr || SlotFree(*r) || b == nullptr || !BlockIsFree(sim, block)) return false;
    LineTrack* k = LineTrackOf(sim, *b);
    if (k == nullptr || b->Get(LB::Length) == 0) return false;
    const auto count = k->Get(LT::TrainCount);
    constexpr std::int64_t kListed = 10;
    if (count >= kListed) return false;
    const int v = EnterBlock(sim, train, block);
    if (NextBlock(sim, block, 'C') < 0)
        b->Set(LB::TailTime, TrainLength(sim, train) * 100 / v + sim.run.SimClock + 20);
    r->Set(TF::PositionCode, 6000 + IndexOf(b->Link(1)));
    k->Set(LT::TrainList, train, static_cast<std::size_t>(count));
    k->Set(LT::TrainCount, count + 1);
    DrawLineTrackTrains(sim, IndexOf(b->Link(1)), true);
    return true;
}

bool TrainWaitingAtSignal(Sim& sim, int signalCode) {
    if (KindOf(signalCode) != CodeKind::kSignal) return false;
    const Signal* s = sim.track.signals.Find(IndexOf(signalCode));
    if (s == nullptr) return false;
    const int at = SecondLinkInDirection(*s);
    if (KindOf(at) == CodeKind::kLineBlock) {
        const LineBlock* b = sim.track.lineBlocks.Find(IndexOf(at));
        if (b == nullptr || b->Get(LB::BlockTrain) == 0 || b->Get(LB::EntryTime) == 0) return false;
        return StateColour::Occupied == b->Get(LB::Colour) &&
               sim.run.SimClock >= b->Get(LB::EntryTime) + b->Get(LB::RunningTime);
    }
    if (KindOf(at) == CodeKind::kTrackSection) {
        const TrackSection* e = sim.track.trackSections.Find(IndexOf(at));
        const int front = FirstLinkInDirection(*s);
        const StationTrack* st = KindOf(front) == CodeKind::kStationTrack
                                     ? sim.track.stationTracks.Find(IndexOf(front))
                                     : nullptr;
        return e != nullptr && st != nullptr && st->Get(StationTrack::Field::Train) != 0 &&
               StateColour::Occupied == e->Get(TrackSection::Field::Colour);
    }
    return false;
}

bool TrainApproachingSignal(Sim& sim, int signalCode) {
    if (KindOf(signalCode) != CodeKind::kSignal) return false;
    const Signal* s = sim.track.signals.Find(IndexOf(signalCode));
    if (s == nullptr) return false;
    const int at = SecondLinkInDirection(*s);
    if (KindOf(at) == CodeKind::kLineBlock) {
        const LineBlock* b = sim.track.lineBlocks.Find(IndexOf(at));
        return b != nullptr && b->Get(LB::BlockTrain) != 0 && Taken(b->Get(LB::Colour));
    }
    return TrainWaitingAtSignal(sim, signalCode);
}

// A block may be entered when it is drawn free; a drawn block in any other colour is
// taken; a block without a screen position is free exactly when no train's head is in it.
bool BlockIsFree(Sim& sim, int block) {
    if (block == 0) return true;
    const LineBlock* b = sim.track.lineBlocks.Find(block);
    if (b == nullptr) return false;
    if (b->Get(LB::Colour) == StateColour::Free) return true;
    if (b->Get(LB::X) != 0) return false;
    return b->Get(LB::BlockTrain) == 0;
}

int NextBlock(Sim& sim, int block, char direction) {
    const LineBlock* b = sim.track.lineBlocks.Find(block);
    if (b == nullptr) return 0;
    const LineTrack* k = LineTrackOf(sim, *b);
    const bool set = k != nullptr && (k->Get(LT::State) & kLineDirection) != 0;
    const bool forward = direction == 'C';
    const int code = b->Link(forward == set ? 2 : 4);
    if (code == 0) return -1;
    if (KindOf(code) != CodeKind::kLineBlock) return 0;
    const int next = IndexOf(code);
    // Behind a block lies its neighbour in the table, whatever the link says.
    if (!forward && std::abs(next - block) >= 2) return next > block ? block + 1 : block - 1;
    return next;
}

void LineBlockStep(Sim& sim) {
    const auto count = static_cast<int>(sim.track.lineBlocks.Count());
    for (int a = 1; a <= count; ++a) {
        AdvanceHead(sim, a);
        ReleaseBehind(sim, a);
    }
}

}  // namespace kelvor
