// Turnouts: thrown on request, a limited number at a time per station, each movement
// lasting 29 clock units per switch; the lock counts of their switches held by routes.
#pragma once

#include <vector>

#include "layout/track_records.h"

namespace kelvor {

struct Sim;

inline constexpr int kSingleSwitchTime = 29;

// Results of TurnoutReady.
inline constexpr int kTurnoutNotReady = 0;
inline constexpr int kTurnoutAskedToMove = 1;
inline constexpr int kTurnoutInPlace = 2;

// Whether the turnouts of a TrackSection lie as the section needs them: in place (2),
// asked to move now (1, only with the throw flag) or not ready (0: moving, or in the
// wrong position with a locked switch).
int TurnoutReady(Sim& sim, int section, bool throwFlag);

// Throws the turnout to '+' or '-' unless it lies there already, a switch of it is
// locked, or its station has as many turnouts moving as the limit allows.
void ThrowTurnout(Sim& sim, int turnout, char position);

bool TurnoutLocked(const Sim& sim, int turnout);
char TurnoutStation(const Sim& sim, int turnout);
// The number of turnouts of the station moving now.
int MovingTurnouts(const Sim& sim, char station);

// The lock counts of the switches of a TrackSection's turnouts. Locking only acts on a
// grey section; a switch already in `locked` (the route being locked) gets
// kSwitchLockedTwice.
void LockSectionSwitches(Sim& sim, int section, std::vector<int>& locked);
void UnlockSectionSwitches(Sim& sim, int section);

// The point-failure designation: while "Poruchy výhybek" is on, one movement in 250
// fails, unless a failure was reported in the last 2800 clock units.
void MaybeDesignateFailure(Sim& sim, int turnout);
// A moving turnout fails: it takes 900 clock units longer, its failure is reported 340
// units before it reaches its position.
void DesignateFailure(Sim& sim, int turnout);
inline constexpr int kFailureDelay = 900;

}  // namespace kelvor
