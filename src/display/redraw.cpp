// The whole screen drawn again: the first drawing of a run in grey, or everything in the
// state its records keep (after a restore, a return from the desktop, the end of a pause).
#include "base/sim.h"
#include "base/text.h"
#include "display/daylight.h"
#include "display/diagram.h"
#include "display/display_state.h"
#include "display/fonts.h"
#include "display/messages.h"
#include "display/status.h"
#include "display/surface.h"
#include "layout/topology_reader.h"
#include "layout/track_model.h"

namespace kelvor {

namespace {

using SG = Signal::Field;
using SH = ShuntSignal::Field;
using LB = LineBlock::Field;
using TS = TrackSection::Field;
using ST = StationTrack::Field;
using LC = LevelCrossing::Field;
using DL = DiagramLine::Field;
using NS = NeighbourStation::Field;

// Keeps every state bit still while the redraw is under way, also when a drawing
// operation throws.
class RedrawGuard {
  public:
    explicit RedrawGuard(DisplayState& d, bool on) : d_(d), was_(d.redrawInProgress) {
        d_.redrawInProgress = on || was_;
    }
    ~RedrawGuard() { d_.redrawInProgress = was_; }
    RedrawGuard(const RedrawGuard&) = delete;
    RedrawGuard& operator=(const RedrawGuard&) = delete;

  private:
    DisplayState& d_;
    bool was_;
};

template <typename A>
int CountOf(const A& array) {
    return static_cast<int>(array.Count());
}

int Stored(std::int64_t colour) {
    return static_cast<int>(colour);
}

constexpr int kGrey = ColourOf(StateColour::Free);

// The first section of a station track: the element after the signal at its "L" end.
int FirstSectionColour(const Sim& sim, const StationTrack& t) {
    const CodeParts c = SplitCode(t.Link(2));
    if (c.kind != 4) return -1;
    const TrackSection* s = sim.track.trackSections.Find(c.index);
    return s == nullptr ? -1 : Stored(s->Get(TS::Colour));
}

}  // namespace

void RedrawAll(Sim& sim, int variant) {
    TrackModel& m = sim.track;
    const bool current = variant == 1;
    RedrawGuard guard(sim.display, current);

    // 1.
    ClearSurface(sim.surface);
    sim.display.infoPanelElement = 0;
    sim.display.turnoutBlinkInverted.assign(m.turnouts.Count(), 0);

    // 2.
    DrawStaticDecorations(sim);

    // 3.
    for (int i = 1; i <= CountOf(m.signals); ++i)
        DrawSignal(sim, i, current ? Stored(m.signals[i].Get(SG::Aspect)) : kGrey);
    for (int i = 1; i <= CountOf(m.shuntSignals); ++i)
        DrawShuntSignal(sim, i, current ? Stored(m.shuntSignals[i].Get(SH::Aspect)) : kGrey);
    for (int i = 1; i <= CountOf(m.lineBlocks); ++i)
        DrawLineBlock(sim, i, current ? Stored(m.lineBlocks[i].Get(LB::Colour)) : kGrey);
    for (int i = 1; i <= CountOf(m.trackSections); ++i)
        DrawTrackSection(sim, i, current ? Stored(m.trackSections[i].Get(TS::Colour)) : kGrey);

    // 4. The boxes come back in their stored colours too: an empty track would otherwise
    // lose its line and name to every redraw in the current state.
    for (int i = 1; i <= CountOf(m.stationTracks); ++i) {
        const StationTrack& t = m.stationTracks[i];
        const int text = current ? Stored(t.Get(ST::Colour)) : kGrey;
        const int background = current ? Stored(t.Get(ST::Colour2)) : 0;
        DrawStationTrackBox(sim, i, text == 0 && background == 0 ? kGrey : text, background);
    }
    for (int i = 1; i <= CountOf(m.lineTracks); ++i) {
        DrawLineTrack(sim, i);
        DrawLineTrackTrains(sim, i, false);
    }

    // 5.
    HideAllRoutePoints(sim);
    for (int i = 1; i <= CountOf(m.stations); ++i)
        DrawStackField(sim, static_cast<char>('A' + i - 1));

    // 6. Crossings are invisible while they are switched off.
    if (sim.settings[Setting::LevelCrossings] != 0) {
        for (int i = 1; i <= CountOf(m.levelCrossings); ++i)
            DrawLevelCrossing(sim, i,
                              current ? Stored(m.levelCrossings[i].Get(LC::Colour)) : kGrey);
    }
    for (int i = 1; i <= CountOf(m.localPosts); ++i)
        DrawLocalPost(sim, i);

    // 7.
    for (int i = 1; i <= CountOf(m.turnouts); ++i)
        DrawTurnoutMarks(sim, i, current ? TurnoutMarkForm::Redraw : TurnoutMarkForm::First);

    // 8.
    if (current) {
        for (int i = 1; i <= CountOf(m.trackSections); ++i) {
            if (m.trackSections[i].Get(TS::Colour) == StateColour::Occupied) {
                DrawTrackSection(sim, i, StateColour::Occupied);
            }
        }
        for (int i = 1; i <= CountOf(m.stationTracks); ++i) {
            const StationTrack& t = m.stationTracks[i];
            const std::string marks = t.Text(ST::Marks);
            if (t.Get(ST::Train) == 0 && marks.find('+') == std::string::npos) continue;
            const int first = FirstSectionColour(sim, t);
            if (first == StateColour::Occupied || first == StateColour::TrainRoute) {
                DrawStationTrackBox(sim, i, Stored(t.Get(ST::Colour)), Stored(t.Get(ST::Colour2)));
            } else if (first == StateColour::Free) {
                DrawStationTrackName(sim, i);
            }
        }
        // The offers of the neighbour stations are drawn by their own step every second.
        for (const NeighbourStation& n : m.neighbourStations) {
            if ((n.Get(NS::Flags) & kNeighbourEntryMark) == 0) continue;
            TextAt(sim, static_cast<int>(n.Get(NS::X)), static_cast<int>(n.Get(NS::Y)), 9, false,
                   kFaceSpec8, "||");
        }
    }

    // 9.
    DrawDiagramSymbols(sim);
    for (DiagramLine& d : m.diagramLines) {
        LineAt(sim.surface, static_cast<int>(d.Get(DL::X1)), static_cast<int>(d.Get(DL::Y1)),
               static_cast<int>(d.Get(DL::X2)), static_cast<int>(d.Get(DL::Y2)),
               Stored(d.Get(DL::Colour)));
    }

    // 10.
    if (current && sim.run.Paused) {
        ClearMessages(sim);
        ShowMessage(sim, "PAUZA, F10=POKRAČOVÁNÍ"_w);
    }
    DrawInfoPanel(sim);
    DrawClockField(sim, "");
    DrawSpeedBars(sim);
    DrawFrequencyDashes(sim);
    DrawScore(sim);
    DrawCornerMarks(sim);
    DrawHaltMarks(sim);
    UpdateDaylight(sim);
    sim.platform.MovePointer(sim.driver.InfoPanelLeft, 300);
}

}  // namespace kelvor
