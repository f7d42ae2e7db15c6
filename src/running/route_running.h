// Trains running through set train routes: the head occupies the sections ahead in time
// with the speed, the tail releases them behind the train, and the route is finished when
// the train stands on its station track or has gone out onto a line track.
#pragma once

#include <string_view>

namespace kelvor {

struct Sim;

// Routes whose length in metres is below this are short: the approach to the next
// signal's speed is made within them at once.
inline constexpr int kShortRouteMetres = 100;

// The speed rule towards the next signal, from the figures: `speed` and the speed `cap`
// (the train's top speed, 0 = none known) in m/s, `next` the speed of the next signal's own
// route (0 when it does not show proceed), `shortRoute` when the route is short.
int ApproachRule(int speed, int cap, int next, bool shortRoute);

// The speed rule for a route text from `startSignal` towards `nextSignal` (indices of
// Signals, 0 = no next signal): unchanged when the next signal belongs to another station
// or there is none, else ApproachRule with the next signal's route speed.
int ApproachSpeed(Sim& sim, std::string_view routeText, int speed, int cap, int nextSignal,
                  int startSignal);

// The number of blocks of the line track occupied by a train without flag bit 1.
int FreeTrainsOnLineTrack(Sim& sim, int lineTrack);

}  // namespace kelvor
