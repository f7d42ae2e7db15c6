// The steps this subsystem contributes to the simulation tick; see shell/tick.cpp for
// their order.
#pragma once

namespace kelvor {

struct Sim;

// Clears the status line when its time is over.
void ExpireStatusLine(Sim& sim);
// Clears the train information box when its time is over.
void ExpireInfoBox(Sim& sim);
// DrawNeighbourOffers, with sound 4 when an offer asks for attention.
void DrawNeighbourOffersStep(Sim& sim);
// The train event list of the info panel loses the items of trains no longer in the area
// (display/info_panel.h).
void PurgeTrainEvents(Sim& sim);

}  // namespace kelvor
