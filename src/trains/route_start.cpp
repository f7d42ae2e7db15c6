/*
 * Decides when and how fast the train in front of a cleared signal starts, and records this in the
 * route slot. RouteStartStep scans the signals and passes train routes to StartOverRoute and
 * shunting routes to ShuntStart. StartOverRoute finds the train on a line block or a station
 * track, asks DepartureAllowed, holds the train with a message if its route is unsuitable, and
 * otherwise fixes start time and speed. A slot whose trainState is not 0 is passed over, so a
 * start once fixed is not worked out again here.
 */
#include "trains/route_start.h"

#include <algorithm>
#include <cstdlib>
#include <string>

#include "base/element_state.h"
#include "base/object_code.h"
#include "base/sim.h"
#include "base/sound.h"
#include "base/text.h"
#include "display/messages.h"
#include "display/train_fields.h"
#include "interlocking/route_tables.h"
#include "layout/track_model.h"
#include "trains/occupancy_text.h"
#include "trains/score.h"
#include "trains/shunting.h"
#include "trains/station_stops.h"
#include "trains/steps.h"
#include "trains/train_movement.h"
#include "trains/train_table.h"

namespace kelvor {

namespace {

using LB = LineBlock::Field;
using LT = LineTrack::Field;
using SG = Signal::Field;
using ST = StationTrack::Field;
using TF = TrainRecord::Field;

// The letter of the station a signal or track stands in: the first of its name.
char StationOf(std::string_view name) {
    // The blank for an empty name is needed because front() on an empty string is undefined.
    return name.empty() ? ' ' : name.front();
}

}  // namespace

bool DepartureAllowed(const Sim& sim, int signal, int train) {
    const Signal* s = sim.track.signals.Find(signal);
    const TrainRecord* r = FindTrain(sim, train);
    if (s == nullptr || r == nullptr) return false;
    const std::string text = r->Text(TF::Text);
    const char direction = TextAt(text, train_text::kDirection);
    const char own = DirectionBitSet(*s) ? 'L' : 'S';
    // A train standing at a station waits for its departure time ("T"); a train running on
    // the line towards the signal has no departure time and goes as soon as it may.
    const bool running = KindOf(SecondLinkInDirection(*s)) == CodeKind::kLineBlock;
    if (!running && TextAt(text, train_text::kState) != 'T') return false;
    // Direction "A" in the train text suits signals of both directions; otherwise the letter must
    // match the signal's own.
    if (direction != 'A' && direction != own) return false;
    const int front = FirstLinkInDirection(*s);
    const StationTrack* st = KindOf(front) == CodeKind::kStationTrack
                                 ? sim.track.stationTracks.Find(IndexOf(front))
                                 : nullptr;
    // From here on only the wait for a banking engine can still hold the train, and that applies
    // only on a track flagged for stopping.
    if (st == nullptr || (st->Get(ST::Flags) & kTrackStopping) == 0) return true;
    const char station = StationOf(s->Text(SG::Name));
    if (TextAt(text, train_text::kBanking) != station) return true;
    const int end = static_cast<int>(s->Get(SG::RouteEnd));
    const StationTrack* target = KindOf(end) == CodeKind::kStationTrack
                                     ? sim.track.stationTracks.Find(IndexOf(end))
                                     : nullptr;
    // A route that leads out of the station is not held here; the wait concerns only moves to
    // another track of the same station.
    if (target == nullptr || StationOf(target->Text(ST::Name)) != station) return true;
    // The train waits here for its banking engine unless an engine change is under way.
    return TextAt(text, train_text::kState2) == 'P';
}

// Returns at the first condition that is not met and leaves trainState at 0, so a later call tries
// again.
void StartOverRoute(Sim& sim, int signal) {
    Signal* s = sim.track.signals.Find(signal);
    if (s == nullptr) return;
    // The last three digits of the reference are the slot number: both 1007 and 5007 give slot 7.
    // A remainder of 0 names no slot.
    const int g = static_cast<int>(std::abs(s->Get(SG::RouteRef)) % 1000);
    if (g < 1 || g > kTrainRouteSlots) return;
    RouteSlot& slot = RouteSlotAt(sim, 'V', g);
    if (!(StateColour::TrainProceed == s->Get(SG::Aspect)) || slot.trainState != 0) return;
    // The speed and length characters and the size arithmetic further down need at least three
    // characters; with fewer, the unsigned subtraction would wrap.
    if (slot.text.size() < 3) return;
    const bool bit = DirectionBitSet(*s);
    const int front = FirstLinkInDirection(*s);
    const int at = SecondLinkInDirection(*s);
    const std::int32_t clock = sim.run.SimClock;
    int x = 0;
    int t = 0;
    std::int64_t w = 0;
    bool banking = false;
    const StationTrack* track = nullptr;
    const TrackSection* exit = nullptr;
    if (KindOf(at) == CodeKind::kLineBlock) {
        const LineBlock* b = sim.track.lineBlocks.Find(IndexOf(at));
        if (b == nullptr) return;
        const LineTrack* k = KindOf(b->Link(1)) == CodeKind::kLineTrack
                                 ? sim.track.lineTracks.Find(IndexOf(b->Link(1)))
                                 : nullptr;
        if (k == nullptr) return;
        // The earliest time the train can be at the signal. A sum of 0 is treated below as no time
        // recorded.
        w = b->Get(LB::EntryTime) + b->Get(LB::RunningTime);
        if ((b->Get(LB::Flags) & kBlockWarned) != 0) x = 100;
        // A train more than 200 past its time gets a random extra wait, which replaces the 100 of
        // a warned block instead of adding to it.
        if (w + 200 < clock) x = 150 + 10 * static_cast<int>(sim.random.Draw(13));
        t = static_cast<int>(k->Get(LT::TrainList, 0));
        const bool lineSet = (k->Get(LT::State) & kLineDirection) != 0;
        // The train must have had time to run through the block, the block must not be free, and
        // the line must be set in the signal's direction.
        if (t == 0 || clock < w || w == 0 || BlockIsFree(sim, IndexOf(at)) || lineSet != bit)
            return;
    } else if (KindOf(at) == CodeKind::kTrackSection && KindOf(front) == CodeKind::kStationTrack) {
        track = sim.track.stationTracks.Find(IndexOf(front));
        exit = sim.track.trackSections.Find(IndexOf(at));
        if (track == nullptr || exit == nullptr) return;
        w = track->Get(ST::EntryTime) + track->Get(ST::RunInTime);
        t = static_cast<int>(track->Get(ST::Train));
        if (t == 0 || clock < w || w == 0 ||
            !(StateColour::Occupied == exit->Get(TrackSection::Field::Colour))) {
            return;
        }
        const TrainRecord* r = FindTrain(sim, t);
        if (r == nullptr) return;
        const char station = StationOf(track->Text(ST::Name));
        const int end = static_cast<int>(s->Get(SG::RouteEnd));
        // A train ending in this station may still be moved to another of its tracks; only routes
        // to a line track or to another station's track are refused.
        if (TextAt(r->Text(TF::Text), train_text::kEnd) == station) {
            const StationTrack* target = KindOf(end) == CodeKind::kStationTrack
                                             ? sim.track.stationTracks.Find(IndexOf(end))
                                             : nullptr;
            // A train that ends here does not leave the station.
            if (KindOf(end) == CodeKind::kLineTrack ||
                (target != nullptr && StationOf(target->Text(ST::Name)) != station)) {
                return;
            }
        }
        // The train stands at the end of the track that faces the signal.
        const auto marks = ParseOccupancy(track->Text(ST::Marks));
        if (!marks || marks->Empty()) return;
        // The direction bit picks the end of the track facing the signal, left when it is set.
        // With "@#=00042" the train can start to the left, but to the right the parked train
        // stands in its way.
        const OccupancyItem& outer = bit ? marks->items.front() : marks->items.back();
        if (outer.kind != OccupancyKind::Train) return;
        banking = (track->Get(ST::Flags) & (kTrackBankingS | kTrackBankingL)) != 0;
    } else {
        return;
    }
    TrainRecord* r = FindTrain(sim, t);
    if (r == nullptr || SlotFree(*r)) return;
    const std::string text = r->Text(TF::Text);

    int top = TrainTopSpeed(sim, t);
    slot.speedCap = static_cast<std::uint8_t>(top);
    // The slot text ends in two raw values, not digits: the speed second to last and the train
    // length last.
    const std::size_t speedAt = slot.text.size() - 2;
    int h = static_cast<unsigned char>(slot.text[speedAt]);
    if (h == 16 && (s->Get(SG::Flags) & kSignalSpeed60) == 0 &&
        KindOf(s->Link(3)) != CodeKind::kLineTrack) {
        h = 14;
    }
    // Any extra wait from the line also limits the speed to 11.
    if (h >= 12 && x >= 1) h = 11;
    if (TextAt(text, train_text::kBanking) == '!' && h < 18) top = 6;
    // A train without a top speed in its text is not held to 0 m/s.
    if (top > 0) h = std::min(h, top);
    slot.text.back() = static_cast<char>(TrainLength(sim, t));
    if (track != nullptr) {
        const int trackSpeed = static_cast<int>(track->Get(ST::ExitSpeed));
        // A slower exit speed pulls the speed down by two thirds of the difference: 17 with an
        // exit speed of 11 gives (17 + 22) / 3 = 13.
        if (trackSpeed < h && trackSpeed != 0) h = (h + 2 * trackSpeed) / 3;
    }

    // Until the start is fixed, the lowered speed stays in h alone. Writing it to the slot text
    // before this return would lower it again at every new try.
    if (!DepartureAllowed(sim, signal, t)) return;

    const int end = static_cast<int>(s->Get(SG::RouteEnd));
    std::uint8_t& flag = slot.messageFlag;
    const bool banker = BankerMustUncouple(sim, t, end, banking);
    const bool wrong = WrongDirection(sim, t, end);
    // A flag of 255 means the message has been given and the train is held without repeating it.
    // The flag is cleared when neither cause remains, or when the direction check reads "!", and
    // the causes are then judged afresh.
    if ((flag == 255 && TextAt(text, train_text::kDirectionCheck) == '!') || (!wrong && !banker))
        flag = 0;
    if (flag != 255) {
        if (banker) {
            const std::string m =
                "U VL." + TrainLabel(sim, t) + std::string(" JE NUTNO ODVĚSIT POSTRK!"_w);
            PostNotice(sim, m);
            ShowMessage(sim, m);
            PlaySound(sim, 3);
            flag = 255;
            return;
        }
        if (wrong) {
            ShowMessage(sim, "PRO VL." + TrainLabel(sim, t) +
                                 std::string(" POSTAVENA CESTA NESPRÁVNÝM SMĚREM."_w));
            PlaySound(sim, 3);
            flag = 255;
            return;
        }
    }
    if (flag == 255) return;

    // The number is compared as text below. This follows numeric order only while it is five
    // characters wide and right-aligned, since a blank sorts before the digits.
    const std::string number = TextPart(text, 1, 5);
    const auto delay = r->Get(TF::Delay);
    const bool early = delay < 0;
    int y = 0;
    const std::vector<int> codes = [&] {
        std::vector<int> out;
        // The last three characters are not part of the codes. The rest is read in groups of four
        // digits up to the first group that is not all digits, so 11 characters hold at most two
        // codes.
        const std::size_t body = slot.text.size() - 3;
        for (std::size_t i = 0; i + 4 <= body; i += 4) {
            const std::string part = slot.text.substr(i, 4);
            if (part.find_first_not_of("0123456789") != std::string::npos) break;
            out.push_back(std::stoi(part));
        }
        return out;
    }();
    bool blockedAhead = false;
    // When the route's last code is a line block, the block after it is looked at as well, so that
    // a fast train does not run at full speed towards an occupied one.
    if (!codes.empty() && KindOf(codes.back()) == CodeKind::kLineBlock) {
        const int next = NextBlock(sim, IndexOf(codes.back()), 'C');
        const LineBlock* n = next >= 1 ? sim.track.lineBlocks.Find(next) : nullptr;
        blockedAhead = n != nullptr && StateColour::Occupied == n->Get(LB::Colour);
    }
    if (track != nullptr) {
        const char station = StationOf(track->Text(ST::Name));
        // Counts as stopped only if all of these hold: a dwell in this station, a stopping track,
        // a number below 40000, this as the last station, and the stop-over flag.
        bool stopped = DwellOfText(text, station) > 0 &&
                       (track->Get(ST::Flags) & kTrackStopping) != 0 && number < "40000" &&
                       r->Char(TF::LastStation) == station &&
                       (r->Get(TF::Flags) & kTrainStopOver) != 0;
        const auto position = static_cast<int>(r->Get(TF::PositionCode));
        // For numbers above 29999 a position on a different station track cancels the stop.
        if (KindOf(position) == CodeKind::kStationTrack && IndexOf(position) != IndexOf(front) &&
            number > "29999") {
            stopped = false;
        }
        if ((r->Get(TF::StopState) & kStopHandled) == 0) stopped = false;
        const std::int64_t d = clock - w;
        // Up to 30 past the arrival time the wait is the shorter one. After that it is longer, and
        // doubled with a lower speed for a train that has not stopped.
        if (d < 31) {
            y = 110 + 5 * static_cast<int>(sim.random.Draw(14));
            // Integer division rounds down: an early train at 14 goes to 1288 / 100 = 12.
            if (early && h >= 12 && number < "40000") h = h < 18 ? h * 92 / 100 : h * 9 / 10;
        } else {
            y = 180 + 10 * static_cast<int>(sim.random.Draw(16));
            if (!stopped) {
                y = 2 * y;
                // The faster the train, the larger the cut: 16 becomes 14, 20 becomes 16 and 22
                // becomes 15.
                if (h >= 9) h = h < 17 ? h * 92 / 100 : h >= 22 ? h * 7 / 10 : h * 8 / 10;
            }
        }
        if (stopped) {
            const int room = static_cast<int>(exit->Get(TrackSection::Field::Length)) -
                             sim.ask.OccupiedLength(sim, front);
            // With less than 8 left between the section length and the occupied length, the wait
            // is cut by a third, from 120 to 80.
            if (room < 8) y = y * 2 / 3;
            if (h >= 23)
                h = h * 5 / 10;
            else if (h >= 12)
                h = h * 9 / 10;
        } else if (slot.eventTime == 255) {
            y = 0;
        }
    } else {
        y = 10;
        if (early && h >= 12) h = h < 23 ? h * 9 / 10 : h * 8 / 10;
    }
    // Applied after the other cuts, so a train they have already brought below 22 is not halved.
    if (h >= 22 && blockedAhead) h = h * 5 / 10;
    // The extra wait x is only set for trains on the line: a warned block gives 10 + 100 = 110
    // after the present clock.
    slot.startTime = clock + y + x;
    // Makes later calls return early for this slot, so the random waits are not drawn again for a
    // start already fixed.
    slot.trainState = 2;
    slot.text[speedAt] = static_cast<char>(h);
    slot.speed = static_cast<std::uint8_t>(h);
}

void RouteStartStep(Sim& sim) {
    const auto count = static_cast<int>(sim.track.signals.Count());
    for (int i = 1; i <= count; ++i) {
        const auto ref = sim.track.signals[i].Get(SG::RouteRef);
        // The ranges leave out 1000 and 5000, whose last three digits would give slot 0.
        if ((ref >= 1001 && ref <= 1999) || (ref >= 5001 && ref <= 5999)) StartOverRoute(sim, i);
    }
    for (int i = 1; i <= count; ++i) {
        const auto ref = sim.track.signals[i].Get(SG::RouteRef);
        // The offsets keep the two kinds of signal apart for ShuntStart: main signal 7 is passed
        // as 1007, shunting signal 7 as 2007.
        if (ref >= 2001 && ref <= 2999) ShuntStart(sim, 1000 + i);
    }
    const auto shunts = static_cast<int>(sim.track.shuntSignals.Count());
    for (int i = 1; i <= shunts; ++i) {
        const auto ref = sim.track.shuntSignals[i].Get(ShuntSignal::Field::RouteRef);
        if (ref >= 3001 && ref <= 3999) ShuntStart(sim, 2000 + i);
    }
}

}  // namespace kelvor
