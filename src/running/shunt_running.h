// Shunting movements running through set shunting routes, from main signals (table 'H')
// and from shunting signals (table 'P'): the group leaves its start track, the head occupies
// the sections ahead in time with the speed, the tail releases them behind the group, and
// the route is finished when the group stands on its end track or siding.
#pragma once

#include <cstdint>
#include <string_view>

namespace kelvor {

struct Sim;

// The colour of a start track's section once a group has left it, from what is left in
// the track's occupancy text and the section's flags: occupied while vehicles or a train
// remain (a single item left in a shunting area without a train route lock is white);
// otherwise white in a shunting area, green while a train route holds it, else free.
int StartSectionColourAfterGroup(std::string_view left, std::uint16_t flags);

// The movement of slot `slot` of table 'H' or 'P' is credited with `distance` (units of
// 10 m) that a group ahead of it has taken away; when its first section is an occupied
// section of a shunting area, the first movement of each table that runs into that
// section towards an empty end track is credited too. Each slot is credited once.
void PassOnRunDistance(Sim& sim, char table, int slot, int distance);

}  // namespace kelvor
