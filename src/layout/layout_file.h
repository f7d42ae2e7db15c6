// The screen layout file of the wide screen, "SO960_" + area + ".DAT": relocations of
// whole regions of the drawing, then new positions of single elements.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "layout/track_model.h"

namespace kelvor {

struct Sim;

// "SO" + width + "_" + area + ".DAT".
std::string ScreenLayoutFileName(int screenWidth, std::string_view area);

// One rectangle of the relocation table: points inside x1..x2, y1..y2 move by dx, dy.
struct Relocation {
    std::int32_t x1 = 0, y1 = 0, x2 = 0, y2 = 0, dx = 0, dy = 0;
    std::uint32_t line = 0;  // the line that set it, for messages
};
using RelocationTable = std::array<Relocation, 20>;

// The relocation lines ("#K" + nn + ",...") of a layout file's text.
std::optional<DataError> ReadRelocations(std::string_view contents, std::string_view fileName,
                                         RelocationTable& table);

// The point moved by the first rectangle (1..20) that contains it; used ones only.
struct Point {
    std::int64_t x = 0;
    std::int64_t y = 0;
};
Point RelocatePoint(const RelocationTable& table, Point p);

// Moves every position of the model by the table, the station x limits before the
// stations. All or nothing: an error (a point moved off 0..65535) leaves the model as it
// was.
std::optional<DataError> ApplyRelocations(TrackModel& model, const RelocationTable& table,
                                          std::string_view fileName);

// Applies the coordinate lines (lines that begin with "/" after unscrambling) of a layout
// file's text. All or nothing, like ApplyRelocations.
std::optional<DataError> ApplyLayoutCoordinates(TrackModel& model, std::string_view contents,
                                                std::string_view fileName);

// The two readings of the run's start, each doing nothing unless the file exists,
// WideCapable is set and bit 0 of settings byte 19 is set. False on a data error, with the
// reason in sim.track.loadError and the positions unchanged.
bool LoadRelocations(Sim& sim, const std::filesystem::path& file);
bool LoadLayoutCoordinates(Sim& sim, const std::filesystem::path& file);

// Both readings in their order over the area's wide-screen layout file. All or nothing:
// on a data error in either the positions are those before the relocations.
bool ApplyScreenLayout(Sim& sim);

}  // namespace kelvor
