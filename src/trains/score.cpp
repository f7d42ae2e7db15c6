/*
 * Keeps two accounts: the points each train still carries in its record, and the achieved and
 * possible totals on the display. Train penalties reduce the first, and what remains reaches the
 * achieved total through ScoreLeavingTrain. PenaliseScore takes from the achieved total at once.
 * The penalty functions also tell the event, by message and diary, while PostNotice fills the
 * separate list of notices.
 */
#include "trains/score.h"

#include <algorithm>
#include <string>

#include "base/diary.h"
#include "base/sim.h"
#include "base/sound.h"
#include "base/text.h"
#include "display/display_state.h"
#include "display/messages.h"
#include "display/notices.h"
#include "display/status.h"
#include "display/train_fields.h"
#include "trains/train_table.h"

namespace kelvor {

namespace {

constexpr std::size_t kNoticeLength = 60;

}  // namespace

void DeductPoints(Sim& sim, int train, int points) {
    TrainRecord* r = FindTrain(sim, train);
    if (r == nullptr) return;
    // A train with 5 points that loses 8 ends at 0, so a penalty cannot carry over into the total
    // score.
    const auto left = r->Get(TrainRecord::Field::Points) - points;
    r->Set(TrainRecord::Field::Points, left < 0 ? 0 : left);
}

void ChangeScore(Sim& sim, int points) {
    auto& achieved = sim.display.score.achieved;
    achieved += points;
    if (achieved < 0) achieved = 0;
    DrawScore(sim);
}

// Must run while the record is still occupied, since a free slot brings nothing, and once per
// train, because each call adds the points and the bonus again.
void ScoreLeavingTrain(Sim& sim, int train) {
    const TrainRecord* r = FindTrain(sim, train);
    if (r == nullptr || SlotFree(*r)) return;
    const int category = sim.ask.TrainCategoryOf(r->Text(TrainRecord::Field::Text));
    // The full bonus counts as possible whatever the train has lost, so the penalties show as the
    // gap between the two totals.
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
    // A lateness or delay that is not known yet is no delay gained, whatever it computes to.
    if (number >= "30000" || minutes <= 0 || minutes == kUnknownDelay ||
        entryDelay == kUnknownDelay || r->Get(TrainRecord::Field::Delay) == kUnknownDelay) {
        return;
    }
    // Only the delay gained since entry counts, and one minute is let off. Entering 3 late and now
    // 7 late is a gain of 4, which at weight 2 costs 8 points; entering 3 early and now 2 late is
    // a gain of 5.
    const auto gained = minutes - entryDelay;
    if (gained <= 1) return;
    const int weight = CategoryEntry(sim.ask.TrainCategoryOf(text)).delayWeight;
    if (weight == 0) return;
    const auto points = static_cast<int>(gained * weight);
    DeductPoints(sim, train, points);
    WriteDiary(sim, "U VL." + TrainLabel(sim, train) + " SE V OBLASTI ZVYSILO ZPOZDENI O " +
                        std::to_string(gained) + " MIN." + PenaltyText(points));
}

void PostNotice(Sim& sim, std::string_view text) {
    ShownTexts& shown = sim.display.messages;
    std::string line = sim.run.TimeText + " " + std::string(text);
    // The limit covers the time and the blank too, so the text itself has less than 60 characters.
    if (line.size() > kNoticeLength) line.resize(kNoticeLength);
    if (shown.noticeCount < shown.notices.size()) {
        shown.notices[shown.noticeCount++] = std::move(line);
    } else {
        // The list runs from oldest to newest. Rotating brings the oldest entry to the back, where
        // the new one overwrites it.
        std::rotate(shown.notices.begin(), shown.notices.begin() + 1, shown.notices.end());
        shown.notices.back() = std::move(line);
    }
    if (sim.display.selectedTab == kNoticesTab) {
        DrawTextPage(sim);
    } else {
        shown.noticesUnread = true;
        DrawUnreadNoticesCaption(sim);
    }
    PlaySound(sim, Sound::Notice);
}

bool ShowEventMessage(Sim& sim, std::string_view text, MessageKind kind) {
    if (kind == MessageKind::Warning && sim.settings[Setting::WarningMessages] != 1) return false;
    ShowMessage(sim, text);
    return true;
}

std::string PenaltyText(int points) {
    return " (-" + std::to_string(points) + " b.)";
}

void PenaliseTrain(Sim& sim, int train, int points, std::string_view message,
                   std::string_view diaryLine, MessageKind kind) {
    // The sound depends on the message having been shown, while the points and the diary line
    // below follow in every case.
    if (!message.empty() && ShowEventMessage(sim, message, kind)) PlaySound(sim, Sound::Penalty);
    DeductPoints(sim, train, points);
    WriteDiary(sim, diaryLine);
}

void PenaliseScore(Sim& sim, int points, std::string_view message, std::string_view diaryLine) {
    if (!message.empty()) ShowEventMessage(sim, message, MessageKind::Plain);
    // The points are given as a positive number and negated here; a negative value would raise the
    // score.
    ChangeScore(sim, -points);
    WriteDiary(sim, diaryLine);
}

int PenaltyWeightOf(Sim& sim, int train) {
    const TrainRecord* r = FindTrain(sim, train);
    if (r == nullptr || SlotFree(*r)) return 0;
    return CategoryEntry(sim.ask.TrainCategoryOf(r->Text(TrainRecord::Field::Text))).penaltyWeight;
}

}  // namespace kelvor
