/*
 * Finds the chain of elements between a signal and a chosen end, and reads such chains back as
 * codes and speeds. FindRouteSection prepares a Walk with a target height and a band of allowed
 * heights, then starts its recursive Step at most twice, the second time without the band. The
 * result is a text of four-digit element codes, which SearchRouteSection stores for one section
 * and SearchWithIntermediateSignals for up to four, split at the signals between. A link of 0
 * means no element, and the helpers answer 0 for a code that names nothing.
 */
#include "interlocking/route_search.h"

#include <algorithm>
#include <cstdlib>
#include <limits>

#include "base/sim.h"
#include "base/text.h"
#include "interlocking/interlocking_state.h"
#include "layout/link_completion.h"
#include "layout/topology_reader.h"
#include "layout/track_model.h"

namespace kelvor {

namespace {

// Calls f with the record an object code names, or returns `none` when it names none.
template <typename F, typename R>
R WithRecord(const TrackModel& m, int code, R none, F&& f) {
    const int i = IndexOf(code);
    switch (KindOf(code)) {
        case CodeKind::kSignal:
            if (const auto* r = m.signals.Find(i)) return f(*r);
            break;
        case CodeKind::kShuntSignal:
            if (const auto* r = m.shuntSignals.Find(i)) return f(*r);
            break;
        case CodeKind::kLineBlock:
            if (const auto* r = m.lineBlocks.Find(i)) return f(*r);
            break;
        case CodeKind::kTrackSection:
            if (const auto* r = m.trackSections.Find(i)) return f(*r);
            break;
        case CodeKind::kStationTrack:
            if (const auto* r = m.stationTracks.Find(i)) return f(*r);
            break;
        case CodeKind::kLineTrack:
            if (const auto* r = m.lineTracks.Find(i)) return f(*r);
            break;
        case CodeKind::kSiding:
            if (const auto* r = m.sidings.Find(i)) return f(*r);
            break;
        case CodeKind::kRoutePoint:
            if (const auto* r = m.routePoints.Find(i)) return f(*r);
            break;
        case CodeKind::kNone:
            break;
    }
    // Reached for an unknown kind as well as for a missing record, so callers need not check a
    // code before they ask about it.
    return none;
}

// These are the two kinds the walk may step onto; elements of other kinds can only stand at the
// ends of a section.
bool IsTrackLike(int code) {
    const CodeKind k = KindOf(code);
    return k == CodeKind::kTrackSection || k == CodeKind::kRoutePoint;
}

// Other kinds give 0, so the test for swapped links can be made on a route point too and simply
// fails there.
int SectionFlags(const TrackModel& m, int code) {
    if (KindOf(code) != CodeKind::kTrackSection) return 0;
    const auto* t = m.trackSections.Find(IndexOf(code));
    return t ? static_cast<int>(t->Get(TrackSection::Field::Flags)) : 0;
}

int SignalFlags(const TrackModel& m, int objectCode) {
    if (KindOf(objectCode) == CodeKind::kSignal) {
        const auto* s = m.signals.Find(IndexOf(objectCode));
        return s ? static_cast<int>(s->Get(Signal::Field::Flags)) : 0;
    }
    if (KindOf(objectCode) == CodeKind::kShuntSignal) {
        const auto* s = m.shuntSignals.Find(IndexOf(objectCode));
        return s ? static_cast<int>(s->Get(ShuntSignal::Field::Flags)) : 0;
    }
    return 0;
}

// A section whose name holds "!" is always taken when it is a candidate.
bool IsForced(const TrackModel& m, int code) {
    if (KindOf(code) != CodeKind::kTrackSection) return false;
    const auto* t = m.trackSections.Find(IndexOf(code));
    return t && t->Text(TrackSection::Field::Name).find('!') != std::string::npos;
}

// Such a text carries no symbol number, as SymbolOf wants a leading '0', so IsStraight has to ask
// for it separately.
bool IsRSection(const TrackModel& m, int code) {
    if (KindOf(code) != CodeKind::kTrackSection) return false;
    const auto* t = m.trackSections.Find(IndexOf(code));
    if (!t) return false;
    const std::string text = t->Text(TrackSection::Field::Text);
    return !text.empty() && text[0] == 'R';
}

bool SymbolIn(int symbol, std::initializer_list<int> set) {
    return std::find(set.begin(), set.end(), symbol) != set.end();
}

// The steering classes of the drawing symbols.
bool IsStraight(const TrackModel& m, int code) {
    if (KindOf(code) == CodeKind::kRoutePoint) return true;
    if (IsRSection(m, code)) return true;
    return SymbolIn(SymbolOf(m, code), {1, 3, 5, 7, 17, 21});
}
// The classes overlap, so the order in which Choose asks matters: symbol 17 is straight and also
// in A and C. In the Up and Down states A and C are asked of candidate j, B and D of k; in the
// level states C and D are both asked of k.
bool IsClassA(const TrackModel& m, int code) {
    return SymbolIn(SymbolOf(m, code), {5, 8, 14, 15, 17, 18, 23, 24});
}
bool IsClassB(const TrackModel& m, int code) {
    return SymbolIn(SymbolOf(m, code), {6, 7, 13, 16, 19, 20, 21, 22});
}
bool IsClassC(const TrackModel& m, int code) {
    return SymbolIn(SymbolOf(m, code), {2, 3, 9, 12, 17, 19, 22, 24});
}
bool IsClassD(const TrackModel& m, int code) {
    return SymbolIn(SymbolOf(m, code), {1, 4, 10, 11, 18, 20, 21, 23});
}

// The fixed width of four lets a path be cut, searched and split without separators.
std::string CodeText(int code) {
    return ZeroPadNumber(code, 4);
}

bool TextHasCode(std::string_view text, int code) {
    const std::string c = CodeText(code);
    // Only whole groups are compared: in "12345678" the code 3456 is not found although its digits
    // stand there.
    for (std::size_t i = 0; i + 4 <= text.size(); i += 4) {
        if (text.compare(i, 4, c) == 0) return true;
    }
    return false;
}

// The one LineBlock or TrackSection that names `code` in `slot`; 0 when none or several.
int SoleBackReference(const TrackModel& m, int code, int slot) {
    int found = 0;
    for (std::size_t i = 1; i <= m.lineBlocks.Count(); ++i) {
        if (m.lineBlocks[static_cast<std::int64_t>(i)].Link(slot) == code) {
            // A second match makes the reference ambiguous, and RunHeight then goes no further
            // than the element it started from.
            if (found != 0) return 0;
            found = 3000 + static_cast<int>(i);
        }
    }
    for (std::size_t i = 1; i <= m.trackSections.Count(); ++i) {
        if (m.trackSections[static_cast<std::int64_t>(i)].Link(slot) == code) {
            if (found != 0) return 0;
            found = 4000 + static_cast<int>(i);
        }
    }
    return found;
}

// The digit is the direction b of the step: 0 reads links 1 and 2, 2 reads links 3 and 4. Up means
// that the target has the smaller y, Down the larger.
enum class Steering { Level0, Up0, Down0, Level2, Up2, Down2 };

// Whatever walks through one section search.
struct Walk {
    explicit Walk(const TrackModel& model) : m(model) {}

    const TrackModel& m;
    bool shunting = false;
    int end = 0;
    int via = 0;
    // Set once the via point comes up as a link, which can be before its code is on the path. The
    // end is accepted only after that.
    bool viaPassed = false;
    int bandLow = 0;
    int bandHigh = 0;
    // The height of the run that leads into the end, and below it the x of the last element on
    // that run. Step steers for the height and uses x to judge how far away the run still is.
    int r2 = 0;
    int xr = 0;
    int pass = 1;
    bool found = false;
    std::string path;
    // Guards against layouts whose branchings multiply beyond any use: the walk gives up
    // after this many steps.
    long stepsLeft = 200'000;

    // The steps of this pass that found nothing. What a step finds depends only on its
    // element, its direction, whether the via point is on the path already and whether it
    // has been passed, and on how long the path in front of it is: a longer one leaves a
    // subset of the same ways. So a step with the same state behind a path at least as long
    // as one that failed fails again, and the walk need not repeat it. Without this a
    // layout that branches at every element (a ladder of crossovers) costs a number of
    // steps exponential in its length.
    struct Failed {
        std::size_t sections = 0;  // the sections come first, then the route points
        std::size_t points = 0;
        std::vector<std::size_t> shortestPath;  // per state: the shortest failed prefix

        void Size(const TrackModel& model) {
            sections = model.trackSections.Count();
            points = model.routePoints.Count();
            // Eight states per element: two directions, via point on the path or not, via point
            // passed or not. StartPass only fills this table, so Size has to run first.
            shortestPath.resize((sections + points) * 8);
        }
        // The state's place; kNone for elements that are no section or route point.
        std::size_t Place(int code, int b, bool viaOnPath, bool viaPassed) const {
            const CodeKind kind = KindOf(code);
            const auto index = static_cast<std::size_t>(IndexOf(code));
            std::size_t element = 0;
            if (kind == CodeKind::kTrackSection && index >= 1 && index <= sections) {
                element = index - 1;
            } else if (kind == CodeKind::kRoutePoint && index >= 1 && index <= points) {
                element = sections + index - 1;
            } else {
                return kNone;
            }
            // Section 4003 in direction 2, with the via point passed but not on the path, gives 2
            // * 8 + 4 + 0 + 1 = 21.
            return element * 8 + static_cast<std::size_t>(b / 2) * 4 + (viaOnPath ? 2 : 0) +
                   (viaPassed ? 1 : 0);
        }
        static constexpr std::size_t kNone = static_cast<std::size_t>(-1);
    } failed;

    // Failures of the first pass say nothing about the second, which accepts more heights, so the
    // memory is wiped. The step budget is not refilled: both passes draw on the same 200,000.
    void StartPass(int newPass) {
        pass = newPass;
        path.clear();
        viaPassed = false;
        std::fill(failed.shortestPath.begin(), failed.shortestPath.end(),
                  std::numeric_limits<std::size_t>::max());
    }

    // Both edges belong to the band, and the second pass lets any height through.
    bool InBand(int y) const { return pass == 2 || (bandLow <= y && y <= bandHigh); }
    bool ViaPending() const { return via != 0 && !TextHasCode(path, via); }

    // The element behind the end closes the section.
    bool ClosesSection(int k, int q) const {
        const CodeKind kind = KindOf(k);
        // Slot q looks at what stands at the far side of the closing element. For a train a
        // station track closes only with a signal there; shunting also accepts a shunt signal, or
        // a siding with nothing behind it.
        const CodeKind far = KindOf(LinkOf(m, k, q));
        if (kind == CodeKind::kStationTrack) {
            return far == CodeKind::kSignal || (shunting && far == CodeKind::kShuntSignal);
        }
        if (kind == CodeKind::kLineTrack) return true;
        if (shunting && kind == CodeKind::kSiding) {
            return LinkOf(m, k, q) == 0 || far == CodeKind::kShuntSignal;
        }
        return false;
    }

    // Proposes which of two candidates Step tries first. The other still gets its turn, so a poor
    // choice costs steps, while an answer of 0 can end the branch. In the Up and Down states later
    // tests override earlier ones: first the height, then the symbol class close to the target,
    // last a candidate level with the pending via point.
    int Choose(Steering state, int j, int k, int t) const {
        const bool tlJ = IsTrackLike(j);
        const bool tlK = IsTrackLike(k);
        const bool both = tlJ && tlK;
        const bool viaPending = ViaPending();
        const int yJ = ElementY(m, j);
        const int yK = ElementY(m, k);
        const int yVia = viaPending ? ElementY(m, via) : 0;
        auto near = [t](int y) { return std::abs(y - t) < 8; };
        int u = 0;
        switch (state) {
            case Steering::Up2:
                // With t = 100, j at 120 and k at 104, j is proposed if 120 lies in the band. The
                // next test replaces it by k when both are track and k is in class D, because 104
                // is less than 8 away.
                if (yJ >= t && InBand(yJ)) u = j;
                if (both && near(yK) && IsClassD(m, k)) u = k;
                if (viaPending && yK == yVia && tlK) u = k;
                break;
            case Steering::Down2:
                if (t >= yK && InBand(yK)) u = k;
                if (both && near(yJ) && IsClassC(m, j)) u = j;
                if (viaPending && yJ == yVia && tlJ) u = j;
                break;
            case Steering::Down0:
                if (t >= yJ && InBand(yJ)) u = j;
                if (both && near(yK) && IsClassB(m, k)) u = k;
                if (viaPending && yK == yVia && tlK) u = k;
                break;
            case Steering::Up0:
                if (yK >= t && InBand(yK)) u = k;
                if (both && near(yJ) && IsClassA(m, j)) u = j;
                if (viaPending && yJ == yVia && tlJ) u = j;
                break;
            case Steering::Level2:
            case Steering::Level0:
                if (state == Steering::Level2 && tlJ && !tlK) {
                    u = j;
                    break;
                }
                // Between two track elements the symbols decide in a fixed order: k if straight, j
                // if straight, k if in class D, and j if k is in class C. Heights are asked only
                // when none of these applies.
                if (both) {
                    if (IsStraight(m, k)) {
                        u = k;
                    } else if (IsStraight(m, j)) {
                        u = j;
                    } else if (IsClassD(m, k)) {
                        u = k;
                    } else if (IsClassC(m, k)) {
                        u = j;
                    }
                }
                if (u == 0) {
                    if (InBand(yK)) {
                        u = k;
                    } else if (InBand(yJ)) {
                        u = j;
                    }
                }
                break;
        }
        return u;
    }

    // Goes one element further, depth first: adds e to the path, reads the links of direction b as
    // j and k, and calls itself for the preferred one and then for the other. A step that fails
    // must leave the path as it found it, because the caller goes on from there. A step that
    // succeeds sets found and leaves the whole way in the path.
    void Step(int e, int b) {
        // Once the budget is spent it stays below 0, so further calls return at once and the open
        // steps unwind.
        if (found || --stepsLeft < 0) return;
        const std::size_t prefix = path.size();
        path += CodeText(e);
        if (path.size() > 4 * static_cast<std::size_t>(kMaxRouteElements) + 1) {
            // Too long: this branch ends here, the walk goes on in the others.
            path.resize(path.size() - 4);
            return;
        }
        // Looks only at the path in front of e, so the state is the one in which e was reached,
        // before e itself counts.
        const bool viaOnPath =
            via != 0 && TextHasCode(std::string_view(path).substr(0, prefix), via);
        const std::size_t place = failed.Place(e, b, viaOnPath, viaPassed);
        if (place != Failed::kNone && prefix >= failed.shortestPath[place]) {
            // As the step would end without a way.
            path.resize(prefix);
            // Does the same as the failing end of a step, so the next branch finds viaPassed alike
            // whether this one was walked or skipped.
            if (via != 0 && !viaOnPath) viaPassed = false;
            return;
        }
        // Turns 0 into 2 and 2 into 0. The changed b is handed on, so the elements behind are read
        // in the turned sense too, while the failure memory above uses the direction before the
        // turn.
        if ((SectionFlags(m, e) & kSectionSwapLinks) != 0) b = (b + 2) % 4;

        int j = LinkOf(m, e, b + 1);
        int k = LinkOf(m, e, b + 2);
        const int q = b == 0 ? 1 : 4;

        // Dead ends.
        const CodeKind kindK = KindOf(k);
        const CodeKind farK = KindOf(LinkOf(m, k, q));
        // Setting both links to 0 leaves nothing to try, so the branch fails. Shunting gives up
        // before a track or siding with a shunt signal at its far side unless the end is next. A
        // train walk gives up at the end itself when a siding, or a station track with a shunt
        // signal, lies behind it.
        if (shunting) {
            if ((kindK == CodeKind::kStationTrack || kindK == CodeKind::kSiding) &&
                farK == CodeKind::kShuntSignal && j != end) {
                j = k = 0;
            }
        } else if (j == end &&
                   ((kindK == CodeKind::kStationTrack && farK == CodeKind::kShuntSignal) ||
                    kindK == CodeKind::kSiding)) {
            j = k = 0;
        }

        if (via != 0 && (j == via || k == via)) viaPassed = true;

        const int yEnd = ElementY(m, end);
        // The walk steers for the height of the run into the end, but a via point that is not on
        // the path yet comes first.
        int t = yEnd;
        if (yEnd != r2) t = r2;
        if (ViaPending()) t = ElementY(m, via);
        const int ye = ElementY(m, e);
        const int dy = t - ye;
        const int dr = std::abs(r2 - ye);
        const int dx = std::abs(ElementX(m, e) - xr);
        // An element already at the height of the run but more than 10 pixels away from it counts
        // as level too, even when a via point sets another target.
        const bool level = dy == 0 || (dr == 0 && dx > 10);
        Steering state;
        if (b == 0) {
            state = level ? Steering::Level0 : (dy < 1 ? Steering::Up0 : Steering::Down0);
        } else {
            state = level ? Steering::Level2 : (dy < 0 ? Steering::Up2 : Steering::Down2);
        }

        bool choose = true;
        if (j == end && j != 0 && k != 0 && (via == 0 || viaPassed)) {
            // Codes after the walk: the end and the element behind it. The whole text
            // must stay within the element limit.
            if (ClosesSection(k, q) &&
                path.size() + 8 <= 4 * static_cast<std::size_t>(kMaxRouteElements)) {
                found = true;
                path += CodeText(j);
                path += CodeText(k);
                return;
            }
            // The end is next but does not close the section, or the text would grow too long. No
            // way leads on past the end, so this step fails without trying its links.
            choose = false;
        }

        if (choose) {
            int u = 0;
            if (IsTrackLike(j) && !IsTrackLike(k)) {
                u = j;
            } else if (IsTrackLike(j) || IsTrackLike(k)) {
                u = Choose(state, j, k, t);
            }
            // A forced element goes first whatever the steering said, and j comes before k when
            // both are forced.
            if (IsForced(m, j)) {
                u = j;
            } else if (IsForced(m, k)) {
                u = k;
            }
            // The candidate that was not chosen. If u is 0 while both links are in use, w is 0 as
            // well and the step fails, for instance when both heights lie outside the band in the
            // first pass.
            const int w = u == j ? k : (u == k ? j : 0);
            if (!found && IsTrackLike(u)) Step(u, b);
            if (!found && IsTrackLike(w)) Step(w, b);
        }

        if (!found) {
            path.resize(path.size() - 4);
            if (via != 0 && !TextHasCode(path, via)) viaPassed = false;
            // A failure after the budget ran out proves nothing and is not remembered. The shorter
            // prefix is kept because it rules out the longer ones as well.
            if (place != Failed::kNone && stepsLeft >= 0)
                failed.shortestPath[place] = std::min(failed.shortestPath[place], prefix);
        }
    }
};

}  // namespace

int ElementX(const TrackModel& model, int code) {
    return WithRecord(model, code, 0, [](const auto& r) {
        using R = std::decay_t<decltype(r)>;
        return static_cast<int>(r.Get(R::Field::X));
    });
}

int ElementY(const TrackModel& model, int code) {
    return WithRecord(model, code, 0, [](const auto& r) {
        using R = std::decay_t<decltype(r)>;
        return static_cast<int>(r.Get(R::Field::Y));
    });
}

int LinkOf(const TrackModel& model, int code, int slot) {
    if (slot < 1 || slot > 4) return 0;
    return WithRecord(model, code, 0,
                      [slot](const auto& r) { return static_cast<int>(r.Link(slot)); });
}

int SymbolOf(const TrackModel& model, int sectionCode) {
    if (KindOf(sectionCode) != CodeKind::kTrackSection) return 0;
    const auto* t = model.trackSections.Find(IndexOf(sectionCode));
    if (!t) return 0;
    const std::string text = t->Text(TrackSection::Field::Text);
    // A text "017" gives 17. Shorter texts and those with another first character give 0, which
    // belongs to none of the steering classes.
    if (text.size() < 3 || text[0] != '0') return 0;
    return static_cast<int>(TextToNumber(std::string_view(text).substr(1, 2)));
}

// Follows the track from an element, through slot 3 for direction 0 and slot 1 otherwise, until it
// branches or ends, and returns the height found there. FindRouteSection calls it from the start
// and from the end, both times into the area between them, to learn at which heights the route
// leaves and arrives. If runX is given, it receives the x of the last element visited.
int RunHeight(const TrackModel& m, int element, int direction, int* runX) {
    int result = ElementY(m, element);
    int s = direction != 0 ? 1 : 3;
    if (runX) *runX = ElementX(m, element);
    auto flip = [&s] { s = s == 1 ? 3 : 1; };

    int next = 0;
    switch (KindOf(element)) {
        case CodeKind::kTrackSection:
            if ((SectionFlags(m, element) & kSectionSwapLinks) != 0) flip();
            [[fallthrough]];
        case CodeKind::kSignal:
        case CodeKind::kShuntSignal:
            // A second link means that the track branches right here, so the element's own height
            // stands.
            if (LinkOf(m, element, s + 1) != 0) return result;
            next = LinkOf(m, element, s);
            // Without a link of its own the element may still be named by a neighbour, which then
            // does so in the opposite slot: 3 for slot 1, and 1 for slot 3.
            if (next == 0) next = SoleBackReference(m, element, (s + 2) % 4);
            break;
        case CodeKind::kLineBlock: {
            next = LinkOf(m, element, s + 1);
            // A line block goes on through its second slot. The value -1 falls into none of the
            // ranges, so an element that is no section does not stop the run by its symbol.
            const int symbol = KindOf(next) == CodeKind::kTrackSection ? SymbolOf(m, next) : -1;
            const bool ends3 = (symbol >= 1 && symbol <= 4) || (symbol >= 9 && symbol <= 12) ||
                               (symbol >= 17 && symbol <= 24);
            const bool ends1 = (symbol >= 5 && symbol <= 8) || (symbol >= 13 && symbol <= 24);
            if ((s == 3 && ends3) || (s == 1 && ends1)) return result;
            break;
        }
        default:
            return result;
    }

    // A loop in the data must not hold the walk: it ends after as many steps as there are
    // elements to walk through.
    std::size_t stepsLeft = m.trackSections.Count() + m.routePoints.Count() + 1;
    for (int e = next; e != 0 && stepsLeft-- > 0;) {
        const CodeKind kind = KindOf(e);
        if (kind != CodeKind::kTrackSection && kind != CodeKind::kRoutePoint) break;
        // A section with swapped pairs is read in its own sense, and so is everything
        // behind it.
        if ((SectionFlags(m, e) & kSectionSwapLinks) != 0) flip();
        if (runX) *runX = ElementX(m, e);
        const int ahead = LinkOf(m, e, s + 1);
        // Any second link makes a route point branch. In a section it counts only when it leads to
        // track, as it can also name an element of another kind.
        const bool branches = kind == CodeKind::kRoutePoint ? ahead != 0 : IsTrackLike(ahead);
        if (branches) {
            // At a branching the height is taken from the element on its first link, not from the
            // branching itself.
            result = ElementY(m, LinkOf(m, e, s));
            break;
        }
        result = ElementY(m, e);
        e = LinkOf(m, e, s);
    }
    return result;
}

std::optional<std::string> FindRouteSection(const TrackModel& m, int startCode, int endCode,
                                            int viaPoint) {
    bool shunting = false;
    int start = startCode;
    // Shunting is coded by 1000 on top of the start: 1005 is a train route from signal 5, 2005 is
    // shunting from the same signal, and 3005 is shunting from shunt signal 5.
    if (start > 2000) {
        shunting = true;
        start -= 1000;
    }
    const CodeKind startKind = KindOf(start);
    if ((startKind != CodeKind::kSignal && startKind != CodeKind::kShuntSignal) || endCode == 0) {
        return std::nullopt;
    }
    if (startKind == CodeKind::kSignal ? !m.signals.Has(IndexOf(start))
                                       : !m.shuntSignals.Has(IndexOf(start))) {
        return std::nullopt;
    }
    // A via point of another kind is ignored, not refused, so the search goes on without one.
    if (KindOf(viaPoint) != CodeKind::kRoutePoint) viaPoint = 0;

    const int b = (SignalFlags(m, start) & kSignalDirection) != 0 ? 0 : 2;
    Walk walk(m);
    walk.shunting = shunting;
    walk.end = endCode;
    walk.via = viaPoint;
    const int r1 = RunHeight(m, start, (b + 2) % 4);
    walk.r2 = RunHeight(m, endCode, b, &walk.xr);

    const int yStart = ElementY(m, start);
    const int yEnd = ElementY(m, endCode);
    // The band spans the start, the end and both runs. A via point widens it only on the side of
    // the start away from the end: with a start at 100 and an end at 140, one at 80 lowers the
    // edge to 80, while one at 160 changes nothing.
    walk.bandLow = std::min(yStart, yEnd);
    walk.bandHigh = std::max(yStart, yEnd);
    if (viaPoint != 0) {
        const int yVia = ElementY(m, viaPoint);
        if (yEnd >= yStart && yVia < yStart) walk.bandLow = yVia;
        if (yStart >= yEnd && yVia > yStart) walk.bandHigh = yVia;
    }
    walk.bandLow = std::min({walk.bandLow, r1, walk.r2});
    walk.bandHigh = std::max({walk.bandHigh, r1, walk.r2});

    walk.failed.Size(m);
    // The second pass runs only if the first found nothing, so a way within the band is preferred
    // to one that leaves it.
    for (int pass = 1; pass <= 2 && !walk.found; ++pass) {
        walk.StartPass(pass);
        walk.Step(start, b);
    }
    if (!walk.found) return std::nullopt;

    std::string text;
    for (std::size_t i = 0; i + 4 <= walk.path.size(); i += 4) {
        // Route points only guide the walk: their codes begin with 8 and are left out of the
        // result.
        if (walk.path[i] != '8') text.append(walk.path, i, 4);
    }
    // The low 8 bits of the signal's index follow as a single character. The length is then no
    // multiple of four, and CodesOf leaves the character out as an incomplete group.
    text += static_cast<char>(IndexOf(start) & 0xFF);
    if (text.size() > kMaxSectionText) text.resize(kMaxSectionText);
    return text;
}

bool SearchRouteSection(Sim& sim, int startCode, int endCode, int section, int viaPoint) {
    if (section < 1 || section > 4) return false;
    std::string& slot = sim.interlocking.selection.sections[static_cast<std::size_t>(section - 1)];
    // Cleared before the search, so a failed one does not leave the former section standing.
    slot.clear();
    auto text = FindRouteSection(sim.track, startCode, endCode, viaPoint);
    if (!text) return false;
    slot = std::move(*text);
    return true;
}

// Collects at most three signals between the first signal and the click, which makes up to four
// sections, as many as a selection holds. A candidate must share the first letter of its name, its
// height and its direction with the first signal.
std::vector<int> IntermediateSignals(const TrackModel& m, int firstSignal, int clickX) {
    std::vector<int> out;
    const Signal* first = m.signals.Find(firstSignal);
    if (!first) return out;
    const std::string firstName = first->Text(Signal::Field::Name);
    if (firstName.empty()) return out;
    const auto flagsOf = [](const Signal& s) {
        return static_cast<int>(s.Get(Signal::Field::Flags));
    };
    const bool leftward = (flagsOf(*first) & kSignalDirection) != 0;
    const int xFirst = static_cast<int>(first->Get(Signal::Field::X));
    const int yFirst = static_cast<int>(first->Get(Signal::Field::Y));

    for (std::size_t i = 1; i <= m.signals.Count() && out.size() < 3; ++i) {
        const auto index = static_cast<int>(i);
        if (index == firstSignal) continue;
        const Signal& c = m.signals[index];
        const std::string name = c.Text(Signal::Field::Name);
        if (name.empty() || name[0] != firstName[0]) continue;
        if (c.Get(Signal::Field::Y) != yFirst) continue;
        if (((flagsOf(c) & kSignalDirection) != 0) != leftward) continue;
        const int mirror = (flagsOf(c) & kSignalMirror) != 0 ? -1 : 1;
        const int x = static_cast<int>(c.Get(Signal::Field::X));
        // For leftward travel from 300 to a click at 100, an unmirrored signal at 200 gives p1 =
        // 100 and p2 = 100 and counts if its link 1 is set. A mirrored signal turns both signs
        // round.
        const int p1 = mirror * (x - clickX);
        const int p2 = mirror * (xFirst - x);
        const bool counts =
            leftward ? c.Link(1) != 0 && p1 > 0 && p2 > 0 : c.Link(3) != 0 && p1 < 0 && p2 < 0;
        if (counts) out.push_back(index);
    }
    if (out.empty()) return out;
    bool descending = leftward;
    if ((flagsOf(m.signals[out.front()]) & kSignalMirror) != 0) descending = !descending;
    // The signals were gathered in index order, but the sections have to be searched in the order
    // of travel, falling x for leftward. The mirror flag of the first one found turns the order
    // round for the whole list.
    std::stable_sort(out.begin(), out.end(), [&](int a, int b) {
        const auto xa = m.signals[a].Get(Signal::Field::X);
        const auto xb = m.signals[b].Get(Signal::Field::X);
        return descending ? xa > xb : xa < xb;
    });
    return out;
}

// The element in front of a signal, where a route section towards it ends: its link in
// slot 2, or slot 4 when its direction bit is set.
int ElementInFront(const TrackModel& m, int objectCode) {
    return LinkOf(m, objectCode, (SignalFlags(m, objectCode) & kSignalDirection) != 0 ? 4 : 2);
}

// Searches the sections from signal to signal and changes the selection only after the last one
// has been found, so a failure on the way leaves the former selection whole. False also means that
// there is no signal between, and the caller can then search a single section.
bool SearchWithIntermediateSignals(Sim& sim, int firstSignalCode, int endCode, int clickX,
                                   std::size_t endNameAt) {
    const TrackModel& m = sim.track;
    if (KindOf(firstSignalCode) != CodeKind::kSignal) return false;
    const std::vector<int> between = IntermediateSignals(m, IndexOf(firstSignalCode), clickX);
    if (between.empty()) return false;

    RouteSelection& sel = sim.interlocking.selection;
    std::array<std::string, 4> sections;
    int from = firstSignalCode;
    for (std::size_t n = 0; n <= between.size(); ++n) {
        // With two signals between, n runs over 0, 1 and 2: the first two sections end in front of
        // those signals, the last at endCode.
        const int to = n < between.size() ? ElementInFront(m, 1000 + between[n]) : endCode;
        auto text = FindRouteSection(m, from, to, sel.viaPoints[n]);
        if (!text) return false;
        sections[n] = std::move(*text);
        if (n < between.size()) from = 1000 + between[n];
    }
    sel.sections = std::move(sections);

    std::string names;
    for (const int s : between) {
        const std::string name = m.signals[s].Text(Signal::Field::Name);
        // The first character, which these signals share with the first one, is dropped: "AN2"
        // adds "N2" and a space.
        names += name.substr(std::min<std::size_t>(1, name.size()));
        names += ' ';
    }
    // Inserting beyond the end of a string throws, so the position is drawn back to the text's
    // length.
    endNameAt = std::min(endNameAt, sel.text.size());
    sel.text.insert(endNameAt, names);
    if (sel.text.size() > 60) sel.text.resize(60);
    return true;
}

std::vector<int> CodesOf(std::string_view text) {
    std::vector<int> codes;
    for (std::size_t i = 0; i + 4 <= text.size(); i += 4) {
        int code = 0;
        for (std::size_t k = i; k < i + 4; ++k) {
            // A character that is no digit ends the list, and the codes read before it are kept.
            // "20114005" gives 2011 and 4005.
            if (text[k] < '0' || text[k] > '9') return codes;
            code = code * 10 + (text[k] - '0');
        }
        codes.push_back(code);
    }
    return codes;
}

int RouteSpeedOf(const TrackModel& m, std::string_view text) {
    // Only whole groups of four before the index character count as codes.
    const std::vector<int> codes = CodesOf(text.substr(0, text.size() / 4 * 4));
    int speed = 160;
    long metres = 0;
    for (std::size_t i = 0; i < codes.size(); ++i) {
        const int code = codes[i];
        if (KindOf(code) == CodeKind::kTrackSection) {
            const auto* t = m.trackSections.Find(IndexOf(code));
            if (!t) continue;
            int kmh = 40;
            // The speed flags are compared as one masked value, and a section without a known one
            // counts as 40.
            switch (t->Get(TrackSection::Field::Flags) & kSectionSpeedMask) {
                case kSectionSpeed60:
                    kmh = 60;
                    break;
                case kSectionSpeed80:
                    kmh = 80;
                    break;
                case kSectionSpeed100:
                    kmh = 100;
                    break;
                case kSectionSpeed120:
                    kmh = 120;
                    break;
                case kSectionSpeed140:
                    kmh = 140;
                    break;
                case kSectionSpeed160:
                    kmh = 160;
                    break;
                default:
                    break;
            }
            speed = std::min(speed, kmh);
            // The first code does not add to the length, though a section there still lowers the
            // speed. Section lengths count in tens of metres, those of line blocks in hundreds.
            if (i > 0) metres += static_cast<long>(t->Get(TrackSection::Field::Length)) * 10;
        } else if (KindOf(code) == CodeKind::kLineBlock && i > 0) {
            if (const auto* b = m.lineBlocks.Find(IndexOf(code))) {
                metres += static_cast<long>(b->Get(LineBlock::Field::Length)) * 100;
            }
        }
    }
    // Sections of length 12 and 9 behind the first code make 210 metres, so the lowest speed
    // stands. With the 9 alone it is 90 metres, and the result is 30 whatever the flags say.
    return metres < 100 ? 30 : speed;
}

int SpeedCharValue(int kmh) {
    // Converts to metres per second, rounded to the nearest whole number: 60 gives 16.67, plus 0.5
    // and cut off, so 17.
    return static_cast<int>(kmh * 10.0 / 36.0 + 0.5);
}

}  // namespace kelvor
