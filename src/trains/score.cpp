#include "trains/score.h"

#include <string>

#include "base/diary.h"
#include "base/sim.h"
#include "base/text.h"
#include "display/display_state.h"
#include "display/status.h"
#include "trains/train_table.h"

namespace kelvor {

void DeductPoints(Sim& sim, int train, int points) {
    TrainRecord* r = FindTrain(sim, train);
    if (r == nullptr) return;
    const auto left = r->Get(TrainRecord::Field::Points) - points;
    r->Set(TrainRecord::Field::Points, left < 0 ? 0 : left);
}

void ChangeScore(Sim& sim, int points) {
    auto& achieved = sim.display.score.achieved;
    achieved += points;
    if (achieved < 0) achieved = 0;
    DrawScore(sim);
}

void ScoreLeavingTrain(Sim& sim, int train) {
    const TrainRecord* r = FindTrain(sim, train);
    if (r == nullptr || SlotFree(*r)) return;
    const int category = sim.ask.TrainCategoryOf(r->Text(TrainRecord::Field::Text));
    sim.display.score.possible += CategoryEntry(category).bonus;
    sim.display.score.achieved += static_cast<std::int32_t>(r->Get(TrainRecord::Field::Points));
    if (sim.display.score.achieved < 0) sim.display.score.achieved = 0;
    DrawScore(sim);
}

void DelayIncreaseCheck(Sim& sim, int train, int minutes) {
    const TrainRecord* r = FindTrain(sim, train);
    if (r == nullptr || SlotFree(*r)) return;
    const std::string text = r->Text(TrainRecord::Field::Text);
    const std::string number = TextPart(text, 1, 5);
    const auto entryDelay = r->Get(TrainRecord::Field::EntryDelay);
    if (number >= "30000" || minutes <= 0 || entryDelay == kUnknownDelay) return;
    const auto gained = minutes - entryDelay;
    if (gained <= 1) return;
    const int weight = CategoryEntry(sim.ask.TrainCategoryOf(text)).delayWeight;
    if (weight == 0) return;
    const auto points = static_cast<int>(gained * weight);
    DeductPoints(sim, train, points);
    WriteDiary(sim, "U VL." + TrimLeft(number) + " SE V OBLASTI ZVYSILO ZPOZDENI O " +
                        std::to_string(gained) + " MIN. (-" + std::to_string(points) + " b.)");
}

// The notices page of the information panel comes with the messages of the penalties;
// until then a notice is not kept.
void PostNotice(Sim& sim, std::string_view text) {
    (void)sim, (void)text;
}

}  // namespace kelvor
