/*
 * Ties the records of a read model together and works out how long trains take over its lines.
 * CompleteLinks goes from each signal to the track its links name and writes the signal's code
 * (kind times 1000 plus index, so 1007 for signal 7) back into that track, then pairs the split
 * stations. ComputeRunningTimes goes line track by line track, using StationDistance, StepSpeed
 * and HaltsInBlock, and leaves in the running time tables the shares that RunningShare reads. Both
 * write into the model as they go and stop at the first bad record, without undoing what was
 * written. Record indices start at 1 throughout.
 */
#include "layout/link_completion.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "base/text.h"
#include "layout/data_error.h"
#include "layout/topology_reader.h"

namespace kelvor {

// The results are the code's km/h divided by 3.6 and rounded, the same figures StepSpeed gives:
// 100 km/h is 27.8, so 28. Other flag bits are masked off first, and any code without a case falls
// to 11 m/s, which is 40 km/h.
int SectionSpeed(std::uint16_t flags) {
    switch (flags & kSectionSpeedMask) {
        case kSectionSpeed60:
            return 17;
        case kSectionSpeed80:
            return 22;
        case kSectionSpeed100:
            return 28;
        case kSectionSpeed120:
            return 33;
        case kSectionSpeed140:
            return 39;
        case kSectionSpeed160:
            return 44;
        default:
            return 11;
    }
}

namespace {

std::string CodeText(std::int64_t code) {
    return ZeroPadNumber(code, 4);
}

// The signal's pair of links in its direction: slot 1 and 2, or 3 and 4 with its direction
// bit.
template <typename S>
std::pair<std::uint16_t, std::uint16_t> DirectionLinks(const S& s, int& d) {
    // d goes back to the caller as well, because the slot to fill in the track depends on it: 0
    // reads links 1 and 2, 1 reads links 3 and 4.
    d = (s.Get(S::Field::Flags) & kSignalDirection) != 0 ? 1 : 0;
    return {s.Link(2 * d + 1), s.Link(2 * d + 2)};
}

}  // namespace

// Main signals are handled before shunt signals, and the order shows in the result: where both
// name the same station track, the shunt signal's write to slot 2 comes last and stays. So does
// its write to the signal slot if the directions agree.
std::optional<DataError> CompleteLinks(TrackModel& m) {
    // The table is cleared first because entries are filled from the front and the rest stay as
    // InitLineSignal left them.
    for (LineSignal& entry : m.lineSignals)
        InitLineSignal(entry);
    std::size_t lineSignalsUsed = 0;

    for (std::int64_t i = 1; i <= static_cast<std::int64_t>(m.signals.Count()); ++i) {
        const Signal& s = m.signals[i];
        int d = 0;
        // a is the element whose record receives the signal, b the one on the signal's other side.
        const auto [a, b] = DirectionLinks(s, d);
        const CodeParts pa = SplitCode(a);
        const CodeParts pb = SplitCode(b);
        auto fail = [&](std::string_view reason) {
            return RecordError(m, '1', i, std::string(reason));
        };
        if (pa.kind == 5) {
            StationTrack* track = m.stationTracks.Find(pa.index);
            if (track == nullptr) {
                return fail(std::string("odkaz "_w) + CodeText(a) +
                            std::string(" vede na neexistující staniční kolej"_w));
            }
            // The section behind the signal is required here because its speed code becomes the
            // track's exit speed. A b of another kind is treated like a missing section.
            const TrackSection* section = pb.kind == 4 ? m.trackSections.Find(pb.index) : nullptr;
            if (section == nullptr) {
                return fail(std::string("návěstidlo u staniční koleje "_w) + CodeText(a) +
                            std::string(" nemá za sebou úsek (odkaz "_w) + CodeText(b) + ")");
            }
            // 4 - 3 * d gives slot 4 for direction bit 0 and slot 1 for bit 1, so signals of
            // opposite directions at one track do not overwrite each other. Slot 2 has no such
            // split: it holds the b of whichever signal was handled last.
            track->SetLink(4 - 3 * d, static_cast<std::uint16_t>(1000 + i));
            track->SetLink(2, b);
            track->Set(
                StationTrack::Field::ExitSpeed,
                SectionSpeed(static_cast<std::uint16_t>(section->Get(TrackSection::Field::Flags))));
        } else if (pa.kind == 6) {
            LineTrack* track = m.lineTracks.Find(pa.index);
            if (track == nullptr) {
                return fail(std::string("odkaz "_w) + CodeText(a) +
                            std::string(" vede na neexistující traťovou kolej"_w));
            }
            // A line track gets only the signal's code; its slot 2 and speeds are left alone.
            track->SetLink(4 - 3 * d, static_cast<std::uint16_t>(1000 + i));
        }
        const std::string name = s.Text(Signal::Field::Name);
        const auto hash = name.find('#');
        // Only a signal between a line track and a block, with a # in its name, enters the
        // LineSignal table. The text after the first # becomes the entry's name, so "X#12" is
        // stored as "12"; a # at the end stores an empty name.
        if (hash != std::string::npos && pa.kind == 6 && pb.kind == 3) {
            if (!m.lineBlocks.Has(pb.index)) {
                return fail(std::string("odkaz "_w) + CodeText(b) +
                            std::string(" vede na neexistující oddíl"_w));
            }
            // The test must come before the increment below: the table is indexed from 1, and
            // lineSignalsUsed equal to Count() means that the last entry is taken.
            if (lineSignalsUsed == m.lineSignals.Count()) {
                return fail("více než 20 návěstidel traťových oddílů"_w);
            }
            LineSignal& entry = m.lineSignals[static_cast<std::int64_t>(++lineSignalsUsed)];
            entry.Set(LineSignal::Field::SignalIndex, i);
            entry.Set(LineSignal::Field::BlockIndex, pb.index);
            entry.SetText(LineSignal::Field::Name, std::string_view(name).substr(hash + 1));
        }
    }

    // Same slot rule as for main signals, with codes from 2001 up, but sidings are accepted too.
    // No exit speed is set and b is copied without looking up its record.
    for (std::int64_t i = 1; i <= static_cast<std::int64_t>(m.shuntSignals.Count()); ++i) {
        const ShuntSignal& s = m.shuntSignals[i];
        int d = 0;
        const auto [a, b] = DirectionLinks(s, d);
        const CodeParts pa = SplitCode(a);
        auto missing = [&](std::string_view what) {
            return RecordError(m, '2', i,
                               std::string("odkaz "_w) + CodeText(a) + " " + std::string(what));
        };
        if (pa.kind == 5) {
            StationTrack* track = m.stationTracks.Find(pa.index);
            if (track == nullptr) return missing("vede na neexistující staniční kolej"_w);
            track->SetLink(4 - 3 * d, static_cast<std::uint16_t>(2000 + i));
            track->SetLink(2, b);
        } else if (pa.kind == 7) {
            Siding* siding = m.sidings.Find(pa.index);
            if (siding == nullptr) return missing("vede na neexistující odstavnou kolej"_w);
            siding->SetLink(4 - 3 * d, static_cast<std::uint16_t>(2000 + i));
            siding->SetLink(2, b);
        }
    }

    // The TrainRecord slots are set up by the train movement at the start of traffic.

    // Split stations: the namesakes of station X point to the second diagram part i.
    for (std::int64_t i = 1; i <= static_cast<std::int64_t>(m.stations.Count()); ++i) {
        // A long name of @ and a capital letter marks record i as the second part of the station
        // with that letter. Other names are skipped without an error.
        const std::string longName = m.stations[i].Text(Station::Field::LongName);
        if (longName.size() < 2 || longName[0] != '@' || longName[1] < 'A' || longName[1] > 'Z') {
            continue;
        }
        const Station* x = m.FindStation(longName[1]);
        if (x == nullptr) {
            return RecordError(
                m, '9', i, std::string("stanice "_w) + longName[1] + std::string(" neexistuje"_w));
        }
        const std::string shortName = x->Text(Station::Field::ShortName);
        // The partner is stored as a letter counted from the record index, so station record 3
        // gives 'C'.
        const char letter = static_cast<char>('A' + i - 1);
        for (std::int64_t j = 1; j <= static_cast<std::int64_t>(m.stations.Count()); ++j) {
            // Matching is by short name, so station X itself is given the partner too, as well as
            // every other record sharing its short name. Record i is left out so that it does not
            // point to itself.
            if (j != i && m.stations[j].Text(Station::Field::ShortName) == shortName) {
                m.stations[j].SetChar(Station::Field::Partner, letter);
            }
        }
    }
    return std::nullopt;
}

std::int64_t StationDistance(const TrackModel& m, char a, char b) {
    // Two pairs of the area do not lie where their positions say: the line tracks 39/40
    // and 41/42 join them, and every user of the distance takes the fixed value.
    const int between = LineTrackBetween(m, a, b);
    // This comes before the station lookup, so the fixed distances hold whatever positions the two
    // records carry.
    if (between == 39 || between == 40) return 2550;
    if (between == 41 || between == 42) return 1100;
    const Station* sa = m.FindStation(a);
    const Station* sb = m.FindStation(b);
    if (sa == nullptr || sb == nullptr) return 0;
    return std::abs(sb->Get(Station::Field::Position) - sa->Get(Station::Field::Position));
}

int LineTrackBetween(const TrackModel& m, char a, char b) {
    for (std::int64_t t = 1; t <= static_cast<std::int64_t>(m.lineTracks.Count()); ++t) {
        // Characters 0 and 2 are the station letters; the one between them is not looked at.
        // Shorter texts cannot match and are passed over.
        const std::string st = m.lineTracks[t].Text(LineTrack::Field::Stations);
        if (st.size() < 3) continue;
        if ((st[0] == a && st[2] == b) || (st[0] == b && st[2] == a)) return static_cast<int>(t);
    }
    return 0;
}

int HaltsInBlock(const TrackModel& m, int block, std::string_view kindText) {
    const LineBlock* b = m.lineBlocks.Find(block);
    if (b == nullptr) return 0;
    // An R anywhere in the text selects the fast pair of halt flags, and a z as fourth character
    // means that the train stops at all. "R  z" therefore counts the fast halts, "Os z" the
    // ordinary ones, and "R NS" gets 0.
    const bool fast = kindText.find('R') != std::string_view::npos;
    const bool stopping = kindText.size() >= 4 && kindText[3] == 'z';
    if (!stopping) return 0;
    const auto flags = b->Get(LineBlock::Field::Flags);
    const int first = fast ? kBlockFastHalt : kBlockHalt;
    const int second = fast ? kBlockSecondFastHalt : kBlockSecondHalt;
    return ((flags & first) != 0 ? 1 : 0) + ((flags & second) != 0 ? 1 : 0);
}

int ComputeBrakingDistance(int firstBlock, int lastBlock, int firstSpeed, int lastSpeed,
                           std::uint16_t flags) {
    // With a single block only firstSpeed counts; lastSpeed and the flags are not read.
    if (firstBlock == lastBlock) {
        if (firstSpeed <= 17) return 400;
        if (firstSpeed <= 28) return 700;
        return 1000;
    }
    if (std::abs(firstBlock - lastBlock) == 1) {
        int v = 0;
        // For neighbouring blocks the speed that decides is that of the block opposite the flagged
        // entry. If both ends are flagged, the second test wins and firstSpeed is used. With
        // neither flagged v stays 0 and the result is 1000: blocks 7 and 8 with only the last end
        // flagged and firstSpeed 17 give 400.
        if ((flags & (kLineDataEntryFirst | kLineDataTurnEntryFirst)) != 0) v = lastSpeed;
        if ((flags & (kLineDataEntryLast | kLineDataTurnEntryLast)) != 0) v = firstSpeed;
        if (v >= 1 && v <= 17) return 400;
        if (v > 17 && v <= 28) return 700;
    }
    return 1000;
}

int BrakingDistance(const TrackModel& m, int lineTrack) {
    const LineTrackExtra* e = m.lineTrackExtras.Find(lineTrack);
    return e == nullptr ? 1000 : static_cast<int>(e->Get(LineTrackExtra::Field::BrakingDistance));
}

int StepSpeed(int step) {
    // Adding 0.5 before the cast rounds to the nearest whole number: step 6 is 16.67 m/s and gives
    // 17. Step 1 gives 3, so no step from 1 to 20 yields a zero divisor in the running times.
    return static_cast<int>(step * 10 / 3.6 + 0.5);
}

// The value is a fraction of the whole run over the line track, not seconds, and is meaningful
// only after ComputeRunningTimes has succeeded.
double RunningShare(const TrackModel& m, int block, int category, int direction, int step) {
    return m.runningTimes[block].GetDouble(RunningTimeTable::Field::Shares,
                                           RunningTimeElement(category, direction, step));
}

std::optional<DataError> ComputeRunningTimes(TrackModel& m) {
    using B = LineBlock::Field;
    for (std::int64_t t = 1; t <= static_cast<std::int64_t>(m.lineTracks.Count()); ++t) {
        const LineTrack& track = m.lineTracks[t];
        auto fail = [&](std::string_view reason) {
            return RecordError(m, '6', t, std::string(reason));
        };
        const std::string st = track.Text(LineTrack::Field::Stations);
        if (st.size() < 3 || st[0] < 'A' || st[0] > 'Z' || st[2] < 'A' || st[2] > 'Z') {
            return fail("text stanic traťové koleje nemá dvě písmena stanic"_w);
        }
        for (const char letter : {st[0], st[2]}) {
            if (m.FindStation(letter) == nullptr) {
                return fail(std::string("stanice "_w) + letter + std::string(" neexistuje"_w));
            }
        }
        const double distance = static_cast<double>(StationDistance(m, st[0], st[2]));
        // Both stations are known to exist by now, so a zero here means equal positions and not a
        // failed lookup.
        if (distance == 0) {
            return fail(std::string("stanice "_w) + st[0] + " a " + st[2] +
                        std::string(" mají stejnou polohu"_w));
        }
        const int first = static_cast<int>(track.Get(LineTrack::Field::FirstBlock));
        const int last = static_cast<int>(track.Get(LineTrack::Field::LastBlock));
        // The first block may have the higher index. The track's blocks are taken to be all
        // indices between the two ends, inclusive, and each is checked before the calculation
        // reads it.
        const int low = std::min(first, last);
        const int high = std::max(first, last);
        for (int k = low; k <= high; ++k) {
            if (!m.lineBlocks.Has(k)) {
                return fail(std::string("oddíl "_w) + std::to_string(k) +
                            std::string(" neexistuje"_w));
            }
            if (m.lineBlocks[k].Get(B::SpeedLimit) == 0) {
                return RecordError(m, '3', k, std::string("oddíl má nulovou rychlost"_w));
            }
        }
        double blocksLength = 0;
        for (int k = low; k <= high; ++k)
            blocksLength += m.lineBlocks[k].Get(B::Length) * 100.0;
        // What the blocks do not cover is split evenly between the two stations. Block lengths
        // count in units of 100 m: a distance of 5000 m with blocks summing to 42 units leaves 400
        // m at each end. Blocks longer than the distance leave 0, not a negative length.
        const double inStation = std::max(0.0, (distance - blocksLength) / 2);
        const auto firstSpeed = m.lineTrackExtras[t].Get(LineTrackExtra::Field::FirstBlockSpeed);
        const auto lastSpeed = m.lineTrackExtras[t].Get(LineTrackExtra::Field::LastBlockSpeed);

        for (int c = 1; c <= 6; ++c) {
            const RunningCategory& category = kRunningCategories[static_cast<std::size_t>(c - 1)];
            // This compares text, not numbers. The patterns starting with a space sort before
            // "30000", so categories 1 to 4 get 0.01, while "4xxxx" and "7xxxx" sort after it and
            // get 0.03.
            const double climbFactor =
                category.numberText < std::string_view("30000") ? 0.01 : 0.03;
            for (int d = 1; d <= 2; ++d) {
                for (int s = 20; s >= 1; --s) {
                    const int v = StepSpeed(s);
                    auto stationPart = [&](std::int64_t speed) {
                        const double capped = static_cast<double>(std::min<std::int64_t>(v, speed));
                        // The zero case must be answered separately: with no station length a zero
                        // block speed is let through below, and 0 / 0 would make the total and
                        // every share NaN.
                        return inStation == 0 ? 0.0 : inStation / (capped * 0.93);
                    };
                    if (inStation > 0 && (firstSpeed == 0 || lastSpeed == 0)) {
                        return fail("krajní oddíl traťové koleje má nulovou rychlost"_w);
                    }
                    // Summed from the first station through the blocks to the last, in
                    // this order, so that the shares come out the same to the last bit.
                    double total = stationPart(firstSpeed);
                    for (int k = low; k <= high; ++k) {
                        const LineBlock& block = m.lineBlocks[k];
                        const double length = block.Get(B::Length) * 100.0;
                        const double u = static_cast<double>(
                            std::min<std::int64_t>(v, block.Get(B::SpeedLimit)));
                        const auto gradient = block.Get(B::Gradient);
                        // The gradient's sign is relative to direction 1, so a negative gradient
                        // is a climb for direction 2. Descents give no gain in speed.
                        const bool rising = d == 1 ? gradient > 0 : gradient < 0;
                        const double g = c >= 2 && rising
                                             ? static_cast<double>(std::abs(gradient)) * climbFactor
                                             : 0.0;
                        // Category 1 runs at the full capped speed. The others lose 7 percent plus
                        // the climb: at 22 m/s and gradient 10, category 4 runs at 22 * 0.83 =
                        // 18.26 and category 5 at 22 * 0.63 = 13.86. A gradient of 32 with factor
                        // 0.03 makes w negative, which the next test turns into an error.
                        const double w = c == 1 ? u : u * (1 - g - 0.07);
                        if (w <= 0) {
                            return RecordError(m, '3', k,
                                               std::string("stoupání oddílu nedovoluje jízdu"_w));
                        }
                        // Each halt adds 60 seconds; only the two category texts ending in z can
                        // have any.
                        const double time =
                            length / w + 60.0 * HaltsInBlock(m, k, category.kindText);
                        // The table holds seconds for the moment, because the total is not known
                        // until all blocks have been summed. The loop after it replaces them with
                        // shares.
                        m.runningTimes[k].SetDouble(RunningTimeTable::Field::Shares, time,
                                                    RunningTimeElement(c, d, s));
                        total += time;
                    }
                    total += stationPart(lastSpeed);
                    for (int k = low; k <= high; ++k) {
                        auto& table = m.runningTimes[k];
                        const std::size_t e = RunningTimeElement(c, d, s);
                        const double time = table.GetDouble(RunningTimeTable::Field::Shares, e);
                        // A block of 100 s in a total of 400 s gets 0.25. The station parts are in
                        // the total but stored nowhere, so the shares add up to less than 1 when
                        // there is length left at the stations.
                        table.SetDouble(RunningTimeTable::Field::Shares,
                                        total > 0 ? time / total : 0.0, e);
                    }
                }
            }
        }
    }
    return std::nullopt;
}

}  // namespace kelvor
