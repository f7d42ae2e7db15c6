// The score of the run as trains bring their points, the penalties for what the dispatcher
// does to them, and the three ways an event is told: the message line, the diary and the
// notices.
#pragma once

#include <cstdint>
#include <string>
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
// A notice for the information panel's page of notices: the time, a blank and the text,
// at most 60 characters; the seventh pushes the oldest out.
void PostNotice(Sim& sim, std::string_view text);

// How an event is shown on the message line. A warning is shown, and its sound played,
// only while warning messages are switched on; the penalty and the diary line that go
// with it never depend on that.
enum class MessageKind : std::uint8_t { Plain, Warning };

// The message line of an event (Czech with diacritics, no station, no points); true when
// it was shown.
bool ShowEventMessage(Sim& sim, std::string_view text, MessageKind kind);

// The points of a penalty as the diary gives them: " (-" + points + " b.)".
std::string PenaltyText(int points);

// A penalty the train pays from its points value, with sound 3 beside its message (no
// message when `message` is empty). `diaryLine` is the whole diary line without its time
// stamp, points included, in plain letters.
void PenaliseTrain(Sim& sim, int train, int points, std::string_view message,
                   std::string_view diaryLine, MessageKind kind = MessageKind::Plain);
// A penalty taken from the achieved score, told the same way but without a sound.
void PenaliseScore(Sim& sim, int points, std::string_view message, std::string_view diaryLine);

// The penalty weight of the train's category (0 for no train).
int PenaltyWeightOf(Sim& sim, int train);

}  // namespace kelvor
