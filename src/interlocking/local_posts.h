// Local posts ("PSt"): small areas of a station handed over for local shunting. Consent
// is given through the station stack (a kind-5 command) and taken back at once.
#pragma once

#include <string>
#include <string_view>

#include "layout/track_records.h"

namespace kelvor {

struct Sim;

// The post's text on the stack: "K", its number in three digits, its element list.
std::string PostText(const Sim& sim, int post);
// The post number of such a text (0 when it is none).
int PostOfText(std::string_view text);
// The post's first TrackSection of its element list (index), 0 when none.
int PostFirstSection(const Sim& sim, int post);

// Puts the consent command of the post on its station's stack.
void RequestConsent(Sim& sim, int post);
// The two uses of one operation on the post's element list.
void GiveConsent(Sim& sim, int post);
void TakeConsent(Sim& sim, int post);

// The consent time of every post: once it has passed for a post that asked for its
// consent to end (kPostRequest), or at once for a post bound to a train (kPostTrainBound),
// the post's signals go to stop and its consent may be taken back (kPostMayTakeBack).
void LocalPostTimers(Sim& sim);

}  // namespace kelvor
