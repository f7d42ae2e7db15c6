#include "running/line_track_choice.h"

#include <string>

#include "base/sim.h"
#include "base/text.h"
#include "display/train_fields.h"
#include "layout/track_model.h"
#include "running/route_running.h"
#include "traffic/timetable_text.h"
#include "trains/score.h"
#include "trains/train_table.h"

namespace kelvor {

namespace {

using LT = LineTrack::Field;

// The other line track between the same two stations (0 when the line is single).
int ParallelTrack(const Sim& sim, int lineTrack, std::string_view name) {
    const auto count = static_cast<int>(sim.track.lineTracks.Count());
    for (int i = 1; i <= count; ++i) {
        if (i == lineTrack) continue;
        const std::string other = sim.track.lineTracks[i].Text(LT::Stations);
        if (other.size() < 3) continue;
        if ((other[0] == name[0] && other[2] == name[2]) ||
            (other[0] == name[2] && other[2] == name[0])) {
            return i;
        }
    }
    return 0;
}

}  // namespace

int WrongLineTrackPenalty(int category) {
    return 2 * CategoryEntry(category).penaltyWeight;
}

void CheckLineTrackChoice(Sim& sim, int train, int lineTrack) {
    TrainRecord* r = FindTrain(sim, train);
    const LineTrack* k = sim.track.lineTracks.Find(lineTrack);
    if (r == nullptr || SlotFree(*r) || k == nullptr) return;
    const std::string name = k->Text(LT::Stations);
    if (name.size() < 3 || name[1] == ' ') return;
    const int parallel = ParallelTrack(sim, lineTrack, name);
    if (parallel == 0) return;
    const std::string text = r->Text(TrainRecord::Field::Text);
    const std::string number = TextPart(text, 1, 5);
    const int category = TrainCategoryOf(text);
    const bool parallelClosed = (sim.track.lineTracks[parallel].Get(LT::State) & kLineClosed) != 0;
    // A passenger train sent over the one open track of a closed double line earns half
    // of its points again.
    if (parallelClosed && number < "30000")
        r->Set(TrainRecord::Field::Points,
               r->Get(TrainRecord::Field::Points) + CategoryEntry(category).bonus / 2);
    // The other track closed or taken by a train: this one was the only way, and is no
    // fault of the dispatcher, unless it is a track "0" that no train is to take.
    const bool trackZero = name[1] == '0';
    if ((parallelClosed || FreeTrainsOnLineTrack(sim, parallel) > 0) && !trackZero) return;
    const char direction = TextAt(text, train_text::kDirection);
    const char wanted = direction == 'S' ? '2' : direction == 'L' ? '1' : 0;
    if (wanted == 0 || name[1] == wanted) return;
    const std::string label = "VL." + TrainLabel(sim, train);
    const int p = WrongLineTrackPenalty(category);
    const Station* left = sim.track.FindStation(direction == 'S' ? name[0] : name[2]);
    const std::string from = left != nullptr ? Trim(left->Text(Station::Field::ShortName)) : "";
    PenaliseTrain(sim, train, p, label + std::string(" ODJEL NA CHYBNOU TRAŤOVOU KOLEJ."_w),
                  label + " ODJEL ZE ST." + from + " NA CHYBNOU TRATOVOU KOLEJ." + PenaltyText(p));
}

}  // namespace kelvor
