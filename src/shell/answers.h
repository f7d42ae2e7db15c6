// The upward questions connected to the subsystems that answer them.
#pragma once

#include "base/upward_questions.h"

namespace kelvor {

UpwardQuestions ConnectedAnswers();

}  // namespace kelvor
