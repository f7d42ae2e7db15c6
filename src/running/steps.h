// The steps this subsystem contributes to the simulation tick; see shell/tick.cpp for
// their order.
#pragma once

namespace kelvor {

struct Sim;

// Trains running through set train routes.
void RunTrainRoutes(Sim& sim);
// Shunting movements through routes from main signals.
void RunSignalShuntingRoutes(Sim& sim);
// Shunting movements through routes from shunting signals.
void RunShuntSignalRoutes(Sim& sim);

}  // namespace kelvor
