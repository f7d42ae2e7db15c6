// The steps this subsystem contributes to the simulation tick; see shell/tick.cpp for
// their order.
#pragma once

namespace kelvor {

struct Sim;

// Trains running in the block sections of the lines; growth of delay.
void LineBlockStep(Sim& sim);
// Trains approaching signals: missing routes, caution aspects, penalties.
void ApproachStep(Sim& sim);
// Trains at cleared main signals start into their routes.
void RouteStartStep(Sim& sim);
// Planned closures of station and line tracks.
void ClosureStep(Sim& sim);
// OccupancyHousekeeping of the station tracks.
void StationTrackHousekeeping(Sim& sim);
// Movements arriving at sidings.
void SidingArrivalStep(Sim& sim);
// The timers of the local posts.
void LocalPostTimer(Sim& sim);
// The local posts at work.
void LocalPostStep(Sim& sim);
// Banking engines.
void BankerStep(Sim& sim);
// Redraw of the occupied marks of sections, station tracks and sidings.
void OccupancyHousekeeping(Sim& sim);

}  // namespace kelvor
