// The route search: the chain of track elements between a start signal and an end
// element, found by a depth-first walk over the links of the track model that is steered
// by the geometry of the diagram.
//
// A route section text is the list of the object codes passed (four decimal digits each),
// from the start signal's code to the end element and the element behind it, followed by
// one character whose code is the start signal's index; the selection adds one more
// character, the allowed speed in metres per second.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/object_code.h"

namespace kelvor {

struct Sim;
struct TrackModel;

// The longest path the walk follows, in elements, and the text limit of a section slot.
inline constexpr int kMaxRouteElements = 30;
inline constexpr std::size_t kMaxSectionText = 170;

// The diagram position of an element; 0 for kinds without one and for codes that name no
// record.
int ElementX(const TrackModel& model, int code);
int ElementY(const TrackModel& model, int code);
// The link of an element in slot 1..4; 0 for kinds without links and unknown codes.
int LinkOf(const TrackModel& model, int code, int slot);

// The symbol number 1..32 of a TrackSection whose drawing code is a symbol ("0nn"), else 0.
int SymbolOf(const TrackModel& model, int sectionCode);

// The height of the run of `element` in direction d (0 or 2) as far as it does not
// branch; `runX` (when given) gets the x of the last section or route point visited.
int RunHeight(const TrackModel& model, int element, int direction, int* runX = nullptr);

// The element in front of a Signal or ShuntSignal (object code), where a route section
// towards it ends: its link in slot 2, or in slot 4 when its direction bit is set.
int ElementInFront(const TrackModel& model, int objectCode);

// One section search from a selection code (1000 + i train route, 2000 + i shunting from
// a main signal, 3000 + i shunting from a shunting signal) to the end element, with an
// optional via point (8000 + i, or 0). The text of a found section, without the speed
// character; nullopt when there is no way.
std::optional<std::string> FindRouteSection(const TrackModel& model, int startCode, int endCode,
                                            int viaPoint);

// The same into the selection's section slot 1..4; true when found. The slot is emptied
// when nothing is found.
bool SearchRouteSection(Sim& sim, int startCode, int endCode, int section, int viaPoint);

// A train route from the first signal cut at the further signals of its station that
// stand at its height between it and the click; true only when at least one such signal
// was found and every section of the cut route exists. The names of those signals go
// into the selection text before the end element's name (which starts at `endNameAt`).
bool SearchWithIntermediateSignals(Sim& sim, int firstSignalCode, int endCode, int clickX,
                                   std::size_t endNameAt);

// The intermediate signals SearchWithIntermediateSignals would cut at, in the order of
// travel (Signal indices).
std::vector<int> IntermediateSignals(const TrackModel& model, int firstSignal, int clickX);

// The speed in km/h allowed over a section text: the lowest speed code of its sections,
// 30 when the section is shorter than 100 m.
int RouteSpeedOf(const TrackModel& model, std::string_view text);
// The speed character's value: km/h to m/s, rounded.
int SpeedCharValue(int kmh);

// The object codes at the front of a section text (every full group of four digits).
std::vector<int> CodesOf(std::string_view text);

}  // namespace kelvor
