/*
 * Keeps timed and record-based parts of the display up to date from the simulation state. Two
 * steps clear a text once SimClock reaches its clear time, and another passes the neighbour
 * stations through the offers drawing and stores the result.
 */
#include "display/steps.h"

#include <vector>

#include "base/sim.h"
#include "display/display_state.h"
#include "display/info_panel.h"
#include "display/messages.h"
#include "display/offers.h"
#include "layout/track_model.h"

namespace kelvor {

void ExpireStatusLine(Sim& sim) {
    // A clear time of kNever keeps the line standing; otherwise it goes as soon as the clock
    // equals the time.
    if (sim.display.statusClearTime != kNever && sim.run.SimClock >= sim.display.statusClearTime) {
        ClearStatusLine(sim);
    }
}

void ExpireInfoBox(Sim& sim) {
    if (sim.display.infoBoxClearTime != kNever &&
        sim.run.SimClock >= sim.display.infoBoxClearTime) {
        ClearInfoBox(sim);
    }
}

// The offers are drawn from the neighbour stations' records; what the drawing moves on
// (a request left unanswered counts as refused) goes back into them.
void DrawNeighbourOffersStep(Sim& sim) {
    using NS = NeighbourStation::Field;
    auto& stations = sim.track.neighbourStations;
    std::vector<NeighbourOffer> offers;
    offers.reserve(stations.Count());
    for (const NeighbourStation& n : stations) {
        offers.push_back({static_cast<int>(n.Get(NS::X)), static_cast<int>(n.Get(NS::Y)),
                          n.Text(NS::Entries, 0), static_cast<std::uint16_t>(n.Get(NS::Flags)),
                          static_cast<std::int32_t>(n.Get(NS::Timer)), false});
    }
    DrawNeighbourOffers(sim, offers);
    // Offers and stations are matched by position alone, so the drawing must keep the vector's
    // order and size.
    std::size_t i = 0;
    for (NeighbourStation& n : stations) {
        n.Set(NS::Flags, offers[i].flags);
        n.Set(NS::Timer, offers[i].timer);
        ++i;
    }
}

void PurgeTrainEvents(Sim& sim) {
    PurgeTrainEvents(sim, "");
}

}  // namespace kelvor
