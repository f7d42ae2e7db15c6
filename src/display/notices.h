// The notices page of the info panel: the six notice lines the train movement posts, and
// the lit caption of its tab while notices wait unread.
#pragma once

namespace kelvor {

struct Sim;

// The tab of the info panel that shows the notices.
inline constexpr int kNoticesTab = 7;
// The caption of a tab with unread notices.
inline constexpr int kUnreadCaptionColour = 15;

// The panel area dark blue and the six notice lines in teal; the notices are read.
void DrawTextPage(Sim& sim);

// The caption of the notices tab in white, telling of a notice the page does not show.
void DrawUnreadNoticesCaption(Sim& sim);

}  // namespace kelvor
