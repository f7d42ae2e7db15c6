#include "trains/score.h"

#include "base/sim.h"
#include "display/display_state.h"
#include "display/status.h"
#include "trains/train_table.h"

namespace kelvor {

void ScoreLeavingTrain(Sim& sim, int train) {
    const TrainRecord* r = FindTrain(sim, train);
    if (r == nullptr || SlotFree(*r)) return;
    const int category = sim.ask.TrainCategoryOf(r->Text(TrainRecord::Field::Text));
    sim.display.score.possible += CategoryEntry(category).bonus;
    sim.display.score.achieved += static_cast<std::int32_t>(r->Get(TrainRecord::Field::Points));
    if (sim.display.score.achieved < 0) sim.display.score.achieved = 0;
    DrawScore(sim);
}

// The penalties for delay come with the approach to signals; until then a delay gained
// in the area costs nothing.
void DelayIncreaseCheck(Sim& sim, int train, int minutes) {
    (void)sim, (void)train, (void)minutes;
}

// The notices page of the information panel comes with the messages of the penalties;
// until then a notice is not kept.
void PostNotice(Sim& sim, std::string_view text) {
    (void)sim, (void)text;
}

}  // namespace kelvor
