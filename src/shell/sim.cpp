/*
 * Builds a Sim around one heap block that holds its large tables and states, and initialises the
 * matching members from it.
 */
#include "base/sim.h"

#include <utility>

#include "display/display_state.h"
#include "display/surface.h"
#include "interlocking/interlocking_state.h"
#include "layout/track_model.h"
#include "shell/answers.h"
#include "shell/settings_panel.h"
#include "traffic/timetable.h"
#include "traffic/traffic_state.h"
#include "trains/train_state.h"

namespace kelvor {

// Defined here only, so its layout can change without touching the class declaration.
struct Sim::Parts {
    SettingsPanel panel;
    TrackModel track;
    Surface surface;
    DisplayState display;
    Timetable timetable;
    InterlockingState interlocking;
    TrainState trains;
    TrafficState traffic;
};

// Members initialise in declaration order, so parts_ must be declared ahead of those that read it.
Sim::Sim(Platform& platformRef, std::filesystem::path programDirectory, std::string areaName)
    : parts_(std::make_unique<Parts>()),
      platform(platformRef),
      dir(std::move(programDirectory)),
      area(std::move(areaName)),
      ask(ConnectedAnswers()),
      panel(parts_->panel),
      track(parts_->track),
      surface(parts_->surface),
      display(parts_->display),
      timetable(parts_->timetable),
      interlocking(parts_->interlocking),
      trains(parts_->trains),
      traffic(parts_->traffic) {}

// Defaulted where Parts is complete, which deleting it requires.
Sim::~Sim() = default;

}  // namespace kelvor
