#include "shell/line_keys.h"

#include <optional>
#include <string>
#include <string_view>

#include "base/sim.h"
#include "base/text.h"
#include "display/display_state.h"
#include "display/messages.h"
#include "display/offers.h"
#include "layout/track_model.h"
#include "traffic/neighbour_stations.h"
#include "traffic/time_arithmetic.h"
#include "traffic/timetable.h"
#include "traffic/timetable_file.h"
#include "traffic/timetable_text.h"

namespace kelvor {

namespace {

using LT = LineTrack::Field;
using NS = NeighbourStation::Field;

constexpr int kEntryListRows = 7;
constexpr int kEntryListLines = 250;
constexpr std::int32_t kEntryListShownFor = 600;
constexpr std::int32_t kOfferAgainAfter = 1200;
constexpr int kEntryListColour = 3;
// The length of the key that tells a queued train's timetable line: number, time, kind,
// entry point and end station are never changed while a train waits in a queue.
constexpr std::size_t kQueueKeyLength = 18;

std::string TrackName(const LineTrack& t) {
    return PadRight(t.Text(LT::Stations), ' ', 3);
}

// The entry point of the trains of line track t: a station letter from its name by the
// side of its entry box, replaced by the station whose entry definition names t's first
// block (direction "S") or its last block (direction "L").
char EntryPointOf(const Sim& sim, const LineTrack& t) {
    const auto f = t.Get(LT::Flags) & kLineDataEntry;
    const std::string name = TrackName(t);
    char letter = ' ';
    if (f == 0x02 || f == 0x08 || f == 0x0A) letter = name[0];
    if (f == 0x04 || f == 0x10 || f == 0x14) letter = name[2];
    const auto first = t.Get(LT::FirstBlock);
    const auto last = t.Get(LT::LastBlock);
    const auto& stations = sim.track.stations;
    for (std::size_t i = 1; i <= stations.Count(); ++i) {
        const std::string definition =
            stations[static_cast<std::int64_t>(i)].Text(Station::Field::LongName);
        if (definition.size() < 4) continue;
        const std::string_view digits = std::string_view(definition).substr(1, 3);
        bool numeric = true;
        for (const char c : digits)
            numeric = numeric && c >= '0' && c <= '9';
        if (!numeric) continue;
        const int block = (digits[0] - '0') * 100 + (digits[1] - '0') * 10 + (digits[2] - '0');
        if ((definition[0] == 'S' && block == first) || (definition[0] == 'L' && block == last)) {
            return static_cast<char>('A' + i - 1);
        }
    }
    return letter;
}

// The index entry of the scheduled train of timetable line n, or -1 when the line has none.
int IndexEntryOfLine(const Timetable& tt, std::size_t n) {
    for (std::size_t i = 0; i < tt.index.size(); ++i) {
        if (tt.index[i].line == n) return static_cast<int>(i);
    }
    return -1;
}

// The pending entry of a queued train: its index entry when it is a scheduled train, else
// its timetable line (the lines past the index's range); found by its line, since two
// lines of the timetable may share a train number.
std::optional<int> PendingEntryOf(Timetable& tt, std::string_view queued) {
    const std::string key(queued.substr(0, kQueueKeyLength));
    for (std::size_t i = 0; i < tt.index.size(); ++i) {
        if (ReadTimetableLine(tt, tt.index[i].line).substr(0, kQueueKeyLength) == key) {
            return static_cast<int>(i);
        }
    }
    for (std::size_t n = tt.index.size(); n < tt.file.LineCount(); ++n) {
        if (ReadTimetableLine(tt, n).substr(0, kQueueKeyLength) == key) return static_cast<int>(n);
    }
    return std::nullopt;
}

// The first two letters of the short names of the stations at both ends of a line track.
std::string StationPair(const Sim& sim, const LineTrack& t) {
    const std::string name = TrackName(t);
    const auto shortName = [&sim](char letter) {
        const Station* s = sim.track.FindStation(letter);
        return PadRight(s != nullptr ? s->Text(Station::Field::ShortName) : "", ' ', 2)
            .substr(0, 2);
    };
    return shortName(name[0]) + shortName(name[2]);
}

// The neighbour station whose offer box holds the pointer, 0 none.
int PointedNeighbourStation(const Sim& sim) {
    const int px = sim.mouse.x;
    const int py = sim.mouse.y;
    const auto& stations = sim.track.neighbourStations;
    for (std::size_t i = 1; i <= stations.Count(); ++i) {
        const NeighbourStation& b = stations[static_cast<std::int64_t>(i)];
        const auto x = static_cast<int>(b.Get(NS::X));
        const auto y = static_cast<int>(b.Get(NS::Y));
        if (x < px && px < x + 65 && y - 4 < py && py < y + 12) return static_cast<int>(i);
    }
    return 0;
}

// The offer of the station is taken back: its box is cleared and the station offers its
// next train two minutes later.
void WithdrawOffer(Sim& sim, int station) {
    NeighbourStation& b = sim.track.neighbourStations[station];
    NeighbourOffer offer{static_cast<int>(b.Get(NS::X)),
                         static_cast<int>(b.Get(NS::Y)),
                         QueuedTrain(sim, station, 1),
                         static_cast<std::uint16_t>(b.Get(NS::Flags) | kOfferRefused),
                         static_cast<std::int32_t>(b.Get(NS::Timer)),
                         false};
    DrawNeighbourOffer(sim, offer);
    b.Set(NS::Flags, offer.flags);
    b.Set(NS::Timer, sim.run.SimClock + kOfferAgainAfter);
    ShiftQueue(sim, station, 1, 'D');
    SortQueue(sim, station);
}

}  // namespace

void EntryListKey(Sim& sim) {
    const int px = sim.mouse.x;
    const int py = sim.mouse.y;
    const auto& tracks = sim.track.lineTracks;
    for (std::size_t i = 1; i <= tracks.Count(); ++i) {
        const LineTrack& t = tracks[static_cast<std::int64_t>(i)];
        const auto x = static_cast<int>(t.Get(LT::X));
        const auto y = static_cast<int>(t.Get(LT::Y));
        if (!(x - 7 < px && px < x + 7 && y - 6 < py && py < y + 6)) continue;
        if ((t.Get(LT::Flags) & kLineDataEntry) == 0) return;
        const char letter = EntryPointOf(sim, t);
        const auto count = static_cast<int>(sim.track.stations.Count());
        if (letter >= 'A' && letter < 'A' + count) ShowEntryList(sim, letter);
        return;
    }
}

void ShowEntryList(Sim& sim, char letter) {
    Timetable& tt = sim.timetable;
    FrameInfoBox(sim);
    sim.display.infoBoxClearTime = sim.run.SimClock + kEntryListShownFor;
    // The list runs through the scheduled section and starts again at its top; it never
    // reads past the section or the file, and without a timetable it stays empty.
    const auto end = static_cast<std::size_t>(
        std::max(0, std::min<std::int32_t>(tt.results.scheduledEnd,
                                           static_cast<std::int32_t>(tt.file.LineCount()))));
    if (end == 0) return;
    std::size_t n = static_cast<std::size_t>(std::max(0, sim.run.TimetableLine));
    if (n >= end) n = 0;
    const std::size_t start = n;
    int row = 0;
    for (int examined = 0; examined < kEntryListLines && row < kEntryListRows; ++examined) {
        // Lines that hold no train (headings, notes) have no time to compare.
        const bool trainLine = n < tt.lines.size() && tt.lines[n].trainLine;
        if (trainLine) {
            const std::string text = ReadTimetableLine(tt, n);
            const int m = MinutesBetween(sim.run.TimeHHMM, TrainTimeOf(text));
            if (m < -60) break;
            const int entry = IndexEntryOfLine(tt, n);
            if (m >= 0 && m < 720 && TextChar(text, 16) == letter && entry >= 0 &&
                tt.index[static_cast<std::size_t>(entry)].runs != 0) {
                std::string rowText = std::string(TextField(text, 12, 14)) + " " +
                                      std::string(TextField(text, 1, 5)) + " " +
                                      std::string(TextField(text, 7, 8)) + "." +
                                      std::string(TextField(text, 9, 10));
                rowText = rowText.substr(0, 20);
                if (rowText.size() > 10 && rowText[10] == '0') rowText[10] = ' ';
                const int y = 10 * row + 4;
                InfoBoxText(sim, 192, y, kEntryListColour, rowText);
                const int delay = tt.index[static_cast<std::size_t>(entry)].delay;
                if (delay > 0 && m < 61) {
                    InfoBoxText(sim, 290, y, kEntryListColour,
                                PadLeft("+" + std::to_string(delay), ' ', 3));
                }
                ++row;
            }
        }
        if (++n >= end) n = 0;
        // Once round the section is enough: a train is never listed twice.
        if (n == start) break;
    }
}

void ChooseLineTrack(Sim& sim, int digit) {
    const int b = PointedNeighbourStation(sim);
    if (b == 0) return;
    NeighbourStation& from = sim.track.neighbourStations[b];
    const LineTrack* k = sim.track.lineTracks.Find(from.Get(NS::LineTrack));
    if (k == nullptr) return;
    const char d = static_cast<char>('0' + digit);
    const std::string kName = TrackName(*k);
    if (kName[1] == d) return;
    // A train that has its consent waits for the line to turn: it is no longer on offer.
    if ((from.Get(NS::Flags) & kOfferConsent) != 0) return;
    const std::string queued = QueuedTrain(sim, b, 1);
    if (Trim(queued.substr(0, 5)).empty()) return;

    std::string wanted = kName;
    wanted[1] = d;
    const std::string pair = StationPair(sim, *k);
    const auto& tracks = sim.track.lineTracks;
    for (std::size_t i = 1; i <= tracks.Count(); ++i) {
        const LineTrack& t = tracks[static_cast<std::int64_t>(i)];
        const std::string name = TrackName(t);
        const bool target =
            name == wanted || (&t != k && name[1] == d && StationPair(sim, t) == pair);
        if (!target) continue;
        const int e = NeighbourAtLineTrack(sim, static_cast<int>(i));
        if (e == 0) return;
        const std::optional<int> entry = PendingEntryOf(sim.timetable, queued);
        if (!entry) return;
        const int place = FirstFreePendingPlace(sim, e);
        if (place == 0) return;
        SetPendingPlace(sim, e, place, *entry);
        WithdrawOffer(sim, b);
        return;
    }
}

}  // namespace kelvor
