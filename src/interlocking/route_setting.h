// Setting routes from the station stacks and releasing them: the check of a route
// section (throwing its turnouts), its registration in a route table, the locking of its
// sections and switches, the clearing of its signal; and the release as a whole.
#pragma once

#include <span>
#include <string>
#include <string_view>

namespace kelvor {

struct Sim;
struct TrackModel;

// One station's turn: its release timers, crossings and the head of its stack.
void ProcessStation(Sim& sim, char station);

// Whether the route section text (or short command) can be set now; with the throw flag
// its turnouts that are not in position are asked to move.
bool CheckRouteSection(Sim& sim, std::string_view text, int kind, bool throwFlag);
// Registers and locks a route section that CheckRouteSection accepted.
void ExecuteRouteSection(Sim& sim, std::string_view text, int kind);

// Locks (colour 10 or 2) or releases (8) the train route of Signal `signal` over the codes
// of `text` (the entry without its first code); `partial` releases only what the trains
// have left of an automatic route.
void LockTrainRoute(Sim& sim, int signal, std::string_view text, int colour, int slot,
                    bool partial);
// Locks (15) or releases (8) a shunting route of table 'H' (Signal) or 'P' (ShuntSignal).
void LockShuntRoute(Sim& sim, int signal, char table, std::string_view text, int colour);

// Releases the route started by the signal (object code 1xxx or 2xxx).
void ReleaseRoute(Sim& sim, int signalCode);

// A train route waiting in green for its end block (reference 11000 + slot), and an
// automatic route waiting to be set again (5000 + slot).
void ResumeWaitingRoute(Sim& sim, int signal);
void ResumeAutomaticRoute(Sim& sim, int signal);
// A cleared train route that leaves the area along a free line shows 'T' as the second
// character of its signal's aspect code.
void MarkLineAhead(Sim& sim, int signal);

// The element at a signal (its link in slot 2, or 4 with its direction bit) as the
// four-digit code that replaces the signal's code in a route table entry.
std::string ZeroPadCode(int code);

// The speed of a train route in m/s from the codes of its elements after the first one:
// the smallest of 44 and its sections' speeds, 8 when the elements add up to less than
// 100 m.
int RouteSpeed(const TrackModel& model, std::span<const int> codesAfterFirst);

// A signal that clears writes its route's speed into the speed byte (the second-to-last
// character) of its entry in the train route table. Every form of a train route reference
// names that entry by its slot: 1000 + slot, and also 5000 + slot and 11000 + slot, which
// a route that is set again still carries while its signal clears. A shunting route
// (2000 + slot) has no entry in that table.
void WriteRouteSpeed(Sim& sim, int signal);

}  // namespace kelvor
