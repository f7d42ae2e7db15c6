// The aspect codes of the main signals: what a cleared signal shows for the route it
// clears (the speed at the signal and what the next signal shows), kept up to date while
// the next signal changes; and the automatic line-entry signals ("#") at the border.
//
// An aspect code has two characters: the speed at this signal ('0' stop, '3', '4', '5',
// '6', '8', 'A', 'C', 'R', 'T' track speed, or a line-entry signal's own letter) and the
// class of what the next signal shows ('0', '3', '4', '6', '8', 'A', 'C', 'T', or 'X'
// while the next signal restricts: "50" or "R.").
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace kelvor {

struct Sim;

// Routes shorter than this (metres) are short routes.
inline constexpr int kShortRouteMetres = 100;

// A train route measured from its signal: its length in metres, its lowest section speed
// (km/h, 160 when it has no section) and the route speed code (m/s) of that speed.
struct RouteMeasurement {
    int length = 0;
    int lowestSpeed = 160;
    int speedCode = 0;
};

// The route speed code of a lowest section speed: 40 -> 11, 60 -> 17, ... 160 -> 44.
int RouteSpeedCode(int kmh);

// The train route of the signal (index) measured; a signal without a train route (no
// positive reference of the thousands 1 or 11) measures 0 m with speed code 0, which
// gives it no aspect but stop.
RouteMeasurement RouteMeasure(const Sim& sim, int signal);

// The aspect code a signal with these flags gives for a route of this length and speed
// code, before the next signal is looked at.
std::string BaseAspectFor(std::uint16_t flags, int length, int speedCode);
std::string BaseAspect(const Sim& sim, int signal, int speedCode);

// What a signal showing `code` means to the signal before it.
char NextAspectClass(std::string_view code);

// What a cleared signal's aspect code becomes when it follows the next signal's code.
struct AspectFollowing {
    std::uint16_t flags = 0;      // the signal's flags
    int length = 0;               // its route: metres and lowest speed (km/h)
    int lowestSpeed = 160;        //
    std::string code = "00";      // its aspect code now
    bool hasNext = false;         // it has a next signal ...
    std::uint16_t nextFlags = 0;  // ... with these flags
    bool hasAfterNext = false;    // the next signal has a next signal of its own ...
    std::string afterNextCode;    // ... showing this code
};
std::string AdaptedAspectFor(const AspectFollowing& s, std::string_view nextCode);

// The signal (index) gets the base aspect of its route, its next signal (index, 0 none)
// and its route's speed.
void SetSignalAspect(Sim& sim, int signal, int speedCode, int nextSignal);
// The signal (index) follows its next signal's code; `force` redraws the signal view even
// when nothing changed.
void AdaptAspect(Sim& sim, int signal, std::string_view nextCode, bool force);
// The cleared signal whose next signal is `signal` (index) starts again from its base
// aspect, unless `signal` stands at a line of several blocks.
void RefreshApproachSignal(Sim& sim, int signal);
// True when a train running onto the line track finds its way to the next signal clear:
// a one-block line with free blocks not in front of a signal, or a block not drawn.
bool LineTrackClearAhead(const Sim& sim, int lineTrack, int blockA, int blockB);

// The line-entry signals: one entry of the LineSignal table (1..20).
void LineSignalWatch(Sim& sim, int entry);
void LineSignalClear(Sim& sim, int entry);
// The first character of a line-entry signal's code, `x` clock units after its block came
// free, from its aspect letters.
char LineSignalLetter(Sim& sim, std::int64_t x, std::string_view letters);
void LineEntryAdapt(Sim& sim);

}  // namespace kelvor
