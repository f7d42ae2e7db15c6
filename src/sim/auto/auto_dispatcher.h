// The automatic dispatcher of the headless runner: it works the desk as a dispatcher
// would, only with the mouse. For a train at or approaching a signal without a route it
// clicks the signal and the end of the route it chooses (a free station track that fits
// the train, or the line track towards the train's next station); it gives consent to a
// neighbour station's offer when the blocks the train enters by are free; and where it
// cannot set a route it leaves the train waiting, says why, and tries again later.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json_fwd.hpp>

namespace kelvor {

struct Sim;

// A route that the route search finds from a signal: the element a click ends it at, the
// track it leads onto (StationTrack 5xxx or LineTrack 6xxx) and its text.
struct ReachableTarget {
    int endCode = 0;
    int target = 0;
    std::string text;
};

// What the dispatcher chose for a signal: the route's end element and where it leads.
struct RouteChoice {
    int endCode = 0;
    int target = 0;
};

// A train the dispatcher leaves waiting at a signal, and why (plain words).
struct HeldTrain {
    int signal = 0;  // Signal index
    int train = 0;   // train index
    std::string reason;
    std::int32_t since = 0;  // SimClock when it was first held for this reason
};

struct AutoDispatcher {
    bool on = false;
    // The clock at which the dispatcher looks at the desk next.
    std::int32_t nextLook = 0;
    // Routes found from each signal, searched once when the signal first needs one.
    std::map<int, std::vector<ReachableTarget>> reachable;
    std::map<int, HeldTrain> held;  // by signal index
    // Signals whose route the dispatcher has put on a stack, with the clock then; an entry
    // that the interlocking has not started after kStackPatience is deleted again, since
    // an entry that cannot be set holds every command of its station behind it.
    std::map<int, std::int32_t> pushed;
    int entriesDeleted = 0;
    int routesSelected = 0;     // selections pushed onto a stack
    int selectionsRefused = 0;  // selections the desk did not take
    int consentsGiven = 0;
    int offersRefused = 0;    // unscheduled trains that would end in the area
    int enginesChanged = 0;   // light engines turned into standing locomotives
    int locomotivesSent = 0;  // standing locomotives sent on a trip
    // Station tracks of standing locomotives and the clock at which the dispatcher asks
    // for a trip for them again: a search that finds none moves the timetable's cursors.
    std::map<int, std::int32_t> locomotiveRetry;
    // Shunting routes found from each shunting start (selection code 2000 + i of a main
    // signal, 3000 + i of a shunting signal), searched once.
    std::map<int, std::vector<ReachableTarget>> shuntReachable;
    int bankerMoves = 0;      // shunting routes selected to bring a banking engine
    int bankersDetached = 0;  // banking engines uncoupled by Alt+F8
};

// Clock units between two looks at the desk (two simulated seconds).
inline constexpr std::int32_t kAutoLookInterval = 20;
// How long a route on a stack may wait unstarted before the dispatcher deletes it (three
// simulated minutes).
inline constexpr std::int32_t kStackPatience = 1800;

// How long after a train has run onto a station track its stop is surely taken (the stop is
// taken twenty seconds after the train stands; one look of the desk more).
inline constexpr std::int32_t kStopTakenAfter = 200 + kAutoLookInterval;

// The train at or approaching the signal (Signal index) that runs the signal's way, 0
// when none.
int TrainAtSignal(Sim& sim, int signal);
// Whether a route of the signal waits on a station's stack.
bool RouteOnStack(const Sim& sim, int signal);
// Whether the train at the signal needs a route from it now: the signal is of a station
// under the dispatcher's control, it has no route and none waits on a stack, and a train
// on a station track goes on from here and has been given its departure ("T"). The train
// index, or 0.
int TrainNeedingRoute(Sim& sim, int signal);
// Why the train waits at the signal without a route, in plain words; empty when nothing
// holds it.
std::string WaitingReason(Sim& sim, const AutoDispatcher& dispatcher, int signal, int train);

// The routes from the signal that the route search finds (cached in the dispatcher).
const std::vector<ReachableTarget>& ReachableFrom(Sim& sim, AutoDispatcher& dispatcher, int signal);

// Whether a train of `direction` on station track `track` (index) of station `here` can
// leave it by a route towards `next`: a signal at the track's end leads onto a line track
// to `next` that carries trains of that direction (a double line's other track has no home
// signal for them at its far end).
bool TrackLeadsTo(Sim& sim, AutoDispatcher& dispatcher, int track, char here, char next,
                  char direction);

// How many routes lead from the ends of station track `track` (index) onto line tracks.
int WaysOut(Sim& sim, AutoDispatcher& dispatcher, int track);

// The route the dispatcher would set for the train from the signal; nullopt with the
// reason when there is none now.
std::optional<RouteChoice> ChooseRoute(Sim& sim, AutoDispatcher& dispatcher, int signal, int train,
                                       std::string& reason);

// Whether a train of the area (index), or one that a neighbour offers (0, `text` its queue
// entry), may come to station `letter` without locking a crossing. Where its way goes on to
// a station of the area (over a single track, or a double line whose station tracks fill up
// all the same), the trains running the other way whose way leads through that station and
// on to here (standing there or further off, or on the line between) will want a track
// here: one must stay for them, long enough and reached from their line, and not taken by
// trains of this train's way (this one, those here and those running here). A track that a
// train the other way holds will do: it frees it by the other end. Without such a track
// the trains can only cross at the other station, so the line between must be free of
// them and that station must have a track for every train of this way that goes on to it.
bool LeavesCrossingTrack(Sim& sim, AutoDispatcher& dispatcher, char letter, int train,
                         const std::string& text, bool offered);

// Whether the dispatcher consents to the offer of neighbour station `station` (index):
// it shows an offer, the two blocks of its line track nearest to it are free, and over a
// single track the station it leads to has a free track long enough for the train.
bool ConsentWanted(Sim& sim, AutoDispatcher& dispatcher, int station);
// Where the consent field of the station's offer is clicked.
struct ClickPoint {
    int x = 0;
    int y = 0;
};
ClickPoint ConsentPoint(const Sim& sim, int station);

// Whether the dispatcher refuses the offer of the neighbour station: an unscheduled train
// that would end at a station of the area (nothing would take it away again), or that the
// station behind a single track has no room for (the timetable trains queued behind it
// would wait for it); a refused unscheduled train is dropped from the queue. Where the
// refusal field is clicked.
bool RefusalWanted(Sim& sim, AutoDispatcher& dispatcher, int station);
ClickPoint RefusalPoint(const Sim& sim, int station);

// Whether the train on station track `track` (index) is a light engine trip standing at
// the last station of its way, ready to be turned into a standing locomotive; and the
// key (F8 with the pointer on the track's number box) that turns it. True when the track
// records no train any more.
bool LightEngineDone(const Sim& sim, int track);
bool ChangeLightEngineByKey(Sim& sim, int track);

// How long the dispatcher waits before it asks again for a trip for a standing locomotive
// that found none (ten simulated minutes).
inline constexpr std::int32_t kLocomotiveRetry = 6000;
// How long a train waits for a track before the dispatcher sends a standing locomotive away
// from it (ten simulated minutes): traffic often clears a track by itself sooner.
inline constexpr std::int32_t kLocomotiveBlocking = 6000;

// Whether the standing locomotive alone on station track `track` (index) keeps traffic
// waiting: a train has been held for kLocomotiveBlocking because its next station, the
// track's, has no free track. A locomotive track ("_" at the end of its name) is left be.
bool LocomotiveBlocksTraffic(const Sim& sim, const AutoDispatcher& dispatcher, int track);

// Whether a locomotive on station track `track` (index) can set out towards the station
// with the letter: the track leads onto a line that carries its way to the next station
// towards it (the first of the shortest chain of lines; its way by the stations' positions).
bool LocomotiveCanHead(Sim& sim, AutoDispatcher& dispatcher, int track, char destination);

// Sends the locomotive standing alone on the track on a trip towards the station with the
// letter, as a dispatcher would: ČÍS. of the track's menu and a click on the station's
// label. True when a trip now stands on the track.
bool SendLocomotiveByClicks(Sim& sim, int track, char destination);

// The train standing on station track `track` (index), its stop taken, that waits there for
// its banking engine from this station (its banking mark is the station's letter), 0 when
// none.
int TrainAwaitingBanker(const Sim& sim, int track);

// Where a free engine ("?????" or "OPER.", one that serves whichever train needs it) of
// station `letter` stands alone: the object code of its station track (5000 + i) or siding
// (7000 + i), 0 when none.
int FreeEngineAt(const Sim& sim, char letter);

// A place a shunting move may start from: the selection code of its signal (2000 + i a
// main signal, 3000 + i a shunting signal), the place it stands at (object code of the
// station track or siding) and the direction letter it leads.
struct ShuntStart {
    int selectionCode = 0;
    int place = 0;
    char direction = ' ';
};
std::vector<ShuntStart> ShuntStartsOf(const Sim& sim, char letter);

// The shunting routes from a start: the end element a click takes and the station track or
// siding the route leads onto (cached in the dispatcher).
const std::vector<ReachableTarget>& ShuntTargetsFrom(Sim& sim, AutoDispatcher& dispatcher,
                                                     int selectionCode);

// The next shunting move that brings the free engine at `engine` behind the train on
// station track `track` (a train of `direction`): a move straight onto the track in the
// train's direction (so that it runs up to the rear), or a move to an empty siding or
// track from which such a move exists. Nullopt when there is none.
struct ShuntMove {
    int selectionCode = 0;
    int endCode = 0;
};
std::optional<ShuntMove> BankerMove(Sim& sim, AutoDispatcher& dispatcher, int engine, int track,
                                    char direction);

// Selects a shunting route as a dispatcher does: a middle click on its signal and one on
// its end. True when it went onto a stack.
bool SelectShuntRouteByClicks(Sim& sim, int selectionCode, int endCode);

bool BankerToDetach(const Sim& sim, int track);
// Alt+F8 with the pointer on the track's number box; true when the banker is uncoupled.
bool DetachBankerByKey(Sim& sim, int track);

// Why the train on a station track of station `here` (with the track's flags) may not be
// given its exit route yet, as far as banking goes: its banker has still to come, or has
// still to be uncoupled (mark "0", or "1" on a track where its direction's bankers are
// uncoupled). Empty when nothing holds it.
std::string BankerHoldsDeparture(std::string_view text, char here, std::uint16_t trackFlags);
// Whether the train on the track has its banking engine to leave here: banking mark "0"
// and no exit route set.

// Selects the route by clicking the signal and the end element; true when the selection
// went onto a stack.
bool SelectRouteByClicks(Sim& sim, int signal, int endCode);

// Deletes entry 1..5 of the station's stack through its command list: a right click on
// the station's label, a click on the entry's row and one on "ANO". True when the entry
// is gone.
bool DeleteStackEntryByClicks(Sim& sim, char station, int entry);

// One look at the desk, when it is due: offers first, then the signals in index order.
void AutoDispatchStep(Sim& sim, AutoDispatcher& dispatcher);

// The dispatcher's state for the dump and the day report.
void AutoDispatcherToJson(const Sim& sim, const AutoDispatcher& dispatcher, nlohmann::json& out);

}  // namespace kelvor
