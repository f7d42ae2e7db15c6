// The score of the run as trains bring their points, and the penalties for what the
// dispatcher does to them.
#pragma once

#include <string_view>

namespace kelvor {

struct Sim;

// The train's points value loses `points`, never below 0; index 0 does nothing.
void DeductPoints(Sim& sim, int train, int points);
// The achieved score changes by `points`, never below 0.
void ChangeScore(Sim& sim, int points);
// A train that leaves the area (or ends in it) brings its points value to the achieved
// score and its category bonus to the possible score.
void ScoreLeavingTrain(Sim& sim, int train);
// Penalises the delay a passenger-numbered train gained in the area; `minutes` is its
// present lateness.
void DelayIncreaseCheck(Sim& sim, int train, int minutes);
// A notice for the information panel's page of notices.
void PostNotice(Sim& sim, std::string_view text);

}  // namespace kelvor
