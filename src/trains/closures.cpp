#include "trains/closures.h"

#include <string>

#include "base/element_state.h"
#include "base/object_code.h"
#include "base/sim.h"
#include "base/text.h"
#include "layout/topology_reader.h"
#include "layout/track_model.h"
#include "trains/score.h"
#include "trains/steps.h"
#include "trains/train_state.h"

namespace kelvor {

namespace {

using LT = LineTrack::Field;
using ST = StationTrack::Field;
using TS = TrackSection::Field;

constexpr int kPenalty = 20;
constexpr std::int32_t kAnnounceLead = 13800;   // 23 minutes before the start
constexpr std::int32_t kRequestLead = 300;      // 30 seconds before the start
constexpr std::int32_t kStartDeadline = 12000;  // 20 minutes to start a requested closure
constexpr std::int32_t kHour = 36000;

// The short name of the station of a letter, without its trailing blanks; the letter
// itself when no station has it (a boundary point of the line).
std::string ShortNameOf(const Sim& sim, char letter) {
    const Station* s = sim.track.FindStation(letter);
    if (s == nullptr) return std::string(1, letter);
    return TrimRight(s->Text(Station::Field::ShortName));
}

std::string StationsOf(const LineTrack& k) {
    return PadRight(k.Text(LT::Stations), ' ', 3);
}

char TrackNumberOf(const LineTrack& k) {
    return StationsOf(k)[1];
}

// The partner of a line track shares its state byte and its time field.
void CopyToPartner(Sim& sim, const LineTrack& k) {
    LineTrack* partner = sim.track.lineTracks.Find(k.Get(LT::Partner));
    if (partner == nullptr || partner == &k) return;
    partner->Set(LT::State, k.Get(LT::State));
    partner->Set(LT::ChangeTime, k.Get(LT::ChangeTime));
}

void MarkAsked(Sim& sim, LineTrack& k) {
    k.Set(LT::State, k.Get(LT::State) | kLineClosureAsked);
    CopyToPartner(sim, k);
}

std::string MayEndText() {
    return std::string(" MOŽNO UKONČIT."_w);
}

std::string HoursText(std::int32_t duration) {
    return NumberToText(duration / kHour);
}

// The time of day (HHMM) `units` clock units (not negative) from now, on the clock circle.
std::string TimeAhead(const Sim& sim, std::int32_t units) {
    const std::string& now = sim.run.TimeHHMM;
    const auto digit = [&](std::size_t i) {
        return i < now.size() && now[i] >= '0' && now[i] <= '9' ? now[i] - '0' : 0;
    };
    const int minutes = (digit(0) * 10 + digit(1)) * 60 + digit(2) * 10 + digit(3);
    // To the nearest minute: the announcement comes a tenth of a second after a whole
    // minute before the start, and a start at 10:35 must not read 10.34.
    const int ahead = (units + 300) / 600;
    const int later = (((minutes + ahead) % 1440) + 1440) % 1440;
    return ZeroPadNumber(later / 60, 2) + ZeroPadNumber(later % 60, 2);
}

void PlannedClosure(Sim& sim) {
    TrainState& t = sim.trains;
    LineTrack* k = sim.track.lineTracks.Find(t.closureTrack);
    if (k == nullptr) return;
    const std::int32_t clock = sim.run.SimClock;
    const bool numbered = TrackNumberOf(*k) != ' ';
    const std::string label = LineTrackLabel(sim, t.closureTrack);
    const std::int64_t start = t.closureStart;
    if (t.closureState == 0 && clock > start - kAnnounceLead) {
        if (numbered) {
            PostNotice(sim, std::string("PLÁN: VÝLUKA "_w) + label + " OD " +
                                ClosureTimeText(TimeAhead(sim, t.closureStart - clock)) + " NA " +
                                HoursText(t.closureDuration) + " HOD.");
        }
        t.closureState = 1;
    } else if (t.closureState == 1 && clock > start - kRequestLead) {
        if (numbered) {
            PostNotice(sim, std::string("POŽADOVÁNA VÝLUKA "_w) + label + " NA " +
                                HoursText(t.closureDuration) + " HOD.");
        }
        t.closureState = 2;
        MarkAsked(sim, *k);
        t.closureDeadline = clock + kStartDeadline;
    } else if (t.closureState == 2 && t.closureDeadline < clock) {
        t.closureDeadline = kNever;
        if (numbered) {
            PenaliseScore(
                sim, kPenalty,
                std::string("POŽADOVANÁ VÝLUKA "_w) + label + std::string(" NEBYLA ZAHÁJENA."_w),
                "POZADOVANA VYLUKA " + label + " NEBYLA ZAHAJENA" + PenaltyText(kPenalty) + ".");
        }
    } else if (t.closureState > 2 && (k->Get(LT::State) & kLineClosed) == 0) {
        // The dispatcher ended the closure before its time: it is over, and there is
        // nothing left to end.
        t.closureState = 2;
        t.closureDeadline = kNever;
    } else if (t.closureState > 2 && t.closureState < clock) {
        t.closureDeadline = kNever;
        PostNotice(sim, std::string("VÝLUKU "_w) + label + MayEndText());
        MarkAsked(sim, *k);
        t.closureState = 2;
    }
}

// A closure that the dispatcher started in the user mode may be ended once its time has
// passed, on a line that may be closed in its present direction.
void UserClosures(Sim& sim) {
    const std::int32_t clock = sim.run.SimClock;
    for (int i = 1; i <= static_cast<int>(sim.track.lineTracks.Count()); ++i) {
        LineTrack& k = sim.track.lineTracks[i];
        const auto state = k.Get(LT::State);
        const auto data = k.Get(LT::Flags);
        const bool direction = (state & kLineDirection) != 0;
        if ((state & kLineClosed) == 0 || k.Get(LT::ChangeTime) >= clock ||
            (state & kLineClosureAsked) != 0)
            continue;
        if (((data & 0x14) != 0 && direction) || ((data & 0x0A) != 0 && !direction)) continue;
        PostNotice(sim, std::string("VÝLUKU "_w) + LineTrackLabel(sim, i) + MayEndText());
        MarkAsked(sim, k);
    }
}

void StationTrackClosures(Sim& sim) {
    const std::int32_t clock = sim.run.SimClock;
    for (StationTrack& k : sim.track.stationTracks) {
        TrackSection* e = sim.track.trackSections.Find(SplitCode(k.Link(2)).index);
        if (e == nullptr || !(StateColour::Closed == e->Get(TS::Colour))) continue;
        // The closure's end is kept in the entry time only while the section is closed.
        if ((e->Get(TS::Flags) & kSectionClosed) == 0) continue;
        const auto end = k.Get(ST::EntryTime);
        if (end <= 0 || end >= clock) continue;
        k.Set(ST::EntryTime, 0);
        e->Set(TS::Flags, e->Get(TS::Flags) | kSectionClosureAsked);
        const std::string name = TrimRight(k.Text(ST::Name));
        const char letter = name.empty() ? ' ' : name[0];
        PostNotice(sim, std::string("VÝLUKU "_w) + (name.size() > 1 ? name.substr(1) : "") +
                            ".KOL.VE ST." + ShortNameOf(sim, letter) + MayEndText());
    }
}

}  // namespace

std::string LineTrackLabel(const Sim& sim, int lineTrack) {
    const LineTrack* k = sim.track.lineTracks.Find(lineTrack);
    if (k == nullptr) return {};
    const std::string stations = StationsOf(*k);
    std::string label;
    if (stations[1] != ' ') label = std::string(1, stations[1]) + ".";
    return label + "TR.KOL." + ShortNameOf(sim, stations[0]) + "-" + ShortNameOf(sim, stations[2]);
}

std::string ClosureTimeText(const std::string& hhmm) {
    const std::string t = PadLeft(hhmm, '0', 4);
    const std::string hours = t[0] == '0' ? t.substr(1, 1) : t.substr(0, 2);
    return hours + "." + t.substr(2, 2);
}

void ClosureStep(Sim& sim) {
    if (sim.trains.closureTrack != 0) PlannedClosure(sim);
    if (sim.settings[Setting::LineTrackClosures] == 2) UserClosures(sim);
    StationTrackClosures(sim);
}

}  // namespace kelvor
