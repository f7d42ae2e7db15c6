#include "display/map_tabs.h"

#include <algorithm>
#include <array>

#include "base/diary.h"
#include "base/sim.h"
#include "base/text.h"
#include "display/bitmap_file.h"
#include "display/fonts.h"
#include "display/messages.h"
#include "display/surface.h"
#include "layout/topology_reader.h"
#include "layout/track_model.h"

namespace kelvor {

namespace {

// A picture the panel cannot show is a fault of the data set, told where the dispatcher
// looks and in the diary; the diagram around the panel is never drawn over.
void TellDamagedPicture(Sim& sim, const std::string& name, const std::string& reason) {
    ShowStatusText(sim, "SOUBOR " + name + std::string(" JE CHYBNÝ"_w), 3);
    WriteDiary(sim, "Chybny soubor " + name + ": " + reason);
}

void DrawMapPicture(Sim& sim) {
    const std::string name = MapPictureFileName(sim.area);
    const auto file = sim.File(name);
    if (!sim.platform.FileExists(file)) return;  // an area without a map shows the empty panel
    const std::optional<std::string> bytes = ReadWholeFile(file);
    if (!bytes) {
        TellDamagedPicture(sim, name, "nelze cist");
        return;
    }
    std::string error;
    const std::optional<Bitmap> picture = ReadBmp(*bytes, error);
    if (!picture) {
        TellDamagedPicture(sim, name, error);
        return;
    }
    if (picture->width > kMapRoomWidth || picture->height > kMapRoomHeight) {
        TellDamagedPicture(sim, name,
                           "obrazek " + std::to_string(picture->width) + " x " +
                               std::to_string(picture->height) + " je vetsi nez " +
                               std::to_string(kMapRoomWidth) + " x " +
                               std::to_string(kMapRoomHeight));
        return;
    }
    const int left = sim.driver.InfoPanelLeft + 1;
    for (int y = 0; y < picture->height; ++y) {
        for (int x = 0; x < picture->width; ++x) {
            if (sim.surface.Contains(left + x, 1 + y))
                sim.surface.At(left + x, 1 + y) = picture->At(x, y);
        }
    }
}

void DrawMapTable(Sim& sim) {
    const int p = sim.driver.InfoPanelLeft;
    // The legend: teal the stations, yellow their kilometres.
    BoxFilled(sim.surface, p + 327, 48, p + 332, 50, 3);
    BoxFilled(sim.surface, p + 327, 58, p + 332, 60, 14);
    // Each line holds three columns of 18 characters: a name and, at positions 14-15 of its
    // column, the kilometre figure, written again in yellow.
    constexpr std::array<std::pair<std::size_t, int>, 3> kFigures = {
        {{13, 86}, {31, 194}, {49, 302}}};
    const auto& entries = sim.track.mapEntries;
    const int lines = std::min(static_cast<int>(entries.Count()), kMapTableLines);
    for (int i = 1; i <= lines; ++i) {
        const std::string text = entries[i].Text(MapEntry::Field::Text);
        const int y = 10 * i - 6;
        TextAt(sim, p + 8, y, 3, false, kFaceSpec8, text);
        for (const auto& [at, x] : kFigures) {
            if (at < text.size()) TextAt(sim, p + x, y, 14, false, kFaceSpec8, text.substr(at, 2));
        }
    }
}

}  // namespace

std::string MapPictureFileName(std::string_view area) {
    return "mapa_" + std::string(area.substr(0, 2)) + ".bmp";
}

void DrawMapTab(Sim& sim, int which) {
    if (which == 1) DrawMapPicture(sim);
    if (which == 2) DrawMapTable(sim);
}

}  // namespace kelvor
